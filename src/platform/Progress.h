#pragma once
// A long operation shows the user that it works. While a Progress lives, a modal Qt
// progress dialog names the operation and the step it is at (from half a second on); the
// program's windows are painted but take no input (what is aimed at them is dropped, never
// delivered once the dialog has gone), and no timer of theirs runs (the work holds the
// database in its transaction). Posted work (a queued call) runs in the passes between two
// statements, never in one from inside SQLite (a long statement, a rollback, a commit's
// syncs): it waits for the next pass between statements or the operation's end.
// The work itself runs where it was called, on the GUI thread: it tells
// its steps through the static functions, which cost next to nothing and do nothing while
// no Progress lives, so the same logic runs with no window at all.
//
// The dialog cannot be closed, and an operation that is a single transaction, or a copy that
// must not be left half made, shows no button. Work that writes nothing (a report prepared or
// shown) starts as Stoppable: while it runs the dialog has a button "停止", and its click or
// Esc asks the work to stop, which it sees in stopRequested() where it counts its steps.
#include <QString>
#include <functional>

class QProgressDialog;

class Progress {
public:
    // Starts the operation named operation ("全部重新编号"). Started within another one it
    // is a part of that one: the same dialog names both until this part ends.
    enum class Stop { No, Stoppable };
    explicit Progress(const QString& operation, Stop stop = Stop::No);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // The operation is now at step text ("改写 库存表"), of total units (rows, MB), which
    // unit names after the count ("行"); total 0: a step whose end is not known in advance.
    static void step(const QString& text, qint64 total = 0, const QString& unit = {});
    // done units of the current step are behind. Cheap enough to call for every row: the
    // dialog is brought up to date a few times a second.
    static void advance(qint64 done);
    // done units are behind and the work stands between two statements of one long write
    // (db::RowRanges): the dialog is brought up to date and the windows paint now.
    static void pass(qint64 done);
    // The same between two statements that count nothing: the count stays as it is.
    static void pass();
    // The operation waits for another program that holds the database file, since waitedMs
    // ago: the dialog says so under its step. Between statements (inStatement
    // false) the windows paint and answer the desktop as in pass(); within a statement, inside
    // SQLite's wait, they do so without running posted work and with the connection's
    // statements refused (as in every long call of SQLite's while an operation runs,
    // db::InsideSqlite). waitOver(): the wait has ended.
    static void waiting(qint64 waitedMs, bool inStatement);
    static void waitOver();
    // The work goes on at the count it is at: as advance() with that count (for work that
    // counts other things than its dialog shows).
    static void keepShowing();
    // Whether the user asked the running stoppable part (or one around it) to stop: its
    // button was clicked or Esc pressed. False when none runs.
    static bool stopRequested();
    // The operation has failed and its transaction is rolled back, which puts the file back as
    // it was (SQLite reads the journal back, seconds for hundreds of MB): the dialog says so
    // (undoingStep), its wait line gone, painted at once. The transaction has failed: its pass is
    // one as from inside SQLite (posted work waits, the connection's statements are refused).
    static void undoing();
    static QString undoingStep() { return QStringLiteral("正在恢复数据文件原样"); }
    // Whether an operation is running.
    static bool running();
    // The name of the running operation (the outermost one; empty when none runs).
    static QString operation();
    // The dialog while an operation runs and the program shows windows, from the moment it
    // is shown (null otherwise).
    static QProgressDialog* dialog();
    // How long an operation runs before its dialog shows (so a quick one flashes nothing and
    // takes no focus): ShowAfterMs unless set. Returns the value it replaces.
    static constexpr int ShowAfterMs = 500;
    static int setShowAfter(int ms);

    // What the dialog says, each time it changes step or part.
    struct Shown {
        QString operation; // the operation, and after " — " the part it is in
        QString step;
        qint64 total = 0;
    };
    // Called at each step (tests record the steps; the program sets none). Returns the one
    // it replaces.
    using Listener = std::function<void(const Shown&)>;
    static Listener setListener(Listener listener);

private:
    // What was shown when this one started: a part gives it back as it ends.
    QString m_outer;
    QString m_outerStep;
    QString m_outerUnit;
    qint64 m_outerTotal = 0;
    qint64 m_outerDone = 0;
    bool m_outerStoppable = false;
};
