#pragma once
// Lists and sizes of local files.
#include <QString>
#include <QStringList>

namespace Routines {

// The files directly in folder (never those of its subfolders, never folders)
// whose extension, the part from the last dot, equals ext without regard to case
// (ext with its dot: ".fr3", ".mdb"), or every file when ext is "*.*". Each entry
// is folder + name, with a "/" put between when folder does not end in one.
// Hidden files are included. The names are sorted without regard to case, as the
// original's file system returned them; directory order here is arbitrary.
QStringList GetFileList(const QString& folder, const QString& ext);

// The size in bytes of the file at path (relative paths against the current
// folder); -1 when nothing is there. A folder counts as size 0.
qint64 GetFileSize(const QString& path);

} // namespace Routines
