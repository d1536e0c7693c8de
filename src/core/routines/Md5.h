#pragma once
#include <QString>
// MD5 (RFC 1321) of the text's code page 936 bytes, as 32 lower-case hex digits.
QString Md5Hex(const QString& text);
