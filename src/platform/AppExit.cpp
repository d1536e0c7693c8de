/*
 * Remembers an exit request and its code in flags, because QCoreApplication::exit has no effect
 * before the event loop runs.
 */
#include "platform/AppExit.h"

#include <QCoreApplication>

namespace {
bool g_requested = false;
int g_code = 0;
} // namespace

namespace AppExit {
void request(int code) {
    g_requested = true;
    g_code = code;
    QCoreApplication::exit(code);
}
bool requested() {
    return g_requested;
}
int code() {
    return g_code;
}
void reset() {
    g_requested = false;
    g_code = 0;
}
} // namespace AppExit
