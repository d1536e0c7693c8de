/*
 * Resolves a return template's variable name to text: most names pick a ready string out of
 * ReturnTexts, two are worked out from its fields, and an unknown name gives nullopt.
 */
#include "sales/ReturnVariables.h"

#include "core/routines/MoneyWords.h"
#include "platform/Currency.h"

std::optional<QString> returnVariable(const QString& name, const ReturnTexts& t) {
    // The table holds pointers into t, so a string is copied only for the name that matches. A
    // known name with an empty text still returns a value, which keeps it apart from nullopt.
    const std::pair<const char16_t*, const QString*> texts[] = {{u"日期", &t.date},
                                                                {u"客户名称", &t.customerName},
                                                                {u"发货仓库", &t.fromWarehouse},
                                                                {u"收货仓库", &t.toWarehouse},
                                                                {u"业务员", &t.salesperson},
                                                                {u"销售单号", &t.saleNumber},
                                                                {u"客户地址", &t.customerAddress},
                                                                {u"联系方式", &t.customerContact},
                                                                {u"操作账户", &t.account},
                                                                {u"本次总额", &t.amount},
                                                                {u"附加说明", &t.note},
                                                                {u"摘要", &t.summary},
                                                                {u"操作员", &t.operatorName}};
    for (const auto& [n, text] : texts)
        if (name == QStringView(n))
            return *text;
    // The words are made from the shown amount text, and an empty or unreadable amount is worded
    // as zero.
    if (name == u"大写金额")
        return Routines::MaxtoMin(Currency::parse(t.amount).value_or(Currency()));
    if (name == u"是否退款")
        return t.refunded ? QStringLiteral("是") : QStringLiteral("否");
    return std::nullopt;
}
