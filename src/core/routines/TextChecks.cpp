/*
 * Replaces substrings and tests typed text for digits or a valid date, keeping no state between
 * calls.
 */
#include "core/routines/TextChecks.h"

#include <QDate>

namespace Routines {

QString ReplaceAll(const QString& text, const QString& search, const QString& replacement) {
    if (search.isEmpty())
        return text;
    QString result = text;
    return result.replace(search, replacement, Qt::CaseSensitive);
}

bool HasDigit(const QString& text) {
    for (QChar c : text) {
        // Compared by code range, so digits of other scripts, which QChar::isDigit() would accept,
        // do not count.
        if (c >= u'0' && c <= u'9')
            return true;
    }
    return false;
}

bool IsDate(const QString& text) {
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd")).isValid();
}

} // namespace Routines
