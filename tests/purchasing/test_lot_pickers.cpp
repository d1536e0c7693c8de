// The stock-lot picker and the chooser: the lot list and its filters (category tree,
// the warehouse tick, low stock hidden), the literal search, additions into the
// caller's line table and their redirection by a second caller while the picker is
// open, the grid layout, and the chooser's choice, Esc and the purchase document's
// path through it.
#include "PurchaseFixture.h"

#include "core/frames/LineTable.h"
#include "platform/Forms.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridLayoutFile.h"
#include "purchasing/TJinHuoDan.h"
#include "purchasing/TJinhuo_SelectProduct.h"
#include "purchasing/TSales_SelectPro.h"
#include "purchasing/TSelectoneForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

// The IDs of a query's rows in list order, joined by ",".
QString ids(const db::Query& q) {
    // An inactive query gives the same empty string as an open one with no rows, so an expected ""
    // alone does not show that a query ran.
    QStringList out;
    for (int r = 0; q.Active() && r < q.RecordCount(); ++r)
        out << q.value(r, q.fieldIndex(QStringLiteral("ID"))).toString();
    return out.join(u',');
}

// Seeds the lots and prepares a picker aimed at table a. The expected ID strings in the tests rely
// on the insertion order in SetUp, so a new lot belongs after the existing ones and must be added
// to the expected lists.
class LotPickersTest : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        execute(QStringLiteral("INSERT INTO 类别表 (类别名) VALUES ('水果'), ('干货')"));
        // IDs 1-7; listed by 仓库, 商品编号 the order is 7, 4, 5, 6, 1, 2, 3.
        lot("本仓库", "P1", "苹果", "水果", 5);
        // Quantities of 5, 0 and -1 are mixed across warehouses and categories, because hiding low
        // stock has to drop both the zero and the negative lots.
        lot("本仓库", "P2", "梨", "水果", 0);
        lot("本仓库", "P3", "桃", "干货", -1);
        lot("二仓", "P1", "苹果", "水果", -1);
        lot("二仓", "P3", "桃", "干货", 5);
        // The name holds %, ' and _ so that the search test can tell literal matching from SQL
        // wildcards and quoting.
        lot("二仓", "P4", "五折%'_装", "干货", 0);
        // A lot without a warehouse sorts first. Opening the picker lists it, while the text
        // search leaves it out.
        lot("", "P1", "苹果", "水果", 5);
        p = Forms::get<TSales_SelectPro>();
        p->TargetList = &a;
        p->Mode = QStringLiteral("采购退货");
        p->Cangku = QStringLiteral("本仓库");
    }
    // Barcode, mnemonic and prices are the same for every lot, so a search by code can match
    // several lots and an expected price identifies its source column: 进价 6, 单价 10, 批发价 8, 会员价 9.
    void lot(const char* warehouse, const char* code, const char* name, const char* category, int qty) {
        execute(
            QStringLiteral("INSERT INTO 库存表 (仓库, 进货单号, 商品编号, 品名, 规格, 条码, 助记码, 商品类别, 数量, "
                           "进价, 单价, 批发价, 会员价, 特价) VALUES (:p1, 'J1', :p2, :p3, '大', '69', 'ZJ', :p4, "
                           ":p5, 6, 10, 8, 9, 0)"),
            {QString::fromUtf8(warehouse), QString::fromUtf8(code), QString::fromUtf8(name),
             QString::fromUtf8(category), qty});
    }
    // Leaves the query on the wanted record, which the add button then takes. A failed ASSERT
    // returns from this helper alone; the calling test carries on.
    void goTo(db::Query& q, int id) {
        for (q.First(); !q.Eof() && q.asInteger(QStringLiteral("ID")) != id; q.Next()) {
        }
        ASSERT_EQ(q.asInteger(QStringLiteral("ID")), id);
    }
    // Gives each line as ID=quantity, so "5=2" is one line for lot 5 with quantity 2. A line
    // without a quantity shows the default Currency value.
    static QString lineText(const LineTable& t) {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.text(r, QStringLiteral("ID")) + u'=' +
                       t.number(r, QStringLiteral("shuliang")).value_or(Currency()).toString();
        return out.join(u',');
    }
    // Two callers' tables, so a test can show which one received a line and that the other stayed
    // as it was.
    LineTable a, b;
    TSales_SelectPro* p = nullptr;
};

TEST_F(LotPickersTest, ShowingListsTheLotsAndTheCategories) {
    const auto& o = p->options();
    EXPECT_EQ(p->windowTitle(), QStringLiteral("请选择一种库存商品 双击添加到销售商品列表"));
    EXPECT_EQ(p->RzTreeView1->toolTip(), QStringLiteral("请在【进货管理】->右边的【商品类别】自定义中添加"));
    EXPECT_EQ(o.layoutSection, QStringLiteral("Sale_Select1"));
    // Each pass must close the picker, since opening it while it is visible does not reload the
    // list.
    for (bool hide : {false, true}) {
        f->HideLowStock = hide;
        p->open();
        EXPECT_EQ(ids(*p->ADOQuery1), QString::fromUtf8(hide ? "7,5,1" : "7,4,5,6,1,2,3"));
        // The root node plus the two seeded categories. This is an ASSERT because the next lines
        // dereference the items.
        ASSERT_EQ(p->RzTreeView1->topLevelItemCount(), 3);
        EXPECT_EQ(p->RzTreeView1->topLevelItem(0)->text(0), QStringLiteral("所有库存"));
        EXPECT_EQ(p->RzTreeView1->topLevelItem(2)->text(0), QStringLiteral("干货"));
        // The footer follows the listed rows: 5+5+5 = 15 with low stock hidden, and 5+0-1-1+5+0+5
        // = 13 for the whole list.
        EXPECT_EQ(p->DBGridEh1->footerSum(p->DBGridEh1->columnByField(QStringLiteral("数量"))),
                  Currency::fromInt(hide ? 15 : 13));
        p->close();
    }
}

TEST_F(LotPickersTest, TreeAndWarehouseTickFilterTheLots) {
    f->HideLowStock = true;
    p->open();
    // No node selected: the tick changes nothing yet.
    p->RzCheckBox1->click();
    EXPECT_EQ(ids(*p->ADOQuery1), QStringLiteral("7,5,1"));

    struct Case {
        int node; // 0 所有库存, 1 水果, 2 干货
        bool ticked, hide;
        const char* ids;
    };
    // Hiding low stock takes effect only for a category without the tick: 水果 goes from 7,4,1,2 to
    // 7,1. Under 所有库存, or with the tick set, zero and negative lots stay listed, as in "1,2" where
    // lot 2 has quantity 0.
    const Case cases[] = {
        {0, false, false, "7,4,5,6,1,2,3"},
        {0, false, true, "7,4,5,6,1,2,3"},
        {0, true, false, "1,2,3"},
        {0, true, true, "1,2,3"},
        {1, false, false, "7,4,1,2"},
        {1, false, true, "7,1"},
        {1, true, false, "1,2"},
        {1, true, true, "1,2"},
        {2, false, false, "5,6,3"},
        {2, false, true, "5"},
        {2, true, false, "3"},
        {2, true, true, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.node << c.ticked << c.hide);
        f->HideLowStock = c.hide;
        p->RzTreeView1->setCurrentItem(p->RzTreeView1->topLevelItem(c.node));
        // The box is first set to the opposite state, because click() toggles it and so ends at
        // c.ticked. setChecked() does not emit clicked(), so the filter runs from the click.
        p->RzCheckBox1->setChecked(!c.ticked);
        p->RzCheckBox1->click(); // a click on the tick runs the tree click
        EXPECT_EQ(ids(*p->ADOQuery1), QString::fromUtf8(c.ids));
    }
    // Enter on a node moved to with the arrows filters as a click does.
    f->HideLowStock = false;
    p->RzCheckBox1->setChecked(false);
    p->RzTreeView1->setCurrentItem(p->RzTreeView1->topLevelItem(1));
    // Down moves from 水果 to 干货, and Return then applies that node without a mouse click.
    QTest::keyClick(p->RzTreeView1, Qt::Key_Down);
    QTest::keyClick(p->RzTreeView1, Qt::Key_Return);
    EXPECT_EQ(ids(*p->ADOQuery1), QStringLiteral("5,6,3"));
    f->HideLowStock = true;
    p->RzCheckBox1->setChecked(true);
    // A redirected warehouse is what the tick filters by.
    p->Cangku = QStringLiteral("二仓");
    p->RzTreeView1->setCurrentItem(p->RzTreeView1->topLevelItem(0));
    // Called directly because setChecked() and setCurrentItem() stand in for no click. Lots 4 and
    // 6 are listed despite HideLowStock, as the tick is set.
    p->RzTreeView1Click();
    EXPECT_EQ(ids(*p->ADOQuery1), QStringLiteral("4,5,6"));
    p->close();
    // Closing clears the tick, so the next opening does not start filtered by warehouse.
    EXPECT_FALSE(p->RzCheckBox1->isChecked());
}

TEST_F(LotPickersTest, SearchIsLiteralAndKeepsToWarehouseAndStock) {
    p->open();
    p->RzTreeView1->setCurrentItem(p->RzTreeView1->topLevelItem(1)); // plays no part
    struct Case {
        const char* text;
        bool ticked, hide;
        const char* ids;
    };
    // Lot 7 is missing throughout because it has no warehouse. "%" and "_" find just lot 6, whose
    // name contains them; as wildcards they would match the other lots too. " 桃 " matches after
    // trimming, and "p" and "zj" match upper-case codes.
    const Case cases[] = {
        {"", false, false, "4,5,6,1,2,3"}, // every lot with a warehouse, by warehouse
        {"", true, false, "1,2,3"},        {"", false, true, "5,1"},      {"%", false, false, "6"},
        {"_", false, false, "6"},          {"'", false, false, "6"},      {"%'_", false, false, "6"},
        {"5%", false, false, ""},          {" 桃 ", false, false, "5,3"}, {"p", true, false, "1,2,3"},
        {"zj", false, true, "5,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        f->HideLowStock = c.hide;
        // No click follows here: the search reads the tick itself when Return is pressed in the
        // edit.
        p->RzCheckBox1->setChecked(c.ticked);
        p->Edit1->setText(QString::fromUtf8(c.text));
        Q_EMIT p->Edit1->returnPressed();
        EXPECT_EQ(ids(*p->ADOQuery1), QString::fromUtf8(c.ids));
    }
}

TEST_F(LotPickersTest, AddingWritesIntoTheCallersTableAndASecondCallerRedirectsIt) {
    p->open();
    goTo(*p->ADOQuery1, 5);
    p->FlatButton2Click();
    // The button and the double-click add the same lot, which raises one line to 2 instead of
    // making a second. The picker stays open for further additions, unlike the chooser.
    Q_EMIT p->DBGridEh1->rowDoubleClicked(p->DBGridEh1->currentRow());
    EXPECT_EQ(lineText(a), QStringLiteral("5=2"));
    EXPECT_EQ(a.number(0, QStringLiteral("danjia")), Currency::fromInt(10)); // 采购退货: 单价 and 进价
    EXPECT_EQ(a.number(0, QStringLiteral("shijia")), Currency::fromInt(6));
    EXPECT_TRUE(p->isVisible());

    // A second caller while the picker is open: its fields, no reload.
    lot("本仓库", "P9", "新", "水果", 1);
    p->TargetList = &b;
    p->Mode = QStringLiteral("销售退货");
    p->Cangku = QStringLiteral("二仓");
    p->open();
    // Lot 8 was inserted after the list was read, so its absence proves that the second open()
    // kept the rows. The new target still applies: the next addition goes to b.
    EXPECT_EQ(ids(*p->ADOQuery1), QStringLiteral("7,4,5,6,1,2,3"));
    goTo(*p->ADOQuery1, 1);
    p->FlatButton2Click();
    EXPECT_EQ(lineText(a), QStringLiteral("5=2"));
    EXPECT_EQ(lineText(b), QStringLiteral("1=1"));
    EXPECT_EQ(b.number(0, QStringLiteral("huiyuanjia")), Currency::fromInt(9));

    // An empty list adds nothing; a table that is gone is not written.
    p->Edit1->setText(QStringLiteral("无此"));
    p->FlatButton1Click();
    p->FlatButton2Click();
    EXPECT_EQ(lineText(b), QStringLiteral("1=1"));
    {
        // The table is destroyed at the end of this block while the picker still points to it, and
        // TargetList then reads as null.
        LineTable gone;
        p->TargetList = &gone;
    }
    // The search is cleared so that there are rows to add again; what stops the addition is then
    // the missing table, not an empty list.
    p->Edit1->clear();
    p->FlatButton1Click();
    p->FlatButton2Click();
    EXPECT_TRUE(p->TargetList.isNull());

    // Closed and opened again, the list is read anew.
    p->FlatButton3Click();
    EXPECT_FALSE(p->isVisible());
    p->open();
    EXPECT_EQ(ids(*p->ADOQuery1), QStringLiteral("7,4,5,6,1,2,3,8"));
}

TEST_F(LotPickersTest, GridLayoutIsSavedOnCloseAndRestoredOnShow) {
    p->open();
    const int name = p->DBGridEh1->columnByField(QStringLiteral("品名"));
    p->DBGridEh1->setColumnWidth(name, 222);
    p->close();
    GridLayoutFile file;
    file.load();
    EXPECT_TRUE(file.hasSection(QStringLiteral("Sale_Select1")));
    // Width 50 is set after the save, so finding 222 again shows that open() restored the stored
    // layout and did not merely keep the grid's last state.
    p->DBGridEh1->setColumnWidth(name, 50);
    p->open();
    EXPECT_EQ(p->DBGridEh1->columnWidth(name), 222);
}

// Reuses the seeded lots and adds the chooser, which loads its rows from Lookup when it is opened.
// The base SetUp has to run first to create those lots.
class ChooserTest : public LotPickersTest {
protected:
    void SetUp() override {
        LotPickersTest::SetUp();
        c = Forms::get<TSelectoneForm>();
    }
    // The caller's lookup of the lots of one barcode in a warehouse, as a quick-entry box hands it over.
    void lookup(const char* warehouse, const char* barcode = "69") {
        c->Lookup = {QStringLiteral("条码"), QString::fromUtf8(barcode), QString::fromUtf8(warehouse), false, false};
    }
    // Sends one half of a key stroke straight to the grid's view. Press and release are separate
    // because the chooser takes Enter on the press and Esc on the release.
    void key(QEvent::Type type, int k) {
        QKeyEvent e(type, k, Qt::NoModifier);
        QApplication::sendEvent(c->DBGridEh1->view(), &e);
    }
    TSelectoneForm* c = nullptr;
};

TEST_F(ChooserTest, EnterOrDoubleClickChoosesAndClosesEscClosesWithoutAChoice) {
    EXPECT_EQ(c->windowTitle(), QStringLiteral("该编码存在多种，请选择一种商品"));
    // In 收银台 mode this setting names the price column, so danjia becomes 9 from 会员价 and not 10
    // from 单价.
    f->PosPriceCol = QStringLiteral("会员价");
    lookup("二仓");
    c->TargetList = &a;
    c->Mode = QStringLiteral("收银台");
    c->open();
    ASSERT_EQ(ids(*c->ADOQuery1), QStringLiteral("4,5,6"));
    EXPECT_EQ(c->DBGridEh1->footerValue(0), QStringLiteral("合计："));
    // Rows count from 0, so row 1 of 4,5,6 is lot 5.
    c->DBGridEh1->setCurrentRow(1);
    key(QEvent::KeyPress, Qt::Key_Return);
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(lineText(a), QStringLiteral("5=1"));
    EXPECT_EQ(a.number(0, QStringLiteral("danjia")), Currency::fromInt(9));

    // The same lot again only raises its line.
    c->open();
    goTo(*c->ADOQuery1, 5);
    Q_EMIT c->DBGridEh1->rowDoubleClicked(c->DBGridEh1->currentRow());
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(lineText(a), QStringLiteral("5=2"));

    // Esc released anywhere: closed, nothing added.
    c->open();
    key(QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(lineText(a), QStringLiteral("5=2"));
}

TEST_F(ChooserTest, AnEmptyListDoesNothingAndASecondLookupWhileOpenKeepsTheFirstRows) {
    lookup("本仓库", "NONE");
    c->TargetList = &a;
    c->Mode = QStringLiteral("全款销售");
    c->open();
    // With no row to choose, the double-click must neither add a line nor close the chooser.
    c->DBGridEh1DblClick();
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(a.rowCount(), 0);
    c->close();

    lookup("本仓库");
    c->open();
    lookup("二仓");
    c->TargetList = &b;
    c->Mode = QStringLiteral("欠款销售");
    c->open();
    // The rows still come from the first lookup, 本仓库, but the choice goes to the second caller's
    // table: lot 1 lands in b and a stays empty.
    EXPECT_EQ(ids(*c->ADOQuery1), QStringLiteral("1,2,3"));
    c->DBGridEh1DblClick();
    EXPECT_EQ(lineText(b), QStringLiteral("1=1"));
    EXPECT_EQ(a.rowCount(), 0);
}

TEST_F(ChooserTest, ThePurchaseDocumentsAmbiguousCodeBecomesAProductLine) {
    auto* doc = Forms::get<TJinHuoDan>();
    doc->FormShow();
    doc->FlatComboBox1->setCurrentText(QStringLiteral("G01"));
    LineTable& t = *doc->MemTableEh1;
    // P3 first comes by the product picker, without an ID.
    auto* jin = Forms::get<TJinhuo_SelectProduct>();
    jin->open();
    jin->Edit1->setText(QStringLiteral("P3"));
    jin->FlatButton1Click();
    ASSERT_EQ(jin->ADOQuery1->RecordCount(), 1);
    jin->FlatButton2Click();
    jin->close();
    ASSERT_EQ(t.rowCount(), 1);

    // With this setting on, a code that fits several products opens the chooser instead of adding
    // a line directly.
    f->SameCodePrompt = true;
    doc->quickEntry(QStringLiteral("条码"), QStringLiteral("6900")); // P2 and P3
    ASSERT_TRUE(c->isVisible());
    EXPECT_EQ(c->Mode, QStringLiteral("新进货单"));
    ASSERT_EQ(c->ADOQuery1->RecordCount(), 2);
    c->ADOQuery1->setRecNo(1); // P3
    // Key_Enter is the keypad key; the earlier test covers Key_Return.
    key(QEvent::KeyPress, Qt::Key_Enter);
    EXPECT_FALSE(c->isVisible());
    ASSERT_EQ(t.rowCount(), 2); // a second line: the first has no ID
    const int r = 1;
    EXPECT_EQ(t.text(r, QStringLiteral("商品编号")), QStringLiteral("P3"));
    // The ID comes from the product table here, not from a stock lot, and it is what later choices
    // are matched by.
    EXPECT_EQ(t.text(r, QStringLiteral("ID")), scalar(QStringLiteral("SELECT ID FROM 商品表 WHERE 商品编号 = 'P3'")));
    EXPECT_EQ(t.number(r, QStringLiteral("huiyuanjia")), Currency::parse(QStringLiteral("7.5")));
    EXPECT_EQ(t.number(r, QStringLiteral("danjia")), Currency::fromInt(8));
    EXPECT_EQ(t.number(r, QStringLiteral("shijia")), Currency::fromInt(5));
    // A product row belongs to no lot, so these columns must be null and not merely empty or zero.
    for (const char* empty : {"cangku", "tejia", "jinhuodanhao"})
        EXPECT_TRUE(t.get(r, QString::fromUtf8(empty)).isNull()) << empty;

    // Chosen once more, the line of that ID grows.
    doc->quickEntry(QStringLiteral("条码"), QStringLiteral("6900"));
    c->ADOQuery1->setRecNo(1);
    c->DBGridEh1DblClick();
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.number(r, QStringLiteral("shuliang")), Currency::fromInt(2));
}

} // namespace
