/*
 * Resolves a field name to a column index in three passes: the whole name, then its part after the
 * last dot, then a field ending in a dot plus the name. The first match in column order wins.
 */
#include "platform/report/ReportDataSet.h"

namespace report {

int ReportDataSet::fieldIndex(const QString& name) const {
    const QStringList fields = fieldNames();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString bare = name.mid(dot + 1);
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].compare(bare, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    const QString suffix = QLatin1Char('.') + name;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].endsWith(suffix, Qt::CaseInsensitive))
            return i;
    return -1;
}

} // namespace report
