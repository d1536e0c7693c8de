#pragma once
// The time a report's work may take, and the user's stop. The layout and the painting of a
// report count their steps through it: every LookEvery steps it reads the clock and keeps the
// progress dialog up to date (the dialog's "停止" takes its click there), and from then on it
// says stop once the user asked the work to stop, or once the work ran its time.
#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

namespace report {

class ReportWatch {
public:
    // The time of a report's preparing and of its preview's first painting together (and, on a
    // watch of its own, of its template's loading, which is bounded in its work far below it). The
    // largest reports of a full shop take up to some 9 s (the daily report of 65,000 lines, the
    // most it holds whole; a document of 75,000 lines; the labels of 5,000 products): the bound
    // leaves a slower or busier machine six times that.
    static constexpr qint64 MaxMs = 60'000;
    // Steps between two looks at the clock: a step is some 0.25 us, a look some 25 ns.
    static constexpr unsigned LookEvery = 64;

    enum class Outcome { Running, Stopped, TimedOut };
    enum class Bound { Timed, UntilStopped };

    // Starts the clock. UntilStopped: the work ends only at the user's stop (a print or a file
    // written from pages already prepared, which a cut would leave half made).
    explicit ReportWatch(Bound bound = Bound::Timed);

    // A step of the work; false once it is to stop.
    bool step() { return ++m_steps % LookEvery != 0 ? m_outcome == Outcome::Running : look(); }
    // Looks at the clock and the dialog now; false once the work is to stop.
    bool look();

    Outcome outcome() const { return m_outcome; }
    bool stopped() const { return m_outcome == Outcome::Stopped; }
    bool timedOut() const { return m_outcome == Outcome::TimedOut; }
    // The work's time: what the user spent answering a message meanwhile is not counted.
    qint64 elapsedMs() const;

    // The time bound of the watches made from now on (MaxMs unless set; a test sets a short
    // one). Returns the one it replaces.
    static qint64 setMaxMs(qint64 ms);

    // What the user is told of work cut at its bounds or past its time, which shows and
    // prints the pages it holds.
    static QString cutMessage(qsizetype pages);

private:
    QElapsedTimer m_clock;
    qint64 m_waitedAtStart; // Prompt::waitedMs() as the clock started
    qint64 m_maxMs;
    unsigned m_steps = 0;
    Outcome m_outcome = Outcome::Running;
};

} // namespace report
