/*
 * Reserves document numbers by inserting a header row whose completion column is left NULL, and
 * later fills or removes that row. Makenewdanhao first drops the operator's unfilled rows, derives
 * a number from the row count, steps past numbers in use and inserts the new row. On saving, claim
 * updates that same row, and ClearEmptyDan deletes it if it was never filled. The NULL completion
 * column is the shared state: once it is set, neither deletion nor a second claim matches the row.
 */
#include "core/ledgers/DocumentNumbers.h"

#include "core/database/KeptCounts.h"
#include "platform/db/Transaction.h"

namespace {

using Params = db::Query::Values;

// Runs a one-value select and returns that value as a number.
qint64 scalar(db::Query& q, const QString& sql, Params params) {
    q.Open(sql, params);
    const qint64 v = q.IsEmpty() ? 0 : q.value(0, 0).toLongLong();
    q.Close();
    return v;
}

void deletePlaceholders(db::Query& q, const DanhaoRequest& r) {
    q.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE %2 IS NULL AND 操作员 = :str1")
                  .arg(db::quoteName(r.table), db::quoteName(r.completionColumn)),
              {{"str1", r.operatorName}});
}

} // namespace

// Matches the name exactly. The pointer leads into the constant DocumentTables array, so it stays
// valid for the whole run and the caller must not free it.
const DocumentTable* findDocumentTable(QStringView header) {
    for (const DocumentTable& t : DocumentTables)
        if (t.header == header)
            return &t;
    return nullptr;
}

DanhaoRequest DanhaoRequest::forTable(const DocumentTable& t, const QString& operatorName, const QDate& date,
                                      bool withDate, const QString& length) {
    return DanhaoRequest{t.header.toString(),
                         t.dateColumn.toString(),
                         t.completionColumn.toString(),
                         operatorName,
                         date,
                         withDate,
                         length};
}

QString formatDanhao(qint64 count, const QString& length, bool withDate, const QDate& date) {
    bool ok = false;
    const int digits = length.trimmed().toInt(&ok);
    // Count 7 with length "4" on 5 March 2024 gives "0007", or "2403050007" with the date. Count
    // 12345 stays "12345", and an empty length gives width 0, so "7".
    QString text = QString::number(count).rightJustified(ok ? digits : 0, u'0');
    return withDate ? date.toString(QStringLiteral("yyMMdd")) + text : text;
}

static QString MakenewdanhaoOnce(db::Query& q, const DanhaoRequest& r) {
    db::Connection* conn = q.connection();
    if (!conn)
        throw db::Error(QStringLiteral("没有数据库连接。"));
    // The date is stored in the placeholder even when the number has no date prefix, so it must be
    // valid in both cases. A request made by forTable with its default date can therefore serve
    // ClearEmptyDan but not a reservation.
    if (!r.date.isValid())
        throw db::Error(QStringLiteral("单据日期无效。"));
    conn->checkName(r.table, r.dateColumn);
    conn->checkName(r.table, r.completionColumn);
    const QString table = db::quoteName(r.table);
    const QString dateColumn = db::quoteName(r.dateColumn);

    db::Transaction tx(conn);
    // Must come before the count, or the operator's abandoned rows would push the number up. With
    // 8 rows of which the last is such a placeholder, 7 remain and number 8 is given out again.
    deletePlaceholders(q, r);

    // The rows of the day from the index on the date column; the rows of the table from
    // the count the file keeps (KeptCounts), or, where it keeps none, counted (编号 is the
    // key and never NULL: COUNT(*) counts the same rows, from the smallest index).
    qint64 n = 0;
    if (r.withDate)
        n = scalar(q, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :str1").arg(table, dateColumn),
                   {{"str1", r.date}});
    else if (const std::optional<qint64> rows = KeptCounts::documentRows(q, r.table))
        n = *rows;
    else
        n = scalar(q, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {});
    ++n;
    QString number = formatDanhao(n, r.length, r.withDate, r.date);
    const QString taken = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 单号 = :str1").arg(table);
    // The count can fall behind the highest number once rows are deleted: with 1, 2 and 4 left,
    // the count of 3 proposes 4, which is taken, so 5 is used.
    while (scalar(q, taken, {{"str1", number}}) > 0)
        number = formatDanhao(++n, r.length, r.withDate, r.date);

    q.ExecSQL(QStringLiteral("INSERT INTO %1 (%2, 单号, 操作员) VALUES (:str1, :str2, :str3)").arg(table, dateColumn),
              {{"str1", r.date}, {"str2", number}, {"str3", r.operatorName}});
    tx.commit();
    return number;
}

QString Makenewdanhao(db::Query& q, const DanhaoRequest& r) {
    return db::Transaction::run(q.connection(), [&] { return MakenewdanhaoOnce(q, r); });
}

void ClearEmptyDan(db::Query& q, const DanhaoRequest& r) {
    db::Connection* conn = q.connection();
    if (!conn || !conn->isOpen())
        return;
    try {
        conn->checkName(r.table, r.completionColumn);
        // A single DELETE, so no transaction is opened here. Only db::Error is swallowed; other
        // exceptions reach the caller.
        deletePlaceholders(q, r);
    } catch (const db::Error&) {
        // The placeholders stay until the next reservation or release.
    }
}

namespace DocumentNumbers {

void claim(db::Query& q, const Placeholder& p, const QString& assignments, const Values& values,
           const QString& refusal) {
    const DocumentTable* t = findDocumentTable(p.table);
    if (!t)
        throw db::Error(QStringLiteral("不是单据表：") + p.table.toString());
    q.Close();
    q.clearParams();
    // The assignments become part of the SQL text, so they must come from the program and carry
    // their values as named parameters. Those names must differ from placeholderNumber and
    // placeholderOperator, which the condition uses.
    q.setSql(QStringLiteral("UPDATE %1 SET %2 WHERE 单号 = :placeholderNumber AND 操作员 = :placeholderOperator "
                            "AND %3 IS NULL")
                 .arg(db::quoteName(t->header.toString()), assignments, db::quoteName(t->completionColumn.toString())));
    for (const auto& [name, value] : values)
        q.setParam(name, value);
    q.setParam(QStringLiteral("placeholderNumber"), p.number);
    q.setParam(QStringLiteral("placeholderOperator"), p.operatorName);
    // A second save of the same number changes 0 rows, because the first one filled the completion
    // column, and so ends in the refusal.
    if (q.ExecSQL() != 1)
        throw db::Error(refusal);
}

} // namespace DocumentNumbers
