/*
 * Builds what customer windows share: two field lists for 客户表, the set-up of the new-customer
 * dialog and the description of the balance journal. openNewCustomerDialog feeds newFields() to
 * TAdd_Data_Form, while viewFields() and balanceLedger() are for callers to pass on.
 */
#include "sales/CustomerRecords.h"

#include "core/TAdd_Data_Form.h"
#include "platform/Forms.h"

#include <QWidget>

namespace CustomerRecords {

// An entry pairs a column name with a kind after the equals sign. The order differs from
// viewFields(), where 客户类型 comes second because that dialog requires it.
QStringList newFields() {
    return {QStringLiteral("客户编号=string"),     QStringLiteral("客户名称=string"),
            QStringLiteral("客户类型=stringlist"), QStringLiteral("客户区域=stringlist"),
            QStringLiteral("联系人=string"),       QStringLiteral("联系方式=string"),
            QStringLiteral("客户传真=string"),     QStringLiteral("客户地址=stringlist"),
            QStringLiteral("客户邮箱=string"),     QStringLiteral("其它资料=string"),
            QStringLiteral("客户备注=stringlist"), QStringLiteral("会员折扣=float")};
}

QStringList viewFields() {
    return {
        QStringLiteral("客户编号=string"), QStringLiteral("客户类型=stringlist"), QStringLiteral("客户区域=stringlist"),
        QStringLiteral("客户名称=string"), QStringLiteral("联系人=string"),       QStringLiteral("联系方式=string"),
        QStringLiteral("客户传真=string"), QStringLiteral("客户地址=stringlist"), QStringLiteral("客户邮箱=string"),
        QStringLiteral("其它资料=string"), QStringLiteral("客户备注=stringlist"), QStringLiteral("会员折扣=float")};
}

void openNewCustomerDialog(QWidget* button) {
    if (button)
        button->setEnabled(false);
    auto* dialog = Forms::get<TAdd_Data_Form>();
    dialog->setWindowTitle(QStringLiteral("新建一个客户"));
    dialog->TableName = QStringLiteral("客户表");
    dialog->AutoCode = 1;
    dialog->FieldList = newFields();
    dialog->open();
    if (button)
        button->setEnabled(true);
}

const BalanceJournal::Ledger& balanceLedger() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const BalanceJournal::Ledger l{QStringLiteral("客户表"), QStringLiteral("客户编号"),
                                          QStringLiteral("客户名称"), QStringLiteral("客户余额调整表")};
    return l;
}

} // namespace CustomerRecords
