#pragma once
// Code page 936 (GBK) conversion through iconv.
#include <QByteArray>
#include <QString>

namespace Gbk {
// Characters GBK cannot hold become '?'.
QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
} // namespace Gbk
