/*
 * Lists a folder's files by extension and reads file sizes through Qt; a folder that cannot be
 * read gives an empty list, not an error.
 */
#include "core/routines/FileList.h"

#include <QDir>
#include <QFileInfo>

namespace Routines {

QStringList GetFileList(const QString& folder, const QString& ext) {
    const bool all = ext == QLatin1String("*.*");
    const QString wanted = ext.toUpper();
    // An empty folder means the current one, yet its entries stay bare names without "./".
    const QString prefix = folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';

    QStringList list;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        // The dot belongs to the extension: "a.tar.gz" gives ".GZ", and a name without a dot
        // matches an empty ext.
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString extension = dot < 0 ? QString() : name.mid(dot).toUpper();
        if (all || extension == wanted)
            list << prefix + name;
    }
    return list;
}

qint64 GetFileSize(const QString& path) {
    const QFileInfo info(QDir::current().absoluteFilePath(path));
    if (!info.exists())
        return -1;
    return info.isDir() ? 0 : info.size();
}

} // namespace Routines
