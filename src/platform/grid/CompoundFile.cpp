/*
 * Builds a compound file around one stream and finds a stream by name in an existing one, all in
 * memory. For reading, Reader::init() loads the allocation table and the directory, and stream()
 * then walks the root's entries and follows the chain of the one that matches. For writing,
 * withStream() first works out how many sectors each part needs, then numbers them, fills the
 * tables and appends the parts in the order of those numbers. Both sides share the marker values
 * and the little-endian helpers, and a damaged file ends in an empty result, not an exception.
 */
#include "platform/grid/CompoundFile.h"

#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace CompoundFile {

namespace {

constexpr uint32_t FreeSect = 0xFFFFFFFF;
constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint32_t FatSect = 0xFFFFFFFD;
constexpr uint32_t DifSect = 0xFFFFFFFC;
constexpr uint32_t NoStream = 0xFFFFFFFF;
constexpr uint32_t MaxRegSect = 0xFFFFFFFA; // sector numbers from here on are markers
constexpr int SectorSize = 512;
constexpr int MiniSectorSize = 64;
constexpr uint32_t MiniCutoff = 4096;
constexpr int EntriesPerSector = SectorSize / 4;

// Overwrites bytes in place: the array must already reach past the number's last byte, as it is
// not grown here.
void put16(QByteArray& b, int at, uint16_t v) {
    qToLittleEndian(v, b.data() + at);
}
void put32(QByteArray& b, int at, uint32_t v) {
    qToLittleEndian(v, b.data() + at);
}

uint16_t get16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<uint16_t>(b.constData() + at);
}
uint32_t get32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<uint32_t>(b.constData() + at);
}

const QByteArray kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// Rounds up: 513 bytes in sectors of 512 give (513 + 511) / 512 = 2, and no bytes give 0.
uint32_t sectorsFor(qsizetype bytes, int size) {
    return uint32_t((bytes + size - 1) / size);
}

// One 128-byte directory entry. The sibling links are set to NoStream even for an empty entry
// (type 0), because the zeros of the fill would point at entry 0.
QByteArray dirEntry(const QString& name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    QByteArray e(128, '\0');
    if (type != 0) {
        // 31 units and the closing zero fill the 64 bytes in front of the length field.
        const QString n = name.left(31);
        for (int i = 0; i < n.size(); ++i)
            put16(e, i * 2, n[i].unicode());
        // The length is in bytes and counts the closing zero: the 10 letters of "Root Entry" give
        // 22. stream() undoes this with 22 / 2 - 1 = 10.
        put16(e, 64, uint16_t((n.size() + 1) * 2));
        e[66] = char(type);
        e[67] = 1; // black
    }
    put32(e, 68, NoStream);
    put32(e, 72, NoStream);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

// Reads a compound file held in memory: header, allocation tables, directory.
class Reader {
public:
    // Keeps a reference to the bytes, so the array must outlive the reader.
    explicit Reader(const QByteArray& file) : m_file(file) {}
    // Must have returned true before stream() is called: it sets the sector size and loads the
    // tables the other methods index.
    bool init();
    std::optional<QByteArray> stream(const QString& name) const;

private:
    static constexpr int EntrySize = 128;
    // A sector of the file; one cut short by the file's end is padded with zeros.
    bool sector(uint32_t s, QByteArray& out) const;
    // The sectors of a chain of the allocation table, at least limit bytes when limit >= 0;
    // false for a chain that leaves the table or runs in a circle.
    bool chain(uint32_t start, QByteArray& out, qint64 limit = -1) const;
    // The root storage's entries, walked through the directory's tree of siblings.
    std::vector<uint32_t> rootEntries() const;
    // The callers keep index within the directory; entry 0 is there once init() has succeeded.
    QByteArray entry(uint32_t index) const { return m_directory.mid(qsizetype(index) * EntrySize, EntrySize); }

    const QByteArray& m_file;
    int m_sectorSize = SectorSize;
    bool m_version4 = false;
    uint32_t m_miniCutoff = MiniCutoff;
    uint32_t m_miniFatStart = EndOfChain;
    // m_fat[s] is the sector that follows s in its chain, or a marker.
    std::vector<uint32_t> m_fat;
    QByteArray m_directory;
};

// The order matters: sector() needs the sector size, and chain() needs the whole allocation table,
// so the directory is read last.
bool Reader::init() {
    if (m_file.size() < SectorSize || !m_file.startsWith(kSignature))
        return false;
    const uint16_t shift = get16(m_file, 30);
    if ((shift != 9 && shift != 12) || get16(m_file, 32) != 6)
        return false;
    m_sectorSize = 1 << shift;
    m_version4 = shift == 12;
    m_miniCutoff = get32(m_file, 56);
    m_miniFatStart = get32(m_file, 60);
    const uint32_t fatSectors = get32(m_file, 44);
    // An upper bound for the sectors the file can hold: 10000 bytes at 512 give 19 + 1 = 20. A
    // larger table count is refused before memory is spent on it.
    const qint64 fileSectors = m_file.size() / m_sectorSize + 1;
    if (fatSectors > fileSectors)
        return false;

    // The allocation table's sectors: 109 in the header, the rest in the DIFAT chain.
    std::vector<uint32_t> fatIds;
    for (uint32_t i = 0; i < 109 && fatIds.size() < fatSectors; ++i)
        fatIds.push_back(get32(m_file, 76 + i * 4));
    uint32_t dif = get32(m_file, 68);
    // The last number of a DIFAT sector links to the next one, which leaves 127 table sectors in
    // 512 bytes and 1023 in 4096.
    const int perDif = m_sectorSize / 4 - 1;
    // The step limit ends a DIFAT chain that runs in a circle without supplying enough numbers.
    for (qint64 steps = 0; fatIds.size() < fatSectors; ++steps) {
        QByteArray sec;
        if (dif >= MaxRegSect || steps > fileSectors || !sector(dif, sec))
            return false;
        for (int i = 0; i < perDif && fatIds.size() < fatSectors; ++i)
            fatIds.push_back(get32(sec, i * 4));
        dif = get32(sec, perDif * 4);
    }
    m_fat.reserve(fatIds.size() * size_t(m_sectorSize / 4));
    for (uint32_t id : fatIds) {
        QByteArray sec;
        if (!sector(id, sec))
            return false;
        for (int i = 0; i < m_sectorSize / 4; ++i)
            m_fat.push_back(get32(sec, i * 4));
    }
    // At least one entry is required because rootEntries() and stream() read entry 0 without a
    // check.
    return chain(get32(m_file, 48), m_directory) && m_directory.size() >= EntrySize;
}

bool Reader::sector(uint32_t s, QByteArray& out) const {
    // The header takes the place of one whole sector, so sector 0 starts at 512 or 4096, and
    // sector 3 of a 512-byte file at 2048.
    const qint64 at = (qint64(s) + 1) * m_sectorSize;
    if (at >= m_file.size())
        return false;
    out = m_file.mid(at, m_sectorSize);
    if (out.size() < m_sectorSize)
        out.append(QByteArray(m_sectorSize - out.size(), '\0'));
    return true;
}

bool Reader::chain(uint32_t start, QByteArray& out, qint64 limit) const {
    out.clear();
    size_t steps = 0;
    // The body checks s before the loop's step reads m_fat[s]. A limit of 5000 stops after ten
    // 512-byte sectors with 5120 bytes; a chain that ends sooner still returns true, so callers
    // compare the size themselves.
    for (uint32_t s = start; s < MaxRegSect && (limit < 0 || out.size() < limit); s = m_fat[s]) {
        QByteArray sec;
        // A chain without a repeat cannot have more links than the table has entries, so a higher
        // count means a circle.
        if (s >= m_fat.size() || ++steps > m_fat.size() || !sector(s, sec))
            return false;
        out += sec;
    }
    return true;
}

// Starts at the root's child and follows just the two sibling links; the children of a nested
// storage are not entered. The seen set ends circular links, and the bound on i also drops the
// NoStream marker.
std::vector<uint32_t> Reader::rootEntries() const {
    std::vector<uint32_t> out;
    const uint32_t count = uint32_t(m_directory.size() / EntrySize);
    QSet<uint32_t> seen;
    std::vector<uint32_t> todo{get32(entry(0), 76)};
    while (!todo.empty()) {
        const uint32_t i = todo.back();
        todo.pop_back();
        if (i >= count || seen.contains(i))
            continue;
        seen.insert(i);
        out.push_back(i);
        const QByteArray e = entry(i);
        todo.push_back(get32(e, 68));
        todo.push_back(get32(e, 72));
    }
    return out;
}

std::optional<QByteArray> Reader::stream(const QString& name) const {
    for (uint32_t i : rootEntries()) {
        const QByteArray e = entry(i);
        // Clamped because the field is read from the file: a length of 0 would give -1 characters,
        // and a huge one would read past the name.
        const int chars = std::clamp(int(get16(e, 64)) / 2 - 1, 0, 31);
        QString entryName;
        for (int c = 0; c < chars; ++c)
            entryName += QChar(get16(e, c * 2));
        if (e[66] != 2 || entryName.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Version 3 files keep only the low 32 bits of a size.
        if (m_version4 && get32(e, 124) != 0)
            return std::nullopt;
        const qint64 size = get32(e, 120);
        // No stream can be longer than the file holding it; this also caps what is collected
        // below.
        if (size > m_file.size())
            return std::nullopt;
        const uint32_t start = get32(e, 116);
        QByteArray out;
        // The cutoff comes from the file's header; at or above it the start is a regular sector
        // number, below it a mini sector number.
        if (size >= m_miniCutoff) {
            if (!chain(start, out, size) || out.size() < size)
                return std::nullopt;
            out.truncate(size);
            return out;
        }
        // A small stream lies in the mini stream, which is the root entry's chain.
        QByteArray mini, miniFatBytes;
        if (!chain(get32(entry(0), 116), mini) || !chain(m_miniFatStart, miniFatBytes))
            return std::nullopt;
        const uint32_t miniSectors = uint32_t(miniFatBytes.size() / 4);
        uint32_t steps = 0;
        // Mini sectors are 64 bytes, so number 3 lies at 192 in the mini stream. A size of 100
        // takes two of them and is cut from 128 to 100 bytes. As in chain(), m is checked before
        // the step looks up its successor.
        for (uint32_t m = start; m < MaxRegSect && out.size() < size; m = get32(miniFatBytes, qsizetype(m) * 4)) {
            const qint64 at = qint64(m) * MiniSectorSize;
            if (m >= miniSectors || ++steps > miniSectors || at + MiniSectorSize > mini.size())
                return std::nullopt;
            out += mini.mid(at, MiniSectorSize);
        }
        if (out.size() < size)
            return std::nullopt;
        out.truncate(size);
        return out;
    }
    return std::nullopt;
}

} // namespace

bool isCompoundFile(const QByteArray& file) {
    return file.startsWith(kSignature);
}

std::optional<QByteArray> readStream(const QByteArray& file, const QString& streamName) {
    Reader r(file);
    if (!r.init())
        return std::nullopt;
    return r.stream(streamName);
}

// The file is laid out as header, data, mini table, directory, allocation table, DIFAT. The sector
// numbers given out below rely on the parts being appended in just that order.
QByteArray withStream(const QString& streamName, const QByteArray& stream) {
    const bool mini = uint32_t(stream.size()) < MiniCutoff;

    // The chains stored in regular sectors, in file order.
    QByteArray regular; // the stream itself, or the mini stream holding it
    QByteArray miniFat; // mini allocation table, when the stream is mini
    uint32_t miniSectors = 0;
    if (mini) {
        // A stream of 100 bytes takes 2 mini sectors: it is padded to 128 bytes, which then fill
        // one regular sector, and the mini table reads 1, EndOfChain.
        miniSectors = sectorsFor(stream.size(), MiniSectorSize);
        regular = stream;
        regular.append(QByteArray(int(miniSectors) * MiniSectorSize - int(stream.size()), '\0'));
        // Bytes of 0xFF make the entries left over read as FreeSect.
        miniFat = QByteArray(int(sectorsFor(miniSectors * 4, SectorSize)) * SectorSize, '\xFF');
        for (uint32_t i = 0; i < miniSectors; ++i)
            put32(miniFat, int(i * 4), i + 1 < miniSectors ? i + 1 : EndOfChain);
    } else {
        regular = stream;
    }
    const uint32_t dataSectors = sectorsFor(regular.size(), SectorSize);
    const uint32_t miniFatSectors = sectorsFor(miniFat.size(), SectorSize);
    const uint32_t dirSectors = 1;

    // Allocation table sectors (F) and DIFAT sectors (X) must cover every sector, their own included.
    uint32_t fatSectors = 1, difSectors = 0;
    // Repeated because the table's own sectors add to the total. 65000 bytes need 127 data
    // sectors; with directory and one table sector that is 129, over the 128 entries of one, so a
    // second is added and 130 fit in 256.
    for (;;) {
        // Rounds up in steps of 127: 110 table sectors need 1 DIFAT sector, 237 need 2.
        difSectors = fatSectors > 109 ? (fatSectors - 109 + 126) / 127 : 0;
        const uint32_t total = dataSectors + miniFatSectors + dirSectors + fatSectors + difSectors;
        if (uint64_t(fatSectors) * EntriesPerSector >= total)
            break;
        ++fatSectors;
    }
    const uint32_t dataStart = 0;
    const uint32_t miniFatStart = dataStart + dataSectors;
    const uint32_t dirStart = miniFatStart + miniFatSectors;
    const uint32_t fatStart = dirStart + dirSectors;
    const uint32_t difStart = fatStart + fatSectors;

    std::vector<uint32_t> fat(size_t(fatSectors) * EntriesPerSector, FreeSect);
    // Links count sectors in a row: start 5 and count 3 give 6, 7, EndOfChain. A count of 0 writes
    // nothing.
    auto chain = [&](uint32_t start, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            fat[start + i] = i + 1 < count ? start + i + 1 : EndOfChain;
    };
    chain(dataStart, dataSectors);
    chain(miniFatStart, miniFatSectors);
    chain(dirStart, dirSectors);
    for (uint32_t i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = FatSect;
    for (uint32_t i = 0; i < difSectors; ++i)
        fat[difStart + i] = DifSect;

    // Directory: root, the stream, two empty entries.
    QByteArray dir;
    // For a small stream the root entry owns the regular sectors and the stream's own start is a
    // mini sector number, 0. An empty stream has no sectors, so both starts are EndOfChain.
    if (mini) {
        dir += dirEntry(QStringLiteral("Root Entry"), 5, 1, dataSectors ? dataStart : EndOfChain,
                        uint32_t(regular.size()));
        dir += dirEntry(streamName, 2, NoStream, miniSectors ? 0 : EndOfChain, uint32_t(stream.size()));
    } else {
        dir += dirEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
        dir += dirEntry(streamName, 2, NoStream, dataStart, uint32_t(stream.size()));
    }
    // Four entries of 128 bytes fill the one directory sector exactly.
    dir += dirEntry({}, 0, NoStream, 0, 0);
    dir += dirEntry({}, 0, NoStream, 0, 0);

    QByteArray header(SectorSize, '\0');
    header.replace(0, 8, kSignature);
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    // Sizes as powers of two: 1 << 9 is SectorSize and the 6 below gives MiniSectorSize, so these
    // must change together.
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, fatSectors);
    put32(header, 48, dirStart);
    put32(header, 56, MiniCutoff);
    put32(header, 60, miniFatSectors ? miniFatStart : EndOfChain);
    put32(header, 64, miniFatSectors);
    put32(header, 68, difSectors ? difStart : EndOfChain);
    put32(header, 72, difSectors);
    // The 109 numbers from byte 76 on end at 76 + 436 = 512, the end of the header.
    for (uint32_t i = 0; i < 109; ++i)
        put32(header, int(76 + i * 4), i < fatSectors ? fatStart + i : FreeSect);

    QByteArray out = header;
    auto appendSectors = [&](const QByteArray& data, uint32_t sectors) {
        out += data;
        out += QByteArray(int(sectors) * SectorSize - int(data.size()), '\0');
    };
    appendSectors(regular, dataSectors);
    appendSectors(miniFat, miniFatSectors);
    appendSectors(dir, dirSectors);
    QByteArray fatBytes(int(fat.size()) * 4, '\0');
    for (size_t i = 0; i < fat.size(); ++i)
        put32(fatBytes, int(i * 4), fat[i]);
    appendSectors(fatBytes, fatSectors);
    for (uint32_t d = 0; d < difSectors; ++d) {
        QByteArray sector(SectorSize, '\xFF');
        for (uint32_t i = 0; i < 127; ++i) {
            // Continues after the header's 109: the second DIFAT sector (d = 1) begins with table
            // sector 236.
            const uint32_t index = 109 + d * 127 + i;
            if (index < fatSectors)
                put32(sector, int(i * 4), fatStart + index);
        }
        put32(sector, 127 * 4, d + 1 < difSectors ? difStart + d + 1 : EndOfChain);
        out += sector;
    }
    return out;
}

} // namespace CompoundFile
