// Shifts: starting one once, the settlement of what the shift took (each sale once, only
// this operator's, only sales reserved in the shift), the settlement and the closing in
// one transaction, the ticket's bytes on a FIFO and the port message, the two record
// lists, and the menu entries.
#include "support/Fifo.h"
#include "support/ProgramFixture.h"

#include "core/TForm1.h"
#include "core/TPubDateSearch.h"
#include "core/TShowSQLTable.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Gbk.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "sales/Shifts.h"

#include <QAction>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMenu>

// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// N30Click asks kConfirmEnd before it settles and kPrintTicket after the settlement is stored. The
// tests queue their answers in that order.
const QString kConfirmEnd = QStringLiteral("现在下班登记吗？软件将自动算出销售总额并进行登记。");
const QString kPrintTicket = QStringLiteral("下班登记完成,是否打印结算小票？");

// The text must match the format exactly, seconds included; otherwise Qt returns an invalid
// QDateTime instead of failing.
QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Each test starts with one operator logged in and the clock set to 08:00 on 5 March 2024, so
// expected times can be written as fixed strings. A test that needs time to pass sets the clock
// itself.
class ShiftTest : public ProgramFixture {
public:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn(QStringLiteral("张三"));
        Clock::set(at("2024-03-05 08:00:00"));
    }
    // A sale header as its posting leaves it; 时间 is the moment its number was reserved.
    void sale(const char* number, const char* reserved, int received, int debt, bool posted = true,
              const char* op = "张三", const char* warehouse = "本仓库") {
        // An empty warehouse is stored as NULL. The flags use -1 for true, and 已清款 is set only for
        // a posted sale without debt: 50 received with 40 owing gives 已过账 -1 and 已清款 0.
        execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 时间, 操作员, 仓库, 实收总额, 欠款余额, 已过账, "
                               "已清款) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9)"),
                {QString::fromLatin1(number), at(reserved).date(), at(reserved), QString::fromUtf8(op),
                 *warehouse ? QVariant(QString::fromUtf8(warehouse)) : QVariant(), received, debt, posted ? -1 : 0,
                 posted && debt == 0 ? -1 : 0});
    }
    // The sale number needs no matching header. "OLD" and "X" are used without one, so such a
    // receipt can affect a settlement only through its own time, operator and amount.
    void receipt(const char* number, const char* time, int amount, const char* op = "张三") {
        execute(QStringLiteral("INSERT INTO 欠款明细记录表 (销售单号, 入账日期, 时间, 回款金额, 操作员) VALUES "
                               "(:p1, :p2, :p3, :p4, :p5)"),
                {QString::fromLatin1(number), at(time).date(), at(time), amount, QString::fromUtf8(op)});
    }
    TForm1* f = nullptr;
};

} // namespace

TEST_F(ShiftTest, ASecondStartWhileAShiftIsOpenAddsNothing) {
    prompt.expectMessage(QStringLiteral("登记上班时间完成!"));
    f->N26Click();
    // The open shift has NULL in 下班时间, which shows as nothing after the last bar.
    EXPECT_EQ(rows(QStringLiteral("SELECT 操作员, 上班时间, 下班时间 FROM 上班表")),
              QStringList{QStringLiteral("张三|2024-03-05 08:00:00|")});
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '登记上班时间' AND 操作员 = '张三'")), 1);

    // The clock has moved to 09:30, but the refusal must quote 08:00, the start stored with the
    // open shift.
    Clock::set(at("2024-03-05 09:30:00"));
    prompt.expectMessage(QStringLiteral("您上次没有执行下班操作，请先进行下班操作!,\n上班时间为：2024-03-05 08:00:00\n"
                                        "注意：系统已改为上班状态。"));
    f->N26Click();
    EXPECT_EQ(count(QStringLiteral("上班表")), 1);
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '登记上班时间'")), 1);

    // Another operator's shift is his own.
    f->LoginName = QStringLiteral("李四");
    // The check for an open shift goes by LoginName, so the second operator gets the normal
    // message while the first one's shift stays open. That leaves two rows without an end time.
    prompt.expectMessage(QStringLiteral("登记上班时间完成!"));
    f->N26Click();
    EXPECT_EQ(count(QStringLiteral("上班表"), QStringLiteral("下班时间 IS NULL")), 2);
}

TEST_F(ShiftTest, EndingWithoutAShiftWritesNothing) {
    // Answering no ends the action at the question: no message is expected for this click,
    // although there is no open shift either.
    prompt.answerQuestion(false, kConfirmEnd);
    f->N30Click();
    prompt.answerQuestion(true, kConfirmEnd).expectMessage(QStringLiteral("您还没有进行上班登记，无法执行下班操作。"));
    f->N30Click();
    // A closed shift is no open one.
    execute(QStringLiteral("INSERT INTO 上班表 (操作员, 上班时间, 下班时间) VALUES ('张三', '2024-03-04 08:00:00', "
                           "'2024-03-04 18:00:00')"));
    // The row for this operator already has an end time, so the answer must be the same as with an
    // empty table.
    prompt.answerQuestion(true, kConfirmEnd).expectMessage(QStringLiteral("您还没有进行上班登记，无法执行下班操作。"));
    f->N30Click();
    EXPECT_EQ(count(QStringLiteral("结算表")), 0);
    // The log stays empty too: neither the declined question nor the two refusals leave an entry.
    EXPECT_EQ(count(QStringLiteral("日志表")), 0);
    EXPECT_EQ(count(QStringLiteral("上班表"), QStringLiteral("下班时间 IS NULL")), 0);
}

// A sale adds to the count and its received amount to the total if it is posted, cleared, this
// operator's and reserved within the shift. Receipts taken in the shift add to the total alone,
// unless their sale is already counted. So B1 gives 100, not 200, despite its receipts of 30 and
// 70, and with B2's 25 the total is 125. C1 still owes 40, so its 50 is left out and its receipt
// of 10 is the whole total.
TEST_F(ShiftTest, TheSettlementCountsEachSaleOnceAndOnlyThoseOfTheShift) {
    // Each case is one day's shift from 08:00 to 18:00; the rows are dated on that day.
    struct Case {
        const char* name;
        std::function<void(ShiftTest&, const QString& day)> rows;
        int count;
        const char* total;
    };
    // The returned byte array converts to const char* for sale and receipt. It is a temporary that
    // lives until the call ends, so those helpers must not keep the pointer.
    auto t = [](const QString& day, const char* time) { return (day + u' ' + QLatin1String(time)).toLatin1(); };
    const Case cases[] = {
        {"two cash sales and a receipt on an older credit sale",
         [t](ShiftTest& s, const QString& d) {
             s.sale("A1", t(d, "09:00:00"), 30, 0);
             s.sale("A2", t(d, "10:00:00"), 20, 0);
             s.receipt("OLD", t(d, "11:00:00"), 25);
         },
         2, "75"},
        {"a credit sale paid off during the shift counts once",
         [t](ShiftTest& s, const QString& d) {
             s.sale("B1", t(d, "09:00:00"), 100, 0);
             s.receipt("B1", t(d, "09:00:00"), 30); // the payment made at the sale
             s.receipt("B1", t(d, "15:00:00"), 70);
             s.sale("B2", t(d, "10:00:00"), 25, 0);
         },
         2, "125"},
        {"a posted sale still owing counts only through what was received",
         [t](ShiftTest& s, const QString& d) {
             s.sale("C1", t(d, "09:00:00"), 50, 40);
             s.receipt("C1", t(d, "09:00:00"), 10);
         },
         0, "10"},
        {"a sale reserved before the shift, another operator's, a placeholder, a saved one not posted",
         [t](ShiftTest& s, const QString& d) {
             // D1 lies one second before the start and the receipt X one second after the end, so
             // both limits are tested closely. D5 alone qualifies, giving a count of 1 and a total
             // of 7.
             s.sale("D1", t(d, "07:59:59"), 40, 0);
             s.sale("D2", t(d, "09:00:00"), 40, 0, true, "李四");
             s.receipt("D2", t(d, "09:00:00"), 40, "李四");
             s.sale("D3", t(d, "09:00:00"), 0, 0, false, "张三", "");
             s.sale("D4", t(d, "09:00:00"), 40, 0, false);
             s.receipt("X", t(d, "18:00:01"), 5); // after the end
             s.sale("D5", t(d, "12:00:00"), 7, 0);
         },
         1, "7"},
        {"nothing at all", [](ShiftTest&, const QString&) {}, 0, "0"},
    };
    // All cases share one database and earlier rows are not removed, so each gets its own day. The
    // last case therefore also proves that older sales, and the receipt dated 18:00:01 the evening
    // before, do not leak into a later shift.
    QDate day(2024, 3, 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString d = day.toString(QStringLiteral("yyyy-MM-dd"));
        Clock::set(at(t(d, "08:00:00")));
        // A result that tests false means the shift was started. From the second case on, this
        // relies on the previous settle having closed the shift before.
        ASSERT_FALSE(Shifts::start(*f->TEMPADO, f->LoginName, Clock::now()));
        c.rows(*this, d);
        Clock::set(at(t(d, "18:00:00")));
        const std::optional<Shifts::Settlement> s = Shifts::settle(*f->TEMPADO, f->LoginName, Clock::now());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->count, c.count);
        EXPECT_EQ(s->total.toString(), QString::fromLatin1(c.total));
        // Earlier cases leave their settlements in the table, so the newest row is asked for
        // first. 时间 holds the date alone, while 起时 and 止时 carry the full time.
        EXPECT_EQ(row(QStringLiteral("SELECT 时间, 结算员, 起时, 止时, 收费次数, 总额 FROM 结算表 ORDER BY 编号 DESC")),
                  QStringLiteral("%1|张三|%1 08:00:00|%1 18:00:00|%2|%3").arg(d).arg(c.count).arg(c.total));
        // The shift closes at the same moment that ends the settled range, so no gap or overlap
        // arises between the two.
        EXPECT_EQ(scalar(QStringLiteral("SELECT 下班时间 FROM 上班表 ORDER BY 编号 DESC")), d + " 18:00:00");
        day = day.addDays(1);
    }
    // One entry for each of the five cases, including the one that settled nothing.
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '下班登记'")), 5);
}

TEST_F(ShiftTest, AFailedSettlementLeavesTheShiftOpen) {
    ASSERT_FALSE(Shifts::start(*f->TEMPADO, f->LoginName, Clock::now()));
    // In SQLite, RAISE(ABORT) undoes the failing statement but leaves the transaction open. Other
    // writes of the closing disappear only if the code rolls back, and the trigger's text must
    // reach the operator as the message.
    execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 结算表 BEGIN SELECT RAISE(ABORT, '写入失败'); END"));
    Clock::set(at("2024-03-05 18:00:00"));
    prompt.answerQuestion(true, kConfirmEnd).expectMessage(QStringLiteral("写入失败"));
    f->N30Click();
    EXPECT_EQ(count(QStringLiteral("上班表"), QStringLiteral("下班时间 IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '下班登记'")), 0);
}

TEST_F(ShiftTest, TheTicketGoesToTheReceiptPortAsTheSettlementStoredIt) {
    prompt.expectMessage(QStringLiteral("登记上班时间完成!"));
    f->N26Click();
    sale("A1", "2024-03-05 09:00:00", 30, 0);
    sale("A2", "2024-03-05 10:00:00", 20, 0);
    receipt("OLD", "2024-03-05 11:00:00", 25);
    QTemporaryDir dir;
    const QString port = dir.filePath(QStringLiteral("lp0"));
    // The FIFO has to exist before N30Click opens the port, and it is read after the click
    // returns.
    Fifo fifo(port);
    f->TicketPort = port; // an absolute path is the port itself
    Clock::set(at("2024-03-05 18:30:15"));
    prompt.answerQuestion(true, kConfirmEnd).answerQuestion(true, kPrintTicket);
    f->N30Click();
    const char* lines[] = {"  ",
                           "下班结算小票",
                           "  ",
                           "结算时间：2024-03-05",
                           "结算员：张三",
                           "上班时间：2024-03-05 08:00:00",
                           "下班时间：2024-03-05 18:30:15",
                           "收费次数：2",
                           "总    额：75",
                           "实收总额：  ",
                           "签    名：  ",
                           "  ",
                           "  ",
                           "  "};
    // Each line is encoded as GBK and ended with CR LF, the blank ones included. The comparison
    // covers the whole output, so a missing trailing line fails too.
    QByteArray expected;
    for (const char* l : lines)
        expected += Gbk::encode(QString::fromUtf8(l)) + "\r\n";
    EXPECT_EQ(fifo.readAll(), expected);
    // The ticket's 2 and 75 must equal the stored row: sales of 30 and 20 plus the receipt of 25.
    EXPECT_EQ(row(QStringLiteral("SELECT 收费次数, 总额 FROM 结算表")), QStringLiteral("2|75"));
}

TEST_F(ShiftTest, APortThatIsNoDeviceGetsThePortMessageAndTheSettlementStays) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("receipt.txt"));
    {
        // The existing content shows whether the port code wrote to or truncated an ordinary file
        // before rejecting it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("keep");
    }
    for (const QString& port : {file, QStringLiteral("LPT9")}) {
        SCOPED_TRACE(port.toStdString());
        // The second round can start a shift only because the first was closed in spite of the
        // port error.
        ASSERT_FALSE(Shifts::start(*f->TEMPADO, f->LoginName, Clock::now()));
        f->TicketPort = port;
        prompt.answerQuestion(true, kConfirmEnd)
            .answerQuestion(true, kPrintTicket)
            .expectMessage(QStringLiteral("端口错误，无法打印小票!"));
        f->N30Click();
    }
    EXPECT_EQ(count(QStringLiteral("结算表")), 2);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("keep"));
    // No ticket wanted: nothing is sent.
    ASSERT_FALSE(Shifts::start(*f->TEMPADO, f->LoginName, Clock::now()));
    // TicketPort still holds the unusable LPT9, yet no port message is expected, because declining
    // the ticket leaves the port untouched.
    prompt.answerQuestion(true, kConfirmEnd).answerQuestion(false, kPrintTicket);
    f->N30Click();
    EXPECT_EQ(count(QStringLiteral("结算表")), 3);
}

TEST_F(ShiftTest, TheRecordListsShowTheirRangeWithTheirFooters) {
    // The row of 29 February lies one day before the range. If it were let in, the footer would
    // show 118.5 instead of 12.5 + 7 = 19.5.
    execute(QStringLiteral("INSERT INTO 结算表 (时间, 结算员, 起时, 止时, 收费次数, 总额) VALUES "
                           "('2024-03-01', '张三', '2024-03-01 08:00:00', '2024-03-01 18:00:00', 3, 12.5), "
                           "('2024-03-05', '李四', '2024-03-05 08:00:00', '2024-03-05 18:00:00', 1, 7), "
                           "('2024-02-29', '张三', '2024-02-29 08:00:00', '2024-02-29 18:00:00', 9, 99)"));
    // The first shift is still open and must be listed with an empty last cell; the second began
    // before the range.
    execute(
        QStringLiteral("INSERT INTO 上班表 (操作员, 上班时间, 下班时间) VALUES ('张三', '2024-03-02 08:00:00', NULL), "
                       "('李四', '2024-02-28 08:00:00', '2024-02-28 18:00:00')"));
    struct Case {
        const char* entry;
        const char* title;
        // Column whose footer is summed, counted from 0, so 5 is 总额. The value 0 stands for no
        // sum.
        int sum;
        QStringList rows;
    };
    const Case cases[] = {
        {"N35",
         "下班结算记录",
         5,
         {"2024-03-01|张三|2024-03-01 08:00:00|2024-03-01 18:00:00|3|12.5",
          "2024-03-05|李四|2024-03-05 08:00:00|2024-03-05 18:00:00|1|7"}},
        {"N4", "查看上下班记录", 0, {"张三|2024-03-02 08:00:00|"}},
    };
    // Both entries go through these same two forms, so whatever the first round leaves in the
    // viewer is still there for the second.
    auto* dialog = Forms::get<TPubDateSearch>();
    auto* viewer = Forms::get<TShowSQLTable>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        viewer->SumCol3 = 9; // every footer is set afresh
        f->menuItem(QString::fromLatin1(c.entry))->trigger();
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->TitleText->text(), QString::fromUtf8(c.title));
        // With the clock on 5 March the dialog proposes 1 March as the start. The test accepts the
        // proposed range and lets the button run the query.
        EXPECT_EQ(dialog->RzDateTimeEdit1->date(), QDate(2024, 3, 1));
        dialog->FlatButton89Click();
        ASSERT_TRUE(viewer->isVisible());
        EXPECT_EQ(viewer->SumCol1, c.sum);
        EXPECT_EQ(viewer->SumCol3, 0);
        QStringList shown;
        for (int r = 0; r < viewer->DBGridEh1->rowCount(); ++r) {
            QStringList cells;
            for (int col = 0; col < viewer->DBGridEh1->columnCount(); ++col)
                cells << viewer->DBGridEh1->cellText(r, col);
            shown << cells.join(u'|');
        }
        EXPECT_EQ(shown, c.rows);
        if (c.sum) {
            EXPECT_EQ(viewer->DBGridEh1->footerValue(c.sum), QStringLiteral("19.5"));
        }
        // Both forms are closed so that the visibility checks of the next round depend on its own
        // trigger.
        viewer->close();
        dialog->close();
    }
}

TEST_F(ShiftTest, TheShiftEntriesAreReachableFromTheBasicMenu) {
    for (const char* name : {"N26", "N30", "N35", "N4"}) {
        QAction* a = f->menuItem(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
        bool underBasic = false;
        // An action can be attached to several widgets, so one menu with this title is enough. The
        // title is compared with its & mnemonic marker.
        for (QObject* w : a->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(w))
                underBasic = underBasic || m->title() == QStringLiteral("基本操作(&A)");
        EXPECT_TRUE(underBasic) << name;
    }
    // The menu's 上班开始 is the handler.
    prompt.expectMessage(QStringLiteral("登记上班时间完成!"));
    f->menuItem(QStringLiteral("N26"))->trigger();
    EXPECT_EQ(count(QStringLiteral("上班表")), 1);
}
