/*
 * Collects changes to tables' columns and values in memory, then writes each planned table
 * together. A request is turned into an operation and applied to a copy of the table's model,
 * which is read from the database's own CREATE TABLE text the first time a table is touched; the
 * model and the operation are kept only if that succeeds. Later requests build on the planned
 * state, so column values grow as nested SQL expressions over the stored columns. begin() has to
 * come first, since it sets the connection and the numbered values the expressions refer to;
 * apply() empties the plan and runs it.
 */
#include "core/database/UpgradePlan.h"

#include "platform/Progress.h"
#include "platform/db/Query.h"
#include "platform/db/RowRanges.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>
#include <algorithm>
#include <new>

namespace SchemaUpgradeSteps {

// Returns true only when fn ran and was committed; false means its writes were undone and the
// caller may go on. The order of the handlers matters: std::bad_alloc is a std::exception, so it
// has to be caught before the general handler, which would otherwise swallow it.
bool inSavepoint(db::Connection& c, const std::function<void()>& fn) {
    try {
        db::Transaction tx(&c);
        fn();
        tx.commit();
        return true;
    } catch (const db::Busy&) {
        throw;
    } catch (const db::Error& e) {
        // An error that ends the surrounding transaction cannot be ignored here: carrying on would
        // run the later steps without the transaction that is meant to undo them.
        if (c.endsTransaction(e))
            throw;
        return false;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// Splits at commas outside brackets and quotes.
QStringList splitTopLevel(const QString& body) {
    // "a TEXT, b DECIMAL(10,2), UNIQUE(a, b)" gives three parts, because the commas inside
    // brackets are met at depth 1.
    QStringList parts;
    QString cur;
    int depth = 0;
    QChar quote;
    for (QChar ch : body) {
        // A doubled quote inside a literal closes it and opens it again at once, so 'it''s, ok'
        // stays in one piece without a case of its own.
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'"' || ch == u'\'' || ch == u'`') {
            quote = ch;
        } else if (ch == u'[') {
            quote = u']';
        } else if (ch == u'(') {
            ++depth;
        } else if (ch == u')') {
            --depth;
        } else if (ch == u',' && depth == 0) {
            parts << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += ch;
    }
    if (!cur.trimmed().isEmpty())
        parts << cur.trimmed();
    return parts;
}

// The name a column definition starts with, unquoted; the length of its text in *len.
QString leadingName(const QString& def, int* len) {
    // *len is left untouched for an empty definition, so callers set it to 0 beforehand.
    if (def.isEmpty())
        return {};
    const QChar open = def.at(0);
    const QChar close = open == u'[' ? u']' : open;
    if (open == u'"' || open == u'`' || open == u'[') {
        QString name;
        for (int i = 1; i < def.size(); ++i) {
            if (def.at(i) == close) {
                // Two closing quotes in a row stand for one in the name: "a""b" gives a"b with a
                // length of 6. Names in square brackets have no such escape.
                if (close != u']' && i + 1 < def.size() && def.at(i + 1) == close) {
                    name += close;
                    ++i;
                    continue;
                }
                *len = i + 1;
                return name;
            }
            name += def.at(i);
        }
        *len = int(def.size());
        return name;
    }
    // A bare name runs to the first white space; *len then points at the rest, the type and the
    // constraints.
    int i = 0;
    while (i < def.size() && !def.at(i).isSpace())
        ++i;
    *len = i;
    return def.left(i);
}

// The body of a CREATE TABLE statement: from the first bracket outside quotes to the last one.
QString tableBody(const QString& sql) {
    // Quotes are tracked so that a bracket within the table's own name is not taken for the start
    // of the column list.
    int open = -1;
    QChar quote;
    for (int i = 0; i < sql.size() && open < 0; ++i) {
        const QChar ch = sql.at(i);
        if (!quote.isNull())
            quote = ch == quote ? QChar() : quote;
        else if (ch == u'"' || ch == u'`')
            quote = ch;
        else if (ch == u'[')
            quote = u']';
        else if (ch == u'(')
            open = i;
    }
    // Searching from the end leaves out table options written after the column list. An empty
    // result tells the caller that no body was found.
    const int close = int(sql.lastIndexOf(u')'));
    return open < 0 || close <= open ? QString() : sql.mid(open + 1, close - open - 1);
}

// The type words of a column type with its constraints ("INTEGER NOT NULL DEFAULT 0":
// "INTEGER"), as PRAGMA table_info names it.
QString typeWords(const QString& type) {
    // Everything from the first constraint word on is cut, across line breaks too. White space is
    // needed before that word, so VARCHAR(20) NOT NULL becomes VARCHAR(20).
    static const QRegularExpression constraint(
        QStringLiteral("\\s+(CONSTRAINT|PRIMARY|NOT|NULL|UNIQUE|CHECK|DEFAULT|COLLATE|REFERENCES|GENERATED|AS)\\b.*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return QString(type).remove(constraint).trimmed();
}

// What a column added to existing rows holds there: its constant default, else NULL.
QString defaultOf(const QString& type) {
    // The result stands in for the column in a SELECT. "INTEGER DEFAULT 0" gives 0, while a
    // default that is neither a plain number nor quoted text, such as CURRENT_TIMESTAMP, gives
    // NULL.
    static const QRegularExpression constant(QStringLiteral("\\bDEFAULT\\s+(-?[0-9.]+|'[^']*')"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = constant.match(type);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("NULL");
}

// Expressions are put inside one another as operations pile up; the brackets keep an inner OR or
// CASE from binding to the operator placed beside it.
QString bracketed(const QString& sql) {
    return u'(' + sql + u')';
}

// Texts of the canonical forms, of a midnight written out (canonicalTime() reads those), and
// of the canonical day with midnight written out, the form older versions and imports leave most.
const char* const canonicalPatterns[] = {
    "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]",
    "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]",
    "* 00:00:00",
    "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] 00:00:00",
};

} // namespace

// A column as the plan has it: its definition, its declared type, its value in the copy (an
// expression over the columns of the table the rows come from) and when that value differs
// from the stored one (empty: never). A table constraint has no name.
struct UpgradePlan::Column {
    // expr and changes name columns as they are stored, not as they are planned: after a rename
    // from a to b, name is b and expr is still "a".
    QString name, def, type, expr, changes;
};

// A table as the plan has it: the rows of source (the table itself, or the one it is a copy
// of) with these columns; rebuilt when its layout changes, replaced when it is a copy.
struct UpgradePlan::Model {
    // table is where the rows end up and source is where they are read; they differ only for a
    // copy. replace is set together with rebuild, so execute() has to test replace first.
    QString table, source;
    bool rebuild = false;
    bool replace = false;
    std::vector<Column> columns;

    // The pointer leads into the columns vector and is invalid once a column is inserted or
    // erased. Table constraints are passed over because their name is empty.
    Column* find(const QString& name) {
        for (Column& c : columns)
            if (!c.name.isEmpty() && c.name.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
    const Column* find(const QString& name) const { return const_cast<Model*>(this)->find(name); }
    // Throwing here makes a request for an unknown column fail while it is being planned, before
    // the plan has changed.
    Column& at(const QString& table, const QString& name) {
        Column* c = find(name);
        if (!c)
            throw db::Error(QStringLiteral("表“%1”中没有字段“%2”。").arg(table, name));
        return *c;
    }
};

// One change as it was asked for, so that it can be applied alone.
struct UpgradePlan::Op {
    enum class Kind { Retype, Drop, Rename, Add, CopyOf, Fill, Canonical } kind;
    QString column, to, type;
    QStringList skip;
    std::vector<std::pair<QString, QString>> renamed;
    std::shared_ptr<const Model> source; // CopyOf: the source as planned when asked
    std::vector<std::pair<QString, Value>> sets;
    QString whereNull;
};

// model is the outcome of the operations taken together; ops keeps them one by one for apply() to
// fall back on.
struct UpgradePlan::Table {
    QString name;
    Model model;
    std::vector<Op> ops;
};

UpgradePlan::UpgradePlan() = default;
UpgradePlan::~UpgradePlan() = default;

// The patterns go in first and so hold the numbers 1 to 4, which the Canonical operation relies
// on. Values bound by fill() are numbered from 5.
void UpgradePlan::begin(db::Connection& c) {
    m_c = &c;
    m_tables.clear();
    m_values.clear();
    for (const char* pattern : canonicalPatterns)
        m_values.push_back(QString::fromLatin1(pattern));
}

// The pointer is good only until m_tables grows or loses an entry.
UpgradePlan::Table* UpgradePlan::find(const QString& table) {
    for (Table& t : m_tables)
        if (t.name.compare(table, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const UpgradePlan::Table* UpgradePlan::find(const QString& table) const {
    return const_cast<UpgradePlan*>(this)->find(table);
}

bool UpgradePlan::planned(const QString& table) const {
    return find(table) != nullptr;
}

// Answers for the plan alone: false also comes back for a table with nothing planned, whatever
// columns the database has.
bool UpgradePlan::hasColumn(const QString& table, const QString& column) const {
    const Table* t = find(table);
    return t && t->model.find(column);
}

QString UpgradePlan::typeOf(const QString& table, const QString& column) const {
    const Table* t = find(table);
    const Column* c = t ? t->model.find(column) : nullptr;
    return c ? c->type : QString();
}

// The definitions are taken from the stored CREATE TABLE text so that a rebuild keeps defaults and
// constraints as they were written; only the declared type comes from the column list of the
// connection. The name is returned in its stored spelling.
UpgradePlan::Model UpgradePlan::fromDatabase(const QString& table) const {
    db::Query q(m_c);
    q.Open(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = :t COLLATE NOCASE"),
           {{"t", table}});
    const QString name = q.IsEmpty() ? QString() : q.value(0, 0).toString();
    const QString body = q.IsEmpty() ? QString() : tableBody(q.value(0, 1).toString());
    q.Close();
    if (name.isEmpty())
        throw db::Error(QStringLiteral("表“%1”不存在。").arg(table));
    if (body.isEmpty())
        throw db::Error(QStringLiteral("表“%1”的结构无法读取。").arg(table));
    // Tells table constraints from columns. A column whose quoted name is such a word starts with
    // its quote and does not match.
    static const QRegularExpression constraint(QStringLiteral("^(CONSTRAINT|PRIMARY|UNIQUE|CHECK|FOREIGN)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    const std::vector<db::ColumnInfo> info = m_c->columns(name);
    Model m;
    m.table = m.source = name;
    for (const QString& part : splitTopLevel(body)) {
        Column c;
        c.def = part;
        if (!constraint.match(part).hasMatch()) {
            int len = 0;
            c.name = leadingName(part, &len);
            c.expr = db::quoteName(c.name);
            for (const db::ColumnInfo& i : info)
                if (i.name.compare(c.name, Qt::CaseInsensitive) == 0)
                    c.type = i.type;
        }
        m.columns.push_back(c);
    }
    return m;
}

UpgradePlan::Model UpgradePlan::current(const QString& table) const {
    const Table* t = find(table);
    return t ? t->model : fromDatabase(table);
}

// A Column value is the planned expression of that column, so it includes earlier operations on
// it. A Constant goes into the statement as it is and must be valid SQL. A Bound value is looked
// up by number in the temporary table that apply() fills.
QString UpgradePlan::valueSql(const Value& v, const Model& m) const {
    switch (v.kind) {
    case Value::Kind::Column: {
        const Column* c = m.find(v.text);
        if (!c)
            throw db::Error(QStringLiteral("表“%1”中没有字段“%2”。").arg(m.table, v.text));
        return bracketed(c->expr);
    }
    case Value::Kind::Constant:
        return v.text;
    case Value::Kind::Bound:
        break;
    }
    return QStringLiteral("(SELECT 值 FROM temp.升级值 WHERE 编号 = %1)").arg(v.text);
}

// Changes only the model and writes nothing to the database. It can throw halfway, so it is given
// a model that can be thrown away.
void UpgradePlan::applyOp(Model& m, const Op& op) const {
    const QString& table = m.table;
    switch (op.kind) {
    case Op::Kind::Retype: {
        Column& c = m.at(table, op.column);
        // The whole definition is replaced, so old constraints survive only if the new type
        // repeats them. expr stays, and the stored value is carried over into the new type.
        c.def = db::quoteName(c.name) + u' ' + op.type;
        c.type = typeWords(op.type);
        m.rebuild = true;
        break;
    }
    case Op::Kind::Drop:
        m.columns.erase(m.columns.begin() + (&m.at(table, op.column) - m.columns.data()));
        m.rebuild = true;
        break;
    case Op::Kind::Rename: {
        Column& from = m.at(table, op.column);
        const Column taken{op.to, db::quoteName(op.to) + u' ' + op.type, typeWords(op.type), from.expr, from.changes};
        // If the new name is already a column, that column takes over the old one's values and the
        // old one goes: renaming a to b in (a, b, c) leaves (b, c), with b read from a. Otherwise
        // the column is renamed where it stands.
        if (Column* to = m.find(op.to)) {
            *to = taken;
            m.columns.erase(m.columns.begin() + (&m.at(table, op.column) - m.columns.data()));
        } else {
            from = taken;
        }
        m.rebuild = true;
        break;
    }
    case Op::Kind::Add:
        if (m.find(op.column))
            throw db::Error(QStringLiteral("表“%1”中已有字段“%2”。").arg(table, op.column));
        // The rows being read do not have this column, so its expression is the default rather
        // than its name.
        m.columns.push_back(
            {op.column, db::quoteName(op.column) + u' ' + op.type, typeWords(op.type), defaultOf(op.type), {}});
        m.rebuild = true;
        break;
    case Op::Kind::CopyOf: {
        // The copy starts from the source's expressions, so changes planned for the source before
        // the request are in it as well.
        Model copy = *op.source;
        std::vector<Column> columns;
        for (Column c : copy.columns) {
            if (!c.name.isEmpty() && op.skip.contains(c.name, Qt::CaseInsensitive))
                continue;
            // Only the name at the front of the definition is swapped: "a" TEXT NOT NULL becomes
            // "b" TEXT NOT NULL. expr is left alone because it has to read the source's column a.
            for (const auto& [old, now] : op.renamed)
                if (c.name.compare(old, Qt::CaseInsensitive) == 0) {
                    int len = 0;
                    leadingName(c.def, &len);
                    c.def = db::quoteName(now) + c.def.mid(len);
                    c.name = now;
                }
            // A constraint of the source may name a column the copy does not take.
            if (!c.name.isEmpty())
                columns.push_back(c);
        }
        m.source = copy.source;
        m.columns = columns;
        m.rebuild = m.replace = true;
        break;
    }
    case Op::Kind::Fill: {
        // The condition and the values as they are before any of the columns changes.
        const QString condition =
            op.whereNull.isEmpty() ? QString() : bracketed(m.at(table, op.whereNull).expr) + QStringLiteral(" IS NULL");
        // Values are worked out before any assignment, so filling a from b and b from a swaps
        // them. The pointers hold because no column is added or removed meanwhile.
        std::vector<std::pair<Column*, QString>> sets;
        for (const auto& [name, value] : op.sets)
            sets.emplace_back(&m.at(table, name), valueSql(value, m));
        for (auto& [c, value] : sets) {
            const QString was = c->expr;
            // IS NOT treats NULL as a value, so going from NULL to 0 counts as a change, where <>
            // would give NULL and miss the row.
            const QString change =
                condition.isEmpty() ? bracketed(value) + QStringLiteral(" IS NOT ") + bracketed(was) : condition;
            // With whereNull x and the value 0, column c becomes CASE WHEN ("x") IS NULL THEN 0
            // ELSE "c" END. The texts go in through one arg() call, so a %1 inside them is not
            // replaced again.
            c->expr = condition.isEmpty()
                          ? value
                          : QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(condition, value, was);
            c->changes = c->changes.isEmpty() ? change : bracketed(c->changes) + QStringLiteral(" OR ") + change;
        }
        break;
    }
    case Op::Kind::Canonical: {
        Column& c = m.at(table, op.column);
        const QString e = bracketed(c.expr);
        const auto pattern = [&](int i) { return valueSql({Value::Kind::Bound, QString::number(i), {}}, m); };
        // True for text that is neither a plain day nor a day with a time other than midnight.
        // '2020-01-05' and '2020-01-05 13:20:00' are left alone; '2020/1/5' and '2020-01-05
        // 00:00:00' are not.
        const QString outside =
            QStringLiteral("typeof(%1) = 'text' AND %1 NOT GLOB %2 AND (%1 NOT GLOB %3 OR %1 GLOB %4)")
                .arg(e, pattern(1), pattern(2), pattern(3));
        // A day that exists (read back from its day number as written) with midnight written out
        // is its first ten characters, what canonicalTime() makes of it, without a call per row.
        const QString day = QStringLiteral("substr(%1, 1, 10)").arg(e);
        // '2020-01-05 00:00:00' is cut to '2020-01-05' by the first branch. '2020-02-30 00:00:00'
        // reads back as '2020-03-01', fails the comparison and goes to canonicalTime().
        c.expr =
            QStringLiteral(
                "CASE WHEN %1 GLOB %2 AND date(julianday(%3)) = %3 THEN %3 WHEN %4 THEN canonicalTime(%1) ELSE %1 END")
                .arg(e, pattern(4), day, outside);
        c.changes = c.changes.isEmpty() ? outside : bracketed(c.changes) + QStringLiteral(" OR ") + bracketed(outside);
        break;
    }
    }
}

void UpgradePlan::record(const QString& table, const Op& op) {
    Table* t = find(table);
    // A copy starts from an empty model because its table need not exist yet. The operation is
    // tried on m, so an exception leaves the plan as it was.
    Model m = op.kind == Op::Kind::CopyOf ? Model{table, table, false, false, {}} : current(table);
    applyOp(m, op);
    if (!t) {
        m_tables.push_back({table, {}, {}});
        t = &m_tables.back();
    }
    // A copy replaces whatever was asked of the table before.
    if (op.kind == Op::Kind::CopyOf)
        t->ops.clear();
    t->model = std::move(m);
    t->ops.push_back(op);
}

void UpgradePlan::retype(const QString& table, const QString& column, const QString& type) {
    record(table, {Op::Kind::Retype, column, {}, type, {}, {}, {}, {}, {}});
}

void UpgradePlan::drop(const QString& table, const QString& column) {
    record(table, {Op::Kind::Drop, column, {}, {}, {}, {}, {}, {}, {}});
}

void UpgradePlan::rename(const QString& table, const QString& from, const QString& to, const QString& type) {
    record(table, {Op::Kind::Rename, from, to, type, {}, {}, {}, {}, {}});
}

void UpgradePlan::addColumn(const QString& table, const QString& column, const QString& type) {
    Table* t = find(table);
    // A table that is to be rebuilt gets the column in its new layout. Otherwise ALTER TABLE adds
    // it at once, which in SQLite does not rewrite the rows.
    if (t && t->model.rebuild) {
        record(table, {Op::Kind::Add, column, {}, type, {}, {}, {}, {}, {}});
        return;
    }
    m_c->exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(db::quoteName(table), db::quoteName(column), type));
    // Values only are planned for the table: the rows have the column now.
    if (t)
        t->model.columns.push_back(
            {column, db::quoteName(column) + u' ' + type, typeWords(type), db::quoteName(column), {}});
}

void UpgradePlan::copyOf(const QString& table, const QString& source, const QStringList& skip,
                         const std::vector<std::pair<QString, QString>>& renamed) {
    // Copies are made before the other tables are changed and read stored rows; a source that is
    // itself a planned copy would not have its rows yet.
    if (find(source) && find(source)->model.replace)
        throw db::Error(QStringLiteral("表“%1”本身是一个副本。").arg(source));
    // The source's model is captured now, so operations asked of the source later do not reach the
    // copy.
    record(table,
           {Op::Kind::CopyOf, {}, {}, {}, skip, renamed, std::make_shared<const Model>(current(source)), {}, {}});
}

void UpgradePlan::fill(const QString& table, const std::vector<std::pair<QString, Value>>& sets,
                       const QString& whereNull) {
    Op op{Op::Kind::Fill, {}, {}, {}, {}, {}, {}, sets, whereNull};
    const size_t before = m_values.size();
    for (auto& [name, value] : op.sets)
        if (value.kind == Value::Kind::Bound) {
            m_values.push_back(value.bound);
            // The number is the value's position counted from 1, which is the key apply() stores
            // it under.
            value.text = QString::number(m_values.size());
        }
    try {
        record(table, op);
    } catch (...) {
        // Takes back the values of the refused request, so that the list holds none that no
        // operation refers to.
        m_values.resize(before);
        throw;
    }
}

void UpgradePlan::canonical(const QString& table, const QString& column) {
    record(table, {Op::Kind::Canonical, column, {}, {}, {}, {}, {}, {}, {}});
}

// Values bound for the table stay in m_values; removing them would shift the numbers used by other
// tables.
void UpgradePlan::discard(const QString& table) {
    for (auto t = m_tables.begin(); t != m_tables.end(); ++t)
        if (t->name.compare(table, Qt::CaseInsensitive) == 0) {
            m_tables.erase(t);
            return;
        }
}

// Writes one table in one of three ways: drop, create and fill for a copy, a rebuild for a new
// layout, or an UPDATE when only values differ. A model with none of these writes nothing.
void UpgradePlan::execute(const QString& table, const Model& m) {
    QStringList defs, targets, exprs, sets, changes;
    std::vector<db::Connection::CopyColumn> copy;
    for (const Column& c : m.columns) {
        defs << c.def;
        // A table constraint belongs in the CREATE statement but has no value to copy.
        if (c.name.isEmpty())
            continue;
        targets << db::quoteName(c.name);
        exprs << c.expr;
        copy.push_back({c.name, c.expr});
        if (!c.changes.isEmpty()) {
            sets << db::quoteName(c.name) + QStringLiteral(" = ") + c.expr;
            changes << bracketed(c.changes);
        }
    }
    const QString name = db::quoteName(table);
    // Each table's rows are copied or changed a range of rows at a time (db::RowRanges), so
    // that the windows are painted between ranges.
    db::Query q(m_c);
    if (m.replace) {
        m_c->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(name));
        m_c->exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, defs.join(QStringLiteral(", "))));
        db::RowRanges::run(q, m.source,
                           QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE rowid BETWEEN :lo AND :hi")
                               .arg(name, targets.join(QStringLiteral(", ")), exprs.join(QStringLiteral(", ")),
                                    db::quoteName(m.source)),
                           QStringLiteral("重建 ") + table);
    } else if (m.rebuild) {
        Progress::step(QStringLiteral("重建 ") + table);
        m_c->rebuildTable(table, defs, copy);
    } else if (!sets.isEmpty()) {
        // The right-hand sides of an UPDATE read the row as it was, which is what the expressions
        // expect. The last condition limits the writing to rows where at least one column changes.
        db::RowRanges::run(q, table,
                           QStringLiteral("UPDATE %1 SET %2 WHERE rowid BETWEEN :lo AND :hi AND (%3)")
                               .arg(name, sets.join(QStringLiteral(", ")), changes.join(QStringLiteral(" OR "))),
                           QStringLiteral("更新 ") + table);
    }
}

void UpgradePlan::apply() {
    if (m_tables.empty())
        return;
    // The plan is emptied before anything runs, so it does not linger if an error passes through.
    std::vector<Table> tables = std::move(m_tables);
    m_tables.clear();
    // Copies first, while the tables they are made from are as they were.
    std::stable_partition(tables.begin(), tables.end(), [](const Table& t) { return t.model.replace; });
    // The values must be in place before the first table is written, since expressions refer to
    // them by number. If they cannot be stored, none of the planned tables is touched.
    const bool valuesIn = inSavepoint(*m_c, [&] {
        m_c->exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS 升级值 (编号 INTEGER PRIMARY KEY, 值)"));
        m_c->exec(QStringLiteral("DELETE FROM temp.升级值"));
        db::Query q(m_c);
        for (size_t i = 0; i < m_values.size(); ++i)
            q.ExecSQL(QStringLiteral("INSERT INTO temp.升级值 (编号, 值) VALUES (:n, :v)"),
                      {{"n", qint64(i + 1)}, {"v", m_values[i]}});
    });
    if (!valuesIn)
        return;
    for (const Table& t : tables) {
        // A lone operation is not tried again, as it would only repeat the same failure.
        if (inSavepoint(*m_c, [&] { execute(t.name, t.model); }) || t.ops.size() < 2)
            continue;
        // Together they failed: each alone, on the table as it is then.
        for (const Op& op : t.ops)
            inSavepoint(*m_c, [&] {
                // On its own, a new column needs no rebuild.
                if (op.kind == Op::Kind::Add) {
                    m_c->exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                  .arg(db::quoteName(t.name), db::quoteName(op.column), op.type));
                    return;
                }
                // The table is read afresh each time because an operation before this one may have
                // changed its layout.
                Model m = op.kind == Op::Kind::CopyOf ? Model{t.name, t.name, false, false, {}} : fromDatabase(t.name);
                applyOp(m, op);
                execute(t.name, m);
            });
    }
    // Dropped only after the single attempts, which still look their values up there.
    inSavepoint(*m_c, [&] { m_c->exec(QStringLiteral("DROP TABLE IF EXISTS temp.升级值")); });
}

} // namespace SchemaUpgradeSteps
