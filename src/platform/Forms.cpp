/*
 * Keeps the registrations in one vector and makes windows on demand. Creation by name, by type,
 * all at once or from the timer goes through ensure(), which records each new window in g_created;
 * destroyAll() walks that list backwards. Code refers to registrations by index, since the vector
 * may grow while a factory runs. The state is global and has no locking.
 */
#include "platform/Forms.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

namespace {
struct Registration {
    QString name;
    std::type_index type;
    Forms::Factory factory;
    // Turns null by itself when the window is deleted elsewhere, so the next request makes a new
    // one.
    QPointer<TForm> form;
    bool creating = false;
};

std::vector<Registration> g_registry;
QStringList g_order;
std::vector<QString> g_created; // names, in creation order
bool g_destroying = false;
// createLater(): its turns while windows remain, the registrations in its order, the next.
std::unique_ptr<QTimer> g_later;
std::vector<int> g_laterQueue;
size_t g_laterNext = 0;

// The -1 for an unknown name may go straight to ensure(), which answers it with null.
int indexOf(const QString& name) {
    for (size_t i = 0; i < g_registry.size(); ++i)
        if (g_registry[i].name == name)
            return int(i);
    return -1;
}

// When several names share a type, the one registered first is found.
int indexOf(std::type_index type) {
    for (size_t i = 0; i < g_registry.size(); ++i)
        if (g_registry[i].type == type)
            return int(i);
    return -1;
}

// The window of registration i, created when it is not yet. A window whose
// constructor reaches itself through the registry gets null.
TForm* ensure(int i) {
    if (i < 0)
        return nullptr;
    if (TForm* f = g_registry[size_t(i)].form)
        return f;
    // During destroyAll() a destructor that asks for a window already gone gets null, not a fresh
    // window.
    if (g_destroying || g_registry[size_t(i)].creating) {
        if (g_registry[size_t(i)].creating)
            qWarning("Forms: %s reached while it is being created", qPrintable(g_registry[size_t(i)].name));
        return nullptr;
    }
    g_registry[size_t(i)].creating = true;
    // Run from a copy, because growing the vector would move the stored function while it is
    // executing.
    const Forms::Factory factory = g_registry[size_t(i)].factory; // a factory may register more windows
    TForm* f = factory();
    // Taken only now: a reference from before the factory call could dangle if add() had enlarged
    // the vector.
    Registration& r = g_registry[size_t(i)];
    r.creating = false;
    if (!f)
        return nullptr;
    if (f->objectName().isEmpty())
        f->setObjectName(r.name);
    r.form = f;
    std::erase(g_created, r.name); // a window deleted behind the registry's back comes anew
    g_created.push_back(r.name);
    return f;
}
} // namespace

namespace Forms {
void add(const QString& name, std::type_index type, Factory factory) {
    const int i = indexOf(name);
    // Registering a name again keeps its place and any living window; the new factory serves from
    // the next creation on.
    if (i >= 0) {
        g_registry[size_t(i)].type = type;
        g_registry[size_t(i)].factory = std::move(factory);
        return;
    }
    g_registry.push_back({name, type, std::move(factory), nullptr});
}

void setCreationOrder(const QStringList& names) {
    g_order = names;
}

void createAll() {
    for (const QString& name : std::as_const(g_order))
        ensure(indexOf(name));
    // Windows already made are left alone by ensure(). The size is read anew each round, so
    // registrations added by a factory are reached too.
    for (size_t i = 0; i < g_registry.size(); ++i)
        ensure(int(i));
}

void createLater(int sliceMs) {
    // The windows in createAll()'s order, each made in its turn unless it was made before.
    g_laterQueue.clear();
    g_laterNext = 0;
    for (const QString& name : std::as_const(g_order))
        if (const int i = indexOf(name); i >= 0)
            g_laterQueue.push_back(i);
    // Names from the order are queued a second time here; the timer skips them once their window
    // exists.
    for (size_t i = 0; i < g_registry.size(); ++i)
        g_laterQueue.push_back(int(i));
    if (!g_later) {
        g_later = std::make_unique<QTimer>();
        g_later->setInterval(0);
    }
    // Drops the handler of an earlier call, which would otherwise run beside the new one with its
    // old slice.
    g_later->disconnect();
    QObject::connect(g_later.get(), &QTimer::timeout, [sliceMs] {
        QElapsedTimer slice;
        slice.start();
        while (g_laterNext < g_laterQueue.size()) {
            // The position moves on before the window is made, so a constructor that runs the
            // event loop cannot start the same entry again.
            const int i = g_laterQueue[g_laterNext++];
            if (size_t(i) >= g_registry.size() || g_registry[size_t(i)].form)
                continue;
            ensure(i);
            // Checked only after a creation, so a slow window can overrun the slice. With 8 ms and
            // windows of 3 ms each, the turn ends after the third, at 9.
            if (slice.elapsed() >= sliceMs)
                break;
        }
        if (g_laterNext >= g_laterQueue.size())
            g_later->stop();
    });
    g_later->start();
}

bool creatingLater() {
    return g_later && g_later->isActive();
}

void destroyAll() {
    if (g_later)
        g_later->stop();
    g_destroying = true;
    while (!g_created.empty()) {
        const QString name = g_created.back();
        g_created.pop_back();
        const int i = indexOf(name);
        if (i < 0)
            continue;
        QPointer<TForm> f = g_registry[size_t(i)].form;
        // Cleared before the delete, so a lookup from the window's destructor gets null and not a
        // half-destroyed object.
        g_registry[size_t(i)].form = nullptr;
        // The QPointer may be null already, if deleting another window took this one along; the
        // delete then does nothing.
        delete f.data();
    }
    g_destroying = false;
}

void reset() {
    // Must come before the registry is cleared, since destroyAll() finds the windows through it.
    destroyAll();
    g_later.reset();
    g_laterQueue.clear();
    g_laterNext = 0;
    g_registry.clear();
    g_order.clear();
}

TForm* byName(const QString& name) {
    return ensure(indexOf(name));
}

TForm* byType(std::type_index type) {
    return ensure(indexOf(type));
}

bool isRegistered(const QString& name) {
    return indexOf(name) >= 0;
}

QStringList created() {
    QStringList out;
    // A window deleted elsewhere keeps its name in g_created until it is made anew, so such names
    // are filtered out.
    for (const QString& name : g_created) {
        const int i = indexOf(name);
        if (i >= 0 && g_registry[size_t(i)].form)
            out << name;
    }
    return out;
}
} // namespace Forms
