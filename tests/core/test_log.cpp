// The operation-log viewer: its default date range and its print preview.
#include "core/TForm1.h"
#include "core/TLogForm.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"
#include "support/ProgramFixture.h"

#include <QDateEdit>

// Checks the log window with the clock set by hand. log() writes rows straight into the table at
// chosen times, while listed() reads the grid, so a row shows up there only once the window's
// button has run the query. The clock must be set before the window is made, because the default
// range is taken from it then and not on opening. The preview test instead reads the print
// settings after the button has been pressed.
class LogViewer : public ProgramFixture {
protected:
    void log(const QString& who, const QString& text, const QString& time) {
        execute(QStringLiteral("INSERT INTO 日志表 (操作员, 操作, 时间) VALUES (:p1, :p2, :p3)"), {who, text, time});
    }
    QStringList listed(const TLogForm& w) {
        QStringList texts;
        const int c = w.DBGrid1->columnByField(QStringLiteral("操作"));
        for (int r = 0; r < w.DBGrid1->rowCount(); ++r)
            texts << w.DBGrid1->cellText(r, c);
        return texts;
    }
};

TEST_F(LogViewer, DefaultRangeEndsAtMidnightOfTomorrowAndListsNewestFirst) {
    // From this day the range runs from 31 days back, 2009-02-12, to tomorrow, 2009-03-16.
    Clock::set(QDateTime(QDate(2009, 3, 15), QTime(16, 30)));
    openAsLoggedIn(QStringLiteral("甲"));
    TLogForm* w = Forms::get<TLogForm>(); // made now, as at program start
    EXPECT_EQ(w->DateTimePicker3->date(), QDate(2009, 2, 12));
    EXPECT_EQ(w->DateTimePicker4->date(), QDate(2009, 3, 16));

    // The rows straddle both ends: one second before the first day is out and its midnight is in;
    // midnight of the to-date is in and 10:00 that day is out.
    log(QStringLiteral("乙"), QStringLiteral("too old"), QStringLiteral("2009-02-11 23:59:59"));
    log(QStringLiteral("乙"), QStringLiteral("first day"), QStringLiteral("2009-02-12"));
    log(QStringLiteral("乙"), QStringLiteral("today"), QStringLiteral("2009-03-15 09:00:00"));
    log(QStringLiteral("乙"), QStringLiteral("to-date midnight"), QStringLiteral("2009-03-16"));
    log(QStringLiteral("乙"), QStringLiteral("to-date 10:00"), QStringLiteral("2009-03-16 10:00:00"));

    // Showing writes its own log row (stamped now, inside the range) and runs no query.
    w->open();
    EXPECT_EQ(w->DBGrid1->rowCount(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作员 || '|' || 时间 FROM 日志表 WHERE 操作 = '查看系统日志'")),
              QStringLiteral("甲|2009-03-15 16:30:00"));

    w->SpeedButton2Click();
    // Newest means last inserted, not latest in time: the viewing row of 15 March 16:30 comes
    // before the one stamped 16 March, which was written earlier.
    EXPECT_EQ(listed(*w), (QStringList{QStringLiteral("查看系统日志"), QStringLiteral("to-date midnight"),
                                       QStringLiteral("today"), QStringLiteral("first day")}));

    // The range stays as set between openings; a changed range is used as set.
    w->close();
    Clock::set(QDateTime(QDate(2009, 4, 1), QTime(8, 0)));
    w->open();
    EXPECT_EQ(w->DateTimePicker4->date(), QDate(2009, 3, 16));
    // With both ends on 15 March only its midnight is left, so the viewing row of 16:30 drops out
    // along with the 09:00 one.
    w->DateTimePicker3->setDate(QDate(2009, 3, 15));
    w->DateTimePicker4->setDate(QDate(2009, 3, 15));
    w->SpeedButton2Click();
    EXPECT_TRUE(listed(*w).isEmpty()); // 09:00 on the to-date is after its midnight
}

TEST_F(LogViewer, PreviewUsesTheLogTitleAndPageFooter) {
    openAsLoggedIn();
    TLogForm* w = Forms::get<TLogForm>();
    // The answer has to be waiting before the click that asks for it.
    prompt.answerExec(0, QStringLiteral("预览"));
    w->FlatButton89Click();
    EXPECT_EQ(w->PrintDBGridEh1->pageHeader(), QStringLiteral("用 户 操 作 日 志"));
    EXPECT_EQ(w->PrintDBGridEh1->pageHeaderFont().family(), QStringLiteral("黑体"));
    EXPECT_EQ(w->PrintDBGridEh1->pageHeaderFont().pointSize(), 14);
    // The placeholders are expected unexpanded, since the property holds the template and not the
    // printed text.
    EXPECT_EQ(w->PrintDBGridEh1->pageFooter(), QStringLiteral("第 &[page] 页  共 &[pages] 页          &[date]"));
    EXPECT_TRUE(w->PrintDBGridEh1->fitGridToPageWidth());
}
