#pragma once
// Unpacking an update package with the outside unpacker (bsdtar: libarchive reads
// RAR and ZIP). The unpacker runs without a shell, with a time limit, into a fresh
// staging folder; the archive's listing is checked first and the unpacked tree after:
// absolute paths, "..", links and any entry but the expected executable (and the
// folders above it) refuse the whole archive. Only the executable is taken, moved
// into the target folder by a rename.
#include <QString>

namespace Unpacker {
// Unpacks archive and moves its entry named name into targetFolder/name (replacing
// a file there), executable. False, with *error set, on any failure: the unpacker
// missing, failing or out of time, a refused entry, or no such entry.
bool extractExecutable(const QString& archive, const QString& targetFolder, const QString& name,
                       const QString& unpacker, QString* error = nullptr, int timeoutMs = 120000);
} // namespace Unpacker
