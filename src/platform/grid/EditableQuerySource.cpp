/*
 * Writes a single changed grid cell straight to its table row and then into the query's loaded
 * rows. setValue() looks the column up in m_fields, converts the value with FieldKinds::accept(),
 * runs a one-column UPDATE by key and finally updates the cache.
 */
#include "platform/grid/EditableQuerySource.h"

#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

EditableQuerySource::EditableQuerySource(db::Query* query, const QString& table, const QString& key,
                                         const std::vector<FieldKinds::Field>& fields, QObject* parent)
    : QueryRowSource(query, parent), m_table(table), m_key(key), m_fields(fields) {}

bool EditableQuerySource::isEditable() const {
    return query() && query()->Active() && query()->hasField(m_key);
}

bool EditableQuerySource::setValue(int row, int field, const QVariant& v) {
    db::Query* q = query();
    // isEditable() comes first because it covers a null query; q is dereferenced only after it.
    if (!isEditable() || row < 0 || row >= q->RecordCount() || field < 0 || field >= q->fieldNames().size())
        return false;
    const QString name = q->fieldNames().at(field);
    const FieldKinds::Field* f = FieldKinds::find(m_fields, name);
    if (!f)
        return false;
    QVariant value;
    if (!FieldKinds::accept(f->kind, name, v, value))
        return false;
    try {
        db::Connection* conn = q->connection();
        if (!conn)
            throw db::Error(QStringLiteral("数据库未打开。"));
        // Table and column names cannot be bound as parameters, so they are checked against the
        // schema here and quoted in the statement.
        conn->checkName(m_table, name);
        conn->checkName(m_table, m_key);
        db::Query update(conn);
        update.setSql(QStringLiteral("UPDATE %1 SET %2 = :value WHERE %3 = :key")
                          .arg(db::quoteName(m_table), db::quoteName(name), db::quoteName(m_key)));
        update.setParam(QStringLiteral("value"), value);
        update.setParam(QStringLiteral("key"), q->value(row, q->fieldIndex(m_key)));
        update.ExecSQL();
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
    // Reached only after the UPDATE succeeded, so a database error leaves the old value in the
    // loaded row.
    q->setCachedValue(row, name, value);
    return true;
}
