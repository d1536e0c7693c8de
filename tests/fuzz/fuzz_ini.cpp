// The INI reader and writer of the settings and layout files: what is read is written and read
// again, and must give back the same sections, keys and values; the settings the program takes
// from data/setup.ini are read from the same bytes.
#include "FuzzSupport.h"

#include "core/LocalSettings.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "support/IniContents.h"

#include <QDir>
#include <QFile>
#include <climits>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ProgramFolder::set(Fuzz::scratchFolder());
    QDir().mkpath(Fuzz::scratchFolder() + QStringLiteral("/data"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = LocalSettings::filePath();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(Fuzz::bytes(data, size));
    }
    const IniFile read(path);
    const LocalSettings settings = LocalSettings::load();
    if (settings.pageCacheMB <= 0 || settings.pageCacheMB > INT_MAX / 1024)
        std::abort(); // the login's page cache in KiB would not be an int
    const QString copy = Fuzz::scratchFolder() + QStringLiteral("/copy.ini");
    if (!read.save(copy))
        std::abort();
    if (iniContents(IniFile(copy)) != iniContents(read))
        std::abort(); // written otherwise than it was read
    return 0;
}
