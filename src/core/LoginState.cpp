/*
 * Owns the program's database connection and the shared query TEMPADO, and fills the settings
 * fields from the settings table. Log writing also runs on TEMPADO, so a caller must not count on
 * a result it left open there. The grid methods only pass their arguments on to GridRoutines.
 */
#include "core/LoginState.h"

#include "core/OperationLog.h"
#include "core/SettingsCatalogue.h"
#include "core/frames/GridRoutines.h"
#include "platform/Forms.h"

LoginState::LoginState() : m_conn(std::make_unique<db::Connection>()) {
    TEMPADO = new db::Query(m_conn.get());
    TEMPADO->setObjectName(QStringLiteral("TEMPADO"));
}

// The query goes first because it was made on the connection, which m_conn frees only after this
// body. The shared pointer is cleared only if it still points to this connection, so another one
// set meanwhile stays.
LoginState::~LoginState() {
    delete TEMPADO;
    TEMPADO = nullptr;
    if (db::Connection::shared() == m_conn.get())
        db::Connection::setShared(nullptr);
}

LoginState* LoginState::current() {
    // The main window is a window of the registry like any other: made on first use,
    // none while it is being made or after the windows are destroyed.
    return dynamic_cast<LoginState*>(Forms::byName(QStringLiteral("TForm1")));
}

void LoginState::LoadSettings() {
    for (const SettingRow& row : SettingsCatalogue::mainRows(*this)) {
        TEMPADO->Close();
        TEMPADO->clearSql();
        TEMPADO->clearParams();
        // A row with an ID is found by it; ID 0 means a search by category name, where the order
        // by ID makes the lowest one count.
        if (row.id != 0) {
            TEMPADO->setSql(QStringLiteral("SELECT * FROM \"缺省值设定表\" WHERE \"ID\" = :str1"));
            TEMPADO->setParam(QStringLiteral("str1"), row.id);
        } else {
            TEMPADO->setSql(QStringLiteral("SELECT * FROM \"缺省值设定表\" WHERE \"类别\" = :str1 ORDER BY \"ID\""));
            TEMPADO->setParam(QStringLiteral("str1"), row.name);
        }
        TEMPADO->Open();
        const bool present = !TEMPADO->IsEmpty();
        // A missing row is stored too, with present false and an empty text, so that the catalogue
        // decides what the setting becomes.
        SettingsCatalogue::store(row, present, present ? TEMPADO->asString(QStringLiteral("默认值")) : QString());
        // Closed before the follow-up runs, so that row.after does not meet an open result on the
        // shared query.
        TEMPADO->Close();
        if (row.after)
            row.after();
    }
}

void LoginState::AddLog(const QString& text) {
    OperationLog::write(*TEMPADO, LoginName, text);
}

bool LoginState::likesearch(db::Query* q, const QString& table, const QString& text, const QString& c1,
                            const QString& c2, const QString& c3, const QString& c4, const QString& c5,
                            const QString& c6) {
    return GridRoutines::likesearch(q, table, text, c1, c2, c3, c4, c5, c6);
}

void LoginState::OpenData(db::Query* q, const QString& sql, const std::vector<std::pair<QString, QVariant>>& params) {
    GridRoutines::OpenData(q, sql, params);
}

bool LoginState::ExportGrid(const DBGridEh& grid, const QString& proposedName) {
    return GridRoutines::ExportGrid(grid, proposedName);
}
