// The main window's commands: rights and gates of every entry, bindings, and the
// actions of the main window's own.
#include "core/CoreForms.h"
#include "core/LocalSettings.h"
#include "core/MainCommands.h"
#include "core/TForm1.h"
#include "core/TPubDateSearch.h"
#include "core/TShowSQLTable.h"
#include "core/TTypeForm.h"
#include "core/frames/NewRecordTarget.h"
#include "core/routines/ExternalLaunch.h"
#include "platform/AppExit.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "support/ProgramFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

namespace {

// Stands in for the windows of later parts of the program: records its opening and
// its "新增" handler.
class ProbeForm : public TForm, public NewRecordTarget {
public:
    // Only counts the call and does not show the window, so a 新增 entry leaves a probe that is
    // hidden but has newCalls above zero. opened() relies on this to tell "new:TKeHuForm" from
    // "TKeHuForm".
    void ToolButton3Click() override { ++newCalls; }
    int newCalls = 0;
};

// The gate messages are compared with the shown text as whole strings, so a change of wording or
// punctuation in the program has to be made here as well.
const char* const kBuy =
    "期初建账尚未完成，无法开始进货，如果期初数据已经录入完毕，请点击[期初建账]菜单下的[期初建账完成]选项!";
const char* const kSale = "期初建账尚未完成，无法开始销售!";
const char* const kReturn = "期初建账尚未完成，无法开始退货!";
const char* const kSnapshot = "期初建账尚未完成，无法开始结存!";
const char* const kFinance = "期初建账尚未完成，无法查看财务概况!";

// Which state of JianzhangDone the entry needs: After is refused while the flag is false, Before
// is refused once it is true, and None does not look at it.
enum GateKind { None, After, Before };

// One entry and what it must do. The test derives the refused and the granted runs from these
// fields, so a new entry needs only a row in kCases.
struct Case {
    const char* entry;
    // Position in the LoginQuanxian string, counted from 1; 0 means that the entry tests no right,
    // and the refused run is then skipped.
    int right;
    GateKind gate;
    const char* gateMessage; // After
    const char* opens;       // the window shown, or whose 新增 runs
    // True when the entry runs the window's 新增 handler instead of showing the window; the expected
    // name then gets the "new:" prefix.
    bool callsNew = false;
};

// Every entry with a right or a gate, and the window entries without either.
const Case kCases[] = {
    {"N40", 22, After, kSale, "TSalesTable"},
    {"N2", 0, None, nullptr, "TChangePWSForm"},
    {"N13", 35, None, nullptr, "TSalesDayReport"},
    {"N55", 87, None, nullptr, "TJYForm"},
    {"N29", 76, After, kFinance, "TCaiWuInFo"},
    {"N46", 74, None, nullptr, "TMoneyAll_Form"},
    {"N19", 91, None, nullptr, "TSysSetForm"},
    {"N34", 94, None, nullptr, "TLogForm"},
    {"N1", 92, None, nullptr, "TQuanXianForm"},
    {"N48", 97, None, nullptr, "TTypeForm"},
    {"N14", 59, Before, nullptr, "TQCGongying"},
    {"N15", 59, Before, nullptr, "TQCKuCun"},
    {"N53", 59, Before, nullptr, "TQCShangPing"},
    {"N16", 59, Before, nullptr, "TQCKeHu"},
    {"N17", 59, Before, nullptr, "TQCMoneyATM"},
    {"N24", 0, Before, nullptr, "TQCGuDing"},
    {"N49", 59, Before, nullptr, "TDaoRu"},
    {"N47", 0, None, nullptr, "TBeginForm"},
    {"N37", 0, None, nullptr, "TUpdateReport"},
    {"FlatButton6", 1, After, kBuy, "TJinHuoDan"},
    {"FlatButton23", 1, None, nullptr, "TAdd_product_Form"},
    {"ToolButton1", 2, None, nullptr, "TJinHuoManger"},
    {"ToolButton15", 11, None, nullptr, "TJiaGeForm"},
    {"ToolButton17", 4, None, nullptr, "TShowSQLTable"},
    {"N44", 5, None, nullptr, "TGongYingForm", true},
    {"N45", 6, None, nullptr, "TGongYingForm"},
    {"ToolButton28", 13, None, nullptr, "TJinhuohuizong"},
    {"ToolButton20", 12, None, nullptr, "TJinhuoReport"},
    {"MenuItem4", 14, None, nullptr, "TJinHuoTuiBox"},
    {"MenuItem10", 15, None, nullptr, "TJinHuoTuiManger"},
    {"ToolButton2", 36, None, nullptr, "TPubDateSearch"},
    {"FlatButton10", 51, None, nullptr, "TKuCunChuRu"},
    {"FlatButton11", 54, None, nullptr, "TKuCunForm"},
    {"FlatButton12", 57, None, nullptr, "TPandianManger", true},
    {"ToolButton13", 59, None, nullptr, "TKuCunHuizongForm"},
    {"MenuItem15", 65, None, nullptr, "TCaiZhuangForm"},
    {"MenuItem16", 66, None, nullptr, "TCaiZhuangMange"},
    {"MenuItem11", 60, None, nullptr, "TDiaobo_ADD"},
    {"MenuItem12", 60, None, nullptr, "TDiaoboManger"},
    {"ToolButton16", 58, None, nullptr, "TPandianManger"},
    {"ToolButton19", 61, After, kSnapshot, "TJieCunForm"},
    {"ToolButton30", 64, None, nullptr, "TKucunGZ"},
    {"FlatButton27", 21, After, kSale, "TSalesBox"},
    {"FlatButton14", 23, After, kSale, "TSalesTemp"},
    {"FlatButton16", 26, After, kReturn, "TSalesTuiBox"},
    {"FlatButton30", 22, After, kSale, "TSalesTable"},
    {"ToolButton11", 24, None, nullptr, "TDingdanManger"},
    {"MenuItem5", 29, None, nullptr, "TKeHuForm", true},
    {"MenuItem6", 30, None, nullptr, "TKeHuForm"},
    {"ToolButton3", 32, None, nullptr, "TMemberForm"},
    {"ToolButton8", 27, None, nullptr, "TTuiHuoManger"},
    {"ToolButton10", 35, None, nullptr, "TSalesDayReport"},
    {"ToolButton21", 36, None, nullptr, "TPubDateSearch"},
    {"ToolButton27", 37, None, nullptr, "TSaleHuizong"},
    {"ToolButton29", 38, None, nullptr, "TPubDateSearch"},
    {"MenuItem13", 71, None, nullptr, "TShouZhiManger", true},
    {"MenuItem14", 72, None, nullptr, "TShouZhiManger"},
    {"FlatButton20", 76, After, kFinance, "TCaiWuInFo"},
    {"FlatButton7", 74, None, nullptr, "TMoneyAll_Form"},
    {"ToolButton46", 77, None, nullptr, "TMoneyATMForm"},
    {"ToolButton7", 79, None, nullptr, "TBaoBiaoCenter"},
    {"ToolButton34", 86, None, nullptr, "TShouZhiHuizong"},
    {"MenuItem17", 80, None, nullptr, "TGudingForm", true},
    {"MenuItem18", 81, None, nullptr, "TGudingForm"},
    {"MenuItem21", 83, None, nullptr, "TChengBenForm", true},
    {"MenuItem22", 84, None, nullptr, "TChengBenForm"},
    {"ToolButton31", 87, None, nullptr, "TJYForm"},
    {"MenuItem1", 8, None, nullptr, "TSaoMiaoForm", true},
    {"MenuItem2", 9, None, nullptr, "TSaoMiaoForm"},
    {"FlatButton17", 91, None, nullptr, "TSysSetForm"},
    {"FlatButton15", 92, None, nullptr, "TQuanXianForm"},
    {"ToolButton33", 98, None, nullptr, "THumanManger"},
    {"ToolButton4", 93, None, nullptr, "TTiXingorm"},
    {"SpeedButton1", 93, None, nullptr, "TTiXingorm"},
    {"ToolButton12", 94, None, nullptr, "TLogForm"},
    {"ToolButton26", 0, None, nullptr, "TBeginForm"},
};

// Builds a rights string of 100 positions with a single one refused. Positions count from 1 and
// the string from 0, so allBut(8) puts the zero at s[7]; allBut(0) refuses nothing. The position
// must not exceed 100; the highest in kCases is 98.
QString allBut(int position) {
    QString s(100, u'1');
    if (position > 0)
        s[position - 1] = u'0';
    return s;
}

} // namespace

class Commands : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // Probes for every window of the table that is not there yet, and recorders for
        // the handlers other parts provide; all before the main window binds its commands.
        for (const MainCommands::Entry& e : MainCommands::entries()) {
            // An entry may have no target, and the null pointer is turned into an empty name here.
            // Only the Show and New kinds below use the name as a window to register.
            const QString target = QString::fromLatin1(e.target ? e.target : "");
            // Also in place of the windows that exist: their own show steps are theirs to test.
            if (e.kind == MainCommands::Kind::Show || e.kind == MainCommands::Kind::New)
                Forms::add(target, std::type_index(typeid(ProbeForm)), [] { return new ProbeForm; });
            // The recorder notes the name under which the handler was provided, not the component
            // clicked. That is how a test can see two components sharing one handler.
            if (e.kind == MainCommands::Kind::Provided)
                TForm1::provideCommand(QString::fromLatin1(e.name),
                                       [this, name = QString::fromLatin1(e.name)](TForm1&) { provided << name; });
        }
        // Registered by name because the loop covers only targets of the Show and New kinds, while
        // the rows N40 and FlatButton30 need a probe for this window whatever kind their entries
        // have.
        Forms::add(QStringLiteral("TSalesTable"), std::type_index(typeid(ProbeForm)), [] { return new ProbeForm; });
        // These two are keyed by the editor's window name rather than by a menu entry; the option
        // list of the purchase page runs them for its first two items.
        for (const char* editor : {"TLeibie_Form", "TPinMing_Form"})
            TForm1::provideCommand(QString::fromLatin1(editor),
                                   [this, editor](TForm1&) { provided << QString::fromLatin1(editor); });
        // The opener and the starter below replace the real ones, so a click records its address
        // or program and nothing starts on the machine running the test. Returning true reports
        // success to the caller.
        ExternalLaunch::setUrlOpener([this](const QUrl& u) {
            urls << u.toString();
            return true;
        });
        ExternalLaunch::setProgramStarter([this](const QString& p, const QStringList&) {
            programs << p;
            return true;
        });
        // A fixed time makes the results exact: the exit test expects the stamp 2026-05-20
        // 15:30:00, and the date dialog's default range follows from this day.
        Clock::set(QDateTime(QDate(2026, 5, 20), QTime(15, 30, 0)));
    }
    // The recorders capture this fixture by pointer but are kept outside it, so they have to be
    // removed before the fixture is destroyed; a later test would otherwise call into a dead
    // object.
    void TearDown() override {
        TForm1::clearProvidedCommands();
        ExternalLaunch::setUrlOpener({});
        ExternalLaunch::setProgramStarter({});
        ProgramFixture::TearDown();
    }

    // Call this once the windows and handlers are registered, since the main window binds its
    // commands to what it finds when it is made. PosCangku is set to a warehouse of the option
    // list, without which the cash register entries would stop at their own message.
    TForm1& main() {
        TForm1& f = openAsLoggedIn(QStringLiteral("张三"));
        f.PosCangku = QStringLiteral("本仓库");
        return f;
    }

    // Clicks the entry's component as a user would; it must be enabled.
    void fire(TForm1& f, const QString& name) {
        // Menu items are looked up first and buttons second. An ASSERT in a helper leaves only the
        // helper, so after a failure here the calling test goes on and its later checks may fail
        // too.
        if (QAction* a = f.menuItem(name)) {
            ASSERT_TRUE(a->isEnabled()) << name.toStdString();
            a->trigger();
        } else {
            QAbstractButton* b = f.button(name);
            ASSERT_TRUE(b) << name.toStdString();
            ASSERT_TRUE(b->isEnabled()) << name.toStdString();
            b->click();
        }
    }

    // What is open now: visible windows and 新增 calls, as names ("new:TKeHuForm").
    QStringList opened() const {
        // A window that is both visible and had its 新增 handler run would appear twice, so
        // comparing with a one-name list also proves that the other effect did not happen. The
        // main window is left out, being open all the time.
        QStringList out;
        for (const QString& name : Forms::created()) {
            TForm* w = Forms::byName(name);
            if (name != QLatin1String("TForm1") && w->isVisible())
                out << name;
            if (auto* p = dynamic_cast<ProbeForm*>(w); p && p->newCalls > 0)
                out << QStringLiteral("new:") + name;
        }
        return out;
    }
    // Windows are hidden, not destroyed, and the same objects serve the next case. The counters
    // therefore have to go back to zero here, or an earlier 新增 call would be reported again.
    void closeAll() {
        for (const QString& name : Forms::created()) {
            TForm* w = Forms::byName(name);
            if (name != QLatin1String("TForm1"))
                w->hide();
            if (auto* p = dynamic_cast<ProbeForm*>(w))
                p->newCalls = 0;
        }
    }
    // The messages shown since `from`.
    QStringList messagesFrom(int from) const {
        // The prompt keeps the messages of the whole test, so the caller notes their number before
        // the click and passes it as from; a click that shows nothing gives an empty list.
        const QStringList all = prompt.messages();
        return all.mid(from);
    }

    // Filled by the recorders in the order of the calls; the tests compare whole lists, so order
    // and repetition count.
    QStringList provided, urls, programs;
};

// Runs an entry up to three times: right refused, gate failing, and both open. FlatButton6 goes
// through all three, while N2, with no right and no gate, goes only through the last.
TEST_F(Commands, EveryEntryTestsItsRightBeforeItsGateAndThenRunsItsAction) {
    TForm1& f = main();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.entry);
        const QString name = QString::fromLatin1(c.entry);
        const QString expected =
            c.opens ? (c.callsNew ? QStringLiteral("new:") : QString()) + QString::fromLatin1(c.opens) : QString();

        // Right refused, with the gate failing too: only the rights message.
        if (c.right > 0) {
            f.LoginQuanxian = allBut(c.right);
            // Makes the gate fail as well: the flag is true for a Before entry and false for an
            // After entry. If the program tested the gate first, the gate's message would appear
            // in place of the rights message.
            f.JianzhangDone = c.gate == Before;
            const int from = int(prompt.messages().size());
            // The message has to be announced before the click, because it is shown while the
            // handler is still running.
            prompt.expectMessage(QStringLiteral("您没有权限!"));
            fire(f, name);
            EXPECT_EQ(messagesFrom(from), QStringList{QStringLiteral("您没有权限!")});
            EXPECT_EQ(opened(), QStringList());
            closeAll();
        }
        // Right granted (a short string grants the positions beyond it), gate failing.
        if (c.gate != None) {
            f.LoginQuanxian = QStringLiteral("1");
            f.JianzhangDone = c.gate == Before;
            // Before entries share one text and have a null gateMessage; the condition picks the
            // literal for them, so the null never reaches fromUtf8.
            const QString message = QString::fromUtf8(c.gate == After ? c.gateMessage : "建账已经完成，无法再更改!");
            const int from = int(prompt.messages().size());
            prompt.expectMessage(message);
            fire(f, name);
            EXPECT_EQ(messagesFrom(from), QStringList{message});
            EXPECT_EQ(opened(), QStringList());
            closeAll();
        }
        // An empty rights string grants everything; the gate open.
        f.LoginQuanxian.clear();
        // The opposite of the two runs above: true lets After entries through, false lets Before
        // entries through. Entries without a gate run with false, which shows that they work
        // before the accounts are opened.
        f.JianzhangDone = c.gate == After;
        fire(f, name);
        EXPECT_EQ(opened(), expected.isEmpty() ? QStringList() : QStringList{expected});
        closeAll();
    }
    // ToolButton17 was clicked twice in the loop, once refused and once granted. A single log row
    // shows that the query is logged only after the right has been tested.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 日志表 WHERE 操作 = '商品汇总查询'")), QStringLiteral("1"));
}

// Guards kCases against falling behind the program: an entry added with a right or a gate but
// without a row in the table fails here.
TEST_F(Commands, EveryEntryOfTheWindowIsCovered) {
    TForm1& f = main();
    QStringList tested;
    for (const Case& c : kCases)
        tested << QString::fromLatin1(c.entry);
    for (const MainCommands::Entry& e : MainCommands::entries()) {
        const QString name = QString::fromLatin1(e.name);
        // An entry's name must belong to a component of the window, or the command could not be
        // reached by a click.
        EXPECT_TRUE(f.menuItem(name) || f.button(name)) << e.name;
        // Entries with a right or a gate, or a window, are in the table above.
        const MainCommands::Entry* r = MainCommands::resolve(&e);
        // Right and gate are read from the resolved entry, because an entry may stand for another
        // one. The result can be null, and such an entry is then not required in the table.
        if (r && (r->right > 0 || r->gate != MainCommands::Gate::None)) {
            EXPECT_TRUE(tested.contains(name)) << e.name;
        }
    }
}

// 凭证扫描 drops down the scanned documents' two entries, as 固定资产 and 成本预算 drop down
// theirs; the button itself runs nothing.
TEST_F(Commands, TheScanButtonDropsDownANewScanAndTheScanList) {
    TForm1& f = main();
    auto* button = qobject_cast<QToolButton*>(f.button(QStringLiteral("ToolButton18")));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("凭证扫描"));
    EXPECT_TRUE(button->isEnabled());
    // With InstantPopup a press opens the menu at once and no click action of the button is
    // needed, which fits the missing command entry checked at the end.
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    ASSERT_TRUE(button->menu());
    QStringList entries;
    for (const QAction* a : button->menu()->actions())
        entries << a->objectName() + u'=' + a->text();
    EXPECT_EQ(entries, (QStringList{"MenuItem1=新的扫描(&A)", "MenuItem2=单据扫描记录(&L)"}));
    // Compares pointers: the drop-down must hold the very actions that menuItem() returns, so that
    // enabling or triggering one of them acts on the drop-down too.
    for (const QAction* a : button->menu()->actions())
        EXPECT_EQ(a, f.menuItem(a->objectName()));
    EXPECT_FALSE(MainCommands::find(QStringLiteral("ToolButton18")));
}

// The scanned documents' handlers test rights 8 and 9 as their entries do.
TEST_F(Commands, ScanEntriesRunFromTheirHandlersAfterTheirRights) {
    TForm1& f = main();
    const struct {
        // The handlers are called through member pointers and not through fire(), so the right has
        // to be tested on this path as well as on a click.
        void (TForm1::*handler)();
        int right;
        const char* opens;
    } cases[] = {{&TForm1::MenuItem1Click, 8, "new:TSaoMiaoForm"}, {&TForm1::MenuItem2Click, 9, "TSaoMiaoForm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opens);
        f.LoginQuanxian = allBut(c.right);
        prompt.expectMessage(QStringLiteral("您没有权限!"));
        (f.*c.handler)();
        EXPECT_EQ(opened(), QStringList());
        // Refuses the other handler's right, 9 for the first case and 8 for the second. The window
        // must still open, which shows that the two rights are not mixed up.
        f.LoginQuanxian = allBut(c.right == 8 ? 9 : 8);
        (f.*c.handler)();
        EXPECT_EQ(opened(), QStringList{QString::fromLatin1(c.opens)});
        closeAll();
    }
}

TEST_F(Commands, AShortRightsStringRefusesOnlyItsZeros) {
    TForm1& f = main();
    // Four characters cover the positions 1 to 4, so the two calls below fall on either side of
    // the string's end.
    f.LoginQuanxian = QStringLiteral("0000");
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    f.ToolButton17Click(); // position 4
    EXPECT_EQ(opened(), QStringList());
    f.N44Click(); // position 5, beyond the string
    EXPECT_EQ(opened(), QStringList{QStringLiteral("new:TGongYingForm")});
}

TEST_F(Commands, HandlersProvidedByOtherSubsystemsAreBoundAndRunWithoutATestOfTheirOwn) {
    TForm1& f = main();
    // With each of the 100 positions refused, any rights test in front of a provided handler would
    // stop it and leave its name out of the list.
    f.LoginQuanxian = QString(100, u'0');
    for (const char* name : {"N26", "N30", "N35", "N4", "N31", "N42", "N21", "N401", "SpeedButton3", "ToolButton23"})
        fire(f, QString::fromLatin1(name));
    // The last name is N21 although ToolButton23 was clicked: the button runs the handler provided
    // for N21.
    EXPECT_EQ(provided, QStringList({"N26", "N30", "N35", "N4", "N31", "N42", "N21", "N401", "SpeedButton3", "N21"}));
}

TEST_F(Commands, CashRegisterNeedsItsWarehouseInTheOptionList) {
    TForm1& f = main();
    // Opens the accounting gate; otherwise its message would come first and the warehouse test
    // would not be reached.
    f.JianzhangDone = true;
    f.PosCangku = QStringLiteral("旧仓库");
    // Announced twice, once for each of the two clicks below.
    prompt.expectMessage(QStringLiteral("请到[基础设置]栏目中先设置好[收银台]的默认仓库。"));
    prompt.expectMessage(QStringLiteral("请到[基础设置]栏目中先设置好[收银台]的默认仓库。"));
    f.FlatButton30Click();
    f.N40Click();
    EXPECT_EQ(opened(), QStringList());
    // The warehouse is added while the main window is open, and the next click must already find
    // it, so the option list is read at the time of the click.
    execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('仓库', '旧仓库')"));
    f.N40Click();
    EXPECT_EQ(opened(), QStringList{QStringLiteral("TSalesTable")});
}

TEST_F(Commands, ExitSystemStampsTheOperatorTrayExitDoesNot) {
    // The second employee is there to catch an update that forgets to limit itself to the
    // logged-in operator; the last check expects the time still to be null.
    execute(QStringLiteral("INSERT INTO 员工资料表 (姓名, 上线时间) VALUES ('张三', '2026-05-01'), ('李四', NULL)"));
    {
        TForm1& f = main();
        // The tray exit asks the program to end but must leave the old time in place. It has to
        // run first, while 2026-05-01 is still there to compare with.
        fire(f, QStringLiteral("MenuItem7"));
        EXPECT_TRUE(AppExit::requested());
        EXPECT_EQ(scalar(QStringLiteral("SELECT 上线时间 FROM 员工资料表 WHERE 姓名 = '张三'")),
                  QStringLiteral("2026-05-01"));
        // Clears the request of the tray exit, so that the next check can only be satisfied by
        // N9's own request.
        AppExit::reset();
        fire(f, QStringLiteral("N9"));
        EXPECT_TRUE(AppExit::requested());
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT 上线时间 FROM 员工资料表 WHERE 姓名 = '张三'")),
              QStringLiteral("2026-05-20 15:30:00"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 上线时间 IS NULL FROM 员工资料表 WHERE 姓名 = '李四'")),
              QStringLiteral("1"));
}

TEST_F(Commands, WebPagesCalculatorAndAbout) {
    LocalSettings s = LocalSettings::load();
    s.webSite = QStringLiteral("https://shop.example.org/");
    s.supportEmail = QStringLiteral("help@example.org");
    s.calculator = QStringLiteral("/opt/calc/bin/calc");
    ASSERT_TRUE(s.save());
    TForm1& f = main();
    for (const char* name : {"N39", "N23", "N36", "N51", "ToolButton24", "N54", "ToolButton25"})
        fire(f, QString::fromLatin1(name));
    // Seven clicks give five pages and two starts of the calculator. The help page appears twice
    // because two of the entries lead to it. The page names are appended to the saved site
    // address, which ends in a slash.
    EXPECT_EQ(urls,
              QStringList({"https://shop.example.org/jianyi.asp", "https://shop.example.org/",
                           "https://shop.example.org/qimbarro_help.asp", "https://shop.example.org/qimbarro_video.asp",
                           "https://shop.example.org/qimbarro_help.asp"}));
    EXPECT_EQ(programs, QStringList({"/opt/calc/bin/calc", "/opt/calc/bin/calc"}));
    prompt.expectMessage(QStringLiteral(
        "感谢您使用本软件，如果您对本软件有任何疑问或建议，欢迎访问官方网站或者发E-MAIL到：help@example.org"));
    fire(f, QStringLiteral("N20"));

    // Only http and https addresses leave the program.
    for (const char* site : {"file:///etc", "javascript:alert(1)", "", "ftp://shop.example.org"}) {
        // The settings change while the main window is open. Had the click used the address loaded
        // earlier, the valid site would open again and the count below would grow beyond 5.
        s.webSite = QString::fromLatin1(site);
        ASSERT_TRUE(s.save());
        fire(f, QStringLiteral("N23"));
    }
    EXPECT_EQ(urls.size(), 5);
}

TEST_F(Commands, WithoutTheirWindowsEntriesStayDisabled) {
    // A main window made before any probe: only what exists now is bound.
    Forms::reset();
    // Forms and handlers registered by SetUp both have to go, and the core windows and the
    // creation order have to be back, before main() makes the window. Registering anything
    // afterwards would not show what the window does at its binding.
    TForm1::clearProvidedCommands();
    registerCoreForms();
    Forms::setCreationOrder(formCreationOrder());
    TForm1& f = main();
    for (const char* name : {"FlatButton6", "N14", "N44", "FlatButton12", "N26", "N31", "MenuItem1", "MenuItem2"})
        EXPECT_FALSE((f.menuItem(name) ? f.menuItem(name)->isEnabled() : f.button(name)->isEnabled())) << name;
    for (const char* name :
         {"ToolButton17", "ToolButton2",  "SpeedButton2", "FlatButton30", "N40",          "N9",  "N54",
          "N59",          "N39",          "N49",          "ToolButton33", "FlatButton15", "N1",  "N48",
          "N2",           "SpeedButton1", "N21",          "ToolButton23", "SpeedButton3", "N401"})
        EXPECT_TRUE((f.menuItem(name) ? f.menuItem(name)->isEnabled() : f.button(name)->isEnabled())) << name;
    // The two option-list items with windows of their own cannot be chosen yet.
    EXPECT_FALSE(f.ListView_Jinhuo->item(0)->flags() & Qt::ItemIsEnabled);
    // Item 2 is a plain option list edited in TTypeForm, which is among the core windows, so it
    // stays selectable while item 0 has no handler.
    EXPECT_TRUE(f.ListView_Jinhuo->item(2)->flags() & Qt::ItemIsEnabled);
}

TEST_F(Commands, OptionListViewsOpenTheEditorOnTheSelectedList) {
    TForm1& f = main();
    // Nothing selected: nothing happens, not even the rights test.
    f.LoginQuanxian = allBut(97);
    f.ListView_JinhuoDblClick();
    EXPECT_EQ(opened(), QStringList());
    f.ListView_Jinhuo->setCurrentRow(2); // 商品规格
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    f.ListView_JinhuoDblClick();
    EXPECT_EQ(opened(), QStringList());
    f.LoginQuanxian.clear();
    const struct {
        QListWidget* view;
        int row;
        void (TForm1::*handler)();
        const char* list;
    } cases[] = {
        {f.ListView_Jinhuo, 2, &TForm1::ListView_JinhuoDblClick, "规格"},
        {f.ListView_Sales, 0, &TForm1::ListView_SalesDblClick, "客户名称"},
        {f.ListView_kucun, 3, &TForm1::ListView_kucunDblClick, "盘点范围"},
        {f.ListView_Caiwu, 4, &TForm1::ListView_CaiwuDblClick, "费用名称"},
        {f.ListView_System, 0, &TForm1::ListView_SystemDblClick, "仓库"},
    };
    for (const auto& c : cases) {
        c.view->setCurrentRow(c.row);
        (f.*c.handler)();
        // Leibie receives the key of the list, which can differ from the item's label: the item
        // 商品规格 opens the list 规格.
        EXPECT_EQ(Forms::get<TTypeForm>()->Leibie, QString::fromUtf8(c.list));
        EXPECT_EQ(opened(), QStringList{QStringLiteral("TTypeForm")});
        closeAll();
    }
    // 商品类别 and 商品品名 run the handlers their editors provide.
    f.ListView_Jinhuo->setCurrentRow(0);
    f.ListView_JinhuoDblClick();
    f.ListView_Jinhuo->setCurrentRow(1);
    f.ListView_JinhuoDblClick();
    EXPECT_EQ(provided, (QStringList{QStringLiteral("TLeibie_Form"), QStringLiteral("TPinMing_Form")}));
    EXPECT_EQ(opened(), QStringList());
}

// --- The queries of the main window ---

TEST_F(Commands, ProductSummaryAveragesTheLotsOfEachProduct) {
    // Three products for three cases: A01 has two lots, A02 has none, and B01 has stock but a
    // price of zero, which would make the margin divide by zero.
    execute(QStringLiteral("INSERT INTO 商品表 (商品类别, 商品编号, 品名, 单价) VALUES "
                           "('饮料', 'A01', '绿茶', 35), ('饮料', 'A02', '红茶', 4), ('食品', 'B01', '赠品', 0)"));
    execute(QStringLiteral("INSERT INTO 库存表 (商品编号, 数量, 进价, 单价) VALUES "
                           "('A01', 2, 10, 30), ('A01', 3, 20, 40), ('B01', 4, 5, 0)"));
    TForm1& f = main();
    f.ToolButton17Click();
    auto* v = Forms::get<TShowSQLTable>();
    EXPECT_EQ(v->RzPanel1->text(), QStringLiteral(" 商品汇总查询"));
    // The numbers are column positions counted from 0: 5 is 库存数, 7 is 进价小计 and 9 is 单价小计. Zero
    // marks an unused total.
    EXPECT_EQ((std::vector<int>{v->SumCol1, v->SumCol2, v->SumCol3, v->SumCol4, v->SumCol5, v->SumCol6, v->SumCol7}),
              (std::vector<int>{5, 7, 9, 0, 0, 0, 0}));
    db::Query* q = v->ADOQuery1;
    ASSERT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->fieldNames(), QStringList({"商品类别", "商品编号", "品名", "规格", "单位", "库存数", "进货均价",
                                            "进价小计", "单价均价", "单价小计", "毛利率"}));
    // Joins a row for comparison, leaving out the category in column 0 and the columns 3 and 4, 规格
    // and 单位, which the inserted products do not fill.
    auto row = [q](int r) {
        QStringList out;
        for (int c = 1; c < q->fieldNames().size(); ++c)
            if (c != 3 && c != 4)
                out << q->value(r, c).toString();
        return out.join(u'|');
    };
    // Ordered by category, then code: 食品 B01, then 饮料 A01, A02.
    EXPECT_EQ(row(0), QStringLiteral("B01|赠品|4|5|20|0|0|0"));
    // The averages are plain means over the lots, not weighted by quantity: cost (10 + 20) / 2 =
    // 15, where weighting would give 16, and price (30 + 40) / 2 = 35. The subtotals are 5 × 15 =
    // 75 and 5 × 35 = 175, and the margin is (35 − 15) / 35 = 57.14 percent.
    EXPECT_EQ(row(1), QStringLiteral("A01|绿茶|5|15|75|35|175|57.14"));
    EXPECT_EQ(row(2), QStringLiteral("A02|红茶|0|0|0|0|0|0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作员 || '|' || 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("张三|商品汇总查询"));
}

TEST_F(Commands, DateRangeQueriesIncludeTheEndDay) {
    // Today is 2026-05-20; the dialog's default range runs from 05-01 to 05-21.
    execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 件数, 实收总额, 欠款余额, 利润, 已过账) VALUES "
                           "('S1', '2026-05-01', 1, 10, 4, 2, -1), ('S2', '2026-05-21', 2, 20, 0, 5, -1), "
                           "('S3', '2026-05-10', 3, 30, 0, 9, 0), ('S4', '2026-04-30', 4, 40, 0, 1, -1)"));
    execute(
        QStringLiteral("INSERT INTO 销售记录明细表 (商品编号, 品名, 数量, 时间, 已过账) VALUES "
                       "('A01', '绿茶', 2, '2026-05-20 14:00:00', -1), ('B01', '饼干', 5, '2026-05-02 09:00:00', -1), "
                       "('A01', '绿茶', 4, '2026-05-01', -1), ('C01', '可乐', 9, '2026-05-03', 0)"));
    TForm1& f = main();
    // One dialog and one viewer serve all the queries below, so what a query sets on them is still
    // there when the next one starts.
    auto* d = Forms::get<TPubDateSearch>();
    auto* v = Forms::get<TShowSQLTable>();

    // The button only prepares and opens the date dialog; the query runs when the dialog's
    // FlatButton89 is clicked, and its rows land in the viewer's ADOQuery1.
    f.ToolButton29Click();
    EXPECT_EQ(d->TitleText->text(), QStringLiteral("销售综合查询"));
    EXPECT_EQ(d->NoTitleButton, 0);
    d->FlatButton89Click();
    db::Query* q = v->ADOQuery1;
    QStringList numbers;
    for (int r = 0; r < q->RecordCount(); ++r)
        numbers << q->value(r, 1).toString();
    // Sorted because this check is about which sales are found, not about their order.
    numbers.sort();
    EXPECT_EQ(numbers, QStringList({"S1", "S2"})); // the first and the end day, posted only
    EXPECT_EQ(q->fieldNames().at(11), QStringLiteral("已收金额"));
    EXPECT_EQ(v->SumCol1, 6);
    EXPECT_EQ(v->SumCol7, 12);

    v->hide(); // each query in a viewer opened anew
    f.SpeedButton2Click();
    EXPECT_EQ(d->TitleText->text(), QStringLiteral("热销商品排行榜"));
    d->FlatButton89Click();
    ASSERT_EQ(q->RecordCount(), 2);
    // Product code and quantity run together: A01 sold 2 + 4 = 6, hence "A016", and B01 sold 5.
    // The unposted 9 of C01 would have come first had it been counted.
    EXPECT_EQ(q->value(0, 1).toString() + q->value(0, 5).toString(), QStringLiteral("A016")); // today's sale counted
    EXPECT_EQ(q->value(1, 1).toString() + q->value(1, 5).toString(), QStringLiteral("B015"));
    EXPECT_EQ(v->NoTitleButton, 1);

    // The later queries leave NoTitleButton as the best sellers set it.
    f.ToolButton21Click();
    EXPECT_EQ(d->TitleText->text(), QStringLiteral("所有客户回款明细记录"));
    // The dialog is reused for other tables, so each query has to name the date column that the
    // range applies to.
    EXPECT_EQ(d->DateField, QStringLiteral("入账日期"));
    EXPECT_EQ(d->NoTitleButton, 1);
    v->hide();
    d->FlatButton89Click();
    EXPECT_EQ(v->SumCol1, 3);
    EXPECT_EQ(v->SumCol2, 4);
    f.ToolButton2Click();
    EXPECT_EQ(d->TitleText->text(), QStringLiteral("供应商付款明细记录"));
    v->hide();
    d->FlatButton89Click();
    EXPECT_EQ(q->fieldNames().at(2), QStringLiteral("商名"));
}
