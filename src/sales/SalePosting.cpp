/*
 * Turns the lines of a sale window into a posted sale, and later completes or undoes such a
 * posting. linesFrom, checkLines and amountsOf prepare and judge the lines without touching the
 * database; post then writes lines, stock, header, receipt, points, money and log under one
 * commit. For a sale already saved, header and savedLines read back what postLater and reverse
 * work from. All statements go through the caller's single query object, so each read is copied
 * out and closed before the next statement runs. reverse and deleteRecords open no transaction and
 * depend on the caller's.
 */
#include "sales/SalePosting.h"

#include "core/OperationLog.h"
#include "core/frames/LineChecks.h"
#include "core/frames/LineFields.h"
#include "core/frames/LineTable.h"
#include "core/ledgers/DocumentNumbers.h"
#include "core/ledgers/MoneyMovement.h"
#include "core/ledgers/ProductCodes.h"
#include "core/ledgers/StockMovement.h"
#include "platform/Clock.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

#include <QVariant>
#include <initializer_list>

namespace SalePosting {
namespace {

using db::money;

// Reads a blank cell as 0 for sums and inserts; checkLines looks at the optional itself, because
// there a blank must stay different from a typed 0.
Currency value(const std::optional<Currency>& c) {
    return c.value_or(Currency());
}

// Compared with the trimmed customer name in postOnce; a match earns no points unless
// pointsWholePartForAll is set.
const QString walkInName = QStringLiteral("临时客户");

// A saved sale line as the reversal and the later posting read it back.
struct SavedLine {
    // Read from 商品ID, the column in which postOnce stores the lot of the line, not a product's own
    // number.
    qint64 lot = 0;
    Stock::Goods goods;
    Currency quantity, jinjia;
};

// Collects all rows and closes the query before returning, because the callers run stock
// statements on the same q while they walk the lines. The order by 编号 makes them go through the
// lines in the same order each time.
std::vector<SavedLine> savedLines(db::Query& q, const QString& number) {
    std::vector<SavedLine> lines;
    q.Open(QStringLiteral("SELECT 商品ID, 商品编号, 品名, 规格, 单位, 条码, 商品类别, 助记码, 品牌, 备注, 数量, 进价 "
                          "FROM 销售记录明细表 WHERE 单号 = :n ORDER BY 编号"),
           {{"n", number}});
    for (q.First(); !q.Eof(); q.Next()) {
        SavedLine l;
        l.lot = q.asInteger(QStringLiteral("商品ID"));
        l.goods = Stock::goodsOf(q);
        l.quantity = q.asCurrency(QStringLiteral("数量"));
        l.jinjia = q.asCurrency(QStringLiteral("进价"));
        lines.push_back(std::move(l));
    }
    q.Close();
    return lines;
}

} // namespace

// The four checked numbers keep their blank state for checkLines, while 单价, 进价 and 批发价 turn a
// blank into 0 at once. A blank 进价 therefore takes part in the loss check as a cost of 0.
std::vector<Line> linesFrom(const LineTable& t) {
    std::vector<Line> lines;
    lines.reserve(size_t(t.rowCount()));
    for (int row = 0; row < t.rowCount(); ++row) {
        auto text = [&](const char* field) { return t.text(row, QString::fromUtf8(field)); };
        auto number = [&](const char* field) { return t.number(row, QString::fromUtf8(field)); };
        Line l;
        // The cast to the base assigns just the Goods part; the fields that Line adds are filled
        // one by one below.
        static_cast<Stock::Goods&>(l) = LineFields::goodsAt(t, row);
        l.lot = t.get(row, QString::fromUtf8(LineFields::id)).toLongLong();
        l.purchaseNumber = text(LineFields::jinhuodanhao);
        l.supplier = text(LineFields::gybianhao);
        l.warehouse = text(LineFields::cangku);
        l.quantity = number(LineFields::shuliang);
        l.shijia = number(LineFields::shijia);
        l.zhekou = number(LineFields::zhekou);
        l.ticheng = number(LineFields::ticheng);
        l.danjia = number(LineFields::danjia).value_or(Currency());
        l.jinjia = number(LineFields::jinjia).value_or(Currency());
        l.pifajia = number(LineFields::pifajia).value_or(Currency());
        lines.push_back(std::move(l));
    }
    return lines;
}

// LineChecks knows no SalePosting::Line: it asks for cells by row and field name, and the lambda
// answers from the vector. The order of the required fields in the rules decides which message
// appears when several cells of one line are blank.
LineCheck checkLines(const std::vector<Line>& lines, const QString& blankPriceMessage) {
    using namespace LineFields;
    const LineChecks::Rules rules{shijia,
                                  jinjia,
                                  {{code, QStringLiteral("商品编号不能为空，请选择商品。")},
                                   {shuliang, QStringLiteral("数量不能为空！")},
                                   {zhekou, QStringLiteral("折扣不能为空！")},
                                   {shijia, blankPriceMessage},
                                   {ticheng, QStringLiteral("提成率不能为空！")}}};
    // The checked cells of a line by their line-table names; an empty number is null.
    auto cell = [&lines](int row, const QString& field) -> QVariant {
        const Line& l = lines[size_t(row)];
        // Gives an invalid QVariant for nullopt, so a blank cell is told apart from a 0, which is
        // a valid value.
        auto opt = [](const std::optional<Currency>& c) { return c ? QVariant::fromValue(*c) : QVariant(); };
        if (field == code)
            return l.code;
        if (field == shuliang)
            return opt(l.quantity);
        if (field == zhekou)
            return opt(l.zhekou);
        if (field == shijia)
            return opt(l.shijia);
        if (field == ticheng)
            return opt(l.ticheng);
        if (field == jinjia)
            return QVariant::fromValue(l.jinjia);
        // A field without a branch above reads as blank, so a field newly added to the rules needs
        // its branch here too, or it would look empty on each line.
        return {};
    };
    return LineChecks::check(int(lines.size()), cell, rules);
}

bool runLineChecks(const std::vector<Line>& lines, const QString& blankPriceMessage) {
    return LineChecks::show(checkLines(lines, blankPriceMessage));
}

// One line with 实价 9, 单价 10, 进价 6 and 数量 3 adds 27 to sale, 30 to list, 18 to cost and 3 to
// pieces. No lines give four zeros. The cost here rests on the picked lot's 进价 alone; a posted
// sale takes its cost from Stock::consume instead.
Amounts amountsOf(const std::vector<Line>& lines) {
    Amounts a;
    for (const Line& l : lines) {
        const Currency qty = value(l.quantity);
        a.sale += value(l.shijia) * qty;
        a.list += l.danjia * qty;
        a.cost += l.jinjia * qty;
        a.pieces += qty;
    }
    return a;
}

// nullopt means that there is no account row at all; a row with an empty name still comes back as
// an empty string.
std::optional<QString> firstAccount(db::Query& q) {
    q.Open(QStringLiteral("SELECT 帐号名称 FROM 现金银行表 ORDER BY 编号 LIMIT 1"), {});
    std::optional<QString> name;
    if (!q.IsEmpty())
        name = q.asString(QStringLiteral("帐号名称"));
    q.Close();
    return name;
}

QString noAccountMessage() {
    return QStringLiteral("请先在【资金银行】中设置一个收款帐号。");
}

QString placeholderMessage() {
    return QStringLiteral("单号已失效（本单的预留记录不存在或已被保存），本单未保存，请清除此单后重新录入。");
}

// Makes one whole attempt at the posting. Any exception before t.commit() leaves the lines, stock,
// money and log row uncommitted together. The amounts are summed before the first write, so an
// overflow there ends the attempt early.
static Result postOnce(db::Query& q, const Sale& sale, const Context& ctx) {
    db::Transaction t(q.connection());
    const QString today = Clock::canonical(Clock::today());
    // Three dates follow from this: the header takes the sale's date, the lines and the money row
    // take it only with datedBySale, and the receipt row is dated today in either case.
    const QString saleDate = sale.date.isEmpty() ? today : sale.date;
    const QString lineDate = ctx.datedBySale ? saleDate : today;
    const Currency zero;

    const Amounts amounts = amountsOf(sale.lines);

    // The lines come first so that the header is written once with its final cost; all of
    // it is one transaction, so the order is not seen outside, and a header that fails
    // takes the lines back with it.
    Currency goodsCost;
    const QString stockSummary = ctx.stockSummary.isEmpty() ? sale.summary : ctx.stockSummary;
    const QString seller = ctx.lineSalesperson ? sale.salesperson : ctx.operatorName;
    for (const Line& picked : sale.lines) {
        // The line names its product by its lot: the code is the lot's as it is now.
        Line l = picked;
        // The code the line was picked with is handed over along with the lot. Working on the copy
        // l carries the current code into both the stock movement and the line row, while the
        // caller's Sale stays unchanged.
        l.code = ProductCodes::current(q, ProductCodes::Source::Lot, l.lot, l.code).code;
        const Currency qty = value(l.quantity);
        // Two warehouses are kept apart: stock is drawn from lotWarehouse, while shipFrom is the
        // one written in the rows. A lot in warehouse B sold by a sale of warehouse A is taken
        // from B, yet recorded under A unless lineWarehouse is set.
        const QString lotWarehouse = l.warehouse.isEmpty() ? sale.warehouse : l.warehouse;
        const QString shipFrom = ctx.lineWarehouse ? lotWarehouse : sale.warehouse;
        // An unposted sale still gets its line rows, with 已过账 false, but leaves the lots alone;
        // postLater consumes them from those rows.
        if (sale.posted) {
            Stock::Record out;
            out.kind = QStringLiteral("出库");
            out.summary = stockSummary;
            out.number = sale.number;
            out.warehouse = shipFrom;
            out.operatorName = ctx.operatorName;
            out.sign = -1;
            // The quantity may come from several lots with different costs, so the returned cost
            // is summed rather than 进价 × 数量. With 3 pieces at 6 and 2 at 7 the line costs 32, not
            // the 30 that amountsOf finds from the picked lot.
            goodsCost += Stock::consume(q, l.lot, lotWarehouse, qty, l.jinjia, l, out);
        }

        // The optional is tested before it is read: only a price entered as 0 marks a gift, and a
        // blank price keeps the line's own remark.
        const QString remark =
            ctx.zeroPriceZengsong && l.shijia && *l.shijia == zero ? QStringLiteral("赠送") : l.remark;
        // The row's 利润 is (单价 - 进价) × 数量, from the list price and the picked lot's cost. With 单价
        // 10, 进价 6 and 数量 3 it is 12, even if 实价 is 9, so the rows need not add up to the header's
        // profit.
        q.setStatement(
            QStringLiteral(
                "INSERT INTO 销售记录明细表 (单号, 商品编号, 品名, 规格, 单位, 条码, 单价, 数量, 进价, 已过账, "
                "发货仓库, 供应商编号, 实价, 时间, 商品ID, 进货单号, 商品类别, 助记码, 利润, 客户编号, 品牌, 备注, "
                "批发价, 销售员, 短日期, 折扣, 提成率) VALUES (:n, :code, :name, :guige, :unit, :barcode, :danjia, "
                ":qty, :jinjia, :posted, :w, :supplier, :shijia, :time, :lot, :purchase, :leibie, :zjma, :profit, "
                ":customer, :brand, :remark, :pifajia, :seller, :day, :zhekou, :ticheng)"),
            {{"n", sale.number},
             {"danjia", money(l.danjia)},
             {"qty", money(qty)},
             {"jinjia", money(l.jinjia)},
             {"posted", sale.posted},
             {"w", shipFrom},
             {"supplier", l.supplier},
             {"shijia", money(value(l.shijia))},
             {"time", lineDate},
             {"lot", l.lot},
             {"purchase", l.purchaseNumber},
             {"profit", money((l.danjia - l.jinjia) * qty)},
             {"customer", sale.customerCode},
             {"pifajia", money(l.pifajia)},
             {"seller", seller},
             {"day", lineDate},
             {"zhekou", money(value(l.zhekou))},
             {"ticheng", money(value(l.ticheng))}});
        // Binds the product fields that the list above leaves out. The remark is set afterwards so
        // that 赠送 stands whatever this call bound.
        Stock::bindGoods(q, l);
        q.setParam(QStringLiteral("remark"), remark);
        q.ExecSQL();
    }

    Result result;
    // Without posting no lot has given anything and goodsCost is still 0, so the picked lots' cost
    // from amountsOf is saved instead.
    result.cost = sale.posted ? goodsCost : amounts.cost;
    // Profit counts the whole 实收总额, including what is still owed: with 27 received and a cost of
    // 18 it is 9, whatever moneyIn says.
    result.profit = ctx.zeroProfit ? zero : sale.received - result.cost;

    // The header: this operator's placeholder of this number, still without its warehouse.
    // 部门 is the operator's (or the salesperson's), empty when no staff row bears the name.
    DocumentNumbers::claim(
        q, {u"销售记录表", sale.number, ctx.operatorName},
        QStringLiteral("客户名称 = :name, 客户编号 = :code, 业务员 = :seller, 仓库 = :w, 收款账户 = :a, 实收总额 = :t, "
                       "摘要 = :z, 已过账 = :posted, 已清款 = :paid, "
                       "部门 = COALESCE((SELECT 部门 FROM 员工资料表 WHERE 姓名 = :staff ORDER BY ID LIMIT 1), ''), "
                       "进价总额 = :cost, 件数 = :pieces, 应收总额 = :list, 欠款余额 = :debt, 客户地址 = :addr, "
                       "联系方式 = :contact, 利润 = :profit, 日期 = :d, "
                       "附加说明 = CASE WHEN :setNote THEN :x ELSE 附加说明 END, "
                       "运费 = CASE WHEN :setFreight THEN :f ELSE 运费 END, "
                       "付款日期 = CASE WHEN :setDue THEN :due ELSE 付款日期 END"),
        {{"name", sale.customerName},
         {"code", sale.customerCode},
         {"seller", sale.salesperson},
         {"w", sale.warehouse},
         {"a", sale.account},
         {"t", money(sale.received)},
         {"z", sale.summary},
         {"posted", sale.posted},
         {"paid", sale.paid},
         {"staff", ctx.departmentOfSalesperson ? sale.salesperson : ctx.operatorName},
         {"cost", money(result.cost)},
         {"pieces", money(amounts.pieces)},
         {"list", money(amounts.list)},
         {"debt", money(sale.debt)},
         {"addr", sale.customerAddress},
         {"contact", sale.customerContact},
         {"profit", money(result.profit)},
         {"d", saleDate},
         {"setNote", sale.note.has_value()},
         {"x", sale.note.value_or(QString())},
         {"setFreight", sale.freight.has_value()},
         {"f", money(sale.freight.value_or(Currency()))},
         {"setDue", sale.paymentDate.has_value()},
         {"due", sale.paymentDate.value_or(QString())}},
        placeholderMessage());

    // Only the account and the receipt row use this amount. For a total of 100 with 30 paid and 70
    // owed, 30 is booked, while the header, the profit and the points still go by 100.
    const Currency moneyIn = ctx.moneyIn.value_or(sale.received);
    if (ctx.receiptRow)
        q.ExecSQL(
            QStringLiteral("INSERT INTO 欠款明细记录表 (销售单号, 回款金额, 欠款余额, 入账日期, 操作账户, 操作员, "
                           "客户名称, 客户编号) VALUES (:n, :in, :debt, :d, :a, :op, :name, :code)"),
            {{"n", sale.number},
             {"in", money(moneyIn)},
             {"debt", money(sale.debt)},
             {"d", today},
             {"a", sale.account},
             {"op", ctx.operatorName},
             {"name", sale.customerName},
             {"code", sale.customerCode}});

    if (sale.posted) {
        // Points: the received total on the customer's card.
        const QString code = sale.customerCode.trimmed();
        // Stays empty when the customer earns nothing; the update is then skipped, and 上次交易时间
        // keeps its value too. The whole-part rule divides the raw integer by the scale, which
        // cuts toward zero: 58.90 gives 58 and -58.90 gives -58.
        std::optional<Currency> points;
        if (ctx.pointsWholePartForAll)
            points = Currency::fromInt(sale.received.raw() / Currency::Scale);
        else if (sale.customerName.trimmed() != walkInName && code != QLatin1String("0"))
            points = sale.received;
        if (points)
            q.ExecSQL(QStringLiteral("UPDATE 客户表 SET 积分 = money(COALESCE(积分, 0) + :p), 上次交易时间 = now() "
                                     "WHERE 客户编号 = :code"),
                      {{"p", money(*points)}, {"code", code}});

        MoneyMovement m;
        m.account = sale.account;
        m.in = moneyIn;
        m.kind = QStringLiteral("销售单");
        m.number = sale.number;
        m.summary = sale.summary;
        m.date = ctx.datedBySale ? saleDate : today;
        m.operatorName = ctx.operatorName;
        // The balance is known only after the movement; for a sale saved without posting the
        // result keeps its default 0.
        result.balance = Money::move(q, m);
    }

    // Written on the same query before the commit, so a sale that fails leaves no log row claiming
    // it.
    const QString logText = sale.logText.isEmpty() ? QStringLiteral("收银台销售 单号：") + sale.number : sale.logText;
    OperationLog::write(q, ctx.operatorName, logText);
    t.commit();
    return result;
}

Result post(db::Query& q, const Sale& sale, const Context& ctx) {
    return db::Transaction::run(q.connection(), [&] { return postOnce(q, sale, ctx); });
}

// The test on 仓库 is what separates a saved sale from a reserved number, so a placeholder comes
// back with found false. Callers that act on the posted or paid flag read it here inside their own
// transaction, so that it still holds when they write.
Header header(db::Query& q, const QString& number) {
    q.Open(QStringLiteral("SELECT 单号, 客户编号, 客户名称, 仓库, 收款账户, 摘要, 实收总额, 欠款余额, 已过账, 已清款 "
                          "FROM 销售记录表 WHERE 单号 = :n AND 仓库 IS NOT NULL AND 仓库 <> '' LIMIT 1"),
           {{"n", number}});
    Header h;
    if (!q.IsEmpty()) {
        h.found = true;
        h.number = q.asString(QStringLiteral("单号"));
        h.customerCode = q.asString(QStringLiteral("客户编号"));
        h.customerName = q.asString(QStringLiteral("客户名称"));
        h.warehouse = q.asString(QStringLiteral("仓库"));
        h.account = q.asString(QStringLiteral("收款账户"));
        h.summary = q.asString(QStringLiteral("摘要"));
        h.received = q.asCurrency(QStringLiteral("实收总额"));
        h.debt = q.asCurrency(QStringLiteral("欠款余额"));
        h.posted = q.asFlag(QStringLiteral("已过账"));
        h.paid = q.asFlag(QStringLiteral("已清款"));
    }
    q.Close();
    return h;
}

// Both refusals come before the first write. A second call finds 已过账 set by the first and returns
// AlreadyPosted, so stock, points and money do not move twice.
static LaterResult postLaterOnce(db::Query& q, const QString& number, const QString& operatorName,
                                 const QString& today) {
    db::Transaction t(q.connection());
    const Header h = header(q, number);
    if (!h.found)
        return LaterResult::NotFound;
    if (h.posted)
        return LaterResult::AlreadyPosted;

    // The receipt states the full 实收总额 with nothing owed, in keeping with 已清款 being set below.
    q.ExecSQL(QStringLiteral("INSERT INTO 欠款明细记录表 (销售单号, 回款金额, 欠款余额, 入账日期, 操作账户, 操作员, "
                             "客户名称, 客户编号) VALUES (:n, :in, 0, :d, :a, :op, :name, :code)"),
              {{"n", number},
               {"in", money(h.received)},
               {"d", today},
               {"a", h.account},
               {"op", operatorName},
               {"name", h.customerName},
               {"code", h.customerCode}});
    q.ExecSQL(QStringLiteral("UPDATE 销售记录表 SET 已过账 = :on, 已清款 = :on WHERE 单号 = :n AND 仓库 IS NOT NULL"),
              {{"on", true}, {"n", number}});
    // The lines carry their own 已过账 flag, which postOnce saved as false, so it has to follow the
    // header's.
    q.ExecSQL(QStringLiteral("UPDATE 销售记录明细表 SET 已过账 = :on WHERE 单号 = :n"), {{"on", true}, {"n", number}});
    q.ExecSQL(QStringLiteral("UPDATE 客户表 SET 积分 = money(COALESCE(积分, 0) + :p), 上次交易时间 = now() "
                             "WHERE 客户编号 = :code"),
              {{"p", money(h.received)}, {"code", h.customerCode}});

    MoneyMovement m;
    m.account = h.account;
    m.in = h.received;
    m.kind = QStringLiteral("销售单");
    m.number = number;
    m.summary = h.summary;
    m.date = today;
    m.operatorName = operatorName;
    Money::move(q, m);

    Stock::Record out;
    out.kind = QStringLiteral("出库");
    out.summary = QStringLiteral("销售单改为有效");
    out.number = number;
    out.warehouse = h.warehouse;
    out.operatorName = operatorName;
    out.sign = -1;
    // savedLines returns a finished vector, so q is free for the statements in the loop. The cost
    // that consume returns is dropped, because the header keeps its saved 进价总额.
    for (SavedLine& l : savedLines(q, number)) {
        // The lot may have been given another code since the sale was saved. Only the copy used
        // for the stock movement changes; the saved line row keeps its code.
        l.goods.code = ProductCodes::current(q, ProductCodes::Source::Lot, l.lot, l.goods.code).code;
        Stock::consume(q, l.lot, h.warehouse, l.quantity, l.jinjia, l.goods, out);
    }

    OperationLog::write(q, operatorName, QStringLiteral("确认订单已过账，单号：") + number);
    t.commit();
    return LaterResult::Posted;
}

LaterResult postLater(db::Query& q, const QString& number, const QString& operatorName, const QString& today) {
    return db::Transaction::run(q.connection(), [&] { return postLaterOnce(q, number, operatorName, today); });
}

// Works on what was really paid: with 实收总额 100 and 欠款余额 70, received is 30, and with restore that
// 30 leaves both the points and the account. The header must be read before the call, and the
// sale's lines must still exist.
Reversal reverse(db::Query& q, const Header& h, bool restore, const QString& operatorName, const QString& today) {
    Reversal r;
    const Currency received = h.received - h.debt;
    if (restore) {
        // Back into the lot the line names, only while it still holds the product; the
        // other lots the sale drew from are not refilled.
        for (const SavedLine& l : savedLines(q, h.number))
            Stock::takeFromLot(q, l.lot, Currency() - l.quantity, l.goods, Stock::Record::none(), true);
        q.ExecSQL(QStringLiteral("UPDATE 客户表 SET 积分 = money(COALESCE(积分, 0) - :p) WHERE 客户编号 = :code"),
                  {{"p", money(received)}, {"code", h.customerCode}});
        r.restored = received;
    }
    // The 销毁单 row undoes what the sale received: it leaves the account again (nothing
    // without restore).
    r.balance = Money::undo(q,
                            {.account = h.account,
                             .number = h.number,
                             .summary = QStringLiteral("销毁销售单"),
                             .date = today,
                             .operatorName = operatorName},
                            r.restored, true, h.received < Currency());
    // Removes the 销售单 money rows by their kind, so the 销毁单 row just written under the same number
    // remains.
    deleteRecords(q, h.number);
    return r;
}

// Deletes records only: account balances, lots and points stay as they are, so reverse has to
// correct those itself before it comes here.
void deleteRecords(db::Query& q, const QString& number) {
    Money::unrecord(q, QStringLiteral("销售单"), number);
    // Only the sale's own rows: a purchase of the same number may have written 出库
    // rows when it was edited.
    Stock::unrecord(q, QStringLiteral("出库"), number, QStringLiteral("修改进货单"));
    q.ExecSQL(QStringLiteral("DELETE FROM 欠款明细记录表 WHERE 销售单号 = :n"), {{"n", number}});
}

} // namespace SalePosting
