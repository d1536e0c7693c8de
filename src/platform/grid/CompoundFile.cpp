#include "platform/grid/CompoundFile.h"

#include <QtEndian>
#include <cstdint>
#include <vector>

namespace CompoundFile {

namespace {

constexpr uint32_t FreeSect = 0xFFFFFFFF;
constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint32_t FatSect = 0xFFFFFFFD;
constexpr uint32_t DifSect = 0xFFFFFFFC;
constexpr uint32_t NoStream = 0xFFFFFFFF;
constexpr int SectorSize = 512;
constexpr int MiniSectorSize = 64;
constexpr uint32_t MiniCutoff = 4096;
constexpr int EntriesPerSector = SectorSize / 4;

void put16(QByteArray& b, int at, uint16_t v) {
    qToLittleEndian(v, b.data() + at);
}
void put32(QByteArray& b, int at, uint32_t v) {
    qToLittleEndian(v, b.data() + at);
}

uint32_t sectorsFor(qsizetype bytes, int size) {
    return uint32_t((bytes + size - 1) / size);
}

QByteArray dirEntry(const QString& name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    QByteArray e(128, '\0');
    if (type != 0) {
        const QString n = name.left(31);
        for (int i = 0; i < n.size(); ++i)
            put16(e, i * 2, n[i].unicode());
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

} // namespace

QByteArray withStream(const QString& streamName, const QByteArray& stream) {
    const bool mini = uint32_t(stream.size()) < MiniCutoff;

    // The chains stored in regular sectors, in file order.
    QByteArray regular; // the stream itself, or the mini stream holding it
    QByteArray miniFat; // mini allocation table, when the stream is mini
    uint32_t miniSectors = 0;
    if (mini) {
        miniSectors = sectorsFor(stream.size(), MiniSectorSize);
        regular = stream;
        regular.append(QByteArray(int(miniSectors) * MiniSectorSize - int(stream.size()), '\0'));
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
    for (;;) {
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
    if (mini) {
        dir += dirEntry(QStringLiteral("Root Entry"), 5, 1, dataSectors ? dataStart : EndOfChain,
                        uint32_t(regular.size()));
        dir += dirEntry(streamName, 2, NoStream, miniSectors ? 0 : EndOfChain, uint32_t(stream.size()));
    } else {
        dir += dirEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
        dir += dirEntry(streamName, 2, NoStream, dataStart, uint32_t(stream.size()));
    }
    dir += dirEntry({}, 0, NoStream, 0, 0);
    dir += dirEntry({}, 0, NoStream, 0, 0);

    QByteArray header(SectorSize, '\0');
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    header.replace(0, 8, QByteArray(signature, 8));
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, fatSectors);
    put32(header, 48, dirStart);
    put32(header, 56, MiniCutoff);
    put32(header, 60, miniFatSectors ? miniFatStart : EndOfChain);
    put32(header, 64, miniFatSectors);
    put32(header, 68, difSectors ? difStart : EndOfChain);
    put32(header, 72, difSectors);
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
