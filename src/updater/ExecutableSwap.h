#pragma once
// Putting the new main executable in place. The staged file (update/qimbarro, left
// by an unpack) is renamed over the main executable in one atomic step, and only
// while the main programs' lock can be taken exclusively, so no running main program
// of the folder is ever replaced under it. The old executable stays beside it as
// <name>.old until the new one has started.
#include <QString>

namespace ExecutableSwap {
enum class Result {
    Swapped,
    Locked,        // a main program of the folder holds the lock
    NothingStaged, // no staged executable
    Failed         // the rename failed
};
// mainExe: the main executable's path.
Result swap(const QString& mainExe);
// Whether a main program of the folder runs now (holds the lock).
bool mainProgramRunning();
// Starts the main executable detached in the program folder, without arguments;
// on success the kept .old file is removed.
bool startMain(const QString& mainExe);
QString oldCopy(const QString& mainExe); // mainExe + ".old"
} // namespace ExecutableSwap
