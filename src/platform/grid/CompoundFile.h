#pragma once
// Compound files, the container of Excel 97-2003 workbooks.
// The writer makes version 3 files with 512-byte sectors and one stream in the root
// storage. A stream under 4096 bytes goes into the mini stream, as readers expect;
// larger files get DIFAT sectors when the allocation table needs more than the
// header's 109 entries.
// The reader takes version 3 and 4 files (512- and 4096-byte sectors) and finds a
// stream among the root storage's entries wherever the directory places it.
#include <QByteArray>
#include <QString>
#include <optional>

namespace CompoundFile {
QByteArray withStream(const QString& streamName, const QByteArray& stream);

// Whether the bytes begin with the compound-file signature.
bool isCompoundFile(const QByteArray& file);
// The stream of that name in the root storage (names compare without regard to case);
// nothing when the file is no compound file, is damaged or holds no such stream.
std::optional<QByteArray> readStream(const QByteArray& file, const QString& streamName);
} // namespace CompoundFile
