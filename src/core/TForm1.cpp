#include "core/TForm1.h"

#include "core/SchemaUpgrade.h"
#include "core/SettingsCatalogue.h"
#include "platform/AppExit.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"

TForm1::TForm1() : m_conn(std::make_unique<db::Connection>()) {
    setObjectName(QStringLiteral("Form1"));
    TEMPADO = new db::Query(m_conn.get(), this);
    TEMPADO->setObjectName(QStringLiteral("TEMPADO"));
}

TForm1::~TForm1() {
    delete TEMPADO;
    TEMPADO = nullptr;
    if (db::Connection::shared() == m_conn.get())
        db::Connection::setShared(nullptr);
}

void TForm1::LoadSettings() {
    for (const SettingRow& row : SettingsCatalogue::mainRows(*this)) {
        TEMPADO->Close();
        TEMPADO->clearSql();
        TEMPADO->clearParams();
        if (row.id != 0) {
            TEMPADO->setSql(QStringLiteral("SELECT * FROM \"缺省值设定表\" WHERE \"ID\" = :str1"));
            TEMPADO->setParam(QStringLiteral("str1"), row.id);
        } else {
            TEMPADO->setSql(QStringLiteral("SELECT * FROM \"缺省值设定表\" WHERE \"类别\" = :str1 ORDER BY \"ID\""));
            TEMPADO->setParam(QStringLiteral("str1"), row.name);
        }
        TEMPADO->Open();
        const bool present = !TEMPADO->IsEmpty();
        SettingsCatalogue::store(row, present, present ? TEMPADO->asString(QStringLiteral("默认值")) : QString());
        TEMPADO->Close();
    }
}

void TForm1::AddLog(const QString& text) {
    if (text.trimmed().isEmpty())
        return;
    TEMPADO->Close();
    TEMPADO->clearSql();
    TEMPADO->clearParams();
    TEMPADO->setSql(
        QStringLiteral("INSERT INTO \"日志表\" (\"操作员\", \"操作\", \"时间\") VALUES (:str1, :str2, :str3)"));
    TEMPADO->setParam(QStringLiteral("str1"), LoginName);
    TEMPADO->setParam(QStringLiteral("str2"), text);
    // The time as "yyyy-MM-dd HH:mm:ss" (a midnight stamp in the canonical date form).
    TEMPADO->setParam(QStringLiteral("str3"), Clock::now());
    TEMPADO->ExecSQL();
    TEMPADO->Close();
}

void TForm1::N41Click() {
    try {
        SchemaUpgrade::run(*this);
    } catch (const std::exception& e) {
        Prompt::current().message(QString::fromUtf8(e.what()), {}, Prompt::Icon::Error);
    }
}

void TForm1::FormShow() { LoadSettings(); }

void TForm1::FormClose() { AppExit::request(0); }
