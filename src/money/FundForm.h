#pragma once
// The design the fund adjustment and the fund transfer share: a banner, the account and
// its balance as the account window wrote them (read-only), an amount box, a 摘要 box
// filled from an option list on show, the ticked and disabled ledger check box, and the
// confirm and close buttons. Each window adds its own rows between the amount fields.
#include "platform/Currency.h"
#include "platform/TForm.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class FundForm : public TForm {
    Q_OBJECT
public:
    struct Texts {
        QString caption, banner, balanceLabel, confirmText, summaryList;
    };
    explicit FundForm(const Texts& texts);

    QLabel* RzPanel1;          // banner
    QLineEdit* RzEdit1;        // 帐号名称： (read-only)
    QLineEdit* RzEdit2;        // the account's balance (read-only)
    QLineEdit* RzNumericEdit1; // the amount typed
    QCheckBox* RzCheckBox1;    // the ledger row is always written
    QPushButton* FlatButton1;  // confirm
    QPushButton* FlatButton2;  // 关  闭

    // Loads the 摘要 options; the first becomes the box's text.
    void FormShow() override;
    virtual void FlatButton1Click() = 0;
    void FlatButton2Click();

protected:
    // Lays the window out: the account rows, then rows (label, field), then 摘    要：.
    void layOut(QComboBox* summaryBox, const std::vector<std::pair<QString, QWidget*>>& rows);
    // The amount box as one number; otherwise "<label>必须是一个数字。" is shown, or
    // CurrencyOverflow::message() for a number too large.
    std::optional<Currency> amountOrRefuse(const QString& label) const;
    // Whether every account still exists; the first gone one is named in a message.
    bool accountsExist(const QStringList& accounts) const;
    static void showError(const QString& text);

private:
    QComboBox* m_summaryBox = nullptr;
    QString m_balanceLabel;
    QString m_summaryList;
};
