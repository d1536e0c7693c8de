/*
 * Works out how table columns are to be edited. kindOf() classifies one column, from the schema's
 * declaration or else from the type text the database reports, and fieldKinds() maps that result
 * to an editing kind for each requested name.
 */
#include "core/database/ColumnTypes.h"

#include "core/database/Schema.h"
#include "platform/db/Connection.h"

namespace ColumnTypes {

Kind kindOf(const db::Connection& conn, const QString& table, const QString& column) {
    if (!conn.isOpen())
        return Kind::None;
    for (const db::ColumnInfo& c : conn.columns(table)) {
        if (c.name.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        // A declared kind wins over the type text, and it is the only source of Kind::Date here.
        if (const Kind declared = Schema::columnKind(table, c.name); declared != Kind::None)
            return declared;
        const QString type = c.type.toUpper();
        // SQLite's affinity rules, in their order.
        if (type.contains(QLatin1String("INT"))) {
            // The default is SQL text and may be wrapped in parentheses: "((0))" is peeled to
            // "(0)" and then "0", so the column can still count as a flag.
            QString def = c.defaultValue.trimmed();
            while (def.startsWith(u'(') && def.endsWith(u')'))
                def = def.mid(1, def.size() - 2).trimmed();
            return c.notNull && def == QLatin1String("0") && !c.primaryKey ? Kind::Flag : Kind::Number;
        }
        if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
            type.contains(QLatin1String("TEXT")))
            return Kind::Text;
        if (type.isEmpty() || type.contains(QLatin1String("BLOB")))
            return Kind::None;
        // Whatever matched nothing above ends here, so a column typed DATE or BOOLEAN is a Number
        // unless the schema declares it otherwise.
        return Kind::Number; // REAL, FLOA, DOUB, NUMERIC
    }
    return Kind::None;
}

// Gives one entry per requested name, in the same order. Unknown columns stay in the result as
// Text, and so does every name when the connection is closed.
std::vector<FieldKinds::Field> fieldKinds(const db::Connection& conn, const QString& table,
                                          const QStringList& columns) {
    using Editing = FieldKinds::Kind;
    std::vector<FieldKinds::Field> fields;
    const std::vector<db::ColumnInfo> info = conn.isOpen() ? conn.columns(table) : std::vector<db::ColumnInfo>();
    for (const QString& name : columns) {
        FieldKinds::Field f{name, Editing::Text};
        switch (kindOf(conn, table, name)) {
        case Kind::Number:
            f.kind = Editing::Number;
            for (const db::ColumnInfo& i : info)
                if (i.name.compare(name, Qt::CaseInsensitive) == 0 && i.type.contains(QLatin1String("INT")))
                    f.kind = Editing::Integer;
            break;
        case Kind::Flag:
            f.kind = Editing::Flag;
            break;
        case Kind::Date:
            f.kind = Editing::Date;
            break;
        case Kind::Text:
        case Kind::None:
            break;
        }
        fields.push_back(f);
    }
    return fields;
}

} // namespace ColumnTypes
