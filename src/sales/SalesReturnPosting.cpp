/*
 * Translates a sales return into the terms of the shared ReturnPosting code, which does the
 * posting and the removal. linesFrom reads the window's table into lines, and amountOf and costOf
 * add them up. post packs the header, the lines and the refund effects into a
 * ReturnPosting::Return and hands it over with design(), which names the tables and texts and
 * supplies two functions for the returned sale. remove uses the same design, so it works on the
 * tables the posting filled.
 */
#include "sales/SalesReturnPosting.h"

#include "core/frames/LineFields.h"
#include "core/frames/LineTable.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "sales/SaleList.h"
#include "sales/SalePosting.h"

namespace SalesReturnPosting {
namespace {

using db::money;

// When several staff share the name, the lowest ID decides; an unknown name gives an empty
// department. q is closed because the posting goes on using it.
QString departmentOf(db::Query& q, const QString& staff) {
    q.Open(QStringLiteral("SELECT 部门 FROM 员工资料表 WHERE 姓名 = :n ORDER BY ID LIMIT 1"), {{"n", staff}});
    const QString d = q.IsEmpty() ? QString() : q.asString(QStringLiteral("部门"));
    q.Close();
    return d;
}

// A lot the return makes when the goods' own lot is gone: the line's prices and codes, the
// default limits (the posting takes the product's own where 商品表 has them).
Stock::NewLot newLotOf(const Line& l, const QString& warehouse, const Context& ctx) {
    Stock::NewLot v;
    v.goods = l;
    v.warehouse = warehouse;
    v.number = l.purchaseNumber;
    v.supplier = l.supplier;
    v.quantity = l.quantity;
    v.cost = l.jinjia;
    v.price = l.danjia;
    v.wholesale = l.pifajia;
    v.member = money(l.huiyuanjia);
    v.discount = money(l.zhekou);
    v.commission = money(l.ticheng);
    v.maxStock = money(Currency::fromDouble(ctx.kucunMax));
    v.minStock = money(Currency::fromDouble(ctx.kucunMin));
    return v;
}

// The sale named in the return may go with it when it is a filled sale of the return's
// customer; its rows go, its stock and money come back only through this return.
QString saleRefusal(db::Query& q, const QString& number, const QString& customerCode) {
    // An empty result means no objection. A missing sale and one of another customer get the same
    // message.
    const SaleList::Header h = SaleList::header(q, number);
    return !h.found || h.customerCode != customerCode ? notCustomerSaleMessage(number) : QString();
}

void deleteSale(db::Query& q, const QString& number) {
    SalePosting::deleteRecords(q, number);
    SaleList::deleteDocument(q, number);
}

} // namespace

std::vector<Line> linesFrom(const LineTable& t) {
    std::vector<Line> out;
    const std::vector<SalePosting::Line> sale = SalePosting::linesFrom(t);
    out.reserve(sale.size());
    for (std::size_t row = 0; row < sale.size(); ++row) {
        const SalePosting::Line& s = sale[row];
        Line l;
        // Copies only the Stock::Goods part that both line types share; the remaining fields are
        // carried over one by one.
        static_cast<Stock::Goods&>(l) = s;
        l.lot = s.lot;
        l.purchaseNumber = s.purchaseNumber;
        l.supplier = s.supplier;
        l.quantity = s.quantity.value_or(Currency());
        l.shijia = s.shijia.value_or(Currency());
        l.danjia = s.danjia;
        l.jinjia = s.jinjia;
        l.pifajia = s.pifajia;
        l.zhekou = s.zhekou.value_or(Currency());
        l.ticheng = s.ticheng.value_or(Currency());
        // Read from the table by row index, so it relies on SalePosting::linesFrom giving one
        // entry per table row in table order.
        l.huiyuanjia = t.number(int(row), LineFields::huiyuanjia).value_or(Currency());
        out.push_back(std::move(l));
    }
    return out;
}

// Example: 2 pieces at 15 and 1 at 20 give 50; no lines give 0.
Currency amountOf(const std::vector<Line>& lines) {
    Currency sum;
    for (const Line& l : lines)
        sum += l.quantity * l.shijia;
    return sum;
}

Currency costOf(const std::vector<Line>& lines) {
    Currency cost;
    for (const Line& l : lines) {
        cost += l.quantity * l.jinjia;
        // The price is added once, not per piece. Example: 3 pieces costing 4 give 12, and a line
        // of 5 pieces without a cost at price 9 adds 9, so the result is 21.
        if (l.jinjia == Currency())
            cost += l.shijia;
    }
    return cost;
}

QString notCustomerSaleMessage(const QString& number) {
    return QStringLiteral("销售单") + number + QStringLiteral("不存在或不是该客户的销售单，没有删除。");
}

// Built on first use and shared by post and remove. The values are matched to the fields of Design
// by position, so their order matters.
const ReturnPosting::Design& design() {
    using namespace ReturnPosting;
    // Only a filled sale is lowered; an empty amount of it or of the points counts as 0. A
    // deleted return takes its goods back out of the lots its lines name, by ID alone.
    static const Design d{
        Direction::FromCustomer,
        MissingLot::NewLot,
        RemovalLot::ById,
        {QStringLiteral("退货明细记录"), QStringLiteral("收货仓库"), QStringLiteral("销售单号")},
        {QStringLiteral("退货明细记录表"), QStringLiteral("商品ID"), QStringLiteral("客户编号")},
        {QStringLiteral("销售记录表"), QStringLiteral("销售记录明细表"), QStringLiteral("仓库"), true},
        {QStringLiteral("客户表"), QStringLiteral("客户编号"), QStringLiteral("积分")},
        {QStringLiteral("销售退货单"), QStringLiteral("退货单"), QStringLiteral("退货"), QStringLiteral("销毁退货单"),
         QStringLiteral("删除退货单记录,单号:")},
        SalePosting::placeholderMessage(),
        saleRefusal,
        deleteSale};
    return d;
}

static void postOnce(db::Query& q, const Return& r, const Context& ctx) {
    db::Transaction t(q.connection());
    // Worked out before anything is written, so an overflow here stops the posting with the
    // database untouched.
    const Currency cost = costOf(r.lines);
    const QString department = departmentOf(q, r.salesperson);

    ReturnPosting::Return p;
    // Takes over the fields of the common base; those with other names on the sales side are
    // mapped below.
    static_cast<ReturnPosting::Common&>(p) = r;
    // The goods enter the receiving warehouse, while ledgerWarehouse gets the one they were sent
    // from.
    p.warehouse = r.toWarehouse;
    p.ledgerWarehouse = r.fromWarehouse;
    p.documentNumber = r.saleNumber;
    p.partyCode = r.customerCode;
    p.deleteDocument = r.deleteSale;
    p.header = {{QStringLiteral("客户名称"), r.customerName},    {QStringLiteral("客户编号"), r.customerCode},
                {QStringLiteral("发货仓库"), r.fromWarehouse},   {QStringLiteral("附加说明"), r.note},
                {QStringLiteral("业务员"), r.salesperson},       {QStringLiteral("部门"), department},
                {QStringLiteral("客户地址"), r.customerAddress}, {QStringLiteral("联系方式"), r.customerContact}};
    // Without a refund the list stays empty, so these sale amounts are not lowered. An amount of
    // 50 with a cost of 21 lowers both totals by 50, the profit by 29 and the cost by 21. r.amount
    // is used as given, not recomputed from the lines.
    if (r.refund)
        p.refundLowers = {{QStringLiteral("实收总额"), money(r.amount)},
                          {QStringLiteral("应收总额"), money(r.amount)},
                          {QStringLiteral("利润"), money(r.amount - cost)},
                          {QStringLiteral("进价总额"), money(cost)}};
    for (const Line& l : r.lines) {
        ReturnPosting::Line rl;
        rl.lot = l.lot;
        rl.goods = l;
        rl.quantity = l.quantity;
        // 单价 of the return row is the price the customer paid; the list price goes only into the
        // new lot.
        rl.columns = {{QStringLiteral("单价"), money(l.shijia)},  {QStringLiteral("收货仓库"), r.toWarehouse},
                      {QStringLiteral("供应商编号"), l.supplier}, {QStringLiteral("业务员"), ctx.operatorName},
                      {QStringLiteral("部门"), department},       {QStringLiteral("进货单号"), l.purchaseNumber},
                      {QStringLiteral("进价"), money(l.jinjia)}};
        // Filled for every line, because whether the old lot still exists is not checked here.
        rl.newLot = newLotOf(l, r.toWarehouse, ctx);
        p.lines.push_back(std::move(rl));
    }
    ReturnPosting::post(q, design(), p, ctx.operatorName);
    // Reached only when the posting did not throw; otherwise the transaction ends without a
    // commit.
    t.commit();
}

// The department is read inside the posting's transaction, which is retried whole.
void post(db::Query& q, const Return& r, const Context& ctx) {
    db::Transaction::run(q.connection(), [&] { postOnce(q, r, ctx); });
}

// False means that no such return was found; errors come as exceptions.
bool remove(db::Query& q, const QString& number, const QString& operatorName, const QString& today) {
    return ReturnPosting::remove(q, design(), number, operatorName, today);
}

} // namespace SalesReturnPosting
