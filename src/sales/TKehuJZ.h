#pragma once
// "客户结帐": the posted, unpaid sales of one customer. The user selects some with the mouse
// and receives what each still owes into one account in one go ("所选记录结帐":
// SaleReceipts::settle after the question and the automatic backup); the list prints and
// exports, and the statement of the customer's open sales with their lines previews and
// exports through the template 客户交易表文件. The sales list and the customer list open it
// with openFor(code, name).
#include "core/frames/SettlementWindow.h"

class TKehuJZ : public SettlementWindow {
    Q_OBJECT
    Q_PROPERTY(QString KehuBianhao MEMBER KehuBianhao)
    Q_PROPERTY(QString KehuMingcheng MEMBER KehuMingcheng)
public:
    TKehuJZ();

    QString KehuBianhao;   // the customer's 客户编号
    QString KehuMingcheng; // the customer's 客户名称

    // Sets the caption "客户结帐 客户名称：" + name, the customer and SqlText (the customer's
    // posted, unpaid sales), then opens the window (a visible one is brought forward).
    void openFor(const QString& customerCode, const QString& customerName) { openForParty(customerCode, customerName); }

protected:
    void setParty(const QString& code, const QString& name) override;
    void settle(db::Query& q, const std::vector<QString>& numbers, const QString& account,
                const QString& date) override;
    // The customer the caller set.
    std::optional<Detail> detailFor(TemplatePrint::Mode mode) const override;
    QString detailTemplate() const override;
};
