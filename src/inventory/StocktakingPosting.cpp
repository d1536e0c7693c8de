#include "inventory/StocktakingPosting.h"

#include "core/OperationLog.h"
#include "core/frames/LineFields.h"
#include "core/frames/LineTable.h"
#include "core/ledgers/DocumentNumbers.h"
#include "core/ledgers/Postings.h"
#include "core/ledgers/ProductCodes.h"
#include "core/ledgers/StockMovement.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace StocktakingPosting {

std::vector<Line> linesFrom(const LineTable& t) {
    std::vector<Line> lines;
    lines.reserve(size_t(t.rowCount()));
    for (int row = 0; row < t.rowCount(); ++row) {
        auto number = [&](const char* field) { return t.number(row, QString::fromUtf8(field)).value_or(Currency()); };
        Line l;
        static_cast<Stock::Goods&>(l) = LineFields::goodsAt(t, row);
        l.lot = t.get(row, LineFields::id).toLongLong();
        l.warehouse = t.text(row, LineFields::cangku);
        l.countNote = t.text(row, QStringLiteral("pdbeizhu"));
        l.book = number("zhangmianshu");
        l.counted = t.number(row, QStringLiteral("pandianshu"));
        l.cost = number(LineFields::jinjia);
        lines.push_back(std::move(l));
    }
    return lines;
}

Totals totalsOf(const std::vector<Line>& lines) {
    Totals t;
    const Currency zero;
    for (const Line& l : lines) {
        const Currency r = l.rounded();
        if (r < zero) {
            t.lostQuantity += r;
            t.lostValue += l.value();
        } else if (r > zero) {
            t.gainedQuantity += l.difference();
            t.gainedValue += l.value();
        }
    }
    return t;
}

QString belowZeroMessage() {
    return QStringLiteral("盘点数不能小于0。");
}

std::optional<Refusal> refusal(const std::vector<Line>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].counted)
            return Refusal{i, QStringLiteral("数量必须为数字。")};
        if (*lines[i].counted < Currency())
            return Refusal{i, belowZeroMessage()};
    }
    return std::nullopt;
}

static void postOnce(db::Query& q, const Count& c, const QString& operatorName) {
    db::Transaction t(q.connection());
    const Totals totals = totalsOf(c.lines);
    // Only this operator's unfilled placeholder is filled: a number saved already, or
    // released meanwhile, saves nothing.
    DocumentNumbers::claim(q, {u"盘点记录表", c.number, operatorName},
                           QStringLiteral("盘点日期 = :date, 盘点人员 = :counter, 盘点仓库 = :w, 盘点方法 = :method, "
                                          "盘点范围 = :scope, 损失总量 = :lq, 损失总额 = :lv, 盘点概况 = :outcome, "
                                          "盘盈总量 = :gq, 盘盈总额 = :gv"),
                           {{"date", c.date},
                            {"counter", c.counter},
                            {"w", c.warehouse},
                            {"method", c.method},
                            {"scope", c.scope},
                            {"lq", db::money(totals.lostQuantity)},
                            {"lv", db::money(totals.lostValue)},
                            {"outcome", c.outcome},
                            {"gq", db::money(totals.gainedQuantity)},
                            {"gv", db::money(totals.gainedValue)}},
                           Postings::placeholderMessage());
    Stock::Record record;
    record.kind = QStringLiteral("盘点");
    record.summary = QStringLiteral("新建盘点单");
    record.number = c.number;
    record.warehouse = c.warehouse;
    record.operatorName = operatorName;
    for (const Line& entered : c.lines) {
        // The code the counted lot holds now.
        Line l = entered;
        l.code = ProductCodes::current(q, ProductCodes::Source::Lot, l.lot, l.code).code;
        if (l.rounded() != Currency())
            Stock::countLot(q, l.lot, *l.counted, l, record);
        q.setStatement(
            QStringLiteral("INSERT INTO 盘点明细记录表 (单号, 商品编号, 品名, 规格, 单位, 帐面数, 盘点数, 数量差, "
                           "盘点备注, 进价, 进价差, 商品ID, 商品类别, 助记码, 仓库, 品牌, 备注, 条码) VALUES (:n, "
                           ":code, :name, :guige, :unit, :book, :counted, :diff, :note, :cost, :value, :lot, "
                           ":leibie, :zjma, :w, :brand, :remark, :barcode)"),
            {{"n", c.number},
             {"book", db::money(l.book)},
             {"counted", db::money(*l.counted)},
             {"diff", db::money(l.difference())},
             {"note", l.countNote},
             {"cost", db::money(l.cost)},
             {"value", db::money(l.value())},
             {"lot", l.lot},
             {"w", l.warehouse}});
        Stock::bindGoods(q, l);
        q.ExecSQL();
    }
    OperationLog::write(q, operatorName, QStringLiteral("盘点单录入，单号：") + c.number);
    t.commit();
}

void post(db::Query& q, const Count& c, const QString& operatorName) {
    // An empty or negative count never reaches a lot, whatever filled the lines.
    if (const auto r = refusal(c.lines))
        throw db::Error(r->message);
    return db::Transaction::run(q.connection(), [&] { return postOnce(q, c, operatorName); });
}

} // namespace StocktakingPosting
