#pragma once
// The report variables of a sales return, as the return window and the return view both
// hand them to the return template (退货单文件).
#include <QString>
#include <optional>

struct ReturnTexts {
    QString date, customerName, fromWarehouse, toWarehouse, salesperson, saleNumber;
    QString customerAddress, customerContact, account;
    QString amount; // 金额 as shown
    bool refunded = false;
    QString note, summary, operatorName;
};

// 日期, 客户名称, 发货仓库, 收货仓库, 业务员, 销售单号, 客户地址, 联系方式, 操作账户, 本次总额,
// 大写金额, 是否退款, 附加说明, 摘要 and 操作员; nullopt for any other name.
std::optional<QString> returnVariable(const QString& name, const ReturnTexts& t);
