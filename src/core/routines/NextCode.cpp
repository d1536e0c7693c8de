/*
 * Lets the database compute the column's maximum plus one and pads it with zeros. Nothing is
 * reserved: calls return the same code until a row holding it is stored.
 */
#include "core/routines/NextCode.h"

namespace Routines {

QString getmaxbianhao(db::Query& query, const QString& column, const QString& table) {
    db::Connection* connection = query.connection();
    if (!connection)
        throw db::Error(QStringLiteral("没有打开的数据库连接"));
    // Names cannot be bound as parameters, so they are checked before being quoted into the SQL
    // text.
    connection->checkName(table, column);

    query.Close();
    query.clearSql();
    query.clearParams();
    query.addSql(
        QStringLiteral("select max(%1)+1 as 最大编号 from %2").arg(db::quoteName(column), db::quoteName(table)));
    query.Open();
    // An empty table gives NULL, read as 0.
    const qint64 next = query.isNull(QStringLiteral("最大编号")) ? 0 : query.asInteger(QStringLiteral("最大编号"));
    query.Close();
    return QString::asprintf("%.3lld", static_cast<long long>(next));
}

} // namespace Routines
