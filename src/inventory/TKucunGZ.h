#pragma once
// "商品流向跟踪": lists the stock ledger rows of one product, or of all products, in a date
// range, by opening the stock ledger list on that selection.
#include "platform/TForm.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class TKucunGZ : public TForm {
    Q_OBJECT
public:
    TKucunGZ();

    QLabel* Label1;             // 商 品 流 向 跟 踪 查 询
    QDateEdit* RzDateTimeEdit1; // 开始时间
    QDateEdit* RzDateTimeEdit2; // 结束时间
    QLineEdit* RzButtonEdit1;   // 商品编号; "查询所有" traces every product
    QPushButton* FlatButton89;  // 开 始 统 计

    // Show step: the first of this month to today. Close step: the code box back to "查询所有".
    void FormShow() override;
    void FormClose() override;
    // The code box's button (and a double click in it): the product picker.
    void RzButtonEdit1ButtonClick();
    // " 开 始 统 计": the ledger list on the traced rows.
    void FlatButton89Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
