/*
 * Reads every stock lot from the source connection, then replays the rows one by one through a
 * single prepared INSERT on an ODBC connection. Session holds the ODBC handles, and its check()
 * turns a failed call into a db::Error carrying the driver's messages. That exception unwinds
 * through Session's destructor, which undoes whatever was inserted so far. Each row's values sit
 * in a reused set of Bound buffers, which the driver reads only when the statement is executed.
 * The commit comes once, after the last row.
 */
#include "core/database/OdbcCopy.h"

#include "platform/Progress.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace {

// Texts cross the driver manager as UTF-8 through the narrow calls: the SQLite
// driver's wide calls lose characters beyond Latin-1, and SQL Server's driver reads
// the narrow texts in the locale's encoding (UTF-8).

// The driver's diagnostic records of a handle as one text.
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    QString out;
    // Diagnostic records are numbered from 1; asking past the last one gives SQL_NO_DATA, which
    // ends the loop.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {};
        SQLCHAR text[2048] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        const SQLRETURN r = SQLGetDiagRec(type, handle, i, state, &native, text, SQLSMALLINT(sizeof text), &len);
        if (!SQL_SUCCEEDED(r))
            break;
        if (!out.isEmpty())
            out += u'\n';
        out += QString::fromUtf8(reinterpret_cast<const char*>(text));
    }
    return out.isEmpty() ? QStringLiteral("ODBC error") : out;
}

// Owns the handles; rolls back and disconnects unless committed.
struct Session {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    bool connected = false;
    bool committed = false;
    // The order matters: the statement goes before its connection and the environment last. The
    // rollback precedes SQLDisconnect, which fails while a transaction is open.
    ~Session() {
        if (stmt != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if (connected) {
            if (!committed)
                SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
            SQLDisconnect(dbc);
        }
        if (dbc != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    // SQL_SUCCESS_WITH_INFO passes. h must be the handle that holds the diagnostics: when an
    // allocation fails, that is the parent handle.
    void check(SQLRETURN r, SQLSMALLINT type, SQLHANDLE h) const {
        if (!SQL_SUCCEEDED(r))
            throw db::Error(diagnostics(type, h));
    }
};

// A value of one parameter, kept alive until the row is executed.
struct Bound {
    QByteArray text;
    SQLBIGINT integer = 0;
    double real = 0;
    SQLLEN indicator = 0;
};

// Inside braces only a closing brace needs doubling: "a;b}c" becomes "{a;b}}c}". Values with
// leading or trailing spaces are braced too, and an empty value stays empty.
QString braced(const QString& value) {
    if (!value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') && value.trimmed() == value)
        return value;
    QString v = value;
    v.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + v + u'}';
}

} // namespace

namespace OdbcCopy {

QString connectionString(const Target& t) {
    QString server = t.server;
    // SQL Server's form is "host,1433"; a port of 0 leaves the choice to the driver.
    if (t.port > 0)
        server += u',' + QString::number(t.port);
    // All values go into one arg() call, so a "%1" inside a password is not taken for a
    // placeholder.
    return QStringLiteral("DRIVER={%1};SERVER=%2;UID=%3;PWD=%4;DATABASE=%5;")
        .arg(QString(t.driver).replace(QStringLiteral("}"), QStringLiteral("}}")), braced(server), braced(t.login),
             braced(t.password), braced(t.database));
}

int copyStockLots(db::Connection& source, const Target& target) {
    Progress progress(QStringLiteral("复制库存数据"));
    const QString table = QStringLiteral("库存表");
    QStringList columns;
    for (const db::ColumnInfo& c : source.columns(table))
        columns << c.name;
    if (columns.isEmpty())
        throw db::Error(QStringLiteral("no table 库存表"));

    db::Query rows(&source);
    rows.setSql(QStringLiteral("SELECT * FROM \"库存表\" ORDER BY \"ID\""));
    Progress::step(QStringLiteral("读取 库存表"));
    // Opened before connecting, so a source that cannot be read fails without touching the target.
    rows.Open();

    Progress::step(QStringLiteral("连接目标数据库"));

    Session s;
    s.check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &s.env), SQL_HANDLE_ENV, s.env);
    // The ODBC version must be set before a connection handle can be allocated.
    s.check(SQLSetEnvAttr(s.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0), SQL_HANDLE_ENV,
            s.env);
    s.check(SQLAllocHandle(SQL_HANDLE_DBC, s.env, &s.dbc), SQL_HANDLE_ENV, s.env);
    QByteArray conn = connectionString(target).toUtf8();
    SQLSMALLINT outLen = 0;
    const SQLRETURN r = SQLDriverConnect(s.dbc, nullptr, reinterpret_cast<SQLCHAR*>(conn.data()), SQL_NTS, nullptr, 0,
                                         &outLen, SQL_DRIVER_NOPROMPT);
    // Overwritten before the check, which may throw; the diagnostics stay on the handle.
    conn.fill(' '); // the text held the password
    s.check(r, SQL_HANDLE_DBC, s.dbc);
    s.connected = true;
    // ODBC starts in autocommit mode, where each INSERT would be final and a later rollback would
    // undo nothing.
    s.check(SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
            SQL_HANDLE_DBC, s.dbc);
    s.check(SQLAllocHandle(SQL_HANDLE_STMT, s.dbc, &s.stmt), SQL_HANDLE_DBC, s.dbc);

    QStringList quoted, marks;
    for (const QString& c : columns) {
        quoted << db::quoteName(c);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO \"库存表\" (%1) VALUES (%2)")
                            .arg(quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    QByteArray statement = sql.toUtf8();
    s.check(SQLPrepare(s.stmt, reinterpret_cast<SQLCHAR*>(statement.data()), SQL_NTS), SQL_HANDLE_STMT, s.stmt);

    // Sized once, since the driver keeps the addresses of these elements until SQLExecute.
    std::vector<Bound> values(size_t(columns.size()));
    int copied = 0;
    Progress::step(QStringLiteral("复制 库存表"), rows.RecordCount(), QStringLiteral("行"));
    for (rows.First(); !rows.Eof(); rows.Next()) {
        // Parameters are bound anew for each row because a column's value type can change between
        // rows and a new text can move its buffer.
        for (int i = 0; i < columns.size(); ++i) {
            Bound& b = values[size_t(i)];
            const QVariant v = rows.value(columns.at(i));
            const SQLUSMALLINT n = SQLUSMALLINT(i + 1);
            SQLRETURN br;
            if (v.isNull()) {
                b.indicator = SQL_NULL_DATA;
                br = SQLBindParameter(s.stmt, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                                      &b.indicator);
            } else if (v.typeId() == QMetaType::LongLong) {
                b.integer = v.toLongLong();
                b.indicator = 0;
                br = SQLBindParameter(s.stmt, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &b.integer, 0,
                                      &b.indicator);
            } else if (v.typeId() == QMetaType::Double) {
                b.real = v.toDouble();
                b.indicator = 0;
                br = SQLBindParameter(s.stmt, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &b.real, 0,
                                      &b.indicator);
            } else {
                b.text = v.toString().toUtf8();
                b.indicator = SQLLEN(b.text.size());
                // Sizes count UTF-8 bytes: "现金" gives 6. An empty text declares size 1 but keeps
                // indicator 0, so it arrives as an empty string, not NULL.
                br = SQLBindParameter(s.stmt, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                      SQLULEN(qMax<qsizetype>(1, b.text.size())), 0, b.text.data(), b.indicator,
                                      &b.indicator);
            }
            s.check(br, SQL_HANDLE_STMT, s.stmt);
        }
        s.check(SQLExecute(s.stmt), SQL_HANDLE_STMT, s.stmt);
        Progress::advance(++copied);
    }
    s.check(SQLEndTran(SQL_HANDLE_DBC, s.dbc, SQL_COMMIT), SQL_HANDLE_DBC, s.dbc);
    // Set only after the commit succeeded; a failed one still leads to the destructor's rollback.
    s.committed = true;
    return copied;
}

} // namespace OdbcCopy
