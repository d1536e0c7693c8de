#pragma once
// A query component in the protocol the windows follow: Close(); SQL.Clear();
// SQL.Add(text); parameter by name (":str1"); Open() or ExecSQL(); walk the rows;
// read fields by name; Close(). Open() reads all rows into memory, so several
// windows may step through one result (a list window's cursor); they are kept as SQLite
// gives them and a cell becomes a value when it is read.
//
// Reading on demand (setOnDemand, a list's cursor over a large table): Open() reads the
// row keys of the first page and that page's rows; the remaining keys follow in the
// background (a few milliseconds at a time from the event loop) or at once when a step,
// RecordCount() or a write on the connection needs them; further rows are read a page at
// a time, by their keys, when they are asked for, and only a few pages are kept. The
// protocol is the same: RecordCount() is exact, stepping past the known rows reads on.
// The sums of setSumFields() come from the same pass over the statement as the keys.
//
// Reading on demand in order (setOnDemandInOrder, a report's result, which has no row
// key): Open() runs the statement as far as the first page; the same pass reads on as rows
// are asked for and, in the background, to the end, counting and summing as it goes. A
// few pages are kept; a page asked for after it was let go is read by running the
// statement again up to it (the pass then stays open for the pages after it a little
// while). Before a write the pass is read to its end and let go.
//
// Binding. Every value goes in as a parameter:
//  - Currency: a REAL rounded to four decimals; double likewise (all the
//    program's real columns are Currency);
//  - setMoney(name, text): the text must be a number (Currency::parse), else the
//    next statement that names the parameter is refused before anything runs,
//    until the parameter is set again or the parameters are cleared;
//  - bool: -1 / 0;
//  - QDate: "yyyy-MM-dd"; QDateTime: "yyyy-MM-dd" at midnight, else
//    "yyyy-MM-dd HH:mm:ss";
//  - integers: 64-bit integers; QString: text (a null QString is ''); QByteArray:
//    a blob; an unset or null QVariant: NULL. A parameter set that the statement
//    does not name is ignored; names compare without regard to case.
// A statement is one statement: anything after it but blanks, semicolons and comments
// is an error.
// Fields read back: INTEGER as qint64, REAL as double, TEXT as QString, BLOB as
// QByteArray, NULL as a null QVariant.
// SQL arithmetic that writes amounts rounds with money(): 数量 = money(数量 - :q).
#include "platform/Currency.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace db {

class Statement;

// An amount as a bound value (a Currency parameter is written as a REAL of four decimals).
inline QVariant money(Currency c) {
    return QVariant::fromValue(c);
}

class Query : public QObject {
    Q_OBJECT
    struct Sums;
    struct Pager;
    struct Reader;

public:
    explicit Query(Connection* c = nullptr, QObject* parent = nullptr);
    ~Query() override;

    void setConnection(Connection* c) { m_conn = c; }
    Connection* connection() const;

    // Statement text.
    void clearSql() { m_sql.clear(); }
    void addSql(const QString& line); // appends a line
    void setSql(const QString& text) { m_sql = text; }
    const QString& sql() const { return m_sql; }

    // Parameters; name with or without the leading ':'.
    void clearParams();
    void setParam(const QString& name, const QVariant& value);
    void setMoney(const QString& name, const QString& text);
    void setFlag(const QString& name, bool v) { setParam(name, v); }
    QVariant param(const QString& name) const;
    // All parameters (name without ':', value) in the order set.
    const std::vector<std::pair<QString, QVariant>>& params() const { return m_params; }
    // Copies statement and parameters from another query (hand-over of a statement).
    void assignStatement(const Query& other);

    // Runs a select and reads every row (on demand: the first page); the cursor is on
    // row 0. Throws Error; the query is then closed.
    void Open();
    // Runs a statement that changes data; returns the rows changed. Throws Error.
    int ExecSQL();
    // The protocol in one call: closes, sets the statement and its named values, then
    // opens or executes it.
    using Values = std::initializer_list<std::pair<const char*, QVariant>>;
    void setStatement(const QString& sql, Values values = {});
    void Open(const QString& sql, Values values) {
        setStatement(sql, values);
        Open();
    }
    int ExecSQL(const QString& sql, Values values) {
        setStatement(sql, values);
        return ExecSQL();
    }
    // Drops the result.
    void Close();
    bool Active() const { return m_active; }

    // Reading on demand. keyColumn names the result's row key: an INTEGER PRIMARY KEY of
    // the table the rows come from. A result without it, a statement that is not a select,
    // or one opened inside a transaction is read whole as usual. pageRows: rows per page.
    void setOnDemand(const QString& keyColumn, int pageRows = 200);
    // Reading on demand by position, for a result without a row key (a report's grouped
    // rows). A statement that is not a select, or one opened inside a transaction, is read
    // whole as usual.
    void setOnDemandInOrder(int pageRows = 200);
    bool isOnDemand() const { return !m_keyColumn.isEmpty() || m_inOrder; }
    const QString& keyColumn() const { return m_keyColumn; }
    // The row whose key field holds key (reading on as far as needed); -1 when none.
    int findKey(const QVariant& key) const;
    // The open result is being read on demand (not all of it is in memory).
    bool isPaged() const { return m_pager != nullptr || m_reader != nullptr; }
    // Rows known without reading further; every row once isCounted().
    int knownRowCount() const;
    // A known row whose values are in memory: reading it reads nothing from the database.
    bool isRowRead(int row) const;
    bool isCounted() const;
    // Reads the remaining keys (and sums) now.
    void countAll();
    // Fields whose sums over every row of the result are kept (a grid's footers). Read
    // with the keys; a field the result lacks has no sum.
    void setSumFields(const QStringList& fields);
    bool sumsKnown() const;
    // The sum of field over every row (in-memory changes included); nullopt when it does
    // not fit an amount. Reads what is still unread first.
    std::optional<Currency> sum(const QString& field);
    // An order put over the statement for the next Open() (a grid's title sorting): the
    // statement is run as SELECT * FROM (statement) ORDER BY field, key. The field must be
    // one of the result's fields; another name orders nothing. It holds for the result that
    // Open gives, as long as it is open; any Open after that runs the statement in its own
    // order again, unless setOrder comes before it once more.
    void setOrder(const QString& field, bool descending = false);
    // The order put over the open result; empty when none or when closed.
    const QString& orderField() const { return m_orderField; }
    bool orderDescending() const { return m_orderDescending; }

    // Cursor.
    int RecordCount() const;
    bool Eof() const { return !m_active || !hasRow(m_pos); }
    bool Bof() const { return m_pos <= 0; }
    bool IsEmpty() const { return !hasRow(0); }
    void First();
    void Next();
    void Prior();
    void Last();
    int RecNo() const { return m_pos; } // 0-based current row
    void setRecNo(int row);

    // Fields of the current row (or of row r). Names compare without regard to case.
    // After Next() past the last row the current row stays the last one; with no row,
    // values are null. The as...() readers give 0 / "" / false / invalid for NULL and
    // throw Error for a text that is not the kind asked for.
    const QStringList& fieldNames() const { return m_fields; }
    int fieldIndex(const QString& name) const; // -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    QVariant value(const QString& name) const; // throws Error when the field is absent
    QVariant value(int row, int col) const;
    bool isNull(const QString& name) const { return value(name).isNull(); }
    QString asString(const QString& name) const;
    qint64 asInteger(const QString& name) const;
    double asFloat(const QString& name) const;
    Currency asCurrency(const QString& name) const;
    bool asFlag(const QString& name) const; // nonzero is true, also as text ("-1")
    QDateTime asDateTime(const QString& name) const;
    QDate asDate(const QString& name) const;

    qint64 lastInsertId() const;
    int rowsChanged() const { return m_changed; }

    // Changes a loaded cell in memory only (a list's view after an update): signals
    // valueChanged for any row, and changed as well when it is the current row.
    void setCachedValue(int row, const QString& field, const QVariant& v);

Q_SIGNALS:
    // The result changed: opened, closed, or the current row moved.
    void changed();
    // One loaded cell was changed in memory (setCachedValue).
    void valueChanged(int row, int field);
    // On demand: more rows became known (first to last, 0-based).
    void rowsAdded(int first, int last);
    // On demand: every row is known, and so are RecordCount() and the sums.
    void counted();

private:
    void run(bool select);
    void bind(Statement& st) const;
    QString orderClause() const;
    void readAll(Statement& st);
    // On demand.
    void openOnDemand(Statement& preflight);
    bool stepScan(int rows, int msBudget);
    void readKeysTo(int row); // -1: to the end
    void readInBackground();
    void announce(bool pageable);
    void readWholeInstead(bool tell);
    void readSumsAgain();
    void sumByOwnPass(Sums& s, const QString& inner, const std::function<QVariant(int, int)>& stored);
    const std::vector<QVariant>& page(int n) const;
    // On demand in order.
    void openInOrder(const QString& sql);
    void stepInOrder(int until, int msBudget); // until: the last row wanted, -1: the end
    void readInOrderTo(int row);               // -1: to the end; tells of the rows read
    void readInOrderInBackground();
    void announceInOrder();
    void sumInOrderAgain();
    QVariant valueInOrder(int row, int col) const;
    QVariant storedValue(int row, int col) const;
    // Whether row exists, reading keys on as far as needed.
    bool hasRow(int row) const;
    int currentRow() const; // -1 when there is none
    Connection* m_conn;
    QString m_sql;
    std::vector<std::pair<QString, QVariant>> m_params;
    // Refused values (parameter name, message), reported when a statement names them.
    std::vector<std::pair<QString, QString>> m_refused;
    QStringList m_fields;
    // The rows read, one after another, m_fields.size() cells each, as SQLite gave them: a
    // cell becomes a QVariant only when it is read. Texts and blobs stand in m_bytes.
    struct RawCell {
        int type = 0; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
        quint32 length = 0;
        union {
            qint64 integer = 0;
            double real;
            qint64 offset;
        };
    };
    QVariant cellValue(size_t i) const;
    // The statement's current row appended as SQLite gives it; a cell as a value.
    static void appendRow(sqlite3_stmt* s, int columns, std::vector<RawCell>& cells, QByteArray& bytes);
    static QVariant rawValue(const RawCell& c, const QByteArray& bytes);
    std::vector<RawCell> m_cells;
    QByteArray m_bytes;
    std::unordered_map<size_t, QVariant> m_edited; // cells changed in memory (setCachedValue)
    int m_rowCount = 0;
    int m_pos = 0;
    bool m_active = false;
    int m_changed = 0;
    QString m_keyColumn;
    int m_pageRows = 200;
    QStringList m_sumFields;
    QString m_orderField; // the open result's
    bool m_orderDescending = false;
    QString m_nextOrderField; // for the next Open()
    bool m_nextOrderDescending = false;
    std::unique_ptr<Pager> m_pager;
    bool m_inOrder = false;
    std::unique_ptr<Reader> m_reader;
};

} // namespace db
