#pragma once
// What a reading of an INI file holds, as lines to compare: each section as "[name]", then its
// keys as "key=value", in order.
#include "platform/IniFile.h"

#include <QStringList>

inline QStringList iniContents(const IniFile& ini) {
    QStringList out;
    for (const QString& s : ini.sections()) {
        out << u'[' + s + u']';
        for (const QString& k : ini.keys(s))
            out << k + u'=' + ini.value(s, k);
    }
    return out;
}
