#include "platform/PostedWork.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qthread_p.h>
#include <vector>

namespace PostedWork {

namespace {

struct HeldEvent {
    QPointer<QObject> receiver;
    QEvent* event;
    int priority;
};

struct State {
    int depth = 0;
    std::vector<HeldEvent> events;
};

State& state() {
    static State s;
    return s;
}

bool onProgramThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// What can start work of the program's: a call, the program's events, a quit. What Qt posts
// for its windows (painting, layout, polish) and deferred deletes (Qt delivers those at the
// loop level that asked for them) are not.
bool isWork(const QEvent* e) {
    const int type = e->type();
    return type == QEvent::MetaCall || type == QEvent::Quit || (type >= QEvent::User && type <= QEvent::MaxUser);
}

// Takes the work out of the thread's queue of posted events, as removing an object's posted
// events does, but keeps it.
void takeOut(State& s) {
    // The program's thread's data, as the application object holds it.
    QThreadData* data = QObjectPrivate::get(QCoreApplication::instance())->threadData.loadRelaxed();
    if (!data)
        return;
    QPostEventList& list = data->postEventList;
    const QMutexLocker lock(&list.mutex);
    for (qsizetype i = list.startOffset; i < list.size(); ++i) {
        auto& pe = const_cast<QPostEvent&>(list.at(i));
        if (!pe.event || !pe.receiver || !isWork(pe.event))
            continue;
        s.events.push_back({pe.receiver, pe.event, pe.priority});
        QObjectPrivate::get(pe.receiver)->postedEvents.deref();
        pe.event = nullptr;
    }
}

} // namespace

Held::Held() {
    if (!onProgramThread())
        return;
    State& s = state();
    ++s.depth;
    takeOut(s);
}

Held::~Held() {
    if (!onProgramThread())
        return;
    State& s = state();
    if (--s.depth > 0)
        return;
    // What came while the pass ran, and was not delivered in it, goes back behind the held work.
    takeOut(s);
    std::vector<HeldEvent> events;
    events.swap(s.events);
    for (const HeldEvent& h : events) {
        if (h.receiver)
            QCoreApplication::postEvent(h.receiver, h.event, h.priority);
        else
            delete h.event; // its receiver is gone, whose posted events Qt would have dropped
    }
}

qsizetype heldCount() {
    return qsizetype(state().events.size());
}

} // namespace PostedWork
