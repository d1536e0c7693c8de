/*
 * Expands one macro table of rights positions twice: here into the enum constants that rights
 * tests use, and in RightsTree.cpp into the array that name() and caption() read. Since both come
 * from the same row, a constant and its tree text cannot drift apart. Row k must hold position k,
 * because name() indexes the array with position - 1; a static_assert beside the array stops the
 * build when that order breaks. groups() states its ranges separately, so moving a group boundary
 * means editing them there, not only the table's section comments.
 */
#pragma once
// The 100 positions of the rights string in their five groups, as the rights
// window's check tree shows them ("1--进货单录入"). A rights test names its position by
// the constant of the table below, never by its number.
#include <QString>
#include <vector>

// The one table of the positions: each one's constant, its number and its action's name in
// the tree (empty: a position without an action, shown as its number and "--").
#define QIMBARRO_RIGHTS_TREE(X)                                                                                        \
    /* 进货管理 1-20 */                                                                                            \
    X(PurchaseEntry, 1, "进货单录入")                                                                                  \
    X(PurchaseDetails, 2, "进货单明细")                                                                                \
    X(PurchaseAdmin, 3, "进货单管理员")                                                                                \
    X(ProductSummary, 4, "商品汇总")                                                                                   \
    X(SupplierEntry, 5, "供应商录入")                                                                                  \
    X(SupplierDetails, 6, "供应商明细")                                                                                \
    X(SupplierAdmin, 7, "供应商管理员")                                                                                \
    X(ScanEntry, 8, "扫描件录入")                                                                                      \
    X(ScanDetails, 9, "扫描件明细")                                                                                    \
    X(ScanAdmin, 10, "扫描件管理员")                                                                                   \
    X(ProductManagement, 11, "商品管理")                                                                               \
    X(PurchaseMonthlyReport, 12, "进货月报")                                                                           \
    X(PurchaseSummary, 13, "进货汇总")                                                                                 \
    X(PurchaseReturnEntry, 14, "采购退货单录入")                                                                       \
    X(PurchaseReturnDetails, 15, "采购退货单明细")                                                                     \
    X(PurchaseReturnAdmin, 16, "采购退货单管理员")                                                                     \
    X(PurchasingUnnamed17, 17, "")                                                                                     \
    X(PurchasingUnnamed18, 18, "")                                                                                     \
    X(PurchasingUnnamed19, 19, "")                                                                                     \
    X(PurchasingUnnamed20, 20, "")                                                                                     \
    /* 销售管理 21-50 */                                                                                           \
    X(CashSaleEntry, 21, "全款销售录入")                                                                               \
    X(CashRegisterEntry, 22, "收银台录入")                                                                             \
    X(CreditSaleEntry, 23, "欠款销售录入")                                                                             \
    X(OrderDetails, 24, "订单明细")                                                                                    \
    X(OrderAdmin, 25, "订单管理员")                                                                                    \
    X(SalesReturnEntry, 26, "退货录入")                                                                                \
    X(SalesReturnDetails, 27, "退货明细")                                                                              \
    X(SalesReturnAdmin, 28, "退货管理员")                                                                              \
    X(CustomerEntry, 29, "客户录入")                                                                                   \
    X(CustomerDetails, 30, "客户明细")                                                                                 \
    X(CustomerAdmin, 31, "客户管理员")                                                                                 \
    X(MemberCardIssue, 32, "会员卡发行")                                                                               \
    X(MemberPoints, 33, "会员积分操作")                                                                                \
    X(MemberAdmin, 34, "会员管理员")                                                                                   \
    X(SalesDailyReport, 35, "销售日报")                                                                                \
    X(CreditReceiptDetails, 36, "回款明细")                                                                            \
    X(SalesVolumeQuery, 37, "销量查询")                                                                                \
    X(CombinedQuery, 38, "综合查询")                                                                                   \
    X(SalesUnnamed39, 39, "")                                                                                          \
    X(SalesUnnamed40, 40, "")                                                                                          \
    X(SalesUnnamed41, 41, "")                                                                                          \
    X(SalesUnnamed42, 42, "")                                                                                          \
    X(SalesUnnamed43, 43, "")                                                                                          \
    X(SalesUnnamed44, 44, "")                                                                                          \
    X(SalesUnnamed45, 45, "")                                                                                          \
    X(SalesUnnamed46, 46, "")                                                                                          \
    X(SalesUnnamed47, 47, "")                                                                                          \
    X(SalesUnnamed48, 48, "")                                                                                          \
    X(SalesUnnamed49, 49, "")                                                                                          \
    X(SalesUnnamed50, 50, "")                                                                                          \
    /* 库存管理 51-70 */                                                                                           \
    X(StockLedgerDetails, 51, "商品明细账明细")                                                                        \
    X(StockLedgerAdmin, 52, "商品明细账管理员")                                                                        \
    X(StockProductNew, 53, "库存商品新建")                                                                             \
    X(StockInfoDetails, 54, "库存信息明细")                                                                            \
    X(StockInfoAdmin, 55, "库存信息管理员")                                                                            \
    X(StocktakingNew, 56, "盘点单新建")                                                                                \
    X(StocktakingDetails, 57, "盘点单明细")                                                                            \
    X(StocktakingAdmin, 58, "盘点单管理员")                                                                            \
    X(StockSummary, 59, "库存汇总")                                                                                    \
    X(TransferAdmin, 60, "调拨管理员")                                                                                 \
    X(SnapshotNew, 61, "结存新建")                                                                                     \
    X(SnapshotDetails, 62, "结存明细")                                                                                 \
    X(SnapshotAdmin, 63, "结存管理员")                                                                                 \
    X(ProductTracing, 64, "商品跟踪查询")                                                                              \
    X(AssemblyNew, 65, "商品拆装新建")                                                                                 \
    X(AssemblyRecords, 66, "商品拆装记录")                                                                             \
    X(AssemblyAdmin, 67, "商品拆装管理员")                                                                             \
    X(InventoryUnnamed68, 68, "")                                                                                      \
    X(InventoryUnnamed69, 69, "")                                                                                      \
    X(InventoryUnnamed70, 70, "")                                                                                      \
    /* 财务管理 71-90 */                                                                                           \
    X(IncomeExpenseEntry, 71, "其它收支录入")                                                                          \
    X(IncomeExpenseDetails, 72, "其它收支明细")                                                                        \
    X(IncomeExpenseAdmin, 73, "其它收支管理员")                                                                        \
    X(MoneyLedger, 74, "钱流明细账")                                                                                   \
    X(MoneyLedgerAdmin, 75, "钱流明细账管理员")                                                                        \
    X(FinancialOverview, 76, "财务概况")                                                                               \
    X(CashAndBank, 77, "现金银行")                                                                                     \
    X(CashAndBankAdmin, 78, "现金银行管理员")                                                                          \
    X(ReportCentre, 79, "报表中心")                                                                                    \
    X(FixedAssetEntry, 80, "固定资产录入")                                                                             \
    X(FixedAssetDetails, 81, "固定资产明细")                                                                           \
    X(FixedAssetAdmin, 82, "固定资产管理员")                                                                           \
    X(CostBudgetEntry, 83, "成本预算录入")                                                                             \
    X(CostBudgetDetails, 84, "成本预算明细")                                                                           \
    X(CostBudgetAdmin, 85, "成本预算管理员")                                                                           \
    X(IncomeExpenseSummary, 86, "收支汇总")                                                                            \
    X(BusinessAnalysis, 87, "营业分析")                                                                                \
    X(MoneyUnnamed88, 88, "")                                                                                          \
    X(MoneyUnnamed89, 89, "")                                                                                          \
    X(MoneyUnnamed90, 90, "")                                                                                          \
    /* 系统设置 91-100 */                                                                                          \
    X(BasicSettings, 91, "基础设置")                                                                                   \
    X(RightsSettings, 92, "权限设置")                                                                                  \
    X(AutoReminders, 93, "自动提醒")                                                                                   \
    X(OperationLog, 94, "操作日志")                                                                                    \
    X(DocumentTemplateSetup, 95, "设定报表单据")                                                                       \
    X(OpeningBalancesAdmin, 96, "期初建账管理员")                                                                      \
    X(OptionListsAdmin, 97, "自定义选项管理员")                                                                        \
    X(StaffManagement, 98, "人员资料管理")                                                                             \
    X(SystemUnnamed99, 99, "")                                                                                         \
    X(SystemUnnamed100, 100, "")

namespace RightsTree {

// Fixes the length the other parts agree on: noRights() returns this many "0" characters, name()
// answers an empty string for a position above it, and the static_assert in RightsTree.cpp wants
// the table to end exactly here. That check counts from 1 and must finish at kPositions + 1, so
// 100 rows end at 101. Adding a row 101 alone breaks the build until this number is raised too,
// and the range of the last group in groups() then has to be extended by hand.
inline constexpr int kPositions = 100;

// The positions by their actions' names. Some handlers test a position that names another
// action; the constant is the tree's name all the same, so the test stays what it is.
enum Position : int {
// Makes one enumerator of a table row and drops the third argument: the row of ScanAdmin becomes
// "ScanAdmin = 10" and a comma. The comma has to come from this macro because the rows have no
// separator between them, and the one left after SystemUnnamed100 is legal at the end of an
// enumerator list. The value is written out from the row instead of being counted by the compiler,
// so the enum itself does not depend on the order of the rows; the array in RightsTree.cpp does.
#define QIMBARRO_RIGHT_CONSTANT(constant, position, name) constant = position,
    // The enum is unscoped, so its constants land directly in the namespace, as
    // RightsTree::PurchaseEntry, and convert to int without a cast, which int uses such as
    // MainCommands::Entry::right and the parameter of name() rely on. They share that namespace
    // with the functions below, so a row whose constant was called caption would not compile. No
    // row has the value 0, which MainCommands::Entry uses for "no right tested". Numbers must stay
    // with their actions: a rights string is read by position, so renumbering changes what an
    // existing string grants. A new action fits a position with an empty name, such as 17.
    QIMBARRO_RIGHTS_TREE(QIMBARRO_RIGHT_CONSTANT)
#undef QIMBARRO_RIGHT_CONSTANT
};

// One branch of the rights tree: a heading and the unbroken run of positions under it. The runs in
// groups() follow each other without gap or overlap, 1-20, 21-50, 51-70, 71-90 and 91-100, and so
// cover 1 to kPositions. Keep that when changing one: a gap would leave a position out of a tree
// built from the groups, and an overlap would list it twice.
struct Group {
    // Points at a string literal in groups(), which lives as long as the program, so nothing frees
    // it and copies of a Group may share it. The text is Chinese and needs decoding as UTF-8, as
    // name() does for the table's literals; reading it as Latin-1 would garble it. It is the bare
    // heading, without the number and "--" that caption() puts before a leaf.
    const char* caption;
    // Both ends belong to the group, so a loop runs while position <= last and the size is last -
    // first + 1. For 销售管理, 21 and 50 give 30 positions, of which 39 to 50 have an empty name, so
    // caption(39) is just "39--". The numbers go to name() and caption() as they are, since name()
    // does the step down to an array index itself; subtracting 1 beforehand would show the
    // neighbour's text, and position 1 would become 0, for which name() returns an empty string.
    int first, last; // positions, 1-based, inclusive
};

// The vector is built on the first call and kept until the program ends, so a caller may hold on
// to the reference or to pointers to its elements; being const, it does not grow or move. Groups
// stand in ascending order of position, so walking them and then each one from first to last
// visits 1 to 100 in order. To find the group of a position, compare it with the ranges: 64 is
// above 50 and not above 70, so it belongs to 库存管理.
const std::vector<Group>& groups();
// The action name of a position; empty for the positions without one.
QString name(int position);
// The leaf caption: the position, "--" and the name.
QString caption(int position);
// A rights string of 100 "0": a new staff member's, refusing everything.
QString noRights();

} // namespace RightsTree
