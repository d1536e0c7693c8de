#pragma once
// The distinct 助记码 of the stock lots in each warehouse, held in memory for the process's
// connection, so that a quick entry in mode 助记码 (the lots whose code contains what was
// typed) looks through the codes, not through every lot. They come from the codes the file
// keeps (KeptCounts, 助记码批次: lots and oldest lot per warehouse and code): a warehouse's
// codes are read when it is first asked for, and afterwards only the rows that changed since
// (by this program or another), found by their 序号.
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
    // U+0000, which one search goes through (made again after a code came or went).
    struct Codes {
        using Entry = std::pair<const QString, Code>;
        std::unordered_map<QString, Code> codes;
        QString text;
        std::vector<qsizetype> starts;   // where each code of text begins, ascending
        std::vector<const Entry*> which; // the code beginning there
        bool textStale = true;
        void set(const QString& code, const Code& c);
        std::vector<const Entry*> matching(const QString& wanted);
    };
    PinyinCodes() = default;
    void catchUp(db::Query& q);
    Codes& load(db::Query& q, const QString& warehouse);
    quint64 m_serial = 0; // the connection the codes were read on
    qint64 m_seen = 0;    // the highest 序号 read
    // The warehouses read so far; keys (warehouses and codes) folded.
    std::unordered_map<QString, Codes> m_codes;
};
