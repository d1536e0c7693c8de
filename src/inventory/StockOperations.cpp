#include "inventory/StockOperations.h"

#include "platform/db/Query.h"

#include <array>

namespace StockOperations {

namespace {

struct KindEntry {
    const char* kind;
    const char* window;
    const char* table;
};
// The kinds whose rows come from a document that a list window can show.
constexpr std::array<KindEntry, 4> sourceKinds = {{
    {"出库", "TDingdanManger", "销售记录表"},
    {"入库", "TJinHuoManger", "采购明细表"},
    {"退货", "TTuiHuoManger", "退货明细记录"},
    {"采购退货", "TJinHuoTuiManger", "采购退货表"},
}};

} // namespace

Currency deletedQuantity(Currency quantity) {
    return quantity < Currency() ? quantity : -quantity;
}

std::optional<DeletedBatch> deleteBatch(db::Query& q, qint64 id, const QString& operatorName) {
    q.setStatement(QStringLiteral("SELECT * FROM 库存表 WHERE ID = :id"));
    q.setParam(QStringLiteral("id"), id);
    q.Open();
    if (q.IsEmpty()) {
        q.Close();
        return std::nullopt;
    }
    // The batch's values, read before the statements below reuse the query.
    const auto field = [&q](const char* name) { return q.value(QString::fromUtf8(name)); };
    const QVariant unit = field("单位"), name = field("品名"), size = field("规格"), warehouse = field("仓库"),
                   code = field("商品编号"), category = field("商品类别"), pinyin = field("助记码"),
                   barcode = field("条码"), brand = field("品牌"), memo = field("备注");
    const Currency quantity = q.asCurrency(QStringLiteral("数量"));
    const DeletedBatch deleted{code.toString(), warehouse.toString()};

    q.setStatement(QStringLiteral("INSERT INTO 库存明细账 (分类, 商品单位, 商品品名, 商品规格, 操作数量, 仓库, 操作员, "
                                  "商品编号, 商品ID, 商品类别, 助记码, 条码, 商品品牌, 商品备注, 摘要) VALUES (:kind, "
                                  ":unit, :name, :size, :qty, :store, :op, :code, :id, :cat, :py, :bar, :brand, :memo, "
                                  ":summary)"));
    q.setParam(QStringLiteral("kind"), QStringLiteral("删除"));
    q.setParam(QStringLiteral("unit"), unit);
    q.setParam(QStringLiteral("name"), name);
    q.setParam(QStringLiteral("size"), size);
    q.setParam(QStringLiteral("qty"), QVariant::fromValue(deletedQuantity(quantity)));
    q.setParam(QStringLiteral("store"), warehouse);
    q.setParam(QStringLiteral("op"), operatorName);
    q.setParam(QStringLiteral("code"), code);
    q.setParam(QStringLiteral("id"), id);
    q.setParam(QStringLiteral("cat"), category);
    q.setParam(QStringLiteral("py"), pinyin);
    q.setParam(QStringLiteral("bar"), barcode);
    q.setParam(QStringLiteral("brand"), brand);
    q.setParam(QStringLiteral("memo"), memo);
    q.setParam(QStringLiteral("summary"), QStringLiteral("删除库存商品"));
    q.ExecSQL();

    q.setStatement(QStringLiteral("DELETE FROM 库存表 WHERE ID = :id"));
    q.setParam(QStringLiteral("id"), id);
    q.ExecSQL();
    q.Close();
    return deleted;
}

bool mergeProduct(db::Query& q, const QVariant& code) {
    if (code.isNull())
        return false;
    q.setStatement(QStringLiteral("SELECT ID, 数量, 进价 FROM 库存表 WHERE 商品编号 = :code ORDER BY ID"));
    q.setParam(QStringLiteral("code"), code);
    q.Open();
    if (q.RecordCount() < 2) {
        q.Close();
        return false;
    }
    Currency total, costSum;
    int costs = 0;
    qint64 survivor = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        total += q.asCurrency(QStringLiteral("数量"));
        if (!q.isNull(QStringLiteral("进价"))) {
            costSum += q.asCurrency(QStringLiteral("进价"));
            ++costs;
        }
        survivor = q.asInteger(QStringLiteral("ID"));
    }
    // The average over the batches that have a cost, as an average of the column does.
    const QVariant average = costs ? QVariant::fromValue(costSum / Currency::fromInt(costs)) : QVariant();

    q.setStatement(QStringLiteral("UPDATE 库存表 SET 数量 = :total, 进价 = :cost WHERE ID = :id"));
    q.setParam(QStringLiteral("total"), QVariant::fromValue(total));
    q.setParam(QStringLiteral("cost"), average);
    q.setParam(QStringLiteral("id"), survivor);
    q.ExecSQL();

    q.setStatement(QStringLiteral("DELETE FROM 库存表 WHERE 商品编号 = :code AND ID <> :id"));
    q.setParam(QStringLiteral("code"), code);
    q.setParam(QStringLiteral("id"), survivor);
    q.ExecSQL();
    q.Close();
    return true;
}

int purgeEmptyBatches(db::Query& q) {
    q.setStatement(QStringLiteral("DELETE FROM 库存表 WHERE 数量 <= 0"));
    const int n = q.ExecSQL();
    q.Close();
    return n;
}

Shade shadeOf(const QVariant& quantity, Currency lowLimit) {
    Currency qty;
    if (quantity.isValid() && !quantity.isNull()) {
        if (quantity.userType() == qMetaTypeId<Currency>())
            qty = quantity.value<Currency>();
        else
            qty = Currency::fromDouble(quantity.toDouble());
    }
    if (qty <= Currency())
        return Shade::Empty;
    if (qty <= lowLimit)
        return Shade::Low;
    return Shade::None;
}

QColor shadeColour(Shade shade) {
    switch (shade) {
    case Shade::Low:
        return QColor(235, 242, 252);
    case Shade::Empty:
        return QColor(223, 223, 255);
    case Shade::None:
        break;
    }
    return {};
}

QString allProducts() {
    return QStringLiteral("查询所有");
}

void setTraceStatement(db::Query& q, const QString& code, const QDate& from, const QDate& to) {
    if (code == allProducts()) {
        q.setStatement(QStringLiteral("SELECT * FROM 库存明细账 WHERE 时间 >= :from AND 时间 <= :to"));
    } else {
        q.setStatement(
            QStringLiteral("SELECT * FROM 库存明细账 WHERE 商品编号 = :code AND 时间 >= :from AND 时间 <= :to"));
        q.setParam(QStringLiteral("code"), code);
    }
    q.setParam(QStringLiteral("from"), from);
    q.setParam(QStringLiteral("to"), to);
}

std::optional<SourceList> sourceListOf(const QString& kind) {
    for (const KindEntry& e : sourceKinds)
        if (kind == QString::fromUtf8(e.kind))
            return SourceList{QString::fromUtf8(e.window), QString::fromUtf8(e.table)};
    return std::nullopt;
}

} // namespace StockOperations
