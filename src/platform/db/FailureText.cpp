#include "platform/db/FailureText.h"

#include "platform/db/Error.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace db {

QString failureText(int code, const QString& sqliteText, const QString& file) {
    QString what;
    switch (code & 0xff) {
    case SQLITE_BUSY:
        return Busy::waitMessage();
    case SQLITE_READONLY:
        what = QStringLiteral("数据文件无法写入（只读）");
        break;
    case SQLITE_FULL:
        what = QStringLiteral("数据文件无法写入（磁盘已满）");
        break;
    case SQLITE_IOERR:
        what = QStringLiteral("数据文件读写出错");
        break;
    case SQLITE_CANTOPEN:
        // The file, or the journal beside it that every write makes (a folder not writable).
        what = QStringLiteral("数据文件无法打开或写入");
        break;
    case SQLITE_CORRUPT:
        what = QStringLiteral("数据文件已损坏");
        break;
    case SQLITE_NOTADB:
        what = QStringLiteral("数据文件无法读取（不是数据库文件或密码不符）");
        break;
    default:
        return sqliteText;
    }
    if (!file.isEmpty())
        what += QStringLiteral("：") + QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    return what + QStringLiteral(" [") + sqliteText + u']';
}

} // namespace db
