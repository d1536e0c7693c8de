#include "platform/Prompt.h"

#include "platform/QtPrompt.h"

namespace {
Prompt* g_installed = nullptr;
}

Prompt& Prompt::current() {
    if (g_installed)
        return *g_installed;
    static QtPrompt fallback;
    return fallback;
}

QString Prompt::saveFileAs(const QString& title, const QString& proposedPath, const QString& filter, int&) {
    return saveFile(title, proposedPath, filter);
}

Prompt* Prompt::install(Prompt* p) {
    Prompt* previous = g_installed;
    g_installed = p;
    return previous;
}
