#pragma once
// The rights string: one character per action, 1-based positions.
#include <QString>

namespace Rights {
// Refused only when the character at pos is "0"; a missing position grants.
bool allows(const QString& rights, int pos);
// Granted only when the character at pos is "1".
bool grantsExplicitly(const QString& rights, int pos);
// The rights test of an action: allows(), and when it refuses, the message "您没有权限!"
// and false.
bool check(const QString& rights, int pos);
} // namespace Rights
