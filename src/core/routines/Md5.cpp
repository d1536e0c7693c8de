/*
 * Encodes to GBK before hashing; UTF-8 bytes would give Chinese text another digest.
 */
#include "core/routines/Md5.h"

#include "platform/Gbk.h"

#include <QCryptographicHash>

QString Md5Hex(const QString& text) {
    const QByteArray digest = QCryptographicHash::hash(Gbk::encode(text), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex());
}
