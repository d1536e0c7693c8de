#pragma once
// Work posted to the program's thread that an event pass must not run: queued calls (a queued
// signal, QMetaObject::invokeMethod, a single shot of no delay) and the program's own events.
// While a Held lives on the program's thread, such events are out of Qt's queue, so the pass
// runs none of them; as the outermost Held ends they go back, in the order they came, for the
// event loop to deliver. Painting, layout and the window system's events stay in the queue.
//
// Qt offers no way to run an event pass without its posted events: this reaches into its queue
// of posted events (QtCore's private headers), as removing an object's posted events does.
#include <QtGlobal>

namespace PostedWork {

class Held {
public:
    Held();
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

// How many posted events are held now (tests).
qsizetype heldCount();

} // namespace PostedWork
