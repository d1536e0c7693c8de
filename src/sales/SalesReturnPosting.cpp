#include "sales/SalesReturnPosting.h"

#include "core/frames/LineTable.h"
#include "core/ledgers/MoneyMovement.h"
#include "core/ledgers/ReturnRemoval.h"
#include "core/ledgers/StockMovement.h"
#include "platform/Clock.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "purchasing/PurchaseReturnPosting.h"
#include "sales/SaleList.h"
#include "sales/SalePosting.h"

namespace SalesReturnPosting {
namespace {

using db::money;

void log(db::Query& q, const QString& operatorName, const QString& text) {
    q.ExecSQL(QStringLiteral("INSERT INTO 日志表 (操作员, 操作, 时间) VALUES (:op, :text, :time)"),
              {{"op", operatorName}, {"text", text}, {"time", Clock::now()}});
}

Stock::Goods goodsOf(const Line& l) {
    return {l.code, l.name, l.guige, l.unit, l.barcode, l.category, l.pinyin, l.brand, l.remark};
}

QString departmentOf(db::Query& q, const QString& staff) {
    q.Open(QStringLiteral("SELECT 部门 FROM 员工资料表 WHERE 姓名 = :n ORDER BY ID LIMIT 1"), {{"n", staff}});
    const QString d = q.IsEmpty() ? QString() : q.asString(QStringLiteral("部门"));
    q.Close();
    return d;
}

bool lotHoldsProduct(db::Query& q, qint64 lot, const QString& code) {
    q.Open(QStringLiteral("SELECT ID FROM 库存表 WHERE ID = :id AND 商品编号 = :c"), {{"id", lot}, {"c", code}});
    const bool held = !q.IsEmpty();
    q.Close();
    return held;
}

// The returned quantity comes off the sale's lines of the product, walked as a purchase
// return walks its purchase lines; nothing when the sale holds none.
void reduceSaleLines(db::Query& q, const QString& sale, const QString& code, Currency quantity) {
    std::vector<qint64> ids;
    std::vector<Currency> held;
    q.Open(QStringLiteral("SELECT 编号, 数量 FROM 销售记录明细表 WHERE 单号 = :n AND 商品编号 = :c ORDER BY 编号"),
           {{"n", sale}, {"c", code}});
    for (q.First(); !q.Eof(); q.Next()) {
        ids.push_back(q.asInteger(QStringLiteral("编号")));
        held.push_back(q.asCurrency(QStringLiteral("数量")));
    }
    q.Close();
    const std::vector<Currency> cut = PurchaseReturnPosting::reductions(held, quantity);
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (cut[i] != Currency())
            q.ExecSQL(QStringLiteral("UPDATE 销售记录明细表 SET 数量 = money(数量 - :q) WHERE 编号 = :id"),
                      {{"q", money(cut[i])}, {"id", ids[i]}});
}

// A lot the return makes when the goods' own lot is gone: the line's prices and codes, the
// product's other columns, the default limits where the product has none.
Stock::NewLot newLotOf(db::Query& q, const Line& l, const QString& warehouse, const Context& ctx) {
    Stock::NewLot v;
    v.goods = goodsOf(l);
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
    q.Open(QStringLiteral("SELECT 质保期, 产地, 特价, 库存上限, 库存下限 FROM 商品表 WHERE 商品编号 = :c "
                          "ORDER BY ID LIMIT 1"),
           {{"c", l.code}});
    if (!q.IsEmpty()) {
        v.warranty = q.value(QStringLiteral("质保期"));
        v.origin = q.value(QStringLiteral("产地"));
        if (!q.isNull(QStringLiteral("特价")))
            v.special = q.value(QStringLiteral("特价"));
        if (!q.isNull(QStringLiteral("库存上限")))
            v.maxStock = q.value(QStringLiteral("库存上限"));
        if (!q.isNull(QStringLiteral("库存下限")))
            v.minStock = q.value(QStringLiteral("库存下限"));
    }
    q.Close();
    return v;
}

} // namespace

std::vector<Line> linesFrom(const LineTable& t) {
    std::vector<Line> out;
    const std::vector<SalePosting::Line> sale = SalePosting::linesFrom(t);
    out.reserve(sale.size());
    for (std::size_t row = 0; row < sale.size(); ++row) {
        const SalePosting::Line& s = sale[row];
        Line l;
        l.lot = s.lot;
        l.code = s.code;
        l.name = s.name;
        l.guige = s.guige;
        l.barcode = s.barcode;
        l.unit = s.unit;
        l.category = s.category;
        l.pinyin = s.pinyin;
        l.brand = s.brand;
        l.remark = s.remark;
        l.purchaseNumber = s.purchaseNumber;
        l.supplier = s.supplier;
        l.quantity = s.quantity.value_or(Currency());
        l.shijia = s.shijia.value_or(Currency());
        l.danjia = s.danjia;
        l.jinjia = s.jinjia;
        l.pifajia = s.pifajia;
        l.zhekou = s.zhekou.value_or(Currency());
        l.ticheng = s.ticheng.value_or(Currency());
        if (t.hasField(QStringLiteral("huiyuanjia")))
            l.huiyuanjia = t.number(int(row), QStringLiteral("huiyuanjia")).value_or(Currency());
        out.push_back(std::move(l));
    }
    return out;
}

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
        if (l.jinjia == Currency())
            cost += l.shijia;
    }
    return cost;
}

QString notCustomerSaleMessage(const QString& number) {
    return QStringLiteral("销售单") + number + QStringLiteral("不存在或不是该客户的销售单，没有删除。");
}

static void postOnce(db::Query& q, const Return& r, const Context& ctx) {
    db::Transaction t(q.connection());
    Currency pieces;
    for (const Line& l : r.lines)
        pieces += l.quantity;
    const Currency cost = costOf(r.lines);
    const QString department = departmentOf(q, r.salesperson);

    q.ExecSQL(QStringLiteral("UPDATE 退货明细记录 SET 操作账户 = :a, 客户名称 = :cn, 客户编号 = :cc, 发货仓库 = :from, "
                             "销售单号 = :sale, 金额 = :amount, 附加说明 = :x, 摘要 = :z, 业务员 = :s, 部门 = :dep, "
                             "退款 = :refund, 收货仓库 = :to, 件数 = :pieces, 客户地址 = :addr, 联系方式 = :tel, "
                             "日期 = :d WHERE 单号 = :n AND 操作员 = :op AND 收货仓库 IS NULL"),
              {{"a", r.account},
               {"cn", r.customerName},
               {"cc", r.customerCode},
               {"from", r.fromWarehouse},
               {"sale", r.saleNumber},
               {"amount", money(r.amount)},
               {"x", r.note},
               {"z", r.summary},
               {"s", r.salesperson},
               {"dep", department},
               {"refund", r.refund},
               {"to", r.toWarehouse},
               {"pieces", money(pieces)},
               {"addr", r.customerAddress},
               {"tel", r.customerContact},
               {"d", r.date},
               {"n", r.number},
               {"op", ctx.operatorName}});
    if (q.rowsChanged() != 1)
        throw db::Error(SalePosting::placeholderMessage());

    Stock::Record record;
    record.kind = QStringLiteral("退货");
    record.summary = QStringLiteral("销售退货单");
    record.number = r.number;
    record.warehouse = r.fromWarehouse;
    record.operatorName = ctx.operatorName;
    for (const Line& l : r.lines) {
        q.ExecSQL(
            QStringLiteral("INSERT INTO 退货明细记录表 (单号, 商品编号, 品名, 规格, 单位, 条码, 单价, 数量, 收货仓库, "
                           "供应商编号, 客户编号, 业务员, 部门, 商品ID, 进货单号, 进价, 商品类别, 助记码, 品牌, "
                           "备注, 短日期) VALUES (:n, :code, :name, :guige, :unit, :barcode, :price, :qty, :to, "
                           ":supplier, :cc, :op, :dep, :lot, :pn, :jinjia, :leibie, :zjma, :brand, :remark, :d)"),
            {{"n", r.number},        {"code", l.code},         {"name", l.name},           {"guige", l.guige},
             {"unit", l.unit},       {"barcode", l.barcode},   {"price", money(l.shijia)}, {"qty", money(l.quantity)},
             {"to", r.toWarehouse},  {"supplier", l.supplier}, {"cc", r.customerCode},     {"op", ctx.operatorName},
             {"dep", department},    {"lot", l.lot},           {"pn", l.purchaseNumber},   {"jinjia", money(l.jinjia)},
             {"leibie", l.category}, {"zjma", l.pinyin},       {"brand", l.brand},         {"remark", l.remark},
             {"d", r.date}});
        Stock::Record rec = record;
        rec.lot = l.lot; // the ledger names the lot the goods were sold from, also for a new lot
        if (lotHoldsProduct(q, l.lot, l.code)) {
            // Back into that lot, in whatever warehouse it lies now.
            Stock::addToLot(q, l.lot, l.quantity, goodsOf(l), rec);
            reduceSaleLines(q, r.saleNumber, l.code, l.quantity);
        } else {
            Stock::insertLot(q, newLotOf(q, l, r.toWarehouse, ctx), rec);
        }
    }

    if (!r.saleNumber.isEmpty())
        q.ExecSQL(QStringLiteral("UPDATE 销售记录表 SET 件数 = money(COALESCE(件数, 0) - :p) WHERE 单号 = :n "
                                 "AND 仓库 IS NOT NULL"),
                  {{"p", money(pieces)}, {"n", r.saleNumber}});
    if (r.refund) {
        // Points follow the whole part of the refund, toward zero.
        const Currency points = Currency::fromInt(r.amount.raw() / Currency::Scale);
        q.ExecSQL(QStringLiteral("UPDATE 客户表 SET 积分 = money(COALESCE(积分, 0) - :p) WHERE 客户编号 = :c"),
                  {{"p", money(points)}, {"c", r.customerCode}});
        q.ExecSQL(
            QStringLiteral("UPDATE 销售记录表 SET 实收总额 = money(COALESCE(实收总额, 0) - :a), "
                           "应收总额 = money(COALESCE(应收总额, 0) - :a), "
                           "利润 = money(COALESCE(利润, 0) - :profit), "
                           "进价总额 = money(COALESCE(进价总额, 0) - :cost) "
                           "WHERE 单号 = :n AND 仓库 IS NOT NULL"),
            {{"a", money(r.amount)}, {"profit", money(r.amount - cost)}, {"cost", money(cost)}, {"n", r.saleNumber}});
    }
    // The money row is written with or without a refund (amounts 0 without).
    MoneyMovement m;
    m.account = r.account;
    if (r.refund)
        m.out = r.amount;
    m.kind = QStringLiteral("退货单");
    m.number = r.number;
    m.summary = r.summary;
    m.date = r.date;
    m.operatorName = ctx.operatorName;
    Money::move(q, m);

    const QString sale = r.saleNumber.trimmed();
    if (r.deleteSale && !sale.isEmpty()) {
        const SaleList::Header h = SaleList::header(q, sale);
        if (!h.found || h.customerCode != r.customerCode)
            throw db::Error(notCustomerSaleMessage(sale));
        // The sale's rows go; its stock and money come back only through this return.
        SalePosting::deleteRecords(q, sale);
        SaleList::deleteDocument(q, sale);
    }
    log(q, ctx.operatorName, QStringLiteral("销售退货单，单号：") + r.number);
    t.commit();
}

void post(db::Query& q, const Return& r, const Context& ctx) {
    return db::Transaction::run(q.connection(), [&] { return postOnce(q, r, ctx); });
}

bool remove(db::Query& q, const QString& number, const QString& operatorName, const QString& today) {
    ReturnRemoval::Design d;
    d.headerTable = QStringLiteral("退货明细记录");
    d.completionColumn = QStringLiteral("收货仓库");
    d.linesTable = QStringLiteral("退货明细记录表");
    d.lotColumn = QStringLiteral("商品ID");
    d.moneyKind = QStringLiteral("退货单");
    d.stockKind = QStringLiteral("退货");
    d.reversalSummary = QStringLiteral("销毁退货单");
    d.logText = QStringLiteral("删除退货单记录,单号:");
    d.goodsLeftStock = false;
    return ReturnRemoval::remove(q, d, number, operatorName, today);
}

} // namespace SalesReturnPosting
