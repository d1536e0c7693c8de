#pragma once
// The distinct 助记码 of the stock lots in each warehouse, kept in memory for the process's
// connection, so that a quick entry in mode 助记码 (the lots whose code contains what was
// typed) looks through the codes, not through every lot: counted in full once, then kept
// up to date from the notes of this connection's writes to 库存表, and counted in full
// again after another program's write (ChangeNotes).
#include "core/database/ChangeNotes.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <unordered_map>

namespace db {
class Query;
}

class PinyinCodes {
public:
    static PinyinCodes& instance();

    // The codes of warehouse's lots that contain text, compared as LIKE compares them
    // (ASCII letters without regard to case), each once; nullopt when more than limit
    // match, or inside a transaction (the caller then reads the lots with LIKE itself).
    // Throws db::Error.
    std::optional<QStringList> containing(db::Query& q, const QString& warehouse, const QString& text, int limit);

private:
    PinyinCodes();
    void countAll(db::Query& q);
    void add(const QVariant& warehouse, const QVariant& code, int lots);
    ChangeNotes m_notes;
    // Lots per code, per warehouse; both keys as the NOCASE collation compares them.
    std::unordered_map<QString, std::unordered_map<QString, int>> m_codes;
};
