/*
 * Gives each test a program folder of its own with a freshly copied database, and helpers to query
 * it. The database is created once per test program and its files are copied in SetUp, which also
 * resets the forms and the exit state. connection() opens the copy on first use through TForm1,
 * and the query helpers go through it. TearDown first checks the kept figures, then takes down the
 * forms and the folder.
 */
#include "ProgramFixture.h"

#include "KeptCountsCheck.h"
#include "app/AllForms.h"
#include "core/LocalSettings.h"
#include "core/TForm1.h"
#include "core/database/DatabaseCreator.h"
#include "platform/AppExit.h"
#include "platform/Forms.h"
#include "platform/ProgramFolder.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>

namespace {
struct Template {
    QTemporaryDir dir;
    DatabaseCreator::Created created;
    Template() { created = DatabaseCreator::create(dir.path()); }
};
// Built on first use and kept until the test program ends. Tests must only copy from it, as a
// change here would reach every later test.
Template& templateFolder() {
    static Template t;
    return t;
}
} // namespace

QString ProgramFixture::defaultPassword() {
    return templateFolder().created.loginPassword;
}
QString ProgramFixture::firstUser() {
    return templateFolder().created.firstUser;
}

void ProgramFixture::SetUp() {
    PromptFixture::SetUp();
    Template& t = templateFolder();
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    QDir().mkpath(m_dir->path() + QStringLiteral("/data"));
    for (const QString& name : QDir(t.dir.path() + QStringLiteral("/data")).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(t.dir.path() + QStringLiteral("/data/") + name, dataFile(name)));
    ProgramFolder::set(m_dir->path());
    AppExit::reset();
    Forms::reset();
    registerAllForms();
}

void ProgramFixture::TearDown() {
    // Whatever the test wrote, the figures the file keeps by triggers agree with its rows.
    db::Connection* c = db::Connection::shared();
    // The check runs only on this test's own data file and outside a transaction. It has to come
    // before the forms are destroyed, because the shared connection is the one TForm1 hands out.
    if (c && c->isOpen() && !c->inTransaction() && c->path() == dataFile(QStringLiteral("data.mdb"))) {
        try {
            const QStringList wrong = KeptCountsCheck::differences(*c);
            EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
        } catch (const db::Error&) {
            // A database the test left unreadable has no figures to compare.
        }
    }
    Forms::destroyAll();
    Forms::reset();
    AppExit::reset();
    // Deleting the QTemporaryDir removes the folder, so this waits until the forms that work on
    // its files are gone.
    m_dir.reset();
    PromptFixture::TearDown();
}

db::Connection& ProgramFixture::connection() {
    TForm1* f = Forms::get<TForm1>();
    db::Connection& c = f->connection();
    // An open connection is returned as it is, and one that a test has closed is opened again
    // here. Sharing it and giving it to TEMPADO lets the program's code work on the same
    // connection as the test.
    if (!c.isOpen()) {
        c.open(dataFile(QStringLiteral("data.mdb")), LocalSettings::load().databasePassword());
        db::Connection::setShared(&c);
        f->TEMPADO->setConnection(&c);
    }
    return c;
}

TForm1& ProgramFixture::openAsLoggedIn(const QString& operatorName) {
    connection();
    TForm1* f = Forms::get<TForm1>();
    f->LoginName = operatorName;
    return *f;
}

namespace {
// Parameters are named by position from 1: the first value goes to p1, the second to p2.
void bindAll(db::Query& q, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i)
        q.setParam(QStringLiteral("p%1").arg(i + 1), params.at(i));
}
} // namespace

// Returns the first cell of the first row. An empty string can also mean that there was no row.
QString ProgramFixture::scalar(const QString& sql, const QVariantList& params) {
    db::Query q(&connection());
    q.setSql(sql);
    bindAll(q, params);
    q.Open();
    return q.IsEmpty() ? QString() : q.value(0, 0).toString();
}

void ProgramFixture::execute(const QString& sql, const QVariantList& params) {
    db::Query q(&connection());
    q.setSql(sql);
    bindAll(q, params);
    q.ExecSQL();
}

// Only the first row is returned, its cells joined with "|"; without a row the text is empty.
QString ProgramFixture::row(const QString& sql, const QVariantList& params) {
    db::Query q(&connection());
    q.setSql(sql);
    for (int i = 0; i < params.size(); ++i)
        q.setParam(QStringLiteral("p%1").arg(i + 1), params.at(i));
    q.Open();
    QStringList cells;
    for (int c = 0; !q.IsEmpty() && c < q.fieldNames().size(); ++c)
        cells << q.value(0, c).toString();
    return cells.join(u'|');
}

// Both texts go into the statement as they stand and nothing is bound, so where must be a complete
// condition with its values written in.
int ProgramFixture::count(const QString& table, const QString& where) {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
}

QStringList ProgramFixture::rows(const QString& sql, db::Connection* c) {
    return KeptCountsCheck::rowsOf(c ? *c : connection(), sql);
}

// Rebuilds a table in another layout and keeps its rows. With columns ID, a and b, dropping b and
// adding c defines ID, a and c but copies only ID and a, so c gets no value from the old rows.
void ProgramFixture::oldLayout(const QString& table, const QStringList& drop,
                               const QList<QPair<QString, QString>>& extra,
                               const QList<QPair<QString, QString>>& retype, const QStringList& constraints) {
    QStringList defs;
    std::vector<db::Connection::CopyColumn> copy;
    for (const db::ColumnInfo& c : connection().columns(table)) {
        if (drop.contains(c.name))
            continue;
        // The key's definition is written out in full, which SQLite accepts for one column only,
        // so the table must have a single-column key. A retype entry for the same column replaces
        // it.
        QString t = c.primaryKey ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT") : c.type;
        for (const auto& [name, newType] : retype)
            if (name == c.name)
                t = newType;
        defs << db::quoteName(c.name) + u' ' + t;
        copy.push_back({c.name, db::quoteName(c.name)});
    }
    for (const auto& [name, t] : extra)
        defs << db::quoteName(name) + u' ' + t;
    // Constraints come last because SQLite's CREATE TABLE takes table constraints only after the
    // columns.
    connection().rebuildTable(table, defs + constraints, copy);
}
