#pragma once
// What an encrypted database file still holds, page by page, for the tests of deletion: its
// pages as SQLite reads them (deciphered), copied page for page into a plain file through
// SQLite's backup interface, and which of them are free (the freelist's trunk and leaf pages,
// read from the header and the trunks).
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

namespace db {
class Connection;
}

class FilePages {
public:
    // The pages of c's main file as committed; scratch is a path for the plain copy, which is
    // removed again. A copy that fails is a test failure, and leaves no pages.
    FilePages(db::Connection& c, const QString& scratch);

    // The numbers (from 1) of the pages in use, or of the free pages, whose bytes hold text's
    // UTF-8 form.
    QList<int> inUseHolding(const QString& text) const { return holding(text, false); }
    QList<int> freeHolding(const QString& text) const { return holding(text, true); }
    // Whether page (from 1) holds text's UTF-8 form.
    bool holds(int page, const QString& text) const;
    int pageCount() const;

private:
    QList<int> holding(const QString& text, bool free) const;
    QByteArray m_bytes;
    int m_pageSize = 0;
    QSet<int> m_free;
};
