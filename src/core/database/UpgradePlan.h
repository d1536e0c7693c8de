#pragma once
// What one run of the schema upgrade changes in tables' columns and values, gathered while
// its steps run and applied together near its end, so that a table is written once however
// many steps change it:
//  - a table with a column retyped, dropped or renamed, or made anew as a copy of another
//    table, is rebuilt once, in the layout it ends with (the columns the later steps add
//    included), its values filled in the copy;
//  - a table whose values alone change gets one UPDATE, of the rows that change.
// Until then the plan answers what such a table will hold. Each table is applied in a
// savepoint of its own; when its changes together fail, each is tried alone, so that one
// that the database refuses leaves the others done, as when they ran one by one.
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace SchemaUpgradeSteps {

// Runs fn in a savepoint (a transaction when none is open): its own failure (a column that is
// there, a table that is missing, a change the database refuses) is rolled back and ignored. Passed
// on are another program holding the file past the busy limit (db::Busy) and a failure that ends
// the transaction's work (Connection::endsTransaction: the file full, read-only, unreadable or
// damaged, memory run out, or the transaction rolled back by SQLite itself). True when it ran
// through.
bool inSavepoint(db::Connection& c, const std::function<void()>& fn);

class UpgradePlan {
public:
    UpgradePlan();
    ~UpgradePlan();
    UpgradePlan(const UpgradePlan&) = delete;
    UpgradePlan& operator=(const UpgradePlan&) = delete;

    // Forgets everything gathered; the plan works on c from now on.
    void begin(db::Connection& c);

    // A value written by a fill.
    struct Value {
        enum class Kind { Column, Constant, Bound } kind;
        QString text;   // the column's name, the program's SQL constant ("0"), or a bound value's number
        QVariant bound; // the value bound
    };
    static Value column(const QString& name) { return {Value::Kind::Column, name, {}}; }
    static Value constant(const QString& sql) { return {Value::Kind::Constant, sql, {}}; }
    static Value bound(const QVariant& v) { return {Value::Kind::Bound, {}, v}; }

    // Whether the plan holds changes of table; then it exists, and hasColumn and typeOf answer
    // what it will hold (typeOf: the declared type, empty when there is no such column).
    bool planned(const QString& table) const;
    bool hasColumn(const QString& table, const QString& column) const;
    QString typeOf(const QString& table, const QString& column) const;

    // The changes; each throws db::Error, leaving the plan as it was, when the table or a
    // column it names is missing. A type is the database's ("REAL", "TEXT COLLATE NOCASE").
    void retype(const QString& table, const QString& column, const QString& type);
    void drop(const QString& table, const QString& column);
    // The column from takes the name to and the type; a column to that exists already takes
    // from's values in its place.
    void rename(const QString& table, const QString& from, const QString& to, const QString& type);
    // A column added: in the rebuild when the table is rebuilt, else at once (ALTER TABLE).
    void addColumn(const QString& table, const QString& column, const QString& type);
    // The table replaced by a copy of source's rows as the plan has them now, without the
    // columns skip and with the columns of renamed under their new names.
    void copyOf(const QString& table, const QString& source, const QStringList& skip,
                const std::vector<std::pair<QString, QString>>& renamed);
    // Sets columns to values on the rows whose column whereNull is NULL (every row when it is
    // empty); the values and the condition are read before any of them is set.
    void fill(const QString& table, const std::vector<std::pair<QString, Value>>& sets, const QString& whereNull = {});
    // A date or time column's texts of another form in the canonical one (canonicalTime()),
    // on the rows outside the canonical patterns.
    void canonical(const QString& table, const QString& column);
    // Forgets the table's changes (it is dropped).
    void discard(const QString& table);

    // Applies everything gathered, each table in a savepoint (a copy before the table it is
    // made from), and forgets it.
    void apply();

private:
    struct Column;
    struct Model;
    struct Op;
    struct Table;
    Model fromDatabase(const QString& table) const;
    Model current(const QString& table) const;
    void record(const QString& table, const Op& op);
    void applyOp(Model& m, const Op& op) const;
    void execute(const QString& table, const Model& m);
    QString valueSql(const Value& v, const Model& m) const;
    Table* find(const QString& table);
    const Table* find(const QString& table) const;

    db::Connection* m_c = nullptr;
    std::vector<Table> m_tables;
    std::vector<QVariant> m_values; // the bound values, in the temporary table 升级值 while applied
};

} // namespace SchemaUpgradeSteps
