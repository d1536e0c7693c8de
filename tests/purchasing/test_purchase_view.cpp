// The purchase view: filled from the purchase list's current row on every press,
// stepping through the list's cursor (and not through a lent one), the lock and the
// edit gate, the edit's save with its stock and money, its refusals, and printing.
#include "PurchaseFixture.h"

#include "core/frames/ListWindow.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridModel.h"
#include "purchasing/PurchaseReturnStart.h"
#include "purchasing/TJinHuoManger.h"
#include "purchasing/TLookJinHuoDan.h"
#include "support/LedgerInvariants.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Both tests that save successfully expect this text. It has to match the view's message to the
// character, full-width comma included.
const QString kSaved = QStringLiteral("修改进货单成功，请稍候3-5秒再刷新查看");

class PurchaseViewTest : public PurchaseFixture {
protected:
    // The base SetUp comes first because the insert needs the fixture's database. The second
    // account, 银行, lets the edit cases pay from or into an account other than the 现金 the documents
    // are posted with.
    void SetUp() override {
        PurchaseFixture::SetUp();
        execute(QStringLiteral("INSERT INTO 现金银行表 (帐号名称, 金额) VALUES ('银行', 500)"));
        list = Forms::get<TJinHuoManger>();
        view = Forms::get<TLookJinHuoDan>();
    }
    // A posted document of two lines, P1 and P2, 5 each at 10: total 100, paid 100.
    void posted(const QString& number) {
        // Paid equals total, so the document starts with nothing owed, and a later change of the
        // total shows up undiluted in the accounts.
        saveDocument(number, QStringLiteral("二仓"), true, Currency::fromInt(100), Currency::fromInt(100),
                     {{"P1", 5}, {"P2", 5}});
    }
    // 查看此单 on the one document, as the ledgers position the list.
    void show(const QString& number) {
        // The button works on the list query's current row, so the positioning has to come before
        // the press.
        positionOn(*list->ADOQuery1, number);
        list->FlatButton1Click();
    }
    // Types text into the view's line cell as the grid would take it; false when refused.
    bool typeInto(int row, const char* field, const QString& text) {
        // Going through the model's setData with EditRole, instead of writing to MemTableEh1, lets
        // the grid refuse the cell: the whole grid when it is read-only, or single columns. Tests
        // check that refusal through the return value.
        DBGridEh* g = view->DBGridEh1;
        const QModelIndex cell = g->model()->index(row, g->columnByField(QString::fromUtf8(field)));
        return g->model()->setData(cell, text, Qt::EditRole);
    }
    // The detail row's 商品ID is the ID of the lot in 库存表. It is found through the detail row, so it
    // cannot be used for a line that the edit has removed.
    qint64 lotOf(const QString& number, const char* code) {
        return scalar(QStringLiteral("SELECT 商品ID FROM 采购明细记录表 WHERE 单号 = :p1 AND 商品编号 = :p2"),
                      {number, QString::fromUtf8(code)})
            .toLongLong();
    }
    // Reads the stored balance afresh on each call, so a test can take it before and after a save
    // and compare the difference.
    double balance(const char* account) {
        return scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = :p1"), {QString::fromUtf8(account)})
            .toDouble();
    }
    // Everything an edit may write, for comparing before and after.
    QStringList everything() {
        // The tables are joined into one flat list and compared exactly, so an added, missing or
        // altered row in any of them shows. The log table is included, which means a refused edit
        // must not leave a log entry either. A table that the save starts writing to has to be
        // added here, or its leftovers go unnoticed.
        QStringList all;
        for (const char* table :
             {"采购明细表", "采购明细记录表", "库存表", "库存明细账", "钱流明细账", "现金银行表", "日志表"})
            all << rows(QStringLiteral("SELECT * FROM ") + QString::fromUtf8(table));
        return all;
    }
    TJinHuoManger* list = nullptr;
    TLookJinHuoDan* view = nullptr;
};

} // namespace

TEST_F(PurchaseViewTest, FillCopiesTheRowAndItsLinesInTheOrderWritten) {
    // P2 is given before P1 so that the written order differs from the order of the codes. With
    // 100 to pay and 60 paid, 40 stays owed, which is the figure FlatComboBox4 must show.
    saveDocument(QStringLiteral("0001"), QStringLiteral("二仓"), true, Currency::fromInt(100), Currency::fromInt(60),
                 {{"P2", 3}, {"P1", 7}}, [](PurchasePosting::Document& d) {
                     d.buyer = QStringLiteral("李四");
                     d.summary = QStringLiteral("春季");
                     d.note = QStringLiteral("加急");
                     d.freight = Currency::fromInt(12);
                 });
    show(QStringLiteral("0001"));
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->FlatPanel2->text(), "0001");
    EXPECT_EQ(view->FlatPanel1->text(), "2024-03-05");
    EXPECT_EQ(view->FlatComboBox1->currentText(), "G01");
    EXPECT_EQ(view->FlatComboBox3->currentText(), "甲商行");
    EXPECT_EQ(view->FlatComboBox5->currentText(), "李四");
    EXPECT_EQ(view->FlatComboBox2->currentText(), "二仓");
    EXPECT_EQ(view->FlatComboBox4->currentText(), "40");
    // The debt box carries the account's name as its tooltip, and the total box carries the total.
    // They are checked apart from the visible text because typing into a box changes the text.
    EXPECT_EQ(view->FlatComboBox4->toolTip(), "现金");
    EXPECT_EQ(view->FlatEdit7->currentText(), "现金");
    EXPECT_EQ(view->DBNumberEditEh2->text(), "100");
    EXPECT_EQ(view->DBNumberEditEh2->toolTip(), "100");
    EXPECT_EQ(view->Label8->text(), "加急");
    EXPECT_EQ(view->Edit1->text(), "春季");
    EXPECT_EQ(view->FlatEdit1->text(), "12");
    EXPECT_EQ(view->Label2->text(), f->LoginName);
    // RzCheckBox1 shows whether the document is posted, RzCheckBox2 whether it is paid off. This
    // one is posted with a debt left.
    EXPECT_TRUE(view->RzCheckBox1->isChecked());
    EXPECT_FALSE(view->RzCheckBox2->isChecked());

    // The lines as written (P2 first), each with its lot and its row's 编号.
    const LineTable& t = *view->MemTableEh1;
    ASSERT_EQ(t.rowCount(), 2);
    // Sorting by 编号 gives the order in which the lines were written, which is the order the view's
    // table has to keep.
    const QStringList stored = rows(QStringLiteral(
        "SELECT 商品编号, 商品ID, 编号, 数量, 仓库 FROM 采购明细记录表 WHERE 单号 = '0001' ORDER BY 编号"));
    for (int row = 0; row < 2; ++row) {
        // The fields are joined in the same column order as the SELECT above, with the same
        // separator that the fixture's rows use. Changing one side means changing the other.
        const QString shown =
            QStringList{t.text(row, QStringLiteral("商品编号")), t.text(row, QStringLiteral("ID")),
                        t.text(row, QStringLiteral("RealID")), t.text(row, QStringLiteral("shuliang")),
                        t.text(row, QStringLiteral("cangku"))}
                .join(u'|');
        EXPECT_EQ(shown, stored[row]);
    }
    // Row 1 is P1: 7 at 10 makes 70. The footer below adds the quantities, 3 + 7 = 10.
    EXPECT_EQ(t.number(1, QStringLiteral("xiaoji")), Currency::fromInt(70));
    EXPECT_EQ(view->DBGridEh1->footerValue(view->DBGridEh1->columnByField(QStringLiteral("shuliang"))), "10");
}

TEST_F(PurchaseViewTest, EveryPressShowsTheCurrentRowAndTheStepsWalkTheListCursor) {
    // The three documents differ in their flags: 0001 is posted and paid off, 0002 posted only,
    // 0003 neither. A flag left over from the previously shown document would therefore be
    // noticed.
    saveDocument(QStringLiteral("0001"), QStringLiteral("二仓"), true, Currency::fromInt(40), Currency::fromInt(40),
                 {{"P1", 4}}, [](PurchasePosting::Document& d) { d.paidOff = true; });
    saveDocument(QStringLiteral("0002"), QStringLiteral("二仓"), true, Currency::fromInt(40), Currency(), {{"P2", 2}});
    saveDocument(QStringLiteral("0003"), QStringLiteral("二仓"), false, Currency::fromInt(40), Currency(), {{"P3", 1}});
    list->open();
    list->load(1); // 所有数据, by 单号
    // A reference to the list's own query, so moving it here moves the list, and steps made by the
    // view can be read back from it. RecNo counts from 0, so setRecNo(1) lands on 0002.
    db::Query& cursor = *list->ADOQuery1;
    ASSERT_EQ(cursor.RecordCount(), 3);

    list->FlatButton1Click();
    EXPECT_EQ(view->FlatPanel2->text(), "0001");
    EXPECT_TRUE(view->RzCheckBox2->isChecked());
    cursor.setRecNo(1);
    list->FlatButton1Click(); // the view is open: it is filled again all the same
    EXPECT_EQ(view->FlatPanel2->text(), "0002");
    EXPECT_EQ(view->MemTableEh1->text(0, QStringLiteral("商品编号")), "P2");

    view->ToolButton1Click(); // 上  页
    EXPECT_EQ(cursor.RecNo(), 0);
    EXPECT_EQ(view->FlatPanel2->text(), "0001");
    view->ToolButton1Click(); // at the first row: nothing
    EXPECT_EQ(cursor.RecNo(), 0);
    EXPECT_EQ(view->FlatPanel2->text(), "0001");

    // Goes from row 0 to row 1, document 0002, so that the edit is begun on a document with
    // another one after it.
    view->ToolButton2Click(); // 下  页
    view->ToolButton8Click(); // an edit begun ...
    ASSERT_FALSE(view->isLocked());
    view->ToolButton2Click(); // ... is left by the step: the next document comes locked
    EXPECT_EQ(cursor.RecNo(), 2);
    EXPECT_EQ(view->FlatPanel2->text(), "0003");
    EXPECT_TRUE(view->isLocked());
    EXPECT_FALSE(view->RzCheckBox1->isChecked()); // not posted
    EXPECT_FALSE(view->RzCheckBox2->isChecked());
    view->ToolButton2Click(); // at the last row: nothing
    EXPECT_EQ(cursor.RecNo(), 2);
    EXPECT_EQ(view->FlatPanel2->text(), "0003");

    // Opened for one document on the lent cursor (as the ledgers do): the list gets its rows
    // back, the view holds that one document and does not step.
    cursor.setRecNo(1);
    // The cursor stands on 0002 while 0003 is asked for, so the checks below can tell the view's
    // document from the list's row.
    ASSERT_TRUE(ListWindow::openDocument(QStringLiteral("TJinHuoManger"), QStringLiteral("0003")));
    EXPECT_EQ(view->FlatPanel2->text(), "0003");
    EXPECT_EQ(cursor.RecordCount(), 3);
    EXPECT_EQ(cursor.RecNo(), 1);
    view->ToolButton1Click();
    view->ToolButton2Click();
    // This is the check that catches a step. Up and then down would bring the cursor back to row 1
    // in any case, but the view would then be showing 0002.
    EXPECT_EQ(view->FlatPanel2->text(), "0003");
    EXPECT_EQ(cursor.RecNo(), 1);

    // Viewed from the list again, it steps again; a closed list has nothing to step through.
    list->FlatButton1Click();
    // The cursor was still on 0002, so viewing from the list shows 0002 and one step down reaches
    // 0003.
    view->ToolButton2Click();
    EXPECT_EQ(view->FlatPanel2->text(), "0003");
    list->close();
    view->ToolButton1Click();
    EXPECT_EQ(view->FlatPanel2->text(), "0003");
}

TEST_F(PurchaseViewTest, TheLockAndWhatMayBeEdited) {
    posted(QStringLiteral("0001"));
    saveDocument(QStringLiteral("0002"), QStringLiteral("二仓"), false, Currency::fromInt(40), Currency());
    show(QStringLiteral("0001"));
    // The save button and the delete-row button are locked together with the fields. ToolButton8,
    // which begins the edit, is left out because it works the other way round: it is disabled
    // while the edit is open.
    const std::vector<QWidget*> locked = {view->FlatComboBox1, view->FlatComboBox3, view->FlatComboBox5,
                                          view->FlatComboBox2, view->FlatComboBox4, view->DBNumberEditEh2,
                                          view->Label8,        view->FlatEdit7,     view->Edit1,
                                          view->FlatEdit1,     view->FlatButton2,   view->ToolButton10};
    // Checks the whole lock state in one go, so a control that fails to follow the others is
    // reported by its object name. The date and the two check boxes are expected to be the same in
    // both states.
    auto expectLocked = [&](bool on) {
        for (QWidget* w : locked)
            EXPECT_EQ(w->isEnabled(), !on) << w->objectName().toStdString();
        EXPECT_EQ(view->DBGridEh1->isReadOnly(), on);
        EXPECT_TRUE(view->FlatPanel1->isEnabled()); // the date is never locked
        EXPECT_FALSE(view->RzCheckBox1->isEnabled());
        EXPECT_FALSE(view->RzCheckBox2->isEnabled());
    };
    expectLocked(true);
    EXPECT_FALSE(typeInto(0, "shuliang", QStringLiteral("9")));

    // Rights are read by position in a string of digits. Here the third is 0 and the edit is
    // refused with the view still locked; after the string is cleared the same press unlocks it.
    f->LoginQuanxian = QStringLiteral("110");
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    view->ToolButton8Click();
    expectLocked(true);
    f->LoginQuanxian.clear();

    view->ToolButton8Click();
    expectLocked(false);
    EXPECT_FALSE(view->ToolButton8->isEnabled());
    EXPECT_TRUE(typeInto(0, "shuliang", QStringLiteral("9")));
    EXPECT_TRUE(typeInto(0, "shijia", QStringLiteral("11")));
    // Unlocking does not open these columns. Quantity and shijia accept input, while what
    // identifies the product and its other prices stay as posted.
    for (const char* field : {"商品编号", "pinming", "guige", "danwei", "jinjia", "danjia"})
        EXPECT_FALSE(typeInto(0, field, QStringLiteral("1"))) << field;
    view->Button1Click(); // 锁定
    expectLocked(true);
    EXPECT_TRUE(view->ToolButton8->isEnabled());

    // The user may edit by now, so this refusal comes from the document not being posted, and it
    // must leave the view locked.
    show(QStringLiteral("0002"));
    prompt.expectMessage(QStringLiteral("未生效的进货单无法编辑！"));
    view->ToolButton8Click();
    expectLocked(true);
}

namespace {

// One edit of a posted document (P1 and P2, 5 each, total 100, paid from 现金) with the changes it
// must leave behind. Stock and money are given as differences from the posted state, except p1Lot,
// which is the lot's final quantity.
struct EditCase {
    const char* name;
    const char* p1;      // P1's new quantity; nullptr: unchanged
    bool removeP2;       // the second line removed with 删除行
    const char* total;   // the new 本次总额; nullptr: unchanged
    const char* account; // the new 收款账户; nullptr: unchanged
    int p1Lot;           // P1's lot afterwards
    const char* p1Row;   // 操作数量 of P1's 出库 row
    const char* p2Row;   // 操作数量 of P2's 出库 row; nullptr: none
    const char* money;   // 收入总额|支出总额|操作账户 of the 修改 row
    double cash, bank;   // the accounts' change
};

} // namespace

TEST_F(PurchaseViewTest, TheEditMovesStockAndMoneyByTheirChange) {
    // A ledger row holds new minus old: 8 - 5 = 3, 3 - 5 = -2, and 0 for an untouched line.
    // Quantities do not touch the money, which follows the total alone: 150 - 100 = 50 goes out,
    // 100 - 80 = 20 comes in. With another account chosen, just the difference goes through it,
    // and the original payment stays with 现金.
    const EditCase cases[] = {
        {"5 to 8", "8", false, nullptr, nullptr, 8, "3", "0", "0|0|现金", 0, 0},
        {"5 to 3", "3", false, nullptr, nullptr, 3, "-2", "0", "0|0|现金", 0, 0},
        {"nothing changed", nullptr, false, nullptr, nullptr, 5, "0", "0", "0|0|现金", 0, 0},
        {"a line removed", nullptr, true, nullptr, nullptr, 5, "0", nullptr, "0|0|现金", 0, 0},
        {"100 to 150", nullptr, false, "150", nullptr, 5, "0", "0", "0|50|现金", -50, 0},
        {"100 to 80", nullptr, false, "80", nullptr, 5, "0", "0", "20|0|现金", 20, 0},
        {"100 to 150 from another account", nullptr, false, "150", "银行", 5, "0", "0", "0|50|银行", 0, -50},
        {"100 to 80 into another account", nullptr, false, "80", "银行", 5, "0", "0", "20|0|银行", 0, 20},
    };
    int n = 0;
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so each gets its own document, E1 to E8. Balances and row
        // counts carry over from case to case, which is why they are read again before each edit.
        const QString number = QStringLiteral("E%1").arg(++n);
        posted(number);
        const double cashBefore = balance("现金"), bankBefore = balance("银行");
        const QString where = QStringLiteral("单号 = '%1'").arg(number);
        const int ledgerRows = count(QStringLiteral("库存明细账"));
        // Created once the document is posted and before the edit starts, then asked at the end of
        // the case whether the ledgers still agree.
        const LedgerInvariants ledgers(connection());

        show(number);
        view->ToolButton8Click();
        if (c.p1) {
            ASSERT_TRUE(typeInto(0, "shuliang", QString::fromUtf8(c.p1)));
        }
        if (c.removeP2) {
            // The delete-row button acts on the current line, so P2 has to be made current first.
            view->MemTableEh1->setCurrentRow(1);
            view->ToolButton10Click();
        }
        if (c.total)
            view->DBNumberEditEh2->setText(QString::fromUtf8(c.total));
        if (c.account)
            view->FlatEdit7->setCurrentText(QString::fromUtf8(c.account));
        // The documents are posted with another date, so finding 2024-03-09 later proves that the
        // save wrote the row.
        view->FlatPanel1->setDate(QDate(2024, 3, 9));
        prompt.expectMessage(kSaved);
        view->FlatButton2Click();
        EXPECT_FALSE(view->isVisible());

        EXPECT_EQ(lotQuantity(lotOf(number, "P1")), QString::number(c.p1Lot));
        // The lot is found by product and document number instead of through lotOf, because in the
        // removal case P2's detail row no longer exists.
        EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE 商品编号 = 'P2' AND 进货单号 = :p1"), {number}),
                  "5")
            << "a removed line's goods stay in its lot";
        // Sorted by 编号, so the ledger rows are compared in the order the save wrote them, P1
        // before P2.
        const QString rowsOf =
            QStringLiteral("SELECT 商品编号, 操作数量, 仓库, 商品ID FROM 库存明细账 WHERE 分类 = '出库' "
                           "AND 摘要 = '修改进货单' AND 单号 = :p1 ORDER BY 编号");
        QStringList expected = {
            QStringLiteral("P1|%1|二仓|%2").arg(QString::fromUtf8(c.p1Row)).arg(lotOf(number, "P1"))};
        // A removed line writes no ledger row, which fits its goods staying in the lot.
        if (c.p2Row) {
            const qint64 p2 = lotOf(number, "P2");
            expected << QStringLiteral("P2|%1|二仓|%2").arg(QString::fromUtf8(c.p2Row)).arg(p2);
        }
        QStringList written;
        db::Query q(&connection());
        q.Open(rowsOf, {{"p1", number}});
        for (q.First(); !q.Eof(); q.Next())
            written << QStringList{q.asString(QStringLiteral("商品编号")), q.asString(QStringLiteral("操作数量")),
                                   q.asString(QStringLiteral("仓库")), q.asString(QStringLiteral("商品ID"))}
                           .join(u'|');
        q.Close();
        EXPECT_EQ(written, expected);
        // Compares the whole ledger's growth, so a row written under another 分类 or 摘要, which the
        // query above would miss, still fails the test. An edit that keeps both lines adds two
        // rows even when nothing changed.
        EXPECT_EQ(count(QStringLiteral("库存明细账")), ledgerRows + int(expected.size()));
        EXPECT_EQ(count(QStringLiteral("采购明细记录表"), where), c.removeP2 ? 1 : 2);
        // The new date has to reach the remaining detail rows, untouched ones included, and not
        // just the header.
        EXPECT_EQ(count(QStringLiteral("采购明细记录表"), where + QStringLiteral(" AND 短日期 = '2024-03-09'")),
                  c.removeP2 ? 1 : 2);

        // The money row is written even when the total is unchanged, as 0|0 with the account.
        EXPECT_EQ(row(QStringLiteral("SELECT 收入总额, 支出总额, 操作账户, 日期, 制单 FROM 钱流明细账 WHERE 类别 = "
                                     "'进货单' AND 摘要 = '修改' AND 单号 = :p1"),
                      {number}),
                  QString::fromUtf8(c.money) + QStringLiteral("|2024-03-09|") + f->LoginName);
        EXPECT_DOUBLE_EQ(balance("现金"), cashBefore + c.cash);
        EXPECT_DOUBLE_EQ(balance("银行"), bankBefore + c.bank);
        // The expected 件数 is the sum of the remaining quantities: 8 + 5 = 13 for the first case, 5
        // + 0 = 5 with P2 removed. The flag 有效 is stored as -1 when set. 欠款余额 stays 0 even with
        // the total at 150 or 80, so the full difference counts as paid.
        const int p1 = c.p1 ? QString::fromUtf8(c.p1).toInt() : 5;
        EXPECT_EQ(row(QStringLiteral("SELECT 本次总额, 付款账户, 件数, 日期, 有效, 已清款, 欠款余额 FROM 采购明细表 "
                                     "WHERE 单号 = :p1"),
                      {number}),
                  QStringLiteral("%1|%2|%3|2024-03-09|-1|0|0")
                      .arg(c.total ? QString::fromUtf8(c.total) : QStringLiteral("100"),
                           c.account ? QString::fromUtf8(c.account) : QStringLiteral("现金"))
                      .arg(p1 + (c.removeP2 ? 0 : 5)));
        EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '修改进货单，单号：%1'").arg(number)), 1);
        EXPECT_TRUE(ledgers.kept());
    }
}

TEST_F(PurchaseViewTest, APriceChangeLeavesTheLotsCostAndTheHeaderKeepsItsFlags) {
    // Paying 40 of 100 leaves 60 owed. The document is also marked paid off, so that both header
    // flags are set and the save could lose either.
    saveDocument(QStringLiteral("0001"), QStringLiteral("二仓"), true, Currency::fromInt(100), Currency::fromInt(40),
                 {{"P1", 5}}, [](PurchasePosting::Document& d) { d.paidOff = true; });
    show(QStringLiteral("0001"));
    view->ToolButton8Click();
    ASSERT_TRUE(typeInto(0, "shijia", QStringLiteral("12")));
    // 5 at the new price of 12. This 60 has nothing to do with the 60 owed that the header shows
    // below; repricing the line does not change the debt.
    EXPECT_EQ(view->MemTableEh1->number(0, QStringLiteral("xiaoji")), Currency::fromInt(60));
    view->FlatComboBox2->setCurrentText(QStringLiteral("本仓库"));
    prompt.expectMessage(kSaved);
    view->FlatButton2Click();
    EXPECT_EQ(row(QStringLiteral("SELECT 实价 FROM 采购明细记录表 WHERE 单号 = '0001'")), "12");
    EXPECT_EQ(row(QStringLiteral("SELECT 进价, 仓库 FROM 库存表")), "10|二仓") << "the lot stays where it is";
    // The header takes the new warehouse although the lot above remains in 二仓. Both flags are
    // still -1, and 欠款余额 is still 100 - 40 = 60.
    EXPECT_EQ(row(QStringLiteral("SELECT 仓库, 有效, 已清款, 欠款余额 FROM 采购明细表 WHERE 单号 = '0001'")),
              "本仓库|-1|-1|60");
}

TEST_F(PurchaseViewTest, RefusedEditsAndAFailureLateInTheSaveWriteNothing) {
    posted(QStringLiteral("0001"));
    show(QStringLiteral("0001"));
    view->ToolButton8Click();
    // Taken with the edit open but before anything is typed. It serves both the refusals and the
    // failed save, since neither may write.
    const QStringList before = everything();
    const LedgerInvariants ledgers(connection());
    const QString notNumber = QStringLiteral("金额必须是数字!");

    // Each amount box must hold a number, checked before the account.
    view->FlatEdit7->setCurrentText(QStringLiteral("无此账户"));
    // Pairs a way to fill one box with the value that makes it valid again. Putting the good value
    // back after each try keeps a single box at fault at a time.
    struct Box {
        std::function<void(const QString&)> set;
        QString good;
    };
    const Box boxes[] = {
        {[this](const QString& t) { view->DBNumberEditEh2->setText(t); }, QStringLiteral("100")},
        {[this](const QString& t) { view->FlatComboBox4->setCurrentText(t); }, QStringLiteral("0")},
        {[this](const QString& t) { view->FlatEdit1->setText(t); }, QStringLiteral("0")},
    };
    for (const Box& b : boxes)
        for (const char* bad : {"1.2.3", "x", ""}) {
            SCOPED_TRACE(bad);
            b.set(QString::fromUtf8(bad));
            prompt.expectMessage(notNumber);
            view->FlatButton2Click();
            b.set(b.good);
        }
    // A line's quantity emptied in the grid.
    ASSERT_TRUE(typeInto(1, "shuliang", QString()));
    prompt.expectMessage(notNumber);
    view->FlatButton2Click();
    ASSERT_TRUE(typeInto(1, "shuliang", QStringLiteral("5")));

    prompt.expectMessage(QStringLiteral("收款账户不存在，请从列表中选择一个账户。"));
    view->FlatButton2Click();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(everything(), before);

    // The second line's ledger row fails: the first line, the header and the money go back.
    execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 库存明细账 WHEN NEW.商品编号 = 'P2' "
                           "BEGIN SELECT RAISE(ABORT, '账本写入失败'); END"));
    view->FlatEdit7->setCurrentText(QStringLiteral("现金"));
    ASSERT_TRUE(typeInto(0, "shuliang", QStringLiteral("8")));
    view->DBNumberEditEh2->setText(QStringLiteral("150"));
    // No text is given because the database's wording is part of the message; the check below
    // looks for the trigger's own text inside it.
    prompt.expectMessage();
    view->FlatButton2Click();
    EXPECT_TRUE(prompt.messages().last().contains(QStringLiteral("账本写入失败")));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(everything(), before);

    // Asked before the lot is deleted by hand below, a change that the program did not make.
    EXPECT_TRUE(ledgers.kept());

    // A line whose lot is gone cannot change its quantity.
    execute(QStringLiteral("DROP TRIGGER refuse"));
    execute(QStringLiteral("DELETE FROM 库存表 WHERE ID = :p1"), {lotOf(QStringLiteral("0001"), "P1")});
    // A new snapshot is needed because the DELETE itself changed 库存表.
    const QStringList withoutLot = everything();
    prompt.expectMessage(QStringLiteral("商品P1的库存批次已不存在，不能修改数量。"));
    view->FlatButton2Click();
    EXPECT_EQ(everything(), withoutLot);
}

TEST_F(PurchaseViewTest, PrintingAnswersTheViewsFieldsAndNamesTheExportAfterItsNumber) {
    saveDocument(QStringLiteral("0001"), QStringLiteral("二仓"), true, Currency::fromInt(100), Currency::fromInt(60),
                 {{"P1", 10}}, [](PurchasePosting::Document& d) { d.buyer = QStringLiteral("李四"); });
    show(QStringLiteral("0001"));
    f->CompanyName = QStringLiteral("小店");
    view->FlatEdit7->setCurrentText(QStringLiteral("银行")); // the loaded account is what prints
    // The paid amount is worked out as total less debt, 100 - 40 = 60, and prints with two
    // decimals, while the total and the debt print plain. The amount in words is that of the
    // total.
    const std::pair<const char*, const char*> expected[] = {
        {"单号", "0001"},     {"日期", "2024-03-05"}, {"商号", "G01"},      {"商名", "甲商行"},
        {"采购员", "李四"},   {"收货仓库", "二仓"},   {"付款账户", "现金"}, {"大写金额", "壹佰元整"},
        {"欠款余额", "40"},   {"已付金额", "60.00"},  {"本次总额", "100"},  {"操作员", "管理员"},
        {"公司名称", "小店"}, {"附加说明", ""},       {"摘要", ""},
    };
    // The fallback "?" makes an unknown name differ from a known one with an empty value, which
    // 附加说明 and 摘要 are expected to have.
    for (const auto& [name, value] : expected)
        EXPECT_EQ(view->reportVariable(QString::fromUtf8(name)).value_or(QStringLiteral("?")), QString::fromUtf8(value))
            << name;
    EXPECT_FALSE(view->reportVariable(QStringLiteral("无此变量")));
    // With a debt that is not a number, the paid amount cannot be worked out. The variable is
    // still known and answers with empty text, unlike the unknown name above, which gives no value
    // at all.
    view->FlatComboBox4->setCurrentText(QStringLiteral("?"));
    EXPECT_EQ(view->reportVariable(QStringLiteral("已付金额")), QString());

    f->JinhuoFile = QStringLiteral("进货单.fr3");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.doc"));
    // The answer has to be queued before the press. The view proposes a name built from the
    // document number, while the file goes to the path answered here.
    prompt.answerSaveFile(path);
    view->ToolButton9Click();
    EXPECT_TRUE(prompt.shown().back().text.endsWith(QStringLiteral("进货单0001.doc")));
    // QFileInfo reports 0 for a file that does not exist, so this proves both that the export was
    // written and that it has content.
    EXPECT_GT(QFileInfo(path).size(), 0);
}

namespace {

// The purchase return window as far as the view's "退  货" reaches it.
class ReturnProbe : public TForm, public PurchaseReturnStart {
public:
    void startFromPurchase(const PurchaseReturnSource& s) override {
        // Each start appends one joined line, so the list's length counts the starts. The line
        // count holds just the latest start, with -1 when no table was passed.
        started << QStringList{s.supplier, s.warehouse, s.number, s.buyer, s.note, s.freight, s.summary, s.total}.join(
            u'|');
        lines = s.lines ? s.lines->rowCount() : -1;
    }
    QStringList started;
    int lines = 0;
};

} // namespace

TEST_F(PurchaseViewTest, AReturnStartsFromADocumentWithItsHeaderAndLinesPostedOrNot) {
    posted(QStringLiteral("0001"));
    saveDocument(QStringLiteral("0002"), QStringLiteral("二仓"), false, Currency::fromInt(40), Currency());
    saveDocument(QStringLiteral("0003"), QStringLiteral("二仓"), true, Currency::fromInt(40), Currency(), {});
    // Registered under the return window's name before the view looks for it. The cast below is
    // valid because this factory creates a ReturnProbe.
    Forms::add(QStringLiteral("TJinHuoTuiBox"), std::type_index(typeid(ReturnProbe)), [] { return new ReturnProbe; });
    auto* probe = static_cast<ReturnProbe*>(Forms::byName(QStringLiteral("TJinHuoTuiBox")));
    show(QStringLiteral("0001"));
    ASSERT_TRUE(view->ToolButton6->isEnabled());
    // Thirteen ones and then a 0 deny just the fourteenth right, the one that the return needs.
    f->LoginQuanxian = QString(13, u'1') + u'0';
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    view->ToolButton6Click();
    f->LoginQuanxian.clear();
    view->ToolButton6Click();
    // The two empty fields are buyer and note, which this document lacks. The summary handed over
    // is 退货.
    EXPECT_EQ(probe->started, QStringList{"G01|二仓|0001|||0|退货|100"});
    EXPECT_EQ(probe->lines, 2);

    show(QStringLiteral("0003")); // no lines: nothing
    view->ToolButton6Click();
    // The count is still 1, so the press on the document without lines did not reach the probe.
    EXPECT_EQ(probe->started.size(), 1);
    show(QStringLiteral("0002")); // not yet posted
    ASSERT_FALSE(view->RzCheckBox1->isChecked());
    view->ToolButton6Click();
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // two strings.
    EXPECT_EQ(probe->started, (QStringList{"G01|二仓|0001|||0|退货|100", "G01|二仓|0002|||0|退货|40"}));
    EXPECT_EQ(probe->lines, 1);
}
