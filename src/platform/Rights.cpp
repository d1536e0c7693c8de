/*
 * Looks up single characters of a rights string and reports a refusal through the current Prompt.
 */
#include "platform/Rights.h"

#include "platform/Prompt.h"

namespace Rights {
bool allows(const QString& rights, int pos) {
    if (pos < 1 || pos > rights.size())
        return true;
    // With "101", pos 2 reads index 1, a '0', and is refused.
    return rights.at(pos - 1) != QLatin1Char('0');
}

bool grantsExplicitly(const QString& rights, int pos) {
    if (pos < 1 || pos > rights.size())
        return false;
    return rights.at(pos - 1) == QLatin1Char('1');
}

bool check(const QString& rights, int pos) {
    if (allows(rights, pos))
        return true;
    Prompt::current().message(QStringLiteral("您没有权限!"));
    return false;
}
} // namespace Rights
