/*
 * Keeps the Prompt in use, falling back to a QtPrompt, and totals the time spent waiting in
 * prompts.
 */
#include "platform/Prompt.h"

#include "platform/QtPrompt.h"

#include <QElapsedTimer>

namespace {
Prompt* g_installed = nullptr;
int g_waitDepth = 0;
qint64 g_waitedMs = 0;

const QElapsedTimer& since() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock;
}
} // namespace

Prompt& Prompt::current() {
    if (g_installed)
        return *g_installed;
    static QtPrompt fallback;
    return fallback;
}

// The base version leaves the caller's filter index unchanged.
QString Prompt::saveFileAs(const QString& title, const QString& proposedPath, const QString& filter, int&) {
    return saveFile(title, proposedPath, filter);
}

Prompt* Prompt::install(Prompt* p) {
    Prompt* previous = g_installed;
    g_installed = p;
    return previous;
}

// A wait still open is not yet counted.
qint64 Prompt::waitedMs() {
    return g_waitedMs;
}

// Nested ones hold -1 and add nothing: an outer wait from 100 to 900 around one from 300 to 500
// adds 800.
Prompt::Waiting::Waiting() : m_startMs(g_waitDepth++ == 0 ? since().elapsed() : -1) {}

Prompt::Waiting::~Waiting() {
    --g_waitDepth;
    if (m_startMs >= 0)
        g_waitedMs += since().elapsed() - m_startMs;
}
