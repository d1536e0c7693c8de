#include "platform/db/FailureText.h"

#include "platform/db/Error.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace db {

namespace {
// What happened to the file itself, for a code that says so; empty for any other code.
QString fileWords(int code) {
    switch (code & 0xff) {
    case SQLITE_READONLY:
        return QStringLiteral("数据文件无法写入（只读）");
    case SQLITE_FULL:
        return QStringLiteral("数据文件无法写入（磁盘已满）");
    case SQLITE_IOERR:
        return QStringLiteral("数据文件读写出错");
    case SQLITE_CANTOPEN:
        // The file, or the journal beside it that every write makes (a folder not writable).
        return QStringLiteral("数据文件无法打开或写入");
    case SQLITE_CORRUPT:
        return QStringLiteral("数据文件已损坏");
    case SQLITE_NOTADB:
        return QStringLiteral("数据文件无法读取（不是数据库文件或密码不符）");
    default:
        return {};
    }
}
} // namespace

bool isFileFailure(int code) {
    return !fileWords(code).isEmpty();
}

QString failureText(int code, const QString& sqliteText, const QString& file) {
    if ((code & 0xff) == SQLITE_BUSY)
        return Busy::waitMessage();
    QString what = fileWords(code);
    if (what.isEmpty())
        return sqliteText;
    if (!file.isEmpty())
        what += QStringLiteral("：") + QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    return what + QStringLiteral(" [") + sqliteText + u']';
}

} // namespace db
