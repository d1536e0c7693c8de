#pragma once
// A writer of compound files (the container of Excel 97-2003 workbooks): version 3,
// 512-byte sectors, one stream in the root storage. A stream under 4096 bytes goes
// into the mini stream, as readers expect; larger files get DIFAT sectors when the
// allocation table needs more than the header's 109 entries.
#include <QByteArray>
#include <QString>

namespace CompoundFile {
QByteArray withStream(const QString& streamName, const QByteArray& stream);
}
