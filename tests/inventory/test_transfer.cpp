// Transfers between warehouses: the posting in the rows it writes (lots, ledger, lines,
// header), the refusals, the window with its picker and locked target, the list's
// deletion and the view.
#include "core/TForm1.h"
#include "inventory/TDiaoboManger.h"
#include "inventory/TDiaobo_ADD.h"
#include "inventory/TDiaobo_Look.h"
#include "inventory/TDiaobo_SelectPro.h"
#include "inventory/TransferPosting.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "support/LedgerInvariants.h"
#include "support/ProgramFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
const QString kOperator = QStringLiteral("管理员");
const QString kDone = QStringLiteral("操作完成!");
} // namespace

// Fixture for the posting itself. Lots and header rows go in by plain SQL, lines are picked with
// TransferPosting::addPickedLot and posted with TransferPosting::post, so no window takes part.
// The window and list fixtures below derive from it and reuse the same warehouses, lots and
// helpers.
class Transfer : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // Keeps the main window, whose rights string and menu entries some tests use. The operator
        // has to be the one reserve() and post() name, because a placeholder belongs to its
        // operator.
        f = &openAsLoggedIn(kOperator);
        // The same day that reserve() and post() write as literals, so a date taken from the clock
        // agrees with one taken from the document.
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        // Clears the warehouses already there so that the three below are the complete list. The
        // reason 补货 goes in with them; the window tests expect it in the saved header although
        // they never choose a reason.
        execute(QStringLiteral("DELETE FROM 属性设置表 WHERE 类别 = '仓库'"));
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('仓库', 'A仓'), ('仓库', 'B仓'), "
                               "('仓库', 'C仓'), ('调拨原因', '补货')"));
    }
    // A lot of code P1 unless said otherwise, with its batch, supplier and prices.
    void addLot(qint64 id, const char* warehouse, const QVariant& qty, const char* code = "P1") {
        // The ID is given rather than generated, and the receipt number is built from it: lot 7
        // gets J7. A copy made by a posting carries the receipt number of its source, so the
        // expected rows can show which lot it came from.
        execute(
            QStringLiteral("INSERT INTO 库存表 (ID, 仓库, 进货单号, 供应商编号, 商品编号, 品名, 规格, 单位, 商品类别, "
                           "助记码, 条码, 品牌, 备注, 数量, 进价, 单价, 批发价, 会员价, 产地) VALUES (:p1, :p2, "
                           "'J' || :p1, 'G1', :p3, '苹果', '大', '个', '水果', 'pg', '690', '红', '注', :p4, 3, "
                           "5, 4, 4.5, '烟台')"),
            {id, QString::fromUtf8(warehouse), QString::fromUtf8(code), qty});
    }
    // Writes a header with 目标仓库 left NULL, which is what marks it as a placeholder. Posting fills
    // in this row, so a test must call this first, and with the default number, since post() below
    // uses DB1.
    void reserve(const char* number = "DB1") {
        execute(QStringLiteral("INSERT INTO 调拨表 (单号, 日期, 操作员) VALUES (:p1, '2024-03-05', :p2)"),
                {QString::fromUtf8(number), kOperator});
    }
    // The line of a lot as the picker adds it, moving moved (empty: as picked).
    void pick(LineTable& t, qint64 lot, const QVariant& moved = {}) {
        // The lot is read afresh from the stock table, so the line holds the quantity at the
        // moment of picking.
        db::Query q(&connection());
        q.Open(QStringLiteral("SELECT * FROM 库存表 WHERE ID = :id"), {{"id", lot}});
        // A failed ASSERT leaves this helper but not the calling test, which would then run on
        // without the line.
        ASSERT_TRUE(TransferPosting::addPickedLot(t, q));
        // An invalid QVariant means "leave as picked", that is, the lot's full quantity. It
        // therefore cannot be used to empty the cell; a test that wants that sets the cell itself.
        if (moved.isValid())
            t.set(t.rowCount() - 1, TransferPosting::movedField(), moved);
    }
    // Number, date and reason are fixed; target and merge vary. merge stands for the 商品叠加 setting:
    // true adds to a lot of the product already in the target, false makes a new lot.
    void post(const LineTable& t, const char* target, bool merge) {
        db::Query q(&connection());
        TransferPosting::post(q,
                              {QStringLiteral("DB1"), QStringLiteral("2024-03-05"), QString::fromUtf8(target),
                               QStringLiteral("补货"), TransferPosting::linesFrom(t)},
                              {kOperator, merge});
    }
    // Includes receipt number, supplier, prices and origin besides the quantity, so a copied lot
    // that lost one of them shows up as a difference.
    QStringList lots() {
        return rows(QStringLiteral("SELECT ID, 仓库, 数量, 进货单号, 供应商编号, 进价, 单价, 批发价, 会员价, 产地 "
                                   "FROM 库存表 ORDER BY ID"));
    }
    // Ordered by 编号, so the expected lists also fix the order in which the rows are written.
    QStringList ledger() {
        return rows(QStringLiteral("SELECT 分类, 商品ID, 操作数量, 仓库, 单号, 摘要 FROM 库存明细账 ORDER BY 编号"));
    }
    TForm1* f = nullptr;
    // Shared by the picks of one test, which is why loops clear it before picking again.
    LineTable table{{{TransferPosting::movedField(), LineTable::Kind::Number, 0}}};
};

// Each case: the lots, the lines (lot, moved), the target, 商品叠加, and what stands after.
TEST_F(Transfer, PostingMovesEachLineIntoTheTargetWarehouse) {
    struct Lot {
        qint64 id;
        const char* warehouse;
        int qty;
    };
    struct Case {
        const char* name;
        std::vector<Lot> lots;
        // The moved quantity is text, as typed into the grid, which lets a case use fractions such
        // as 2.5.
        std::vector<std::pair<qint64, const char*>> lines;
        bool merge;
        QStringList lotsAfter; // ID|仓库|数量|进货单号|供应商编号|进价|单价|批发价|会员价|产地
        QStringList ledger;    // 分类|商品ID|操作数量|仓库|单号|摘要
        const char* pieces;    // 件数
    };
    // Both rows carry the ID of the source lot, the incoming one too: moving lot 1 into new lot 2
    // still books 商品ID 1 twice. The incoming row comes first, and the outgoing quantity is
    // negative.
    const QString in = QStringLiteral("调入|%1|%2|B仓|DB1|调拨单-调入");
    const QString out = QStringLiteral("调出|%1|-%2|%3|DB1|调拨单-调出");
    // The fourth argument is the number behind J. It differs from the lot's ID when the lot is a
    // copy: lot 2 made from lot 1 reads J1.
    const QString lot = QStringLiteral("%1|%2|%3|J%4|G1|3|5|4|4.5|烟台");
    // With 3 of 10 moved, lot 1 keeps 7 and lot 2 appears with 3. With merging, lot 2 grows from 5
    // to 8 under its own J2 while lot 3 stays at 5. If the target holds no such product, merging
    // still creates a copy. In the last case lot 2 drops to 0 and its row remains; the new lots
    // take IDs 3 and 4 in line order.
    const Case cases[] = {
        {"the whole lot, 商品叠加 off",
         {{1, "A仓", 10}},
         {{1, "10"}},
         false,
         {lot.arg(1).arg("A仓").arg(0).arg(1), lot.arg(2).arg("B仓").arg(10).arg(1)},
         {in.arg(1).arg(10), out.arg(1).arg(10).arg("A仓")},
         "10"},
        {"3 of 10",
         {{1, "A仓", 10}},
         {{1, "3"}},
         false,
         {lot.arg(1).arg("A仓").arg(7).arg(1), lot.arg(2).arg("B仓").arg(3).arg(1)},
         {in.arg(1).arg(3), out.arg(1).arg(3).arg("A仓")},
         "3"},
        {"商品叠加 on, two lots in the target: the first grows",
         {{1, "A仓", 10}, {2, "B仓", 5}, {3, "B仓", 5}},
         {{1, "3"}},
         true,
         {lot.arg(1).arg("A仓").arg(7).arg(1), lot.arg(2).arg("B仓").arg(8).arg(2),
          lot.arg(3).arg("B仓").arg(5).arg(3)},
         {in.arg(1).arg(3), out.arg(1).arg(3).arg("A仓")},
         "3"},
        {"商品叠加 on, none in the target: a copy",
         {{1, "A仓", 10}, {2, "C仓", 5}},
         {{1, "4"}},
         true,
         {lot.arg(1).arg("A仓").arg(6).arg(1), lot.arg(2).arg("C仓").arg(5).arg(2),
          lot.arg(3).arg("B仓").arg(4).arg(1)},
         {in.arg(1).arg(4), out.arg(1).arg(4).arg("A仓")},
         "4"},
        {"one product from two warehouses",
         {{1, "A仓", 10}, {2, "C仓", 4}},
         {{1, "2.5"}, {2, "4"}},
         false,
         {lot.arg(1).arg("A仓").arg(7.5).arg(1), lot.arg(2).arg("C仓").arg(0).arg(2),
          lot.arg(3).arg("B仓").arg(2.5).arg(1), lot.arg(4).arg("B仓").arg(4).arg(2)},
         {in.arg(1).arg(2.5), out.arg(1).arg(2.5).arg("A仓"), in.arg(2).arg(4), out.arg(2).arg(4).arg("C仓")},
         "6.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* t : {"库存表", "库存明细账", "调拨表", "调拨明细表"})
            execute(QStringLiteral("DELETE FROM ") + QString::fromUtf8(t));
        // SQLite's AUTOINCREMENT goes on from the highest ID ever used, even after a DELETE.
        // Without this reset the second case would create lot 3, since the first had reached 2,
        // and its expected lot 2 would not match.
        execute(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '库存表'"));
        for (const Lot& l : c.lots)
            addLot(l.id, l.warehouse, l.qty);
        // After the deletes above, which also remove the header the previous case filled.
        reserve();
        table.clear();
        for (const auto& [id, moved] : c.lines)
            pick(table, id, QString::fromUtf8(moved));
        // Built after the seeding and before the posting: the lots were inserted without ledger
        // rows, and kept() is meant to judge the posting alone.
        const LedgerInvariants ledgers(connection());
        post(table, "B仓", c.merge);
        EXPECT_EQ(lots(), c.lotsAfter);
        EXPECT_EQ(ledger(), c.ledger);
        // 件数 is the sum of the moved quantities, not the number of lines: 2.5 and 4 give 6.5 over
        // two lines.
        EXPECT_EQ(scalar(QStringLiteral("SELECT 件数 FROM 调拨表 WHERE 单号 = 'DB1'")), QString::fromUtf8(c.pieces));
        EXPECT_EQ(count(QStringLiteral("调拨明细表")), int(c.lines.size()));
        EXPECT_TRUE(ledgers.kept());
    }
}

// The kept line: the source lot as picked, the moved quantity, both warehouses, the date.
TEST_F(Transfer, TheLineRowKeepsTheSourceLot) {
    // An ID other than 1 keeps the lot's ID apart from the line's own position in the expected
    // row.
    addLot(7, "A仓", 10);
    reserve();
    pick(table, 7, QStringLiteral("3"));
    post(table, "B仓", false);
    // 数量 is the lot's quantity when picked, 10, not the 7 left after the move; the 3 moved stands
    // in 调拨数. typeof checks that SQLite stored the lot's ID as an integer and not as text.
    EXPECT_EQ(row(QStringLiteral("SELECT 来源仓库, 目标仓库, 商品ID, typeof(商品ID), 商品类别, 商品编号, 助记码, 品名, "
                                 "规格, 单位, 条码, 数量, 单价, 调拨数, 进货单号, 供应商编号, 时间, 品牌, 备注, 日期 "
                                 "FROM 调拨明细表")),
              QStringLiteral("A仓|B仓|7|integer|水果|P1|pg|苹果|大|个|690|10|5|3|J7|G1|2024-03-05|红|注|2024-03-05"));
    // Target, quantity and reason were absent from the reserved row, so finding them here shows
    // that posting completed that same header.
    EXPECT_EQ(row(QStringLiteral("SELECT 日期, 目标仓库, 件数, 调拨原因 FROM 调拨表")),
              QStringLiteral("2024-03-05|B仓|3|补货"));
    // Takes the last log row, so entries written earlier in the session do not matter.
    EXPECT_EQ(rows(QStringLiteral("SELECT 操作员, 操作 FROM 日志表 ORDER BY 编号")).last(),
              QStringLiteral("管理员|调拨单，单号：DB1"));
}

// Refused before anything is written: each case's message, and the database as it was.
TEST_F(Transfer, RefusalsWriteNothing) {
    addLot(1, "A仓", 10);
    struct Case {
        const char* target;
        // Text as typed, or an invalid value for an emptied cell, which must be refused like 0.
        QVariant moved;
        const char* message;
    };
    // The lines are checked for a quantity above zero and for a target other than the lot's own
    // warehouse. A target of one blank counts as empty.
    const Case cases[] = {
        {"B仓", QStringLiteral("0"), "调拨数量必须大于0。"},
        {"B仓", QStringLiteral("-2"), "调拨数量必须大于0。"},
        {"B仓", QVariant(), "调拨数量必须大于0。"},
        {"A仓", QStringLiteral("2"), "目标仓库不能与商品所在仓库相同。"},
        {" ", QStringLiteral("2"), "目标仓库不能为空!"},
    };
    // One placeholder serves the whole loop, because a refusal must leave it unfilled for the next
    // case.
    reserve();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        table.clear();
        pick(table, 1);
        // Set here and not through pick(), which would ignore the invalid value and leave the
        // picked 10 in place.
        table.set(0, TransferPosting::movedField(), c.moved);
        const LedgerInvariants ledgers(connection());
        try {
            post(table, c.target, false);
            // Reached when post() returns normally, so a missing refusal fails the case.
            ADD_FAILURE() << "posted";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(lots(), QStringList{QStringLiteral("1|A仓|10|J1|G1|3|5|4|4.5|烟台")});
        EXPECT_EQ(ledger(), QStringList());
        // A header with a target would mean that the refused posting had already filled it.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 调拨表 WHERE 目标仓库 IS NOT NULL")), "0");
        EXPECT_TRUE(ledgers.kept());
    }
    // A placeholder already filled (or never this operator's) is not filled again.
    execute(QStringLiteral("UPDATE 调拨表 SET 目标仓库 = 'C仓'"));
    table.clear();
    pick(table, 1);
    // The line itself is in order, 10 of lot 1 from A仓 to B仓, so what stands in the way is the
    // header that already has a target.
    EXPECT_THROW(post(table, "B仓", false), db::Error);
    EXPECT_EQ(count(QStringLiteral("调拨明细表")), 0);
    EXPECT_EQ(ledger(), QStringList());
}

// Adds the entry window and its picker. The lots are inserted before the window opens, and their
// spread matters: lots 1 and 2 share product P1 in different warehouses, while lot 3 is another
// product in the third.
class TransferWindow : public Transfer {
protected:
    void SetUp() override {
        Transfer::SetUp();
        addLot(1, "A仓", 10);
        addLot(2, "B仓", 6);
        addLot(3, "C仓", 4, "P2");
        w = Forms::get<TDiaobo_ADD>();
        picker = Forms::get<TDiaobo_SelectPro>();
        w->open();
    }
    // The picker's add button acts on its current row, so moving that row while checking would
    // change what the next click adds.
    QStringList listed() {
        // Read without moving the picker's current row.
        QStringList ids;
        const db::Query& q = *picker->ADOQuery1;
        for (int r = 0; r < q.RecordCount(); ++r)
            ids << q.value(r, q.fieldIndex(QStringLiteral("ID"))).toString();
        return ids;
    }
    // group_concat joins several numbers with commas and gives NULL for none. Comparing with one
    // number thus also proves that no second placeholder is left over, and an empty string means
    // none at all.
    QString placeholders() {
        return scalar(QStringLiteral("SELECT group_concat(单号) FROM 调拨表 WHERE 目标仓库 IS NULL"));
    }
    TDiaobo_ADD* w = nullptr;
    TDiaobo_SelectPro* picker = nullptr;
};

// The picker needs a target, locks it, never offers the target's lots, adds each lot once.
TEST_F(TransferWindow, ThePickerLocksTheTargetAndAddsEachLotOnce) {
    w->FlatComboBox2->setCurrentIndex(-1);
    // Messages and answers are scripted before the click that raises them, as the click does not
    // return until the dialog is done with.
    prompt.expectMessage(QStringLiteral("请选择目标仓库！"));
    w->ToolButton9Click();
    EXPECT_FALSE(picker->isVisible());

    w->FlatComboBox2->setCurrentText(QStringLiteral("B仓"));
    w->ToolButton9Click();
    ASSERT_TRUE(picker->isVisible());
    EXPECT_FALSE(w->FlatComboBox2->isEnabled());
    // Lot 2 lies in B仓, the chosen target, and is left out.
    EXPECT_EQ(listed(), (QStringList{"1", "3"}));
    EXPECT_EQ(picker->FlatComboBox1->currentText(), QStringLiteral("所有仓库"));

    // The source warehouse takes effect at 查询; the search runs over code, name ... descending.
    picker->FlatComboBox1->setCurrentText(QStringLiteral("C仓"));
    // Choosing a warehouse does not filter by itself; the list is the same until the button is
    // clicked.
    EXPECT_EQ(listed(), (QStringList{"1", "3"}));
    picker->FlatButton1Click();
    EXPECT_EQ(listed(), QStringList{"3"});
    picker->FlatComboBox1->setCurrentText(QStringLiteral("所有仓库"));
    // The blanks around P must be dropped for the codes P1 and P2 to match. The matches come back
    // as 3, 1, the reverse of the order on opening.
    picker->Edit1->setText(QStringLiteral(" P "));
    picker->FlatButton1Click();
    EXPECT_EQ(listed(), (QStringList{"3", "1"}));

    // The first add leaves the picker on lot 3, so the second click meets the same lot and is
    // turned down.
    picker->FlatButton2Click(); // lot 3
    prompt.expectMessage(QStringLiteral("该商品已存在调拨商品列表中"));
    picker->FlatButton2Click();
    prompt.expectMessage(QStringLiteral("该商品已存在调拨商品列表中"));
    // Being refused lot 3 does not stop the run: it reports the duplicate once and goes on to lot
    // 1.
    picker->FlatButton4Click(); // 全部添加: lot 3 again, then lot 1
    EXPECT_EQ(picker->ADOQuery1->RecNo(), 0);
    LineTable& t = *w->MemTableEh1;
    // Three attempts at lot 3 and one at lot 1 leave two lines, in the order they were added.
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.text(1, QStringLiteral("ID")), "1");
    EXPECT_EQ(t.text(1, QStringLiteral("cangku")), QStringLiteral("A仓"));
    // Without an edit, a picked line moves the lot's whole quantity.
    EXPECT_EQ(t.text(1, TransferPosting::movedField()), "10");
    EXPECT_EQ(t.text(1, QStringLiteral("jinhuodanhao")), "J1");

    // With no lines left nothing depends on the target any more, so it may be changed again.
    w->ToolButton2Click(); // 清空列表
    EXPECT_TRUE(w->FlatComboBox2->isEnabled());
    EXPECT_EQ(t.rowCount(), 0);
}

// Tab goes along the picker's bar as it is shown, its own source warehouse and 全部添加 among
// the shared search and buttons.
TEST_F(TransferWindow, ThePickersTabFollowsItsBar) {
    w->FlatComboBox2->setCurrentText(QStringLiteral("B仓"));
    w->ToolButton9Click();
    ASSERT_TRUE(picker->isVisible());
    // The expected order from left to right, which does not follow the names: the warehouse box
    // sits between the search and add buttons, and FlatButton4 comes before FlatButton3.
    const std::vector<QWidget*> bar = {picker->Edit1,       picker->FlatButton1, picker->FlatComboBox1,
                                       picker->FlatButton2, picker->FlatButton4, picker->FlatButton3};
    picker->Edit1->setFocus();
    for (size_t i = 1; i < bar.size(); ++i) {
        // The key goes to whichever widget has the focus now, so every stop is reached from the
        // one before.
        QTest::keyClick(picker->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(picker->focusWidget(), bar[i]) << i;
    }
}

// The window's save: the question with the total, the rows, then a new number and an
// empty, unlocked window.
TEST_F(TransferWindow, SavingPostsAndClears) {
    // Kept now because the field shows a different number after the save. Opening the window has
    // already reserved this one.
    const QString number = w->RzEdit1->text();
    EXPECT_EQ(placeholders(), number);
    w->FlatComboBox2->setCurrentText(QStringLiteral("B仓"));
    w->ToolButton9Click();
    picker->FlatButton2Click(); // lot 1 (A仓 10)
    w->MemTableEh1->set(0, TransferPosting::movedField(), QStringLiteral("2.5"));

    // Answering No makes saveDocument() return false and keeps the line, so the same save can be
    // repeated below.
    prompt.answerQuestion(false, QStringLiteral("向[B仓]仓库共移动[2.5]件商品，确认无误吗？"));
    EXPECT_FALSE(w->saveDocument());
    EXPECT_EQ(w->MemTableEh1->rowCount(), 1);

    const LedgerInvariants ledgers(connection());
    prompt.answerQuestion(true, QStringLiteral("向[B仓]仓库共移动[2.5]件商品，确认无误吗？")).expectMessage(kDone);
    EXPECT_TRUE(w->saveDocument());
    EXPECT_EQ(row(QStringLiteral("SELECT 目标仓库, 件数, 调拨原因 FROM 调拨表 WHERE 单号 = :p1"), {number}),
              QStringLiteral("B仓|2.5|补货"));
    // 10 less the 2.5 moved.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = 1")), "7.5");
    EXPECT_TRUE(ledgers.kept());
    EXPECT_EQ(w->MemTableEh1->rowCount(), 0);
    EXPECT_TRUE(w->FlatComboBox2->isEnabled());
    EXPECT_NE(w->RzEdit1->text(), number);
    // The new number is the sole placeholder, so the old header was filled and not left behind
    // beside a second one.
    EXPECT_EQ(placeholders(), w->RzEdit1->text());

    // A line's quantity edited to 0 is refused with nothing written.
    w->ToolButton9Click();
    picker->FlatButton2Click();
    w->MemTableEh1->set(0, TransferPosting::movedField(), QStringLiteral("0"));
    // No question is scripted: the quantity is refused before the window asks for confirmation.
    prompt.expectMessage(QStringLiteral("调拨数量必须大于0。"));
    EXPECT_FALSE(w->saveDocument());
    // The one row is from the first save.
    EXPECT_EQ(count(QStringLiteral("调拨明细表")), 1);
}

// Closed by its close box with lines and opened again: the lines and the target they were
// picked for stay, under a new number; the close released the old one.
TEST_F(TransferWindow, LinesKeptOverACloseGoToTheTargetTheyWerePickedFor) {
    w->FlatComboBox2->setCurrentText(QStringLiteral("C仓"));
    w->ToolButton9Click();
    picker->FlatButton2Click(); // lot 1
    picker->close();
    w->close();
    // The close has removed the reserved header although the lines stay in the window.
    EXPECT_EQ(placeholders(), QString());
    w->open();
    EXPECT_EQ(w->MemTableEh1->rowCount(), 1);
    EXPECT_EQ(w->targetWarehouse(), QStringLiteral("C仓"));
    EXPECT_FALSE(w->FlatComboBox2->isEnabled());
    EXPECT_EQ(placeholders(), w->RzEdit1->text());
    prompt.answerQuestion(true, QStringLiteral("向[C仓]仓库共移动[10]件商品，确认无误吗？")).expectMessage(kDone);
    EXPECT_TRUE(w->saveDocument());
    // Lot 3 in C仓 is product P2 and falls outside the filter. The last row is a new lot, holding
    // the 10 that left A仓.
    EXPECT_EQ(rows(QStringLiteral("SELECT 仓库, 数量 FROM 库存表 WHERE 商品编号 = 'P1' ORDER BY ID")),
              (QStringList{QStringLiteral("A仓|0"), QStringLiteral("B仓|6"), QStringLiteral("C仓|10")}));
}

// Starts from a posted transfer, DB1, with 5 of lot 1 and 1 of lot 2 going to B仓. The list is
// opened after the posting, so it reads the finished header.
class TransferList : public Transfer {
protected:
    void SetUp() override {
        Transfer::SetUp();
        addLot(1, "A仓", 10);
        addLot(2, "A仓", 10, "P2");
        reserve("DB1");
        pick(table, 1, QStringLiteral("5"));
        pick(table, 2, QStringLiteral("1"));
        post(table, "B仓", false);
        // Another operator's placeholder stays out of the list.
        execute(QStringLiteral("INSERT INTO 调拨表 (单号, 日期, 操作员) VALUES ('DB2', '2024-03-05', '张三')"));
        list = Forms::get<TDiaoboManger>();
        list->open();
    }
    TDiaoboManger* list = nullptr;
};

// The view lists the last written line first; deleting keeps stock and ledger.
TEST_F(TransferList, ViewAndDeletion) {
    EXPECT_EQ(list->recordCount(), 1);
    // Checked before the view is opened, so this log row comes from opening the list.
    EXPECT_EQ(rows(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号")).last(), QStringLiteral("查看调拨明细"));
    list->FlatButton1Click();
    auto* view = Forms::get<TDiaobo_Look>();
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->documentNumber(), QStringLiteral("DB1"));
    EXPECT_EQ(view->FlatComboBox2->text(), QStringLiteral("B仓"));
    EXPECT_EQ(view->FlatComboBox1->text(), QStringLiteral("补货"));
    EXPECT_EQ(view->FlatEdit1->text(), kOperator);
    ASSERT_EQ(view->MemTableEh1->rowCount(), 2);
    // Row 0 is P2, the line posted second; P1 follows in row 1.
    EXPECT_EQ(view->MemTableEh1->text(0, QStringLiteral("商品编号")), "P2");
    EXPECT_EQ(view->MemTableEh1->text(0, TransferPosting::movedField()), "1");
    EXPECT_EQ(view->MemTableEh1->text(1, QStringLiteral("cangku")), QStringLiteral("A仓"));
    view->ToolButton1Click(); // one row only: nothing moves
    EXPECT_EQ(view->documentNumber(), QStringLiteral("DB1"));
    view->FlatButton1Click();
    EXPECT_EQ(view->MemTableEh1->rowCount(), 0);

    // Taken after the transfer and before its deletion, so the comparison further down shows that
    // deleting gives no goods back.
    const QStringList stock = rows(QStringLiteral("SELECT ID, 仓库, 数量 FROM 库存表 ORDER BY ID"));
    const LedgerInvariants ledgers(connection());
    prompt.answerQuestion(false, QStringLiteral("确认要删除这条记录吗?只是删除这里的记录，库存不会恢复，单号：DB1"));
    list->ToolButton5Click();
    // Answered No, the header stays.
    EXPECT_EQ(count(QStringLiteral("调拨表"), QStringLiteral("单号 = 'DB1'")), 1);
    prompt.answerQuestion(true, QStringLiteral("确认要删除这条记录吗?只是删除这里的记录，库存不会恢复，单号：DB1"));
    list->ToolButton5Click();
    EXPECT_EQ(count(QStringLiteral("调拨表"), QStringLiteral("单号 = 'DB1'")), 0);
    // The lines go together with their header.
    EXPECT_EQ(count(QStringLiteral("调拨明细表")), 0);
    EXPECT_EQ(count(QStringLiteral("调拨表"), QStringLiteral("单号 = 'DB2'")), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 仓库, 数量 FROM 库存表 ORDER BY ID")), stock);
    // Two lines, with an incoming and an outgoing row for either, make four; the deletion removed
    // none and added none.
    EXPECT_EQ(count(QStringLiteral("库存明细账")), 4);
    EXPECT_EQ(rows(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号")).last(),
              QStringLiteral("删除调拨记录,单号:DB1"));
    EXPECT_TRUE(ledgers.kept());

    // The right at position 25 guards the deletion.
    reserve("DB3");
    table.clear();
    // Gives DB3 a target directly, so that it no longer counts as a placeholder and needs no
    // posting.
    execute(QStringLiteral("UPDATE 调拨表 SET 目标仓库 = 'C仓' WHERE 单号 = 'DB3'"));
    list->ToolButton14Click();
    // 24 ones and then a zero: the character at position 25, index 24, is the refused right and
    // the others are granted.
    f->LoginQuanxian = QString(24, u'1') + u'0';
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    list->ToolButton5Click();
    EXPECT_EQ(count(QStringLiteral("调拨表"), QStringLiteral("单号 = 'DB3'")), 1);
}

// The main window's two transfer entries and the list's 新增 reach the windows.
TEST_F(Transfer, MainWindowEntriesOpenTheWindows) {
    // Pairs a menu entry with the class name of the window it must show, and triggers the action
    // as the menu would.
    for (auto [entry, window] : {std::pair{"MenuItem11", "TDiaobo_ADD"}, std::pair{"MenuItem12", "TDiaoboManger"}}) {
        QAction* a = f->menuItem(QString::fromLatin1(entry));
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->isEnabled()) << entry;
        a->trigger();
        EXPECT_TRUE(Forms::byName(QString::fromLatin1(window))->isVisible()) << window;
    }
    // The loop left this window open. Unless it is closed first, the last check would pass without
    // the list's button doing anything.
    Forms::get<TDiaobo_ADD>()->close();
    Forms::get<TDiaoboManger>()->ToolButton3Click();
    EXPECT_TRUE(Forms::get<TDiaobo_ADD>()->isVisible());
}
