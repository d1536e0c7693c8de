#pragma once
// Putting the new main executable in place. The staged file (update/qimbarro, left
// by an unpack) is renamed over the main executable in one atomic step, and only
// while the main program's lock can be taken, so a running main program is never
// replaced under it. The old executable stays beside it as <name>.old until the new
// one has started.
#include <QString>

namespace ExecutableSwap {
enum class Result {
    Swapped,
    Locked,        // a main program holds the lock
    NothingStaged, // no staged executable
    Failed         // the rename failed
};
// mainExe: the main executable's path.
Result swap(const QString& mainExe);
// Whether a running main program holds the lock now.
bool mainProgramRunning();
// Starts the main executable detached in the program folder, without arguments;
// on success the kept .old file is removed.
bool startMain(const QString& mainExe);
QString oldCopy(const QString& mainExe); // mainExe + ".old"
} // namespace ExecutableSwap
