/*
 * Tells running work when to end: look() is polled, and the first stop or timeout it finds stays,
 * so later calls return false at once.
 */
#include "platform/report/ReportWatch.h"

#include "platform/Progress.h"
#include "platform/Prompt.h"

#include <limits>
#include <utility>

namespace report {

namespace {
qint64 g_maxMs = ReportWatch::MaxMs;
}

ReportWatch::ReportWatch(Bound bound)
    : m_waitedAtStart(Prompt::waitedMs()),
      m_maxMs(bound == Bound::Timed ? g_maxMs : std::numeric_limits<qint64>::max()) {
    m_clock.start();
}

// Time waited in prompts since construction is not counted: 10 s elapsed with 4 s waited gives 6
// s.
qint64 ReportWatch::elapsedMs() const {
    return m_clock.elapsed() - (Prompt::waitedMs() - m_waitedAtStart);
}

bool ReportWatch::look() {
    if (m_outcome != Outcome::Running)
        return false;
    Progress::keepShowing();
    if (Progress::stopRequested())
        m_outcome = Outcome::Stopped;
    else if (elapsedMs() > m_maxMs)
        m_outcome = Outcome::TimedOut;
    return m_outcome == Outcome::Running;
}

// Returns the former limit so a caller can restore it; watches already made keep theirs.
qint64 ReportWatch::setMaxMs(qint64 ms) {
    return std::exchange(g_maxMs, ms);
}

QString ReportWatch::cutMessage(qsizetype pages) {
    return QStringLiteral("报表内容太多，只列出了前%1页。请缩小查询范围后再试。").arg(pages);
}

} // namespace report
