#include "core/SettingsCatalogue.h"

#include "core/TForm1.h"

#include <cmath>

namespace SettingsCatalogue {

using K = SettingRow::Kind;

std::vector<SettingRow> loginRows(TForm1& f) {
    return {
        {QStringLiteral("存货提醒上限"), 0, K::Integer, &f.KucunMaxDefault},
        {QStringLiteral("存货提醒下限"), 0, K::Integer, &f.KucunMinDefault},
        {QStringLiteral("会员打折"), 0, K::TrimmedText, &f.MemberDiscount},
        {QStringLiteral("最低打折"), 0, K::TrimmedText, &f.MinDiscount},
    };
}

std::vector<SettingRow> mainRows(TForm1& f) {
    auto byId = [](int id, K kind, auto field) { return SettingRow{QString(), id, kind, field}; };
    auto byName = [](const char* name, K kind, auto field) {
        return SettingRow{QString::fromUtf8(name), 0, kind, field};
    };
    const std::monostate none;
    return {
        byId(32, K::OnlySetsTrue, &f.JianzhangDone),
        byId(4, K::Text, &f.CompanyName),
        byId(17, K::Text, &f.CompanyAddr),
        byId(18, K::Text, &f.CompanyMemo),
        byName("默认单价公式", K::Factor, &f.DanjiaRate),
        byName("默认批发价公式", K::Factor, &f.PifajiaRate),
        byName("默认会员价公式", K::Factor, &f.HuiyuanjiaRate),
        byId(13, K::Text, &f.PosCangku),
        byId(20, K::Flag, none), // reminder window at start: the settings window's check box holds it
        byId(21, K::Flag, none), // getting-started window at start: likewise
        byId(31, K::Integer, &f.BackupDays),
        byId(22, K::Text, &f.AutoPrintTicket),
        byId(23, K::Text, &f.TicketPort),
        byId(25, K::Text, &f.TicketTop1),
        byId(26, K::Text, &f.TicketTop2),
        byId(27, K::Text, &f.TicketTop3),
        byId(28, K::Text, &f.TicketBottom1),
        byId(29, K::Text, &f.TicketBottom2),
        byId(30, K::Text, &f.TicketBottom3),
        byId(33, K::Integer, &f.MoneyLowLimit),
        byId(34, K::Text, &f.CompanyTel),
        byName("销售单文件", K::Text, &f.SalesFile),
        byName("报价单文件", K::Text, &f.BaojiaFile),
        byName("进货单文件", K::Text, &f.JinhuoFile),
        byName("进货月报表文件", K::Text, &f.JinhuoYuebaoFile),
        byName("盘点单文件", K::Text, &f.PandianFile),
        byName("收支单文件", K::Text, &f.ShouzhiFile),
        byName("条码模板文件", K::Text, &f.TiaomaFile),
        byName("退货单文件", K::Text, &f.TuihuoFile),
        byName("销售日报表文件", K::Text, &f.SalesReportFile),
        byName("客户交易表文件", K::Text, &f.KehuJiaoyiFile),
        byName("供应商交易表文件", K::Text, &f.GongyingReportFile),
        byName("调拨单文件", K::Text, &f.DiaoboFile),
        byName("一般方式打印小票", K::Flag, &f.PlainTicketPrint),
        byName("进货实价过高时自动改单价", K::Flag, &f.AutoFixDanjia),
        byName("商品叠加", K::Flag, &f.MergeStock),
        byName("商品编号位数", K::Text, &f.BianhaoDigits),
        byName("销售订单使用", K::Text, &f.DingdanPriceCol),
        byName("欠款销售使用", K::Text, &f.QiankuanPriceCol),
        byName("收银台使用", K::Text, &f.PosPriceCol),
        byName("销售总额取整", K::Flag, &f.TruncSaleTotal),
        byName("订货单文件", K::Text, &f.DinghuoFile),
        byName("商品标签文件", K::Text, &f.BiaoqianFile),
        byName("采购退货单文件", K::Text, &f.JinhuoTuiFile),
        byName("拆装单文件", K::Text, &f.CaizhuangFile),
        byName("收银台文件", K::Text, &f.PosFile),
        byName("收银台可改应收", K::Flag, &f.PosEditPaid),
        byName("显示利润", K::Flag, &f.ShowProfit),
        byName("最小化图标", K::Flag, &f.TrayIcon),
        byName("商品编号基数", K::WholeOfReal, &f.BianhaoBase),
        byName("库存数量过低不显示", K::Flag, &f.HideLowStock),
        byName("品名全部显示", K::Flag, &f.ShowAllPinming),
        byName("零单价备注为赠送", K::Flag, &f.ZeroPriceZengsong),
        byName("单号加上短日期", K::Flag, &f.DanhaoWithDate),
        byName("收银台实价数量直接改", K::Flag, &f.PosDirectEdit),
        byName("收银台的资金帐号", K::Text, &f.PosAccount),
        byName("单号长度", K::Text, &f.DanhaoLength),
        byName("销售时商品单独折扣", K::Flag, &f.ItemZhekou),
        byName("自动更新", K::Flag, &f.AutoUpdate),
        byName("收银台不用打印", K::Flag, &f.PosNoPrint),
        byName("收银台显示单价", K::Flag, &f.PosShowDanjia),
        byName("收银台显示折扣", K::Flag, &f.PosShowZhekou),
        byName("收银台显示条码", K::Flag, &f.PosShowTiaoma),
        byName("收银台自动查询", K::Flag, &f.PosAutoSearch),
        byName("会员不同折扣", K::Flag, &f.MemberDiffZhekou),
        byName("相同条码提示", K::Flag, &f.SameCodePrompt),
        byName("自动打开钱箱", K::Flag, &f.AutoOpenQianxiang),
        byName("销售单自动打印", K::Flag, &f.AutoPrintSale),
        byName("默认提成率", K::Text, &f.DefaultTicheng),
    };
}

void store(const SettingRow& row, bool present, const QString& value) {
    // Numbers that do not parse (or a missing row) leave the field as it was.
    std::visit(
        [&](auto field) {
            using P = decltype(field);
            if constexpr (std::is_same_v<P, std::monostate>) {
                return; // a row without a field of the login state
            } else {
            using T = std::remove_pointer_t<P>;
            if constexpr (std::is_same_v<T, bool>) {
                if (row.kind == SettingRow::Kind::OnlySetsTrue) {
                    if (present && isTrue(value))
                        *field = true;
                } else {
                    *field = present && isTrue(value);
                }
            } else if constexpr (std::is_same_v<T, QString>) {
                const QString v = present ? value : QString();
                *field = row.kind == SettingRow::Kind::TrimmedText ? v.trimmed() : v;
            } else {
                bool ok = false;
                double d = value.trimmed().toDouble(&ok);
                if (!present || !ok)
                    return;
                if (row.kind == SettingRow::Kind::Integer && d != std::trunc(d))
                    return; // an integer row holding a fraction is not a whole number
                *field = static_cast<T>(row.kind == SettingRow::Kind::Factor ? d : std::trunc(d));
            }
            }
        },
        row.field);
}

} // namespace SettingsCatalogue
