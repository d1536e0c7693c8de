#pragma once
// The distinct 助记码 of the stock lots in each warehouse, held in memory for the process's
// connection, so that a quick entry in mode 助记码 (the lots whose code contains what was
// typed) looks through the codes, not through every lot. They come from the codes the file
// keeps (KeptCounts, 助记码批次: lots and oldest lot per warehouse and code), afterwards only
// the rows that changed since (by this program or another), found by their 序号.
//
// A warehouse's codes are read a slice at a time from the event loop, in the order of the
// file's key (warehouse, code): after the login for the cash register's warehouse
// (readAhead), or when a warehouse is first asked for. Until the last slice, a lookup takes
// the codes read so far from memory and the rest from the file's kept codes, so no lookup
// waits for the whole read.
#include <QByteArray>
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
    // (ASCII letters without regard to case), each once, folded as NOCASE folds them.
    // firstRows 0: all of them, or nullopt when more than limit match. firstRows n > 0: at
    // most n of them, those whose oldest lots come first (入库时间, ID), which hold every lot
    // among the first n of all the matching lots in that order (n <= limit). nullopt
    // inside a transaction or when the file keeps no codes (the caller then reads the lots
    // with LIKE itself). Throws db::Error.
    std::optional<QStringList> containing(db::Query& q, const QString& warehouse, const QString& text, int limit,
                                          int firstRows = 0);

    // Begins reading warehouse's codes on the process's connection, from the event loop
    // (the main window's show step: the cash register's warehouse). Nothing when the file
    // keeps no codes, inside a transaction, or when they are held or being read already; a
    // database error leaves the reading to the first lookup.
    void readAhead(const QString& warehouse);
    // Reads at most rows more codes of a warehouse being read, on the process's connection
    // (what a slice of the event loop does until its time is up). False when none is
    // being read, or inside a transaction. Throws db::Error (nothing is read then).
    bool readOn(int rows);
    // Whether warehouse's codes are all held in memory.
    bool held(const QString& warehouse) const;

    // A text as the NOCASE collation compares it: ASCII letters folded.
    static QString folded(const QString& text);

private:
    // A code's lots in one warehouse and its oldest lot (NULL 入库时间 first, then the
    // texts as SQLite's BINARY order has them, then ID).
    struct Code {
        int lots = 0;
        bool timeNull = true;
        QByteArray time;
        qint64 id = 0;
        bool before(const Code& o) const;
    };
    // A warehouse's codes, and the codes one after another in one text, each ended by
    // U+0000, which one search goes through (a code that comes is added at its end; the
    // text is made again after a code went).
    struct Codes {
        using Entry = std::pair<const QString, Code>;
        std::unordered_map<QString, Code> codes;
        QString text;
        std::vector<qsizetype> starts;   // where each code of text begins, ascending
        std::vector<const Entry*> which; // the code beginning there
        bool textStale = false;
        // While being read: the codes up to this one (folded, in UTF-8, whose bytes are
        // in the order of NOCASE) are held; none when empty and nothing read yet.
        bool complete = false;
        quint64 begun = 0; // warehouses are read in the order they were first asked for
        bool anyRead = false;
        QByteArray readTo;
        bool holds(const QString& code) const;
        void set(const QString& code, const Code& c);
        std::vector<const Entry*> matching(const QString& wanted);
    };
    PinyinCodes() = default;
    void catchUp(db::Query& q);
    // Adopts the connection's codes (a connection opened anew holds none); false when the
    // file keeps none.
    bool adopt(db::Query& q);
    // warehouse's codes, their reading begun when not held.
    Codes& codesOf(db::Query& q, const QString& warehouse);
    // The matching codes of the part of the codes not read yet, from the file.
    std::vector<Codes::Entry> unread(db::Query& q, const Codes& codes, const QString& warehouse, const QString& text,
                                     int rows, bool oldestFirst);
    static Code codeOf(const db::Query& q); // the current row's 批次, 最早ID, 最早时间
    void dropAll();
    void scheduleSlice(int delayMs = 0);
    void slice();
    quint64 m_serial = 0;     // the connection the codes were read on
    qint64 m_seen = 0;        // the highest 序号 read
    bool m_scheduled = false; // a slice is waiting in the event loop
    quint64 m_begun = 0;      // warehouses whose reading began
    // The warehouses held or being read; keys (warehouses and codes) folded (a folded
    // name is equal to every spelling of it as 仓库 = compares them).
    std::unordered_map<QString, Codes> m_codes;
};
