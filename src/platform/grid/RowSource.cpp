/*
 * Gives row sources their defaults: edits are refused, and a name lookup returns the first match,
 * ignoring case.
 */
#include "platform/grid/RowSource.h"

bool RowSource::setValue(int, int, const QVariant&) {
    return false;
}

int RowSource::fieldIndex(const QString& name) const {
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
