#pragma once
// The window registry: every window class registers a factory under its design
// name; createAll() makes them in the design's creation order (registered names
// not in that order come after, in registration order), createLater() does so from the
// event loop, and a window reached before it was made is made then. Windows are reached
// by type or by name for the whole run.
#include "platform/TForm.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <typeindex>

namespace Forms {
using Factory = std::function<TForm*()>;

// Registers a window class under its design name ("TJinHuoDan").
void add(const QString& name, std::type_index type, Factory factory);
template <class T> void add(const QString& name) {
    add(name, std::type_index(typeid(T)), [] { return new T(); });
}
// The design's creation order; names in it are created first, in this order.
void setCreationOrder(const QStringList& names);
// Creates every registered window not yet created.
void createAll();
// Creates them as createAll() would, in its order, but a few each time the event loop
// turns (for about sliceMs at a time), so that a window already shown answers meanwhile.
// A window reached through the registry before its turn is created then, as always.
// destroyAll() and reset() stop it.
void createLater(int sliceMs = 8);
// Whether createLater() still has windows to create.
bool creatingLater();
// Deletes every window (end of the program, or between tests).
void destroyAll();
// Forgets every registration too (tests).
void reset();

TForm* byName(const QString& name);
TForm* byType(std::type_index type);
template <class T> T* get() {
    return static_cast<T*>(byType(std::type_index(typeid(T))));
}
// Whether a window class of that name is registered (a window of a later part of the
// program may not be there yet).
bool isRegistered(const QString& name);
// Names of the created windows in creation order.
QStringList created();
} // namespace Forms
