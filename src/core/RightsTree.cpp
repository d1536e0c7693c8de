#include "core/RightsTree.h"

namespace {
// Index = position - 1; nullptr: a position without a name.
const char* const kNames[RightsTree::kPositions] = {
    // 进货管理 1-20
    "进货单录入", "进货单明细", "进货单管理员", "商品汇总", "供应商录入", "供应商明细", "供应商管理员", "扫描件录入",
    "扫描件明细", "扫描件管理员", "商品管理", "进货月报", "进货汇总", "采购退货单录入", "采购退货单明细",
    "采购退货单管理员", nullptr, nullptr, nullptr, nullptr,
    // 销售管理 21-50
    "全款销售录入", "收银台录入", "欠款销售录入", "订单明细", "订单管理员", "退货录入", "退货明细", "退货管理员",
    "客户录入", "客户明细", "客户管理员", "会员卡发行", "会员积分操作", "会员管理员", "销售日报", "回款明细",
    "销量查询", "综合查询", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr,
    // 库存管理 51-70
    "商品明细账明细", "商品明细账管理员", "库存商品新建", "库存信息明细", "库存信息管理员", "盘点单新建", "盘点单明细",
    "盘点单管理员", "库存汇总", "调拨管理员", "结存新建", "结存明细", "结存管理员", "商品跟踪查询", "商品拆装新建",
    "商品拆装记录", "商品拆装管理员", nullptr, nullptr, nullptr,
    // 财务管理 71-90
    "其它收支录入", "其它收支明细", "其它收支管理员", "钱流明细账", "钱流明细账管理员", "财务概况", "现金银行",
    "现金银行管理员", "报表中心", "固定资产录入", "固定资产明细", "固定资产管理员", "成本预算录入", "成本预算明细",
    "成本预算管理员", "收支汇总", "营业分析", nullptr, nullptr, nullptr,
    // 系统设置 91-100
    "基础设置", "权限设置", "自动提醒", "操作日志", "设定报表单据", "期初建账管理员", "自定义选项管理员",
    "人员资料管理", nullptr, nullptr};
} // namespace

namespace RightsTree {

const std::vector<Group>& groups() {
    static const std::vector<Group> g = {
        {"进货管理", 1, 20}, {"销售管理", 21, 50}, {"库存管理", 51, 70}, {"财务管理", 71, 90}, {"系统设置", 91, 100}};
    return g;
}

QString name(int position) {
    if (position < 1 || position > kPositions || !kNames[position - 1])
        return {};
    return QString::fromUtf8(kNames[position - 1]);
}

QString caption(int position) {
    return QString::number(position) + QStringLiteral("--") + name(position);
}

QString noRights() {
    return QString(kPositions, QLatin1Char('0'));
}

} // namespace RightsTree
