/*
 * Copies a database through an open connection into a scratch file, reads that into memory and
 * walks its freelist once, all in the constructor. The searches afterwards only look at those
 * bytes, so later changes to the database do not show.
 */
#include "support/FilePages.h"

#include "platform/db/Connection.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {
quint32 be32(const QByteArray& b, qsizetype at) {
    // Reading outside the file gives 0, which also ends the trunk chain below.
    if (at < 0 || at + 4 > b.size())
        return 0;
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}
} // namespace

FilePages::FilePages(db::Connection& c, const QString& scratch) {
    QFile::remove(scratch);
    sqlite3* plain = nullptr;
    bool copied = false;
    if (sqlite3_open(QFile::encodeName(scratch).constData(), &plain) == SQLITE_OK) {
        if (sqlite3_backup* b = sqlite3_backup_init(plain, "main", c.handle(), "main")) {
            copied = sqlite3_backup_step(b, -1) == SQLITE_DONE;
            // finish comes first in the condition because it must run even after a failed step, to
            // release the backup.
            copied = sqlite3_backup_finish(b) == SQLITE_OK && copied;
        }
    }
    if (!copied)
        ADD_FAILURE() << "no plain copy: " << sqlite3_errmsg(plain);
    sqlite3_close(plain);
    QFile f(scratch);
    if (copied && f.open(QIODevice::ReadOnly))
        m_bytes = f.readAll();
    f.close();
    QFile::remove(scratch);
    if (m_bytes.size() < 100 || !m_bytes.startsWith(QByteArray("SQLite format 3\0", 16))) {
        if (copied)
            ADD_FAILURE() << "the plain copy is no database file";
        m_bytes.clear();
        return;
    }
    const auto* header = reinterpret_cast<const uchar*>(m_bytes.constData());
    // The header stores the page size in two bytes, 0x10 0x00 being 4096; 65536 does not fit and
    // is written as 1.
    m_pageSize = header[16] << 8 | header[17];
    if (m_pageSize == 1)
        m_pageSize = 65536;
    // The freelist: trunk pages chained from the header, each with its leaves.
    const int pages = pageCount();
    // A trunk already seen ends the walk, so a chain that loops cannot hang the test.
    for (quint32 trunk = be32(m_bytes, 32); trunk != 0 && int(trunk) <= pages && !m_free.contains(int(trunk));) {
        m_free.insert(int(trunk));
        const qsizetype at = qsizetype(trunk - 1) * m_pageSize;
        // A trunk page holds the next trunk's number, its count of leaves, then the leaf numbers,
        // four bytes each.
        const quint32 leaves = be32(m_bytes, at + 4);
        for (quint32 i = 0; i < leaves; ++i)
            m_free.insert(int(be32(m_bytes, at + 8 + 4 * i)));
        trunk = be32(m_bytes, at);
    }
    EXPECT_EQ(quint32(m_free.size()), be32(m_bytes, 36)) << "the freelist read does not match its count";
}

int FilePages::pageCount() const {
    return m_pageSize > 0 ? int(m_bytes.size() / m_pageSize) : 0;
}

bool FilePages::holds(int page, const QString& text) const {
    if (page < 1 || page > pageCount())
        return false;
    // Each page is searched alone: text that runs over a page boundary is not found.
    return QByteArrayView(m_bytes.constData() + qsizetype(page - 1) * m_pageSize, m_pageSize).indexOf(text.toUtf8()) >=
           0;
}

QList<int> FilePages::holding(const QString& text, bool free) const {
    QList<int> out;
    for (int page = 1; page <= pageCount(); ++page)
        if (m_free.contains(page) == free && holds(page, text))
            out << page;
    return out;
}
