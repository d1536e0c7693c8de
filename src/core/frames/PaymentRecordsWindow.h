#pragma once
// The base of the payment record windows ("进货单付款记录", "还款记录"): the payment rows of
// one document in a grid, and the button that books one more amount on it (a negative one
// reverses an earlier payment) from the account and date chosen. After a booking that
// leaves nothing owed the window asks whether the document is now fully paid and writes
// the answer on its own. The caller sets Danhao (and the window's own fields), enables or
// disables the add button and opens it; the window reloads on every activation, and
// "刷新数据" offers the add button again whoever opened it. A window describes itself in a
// Design and books through its posting.
#include "platform/Currency.h"
#include "platform/Prompt.h"
#include "platform/TForm.h"

#include <QStringList>
#include <optional>

class QComboBox;
class QDateEdit;
class QPushButton;
class DBGridEh;
class NumberBox;
class PrintDBGridEh;
namespace db {
class Query;
}

class PaymentRecordsWindow : public TForm {
    Q_OBJECT
    Q_PROPERTY(QString Danhao MEMBER Danhao)
public:
    struct Design {
        QString objectName;    // "JinhuoPayMoney"
        QString captionPrefix; // followed by Danhao
        // The document's payment rows: their table and the column holding Danhao.
        struct Rows {
            QString table, keyColumn; // 采购挂账记录表, 进货单号
        } rows;
        // The grid shows 编号, the date, the amount, 欠款余额, the account and 操作员; the
        // date box is labelled by the date column and "：".
        struct Columns {
            QString date, amount, account; // 支付日期, 支付金额, 付款账户
        } columns;
        // The amount box's label and the add button's caption.
        struct Entry {
            QString amountLabel, addCaption; // "付款金额：", "添加支付记录"
        } entry;
        int right = 0; // tested on every booking
        // "进货单": when nothing is owed any more the question is "欠款余额小于等于零，是否将该"
        // document "状态改为[已清款]？".
        QString document;
        Prompt::Icon paidQuestionIcon = Prompt::Icon::Question;
        QString done;             // the closing message of a booking
        bool stretchRows = false; // 打印预览 stretches the rows to their text
    };
    explicit PaymentRecordsWindow(const Design& design);

    QString Danhao; // the document's 单号

    db::Query* ADOQuery1; // the document's payment rows
    DBGridEh* DBGridEh1;
    QComboBox* FlatComboBox1;   // 操作账户：
    QDateEdit* RzDateTimeEdit1; // the booking date
    NumberBox* RzNumericEdit2;  // the amount, three decimals
    QPushButton* FlatButton3;   // the add button
    QPushButton* FlatButton89;  // 刷新数据
    QPushButton* FlatButton1;   // 打印预览
    QPushButton* FlatButton2;   // 关  闭
    PrintDBGridEh* PrintDBGridEh1;

    // Show and activation reload: caption, the date today, the payment rows, the accounts
    // with the first chosen.
    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;
    void reload();

    // The add button (also Enter in the amount box): while it is enabled, the right, the
    // amount and the account, then the booking; when nothing is owed any more, the
    // question, the paid flag on request, and the closing message.
    void FlatButton3Click();
    // 刷新数据: reloads, and offers the add button again.
    void FlatButton89Click();
    void FlatButton1Click(); // 打印预览
    void FlatButton2Click(); // 关  闭

protected:
    // Books amount on Danhao with its log row in one transaction; returns what the document
    // still owes after it, or nullopt when nothing was booked (a refusal or a failure, said).
    virtual std::optional<Currency> book(Currency amount, const QString& account, const QString& date) = 0;
    // Sets the document's paid flag (the answer to the question), said when it fails.
    virtual void markPaid() = 0;

private:
    Design m_design;
};
