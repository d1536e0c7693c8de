#pragma once
// Pinyin initials of a Chinese text, for the product code 助记码.
#include <QByteArray>
#include <QString>

namespace Routines {

// The initials of a GBK (code page 936) byte string, one piece per character:
// bytes below 0x80 stay as they are; a GB2312 first-level character gives its
// initial letter; a second-level character gives its row table's letter (a blank
// where the table has none); any other two-byte character below lead byte 0xB0
// gives "A" and one from lead byte 0xF8 up gives three blanks; a lone lead byte at
// the end stays. The text is trimmed of blanks and control bytes first.
QByteArray get_pymBytes(const QByteArray& gbk);

// The same on a text: encoded to GBK, the initials decoded back.
QString get_pym(const QString& text);

} // namespace Routines
