// The main window: its show step, module switching, status clock and close.
#include "core/LocalSettings.h"
#include "core/TBeginForm.h"
#include "core/TForm1.h"
#include "core/TSysSetForm.h"
#include "core/TTiXingorm.h"
#include "core/frames/PinyinCodes.h"
#include "platform/AppExit.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "support/ProgramFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

// Exercises the main window by calling its click and timer handlers directly, so no test waits for
// a real interval. A test sets up database rows, settings or a fixed clock, runs open(), close()
// or a handler, and then reads widgets, timers, tables and files. Opening logs the login and
// starts some of the timers; the start-up timer's handler then does the month-end snapshot, the
// backups and the update offer, and decides on the refresh timer. Many results depend on the date,
// so the clock is set before those handlers run.
class MainWindow : public ProgramFixture {
protected:
    // Fills in by hand the login details that the status texts quote. The title is set to a bare
    // file name because open() puts the company name in front of it, giving "新华书店 - data.mdb".
    TForm1& loggedIn() {
        TForm1& f = openAsLoggedIn(QStringLiteral("张三"));
        f.LoginBumen = QStringLiteral("前台");
        f.LoginZhiwei = QStringLiteral("收银员");
        f.LastLoginTime = QStringLiteral("2026-12-14 18:00:00");
        f.setWindowTitle(QStringLiteral("data.mdb"));
        return f;
    }
};

TEST_F(MainWindow, ShowFillsTheStatusTextsLogsTheLoginAndOpensThePurchasingPanel) {
    execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = '新华书店' WHERE ID = 4"));
    Clock::set(QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0)));
    TForm1& f = loggedIn();
    // Moves to the system panel first, so finding Panel11 current afterwards proves that open()
    // selects it.
    f.FlatButton4Click();
    f.open();
    EXPECT_EQ(f.StatusPanels[1]->text(), QStringLiteral("欢迎 前台 张三 收银员 登陆本系统"));
    EXPECT_EQ(f.StatusPanels[2]->text(), QStringLiteral("您上次登陆时间是：2026-12-14 18:00:00"));
    EXPECT_TRUE(f.RzStatusPane1->text().startsWith(QStringLiteral("农历")));
    // "农历" is two characters long, so a size above 2 means that some date text follows the label.
    // The date itself is not checked.
    EXPECT_GT(f.RzStatusPane1->text().size(), 2);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("新华书店 - data.mdb"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作员 || '|' || 操作 || '|' || 时间 FROM 日志表")),
              QStringLiteral("张三|登录系统|2026-12-15 09:30:00"));
    EXPECT_EQ(f.ModulePanels->currentWidget(), f.Panel11);
    EXPECT_TRUE(f.FlatButton1->isChecked());
    EXPECT_TRUE(f.TixingTimer->isActive());
    EXPECT_TRUE(f.Timer1->isActive());
    // This timer must wait: it is started later, by Timer1Timer, and then only if the internet
    // setting is "是".
    EXPECT_FALSE(f.Timer3->isActive());
    EXPECT_TRUE(f.Timer2->isActive());
}

TEST_F(MainWindow, ShowLeavesReadingTheCashRegistersPinyinCodesToTheEventLoop) {
    TForm1& f = loggedIn();
    // Gives the cash register's warehouse one stock row with a code, taking the warehouse name
    // from the settings so that both agree.
    execute(QStringLiteral("INSERT INTO 库存表 (仓库, 商品编号, 助记码) SELECT 默认值, 'P', 'KKKL' FROM 缺省值设定表 "
                           "WHERE ID = 13"));
    f.open();
    // With an empty warehouse name the checks below would say nothing about the register's own
    // codes.
    ASSERT_FALSE(f.PosCangku.isEmpty());
    PinyinCodes& codes = PinyinCodes::instance();
    // Must run before any events are processed, since the reading is left to the event loop.
    EXPECT_FALSE(codes.held(f.PosCangku)) << "read while the window opened";
    QElapsedTimer t;
    t.start();
    // Lets the queued work run in slices of about 10 ms and gives up after 10 seconds, so a
    // reading that never happens fails the test instead of hanging it.
    while (!codes.held(f.PosCangku) && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(codes.held(f.PosCangku));
}

TEST_F(MainWindow, ModuleButtonsActAsRadioButtons) {
    TForm1& f = loggedIn();
    // Pointers to members let one loop check the five modules. A row ties a click handler to the
    // panel, list and button it must bring up, and neighbouring rows differ, so a click that does
    // nothing is noticed.
    const struct {
        void (TForm1::*click)();
        QWidget* TForm1::*panel;
        QListWidget* TForm1::*view;
        QToolButton* TForm1::*button;
    } cases[] = {
        {&TForm1::FlatButton3Click, &TForm1::Panel1, &TForm1::ListView_Sales, &TForm1::FlatButton3},
        {&TForm1::FlatButton2Click, &TForm1::Panel12, &TForm1::ListView_kucun, &TForm1::FlatButton2},
        {&TForm1::FlatButton5Click, &TForm1::Panel15, &TForm1::ListView_Caiwu, &TForm1::FlatButton5},
        {&TForm1::FlatButton4Click, &TForm1::Panel2, &TForm1::ListView_System, &TForm1::FlatButton4},
        {&TForm1::FlatButton1Click, &TForm1::Panel11, &TForm1::ListView_Jinhuo, &TForm1::FlatButton1},
    };
    for (const auto& c : cases) {
        (f.*c.click)();
        EXPECT_EQ(f.ModulePanels->currentWidget(), f.*c.panel);
        EXPECT_EQ(f.ListViews->currentWidget(), f.*c.view);
        int pressed = 0;
        // The sum shows that one button is down, and the check after it that it is the clicked
        // one. Either alone would miss a case: two buttons down, or the wrong one.
        for (QToolButton* b : {f.FlatButton1, f.FlatButton2, f.FlatButton3, f.FlatButton4, f.FlatButton5})
            pressed += b->isChecked();
        EXPECT_EQ(pressed, 1);
        EXPECT_TRUE((f.*c.button)->isChecked());
    }
    // The option-list views carry their list names.
    QListWidgetItem* warehouses = f.ListView_System->item(0);
    EXPECT_EQ(warehouses->text(), QStringLiteral("仓库名称设定"));
    // The visible caption and the stored list name are separate: the item shows 仓库名称设定 but carries
    // 仓库, the value by which 属性设置表 groups its rows.
    EXPECT_EQ(warehouses->data(Qt::UserRole).toString(), QStringLiteral("仓库"));
    EXPECT_EQ(f.ListView_Sales->item(0)->data(Qt::UserRole).toString(), QStringLiteral("客户名称"));
}

TEST_F(MainWindow, ClockShowsDateTimeAndWeekdayAndOmitsAMidnightTime) {
    TForm1& f = loggedIn();
    // The second and third rows are one second apart: at 00:00:00 the time is left out, at
    // 00:00:01 it is back. The leading space and the two spaces before the weekday are part of the
    // expected text.
    const struct {
        QDateTime at;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59)), " 2026-12-15 23:59:59  星期二"},
        {QDateTime(QDate(2026, 12, 16), QTime(0, 0, 0)), " 2026-12-16  星期三"},
        {QDateTime(QDate(2026, 12, 16), QTime(0, 0, 1)), " 2026-12-16 00:00:01  星期三"},
        {QDateTime(QDate(2026, 12, 20), QTime(8, 0, 0)), " 2026-12-20 08:00:00  星期日"},
    };
    for (const auto& c : cases) {
        Clock::set(c.at);
        f.Timer2Timer();
        EXPECT_EQ(f.StatusPanels[0]->text(), QString::fromUtf8(c.text));
    }
}

TEST_F(MainWindow, CloseReleasesTheOperatorsUnfilledNumbersOfSixTables) {
    TForm1& f = loggedIn();
    // Each of these tables gets a row with a number and an operator but no warehouse, which is
    // what a reserved and unfilled number looks like.
    const QStringList released = {QStringLiteral("采购明细表"), QStringLiteral("销售记录表"),
                                  QStringLiteral("退货明细记录"), QStringLiteral("调拨表")};
    for (const QString& t : released)
        execute(QStringLiteral("INSERT INTO \"%1\" (单号, 操作员) VALUES ('000001', '张三')").arg(t));
    execute(QStringLiteral("INSERT INTO 盘点记录表 (单号, 操作员) VALUES ('000001', '张三')"));
    // This row and the next must survive: 000002 belongs to another operator, and 000003 is the
    // operator's own but has its warehouse filled in.
    execute(QStringLiteral("INSERT INTO 采购明细表 (单号, 操作员) VALUES ('000002', '李四')"));
    execute(QStringLiteral("INSERT INTO 采购明细表 (单号, 操作员, 仓库) VALUES ('000003', '张三', '本仓库')"));
    // Rows of the same shape in 临时收支表 and 拆装记录表 stay, so closing must not clear them along with
    // the others.
    execute(QStringLiteral("INSERT INTO 临时收支表 (单号, 操作员) VALUES ('000001', '张三')"));
    execute(QStringLiteral("INSERT INTO 拆装记录表 (单号, 操作员) VALUES ('000001', '张三')"));
    f.close();
    EXPECT_TRUE(AppExit::requested());
    for (const QString& t : released)
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE 操作员 = '张三' AND 单号 = '000001'").arg(t)),
            QStringLiteral("0"))
            << t.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 盘点记录表")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(单号) FROM 采购明细表")), QStringLiteral("000002,000003"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 临时收支表")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 拆装记录表")), QStringLiteral("1"));
}

TEST_F(MainWindow, StartUpTimerTakesTheMonthEndSnapshotOnceAndMakesBothBackups) {
    TForm1& f = loggedIn();
    Forms::get<TSysSetForm>()->RzSpinner1->setValue(7);
    const QString monthEnd = QStringLiteral("提醒：月底库存数据自动保存完毕，您可以在[库存管理]->[结存记录]中查看。");
    // The last day of January, which is what triggers the snapshot. The message has to be queued
    // before the handler runs.
    Clock::set(QDateTime(QDate(2027, 1, 31), QTime(10, 0, 0)));
    prompt.expectMessage(monthEnd);
    f.Timer1Timer();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 结存表 WHERE 结存日期 = '2027-01-31'")), QStringLiteral("1"));
    EXPECT_TRUE(QFile::exists(dataFile(QStringLiteral("自动备份.mdb"))));
    EXPECT_TRUE(QFile::exists(dataFile(QStringLiteral("自动备份2.mdb"))));
    // A second start on the same day takes no second snapshot and says nothing.
    f.Timer1Timer();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 结存表")), QStringLiteral("1"));
    // Another day takes none.
    Clock::set(QDateTime(QDate(2027, 2, 27), QTime(10, 0, 0)));
    f.Timer1Timer();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 结存表")), QStringLiteral("1"));
    // No marker file exists in this test, so the button's tag stays 0. The next test creates the
    // file and gets 1.
    EXPECT_FALSE(f.SpeedButton3->property("tag").toInt());
}

TEST_F(MainWindow, ADownloadedUpdateIsOfferedOnTheStatusButton) {
    TForm1& f = loggedIn();
    // The file is left empty: its presence is enough for the offer.
    QFile marker(dataFile(QStringLiteral("DownLoadOK.ini")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // A day that is not a month end keeps the snapshot and its message out of this test.
    Clock::set(QDateTime(QDate(2027, 2, 27), QTime(10, 0, 0)));
    f.Timer1Timer();
    EXPECT_EQ(f.SpeedButton3->text(), QStringLiteral("更新已下载,点这里完成"));
    EXPECT_EQ(f.SpeedButton3->property("tag").toInt(), 1);
}

TEST_F(MainWindow, ReminderTimerOpensTheWindowsTheSettingsAskFor) {
    TForm1& f = loggedIn();
    TSysSetForm* settings = Forms::get<TSysSetForm>();
    // The two bits of mask run through the four combinations of the check boxes. With mask 2,
    // RzCheckBox4 is off and RzCheckBox5 on, so TBeginForm must show and TTiXingorm must not.
    for (int mask = 0; mask < 4; ++mask) {
        // Both windows are hidden again each round; otherwise one opened by an earlier mask would
        // still count as visible.
        Forms::get<TTiXingorm>()->hide();
        Forms::get<TBeginForm>()->hide();
        settings->RzCheckBox4->setChecked(mask & 1);
        settings->RzCheckBox5->setChecked(mask & 2);
        f.TixingTimerTimer();
        // The conversion to bool matters, as mask & 2 yields 2 and not 1.
        EXPECT_EQ(Forms::get<TTiXingorm>()->isVisible(), bool(mask & 1)) << mask;
        EXPECT_EQ(Forms::get<TBeginForm>()->isVisible(), bool(mask & 2)) << mask;
    }
}

TEST_F(MainWindow, TheInternetSettingDecidesWhetherTheHourlyRefreshStarts) {
    for (const char* online : {"否", "是"}) {
        LocalSettings s = LocalSettings::load();
        s.internetOnline = QString::fromUtf8(online);
        ASSERT_TRUE(s.save());
        // Discards the windows of the previous round so that new ones start with the saved
        // setting. A reference taken before this call is no longer valid, which is why f is
        // fetched inside the loop.
        Forms::destroyAll();
        TForm1& f = loggedIn();
        f.open();
        Clock::set(QDateTime(QDate(2027, 2, 27), QTime(10, 0, 0)));
        f.Timer1Timer();
        EXPECT_EQ(f.Timer3->isActive(), QString::fromUtf8(online) == QStringLiteral("是")) << online;
    }
}

TEST_F(MainWindow, TheStatusTextsStandClearOfTheWindowsEdgeOnASmallScreen) {
    TForm1& f = loggedIn();
    f.LastLoginTime = QStringLiteral("2026-12-14 18:00:00");
    f.open();
    QCoreApplication::sendPostedEvents(); // laid out at the width the screen leaves
    // The width must already fit the screen, or text inside the window could still lie off the
    // screen.
    ASSERT_LE(f.frameGeometry().width(), f.screen()->availableGeometry().width());
    for (const QLabel* panel : f.StatusPanels) {
        // Translates the label's text area into window coordinates, so the end of the text can be
        // compared with the window's width. In a window 800 wide the text must end at 796 or
        // before.
        const int textStart = panel->mapTo(&f, panel->contentsRect().topLeft()).x();
        const int textEnd = textStart + panel->fontMetrics().horizontalAdvance(panel->text());
        EXPECT_LE(textEnd, f.width() - 4) << panel->text().toStdString();
        // A separate condition from the one above: a text can end inside the window and still be
        // cut off by a label narrower than itself.
        EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()))
            << panel->text().toStdString();
    }
}

// Every command of the main window reads as a caption: a mnemonic marks a letter in its
// brackets ("新建拆装单(&A)"), so the brackets shown stay paired.
TEST_F(MainWindow, EveryCommandsCaptionShowsItsBracketsPaired) {
    TForm1& f = loggedIn();
    const QList<QAction*> actions = f.findChildren<QAction*>();
    // Without a lower limit, a search that found no actions would let the loop pass without
    // checking anything.
    ASSERT_GT(actions.size(), 100);
    for (const QAction* a : actions) {
        const QString shown = QString(a->text()).remove(u'&');
        // ASCII and full-width brackets are counted apart, so a pair that mixes the two kinds
        // fails. For "新建拆装单(&A)" the text left is "新建拆装单(A)", with one of each.
        EXPECT_EQ(shown.count(u'('), shown.count(u')')) << a->objectName().toStdString() << " " << shown.toStdString();
        EXPECT_EQ(shown.count(u'（'), shown.count(u'）'))
            << a->objectName().toStdString() << " " << shown.toStdString();
    }
}
