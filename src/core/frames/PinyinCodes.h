#pragma once
// The distinct 助记码 of the stock lots in each warehouse, kept in memory for the process's
// connection, so that a quick entry in mode 助记码 (the lots whose code contains what was
// typed) looks through the codes, not through every lot: a warehouse's codes are counted
// in full when it is first asked for, then kept up to date from the notes of this
// connection's writes to 库存表, and counted in full again after another program's write
// (ChangeNotes).
#include "core/database/ChangeNotes.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <unordered_map>
#include <vector>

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
    // A warehouse's codes: lots per code, and the codes one after another in one text,
    // each ended by U+0000, which one search goes through (made again after a code came
    // or went).
    struct Codes {
        std::unordered_map<QString, int> lots;
        QString text;
        std::vector<qsizetype> starts; // where each code of text begins, ascending
        bool textStale = true;
        void setLots(const QString& code, int added);
        void containing(const QString& wanted, int limit, QStringList& found, bool& tooMany);
    };
    PinyinCodes();
    Codes& countWarehouse(db::Query& q, const QString& warehouse);
    void add(const QVariant& warehouse, const QVariant& code, int lots);
    ChangeNotes m_notes;
    // The warehouses counted so far; keys (warehouses and codes) as the NOCASE collation
    // compares them.
    std::unordered_map<QString, Codes> m_codes;
};
