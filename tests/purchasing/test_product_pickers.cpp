// The product pickers: the general picker returning a code into the caller's edit or
// writing a bill-of-materials row, its mode lasting one opening; the purchase picker
// filling the purchase document's lines, the last purchase price of the document's
// supplier, "列表全部添加", the category and supplier filter; searches taken literally.
#include "PurchaseFixture.h"

#include "core/frames/LineTable.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "purchasing/TJinHuoDan.h"
#include "purchasing/TJinhuo_SelectProduct.h"
#include "purchasing/TSelectProForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

// The codes of a query's rows, joined by ",".
QString codes(const db::Query& q) {
    // Rows are read by index in the query's own order, so a test can compare the result with a
    // fixed text. No rows give an empty string, which is what the "5%" search expects.
    QStringList out;
    for (int r = 0; r < q.RecordCount(); ++r)
        out << q.value(r, q.fieldIndex(QStringLiteral("商品编号"))).toString();
    return out.join(u',');
}

// Spreads four products over two categories and two suppliers: P1 水果/G01, P2 水果/G02, P3 干货/G01, P4
// 干货 with no supplier set here. The filter cases below rely on exactly this layout.
class ProductPickersTest : public PurchaseFixture {
protected:
    // The base SetUp has to run first, because the updates below change P1, P2 and P3, which this
    // class does not insert itself.
    void SetUp() override {
        PurchaseFixture::SetUp();
        execute(QStringLiteral("INSERT INTO 类别表 (类别名) VALUES ('水果'), ('干货')"));
        // P1 gets a different number in each of these price, discount and rate columns, so a value
        // landing in the wrong line column shows up in the column test.
        execute(QStringLiteral("UPDATE 商品表 SET 进价 = 5.1, 单价 = 8.2, 批发价 = 7.3, 会员价 = 7.4, 默认折扣 = 0.9, "
                               "提成率 = 0.05, 品牌 = '红星', 备注 = '甜', 商品类别 = '水果', 供应商编号 = 'G01' "
                               "WHERE 商品编号 = 'P1'"));
        execute(QStringLiteral("UPDATE 商品表 SET 商品类别 = '水果', 供应商编号 = 'G02' WHERE 商品编号 = 'P2'"));
        execute(QStringLiteral("UPDATE 商品表 SET 商品类别 = '干货', 供应商编号 = 'G01' WHERE 商品编号 = 'P3'"));
        // The name holds %, ' and _ so that a search for one of them finds P4 alone; taken as a
        // wildcard, "%" would match the whole list.
        addProduct("P4", "五折%'_装", "WZ", "6904");
        execute(QStringLiteral("UPDATE 商品表 SET 商品类别 = '干货' WHERE 商品编号 = 'P4'"));
        doc = Forms::get<TJinHuoDan>();
        doc->FormShow();
        // The supplier has to be chosen before the purchase picker is used: its supplier filter
        // and the last purchase price both depend on the document standing on G01.
        doc->FlatComboBox1->setCurrentText(QStringLiteral("G01"));
        sel = Forms::get<TSelectProForm>();
        jin = Forms::get<TJinhuo_SelectProduct>();
    }
    LineTable& lines() { return *doc->MemTableEh1; }
    // Opens the general picker as the code-returning callers do.
    void openGeneral(QLineEdit* target, TForm* caller) {
        // The caller may be null, as in the search test, when no choice is going to be made. Mode
        // is not set here; a test sets it after opening and before choosing.
        sel->TargetEdit = target;
        sel->CallerForm = caller;
        sel->SqlText->setSql(QStringLiteral("SELECT * FROM 商品表 ORDER BY ID"));
        sel->open();
    }
    // Moves the purchase picker's list to the product of that code.
    void goTo(const QString& code) {
        db::Query& q = *jin->ADOQuery1;
        // The walk stops on the match or at the end of the list; the check below tells the two
        // apart. A failed ASSERT leaves only this helper, not the test that called it.
        for (q.First(); !q.Eof() && q.asString(QStringLiteral("商品编号")) != code; q.Next()) {
        }
        ASSERT_EQ(q.asString(QStringLiteral("商品编号")), code);
    }
    TJinHuoDan* doc = nullptr;
    TSelectProForm* sel = nullptr;
    TJinhuo_SelectProduct* jin = nullptr;
};

// The cases build on each other: the box and the 商品来源表 rows carry over, so the row count runs 0,
// 1, 2, 2 and reordering the cases changes what each must expect.
TEST_F(ProductPickersTest, GeneralPickerReturnsTheCodeOrWritesAComponentAndForgetsItsMode) {
    QLineEdit box;
    TForm caller;
    struct Case {
        const char* mode; // nullptr: the caller leaves Mode as it is
        const char* product;
        const char *text, *hint, *keyword; // the box afterwards
        int sourceRows;                    // 商品来源表 rows of P9 afterwards
    };
    const Case cases[] = {
        {"", "P2", "P2", "梨", "6900", 0},
        {"添加商品来源", "P3", "P2", "梨", "6900", 1}, // the box keeps the previous code
        {"添加商品来源", "P3", "P2", "梨", "6900", 2}, // the same component again: a second row
        {nullptr, "P1", "P1", "苹果", "6901", 2},      // a caller setting only the box gets the code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        openGeneral(&box, &caller);
        // With nullptr the Mode left by the previous opening stays in force. The case before used
        // 添加商品来源, so had that mode survived, the last case would write a third row and leave P2 in
        // the box.
        if (c.mode)
            sel->Mode = QString::fromUtf8(c.mode);
        // Set in the code-returning cases too, where the unchanged row count shows that the number
        // alone writes nothing.
        sel->ChengpinBianhao = QStringLiteral("P9");
        sel->Edit1->setText(QString::fromUtf8(c.product));
        sel->FlatButton1Click();
        // The search must leave a single row, so that the choice in the next step can only be the
        // product of this case.
        ASSERT_EQ(codes(*sel->ADOQuery1), QString::fromUtf8(c.product));
        sel->FlatButton2Click();
        EXPECT_FALSE(sel->isVisible());
        EXPECT_TRUE(sel->Mode.isEmpty());
        EXPECT_EQ(box.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(box.toolTip(), QString::fromUtf8(c.hint));
        EXPECT_EQ(box.property(TSelectProForm::helpKeywordProperty()).toString(), QString::fromUtf8(c.keyword));
        EXPECT_EQ(count(QStringLiteral("商品来源表"), QStringLiteral("成品编号 = 'P9'")), c.sourceRows);
    }
    // The test does not show the caller itself, so its being visible comes from the picker.
    EXPECT_TRUE(caller.isVisible());
    // Two rows exist by now and this reads the first. Its quantity is still 1, because adding the
    // same component again made a second row instead of raising this one.
    EXPECT_EQ(row(QStringLiteral("SELECT 成品编号, 商品编号, 品名, 规格, 单位, 数量 FROM 商品来源表 ORDER BY 编号")),
              QStringLiteral("P9|P3|桃|大|个|1"));

    // Closed without a choice, the mode is forgotten as well and nothing is written.
    openGeneral(&box, &caller);
    sel->Mode = QStringLiteral("添加商品来源");
    sel->FlatButton3Click();
    EXPECT_TRUE(sel->Mode.isEmpty());
    EXPECT_EQ(box.text(), QStringLiteral("P1"));
}

TEST_F(ProductPickersTest, PurchasePickerFillsEveryLineColumnAndRaisesTheQuantityOfTheSameProduct) {
    // For P1, G01 has 4.4 and then 4.6, so the last price is 4.6. The later 9.9 belongs to G02 and
    // must not be taken although it is the newest P1 row.
    execute(QStringLiteral("INSERT INTO 采购明细记录表 (单号, 商号, 商品编号, 进价) VALUES ('J1', 'G01', 'P1', 4.4), "
                           "('J2', 'G01', 'P1', 4.6), ('J3', 'G02', 'P1', 9.9), ('J4', 'G02', 'P2', 3)"));
    jin->open();
    goTo(QStringLiteral("P1"));
    jin->FlatButton2Click();
    ASSERT_EQ(lines().rowCount(), 1);
    // A new line starts with quantity 1 and carries 5.1 in both jinjia and shijia; the discount of
    // 0.9 is copied into its own column and not taken off either price.
    const std::pair<const char*, const char*> expected[] = {
        {"商品编号", "P1"}, {"pinming", "苹果"},   {"guige", "大"},     {"tiaoma", "6901"}, {"danwei", "个"},
        {"shuliang", "1"},  {"danjia", "8.2"},     {"jinjia", "5.1"},   {"shijia", "5.1"},  {"gybianhao", "G01"},
        {"zjma", "PG"},     {"leibie", "水果"},    {"scjinjia", "4.6"}, {"pinpai", "红星"}, {"beizhu", "甜"},
        {"pifajia", "7.3"}, {"huiyuanjia", "7.4"}, {"zhekou", "0.9"},   {"ticheng", "0.05"}};
    for (const auto& [field, value] : expected) {
        const QString name = QString::fromUtf8(field);
        const int f = lines().fieldIndex(name);
        // An empty number column would read as 0 here. None of the expected numbers is 0, so it
        // still fails the comparison.
        const QString got = lines().kind(f) == LineTable::Kind::Number
                                ? lines().number(0, name).value_or(Currency()).toString()
                                : lines().text(0, name);
        EXPECT_EQ(got, QString::fromUtf8(value)) << field;
    }
    // The line has no ID of its own yet; the product's ID goes into productField() instead, and
    // the two must not be mixed up.
    EXPECT_TRUE(lines().get(0, QStringLiteral("ID")).isNull());
    // The product the line names, for the posting to take its code from.
    EXPECT_EQ(lines().text(0, TJinHuoDan::productField()),
              scalar(QStringLiteral("SELECT ID FROM 商品表 WHERE 商品编号 = 'P1'")));

    // Twice gives 2; after the user typed 5, one more gives 6.
    jin->FlatButton2Click();
    EXPECT_EQ(lines().number(0, QStringLiteral("shuliang")), Currency::fromInt(2));
    lines().set(0, QStringLiteral("shuliang"), QStringLiteral("5"));
    jin->FlatButton2Click();
    EXPECT_EQ(lines().number(0, QStringLiteral("shuliang")), Currency::fromInt(6));
    EXPECT_EQ(lines().rowCount(), 1);

    // P2 was bought only from G02: no last price from G01.
    goTo(QStringLiteral("P2"));
    jin->FlatButton2Click();
    ASSERT_EQ(lines().rowCount(), 2);
    // No value, not 0: a product without an earlier purchase from this supplier has to differ from
    // one bought at a price of zero.
    EXPECT_EQ(lines().number(1, QStringLiteral("scjinjia")), std::nullopt);
    EXPECT_TRUE(jin->isVisible());
}

TEST_F(ProductPickersTest, AddingTheWholeListRaisesTheLineThatIsThereAndAppendsTheOthers) {
    jin->open();
    jin->RzTreeView1->setCurrentItem(jin->RzTreeView1->topLevelItem(0));
    jin->RzCheckBox1->setChecked(true); // G01's products: P1, P3
    // The handler is called directly because setting the current item and the check box from code
    // emits no click on the tree.
    jin->RzTreeView1Click();
    ASSERT_EQ(codes(*jin->ADOQuery1), QStringLiteral("P1,P3"));
    jin->RzCheckBox1->setChecked(false);
    jin->RzTreeView1Click();
    ASSERT_EQ(codes(*jin->ADOQuery1), QStringLiteral("P1,P2,P3,P4"));
    goTo(QStringLiteral("P3"));
    jin->FlatButton2Click();
    jin->FlatButton3Click();
    QStringList got;
    for (int r = 0; r < lines().rowCount(); ++r)
        got << lines().text(r, QStringLiteral("商品编号")) + u'=' +
                   lines().number(r, QStringLiteral("shuliang")).value_or(Currency()).toString();
    EXPECT_EQ(got.join(u','), QStringLiteral("P3=2,P1=1,P2=1,P4=1"));
    // goTo had put the cursor on P3; after the whole list was added it must stand at record 0.
    EXPECT_EQ(jin->ADOQuery1->RecNo(), 0);
}

TEST_F(ProductPickersTest, PurchasePickerFiltersByCategoryAndSupplierAndShowsTheStock) {
    // Two warehouses hold 3 and 4 of P1, so the list must show their sum, 7. P2 has no stock row,
    // and its figure stays null instead of becoming 0.
    execute(QStringLiteral("INSERT INTO 库存表 (仓库, 商品编号, 品名, 数量) VALUES ('本仓库', 'P1', '苹果', 3), "
                           "('二仓', 'P1', '苹果', 4)"));
    jin->open();
    ASSERT_EQ(jin->RzTreeView1->topLevelItemCount(), 3);
    EXPECT_EQ(jin->RzTreeView1->topLevelItem(0)->text(0), QStringLiteral("所有商品"));
    EXPECT_EQ(jin->RzTreeView1->topLevelItem(1)->text(0), QStringLiteral("水果"));
    goTo(QStringLiteral("P1"));
    EXPECT_EQ(jin->ADOQuery1->asCurrency(QStringLiteral("库存数")), Currency::fromInt(7));
    goTo(QStringLiteral("P2"));
    EXPECT_TRUE(jin->ADOQuery1->isNull(QStringLiteral("库存数")));

    struct Case {
        int node;
        bool supplierOnly;
        const char* codes;
    };
    // Node 1 with the supplier filter drops P2, which belongs to G02; node 2 with it drops P4,
    // which has no supplier. The last case lifts the filter again and P4 must come back.
    const Case cases[] = {{1, false, "P1,P2"}, {1, true, "P1"}, {2, true, "P3"}, {2, false, "P3,P4"}};
    for (const Case& c : cases) {
        jin->RzTreeView1->setCurrentItem(jin->RzTreeView1->topLevelItem(c.node));
        jin->RzCheckBox1->setChecked(c.supplierOnly);
        jin->RzTreeView1Click();
        EXPECT_EQ(codes(*jin->ADOQuery1), QString::fromUtf8(c.codes)) << c.node << c.supplierOnly;
    }
}

TEST_F(ProductPickersTest, ThePurchaseDocumentHandsThePickerTheWholeProductList) {
    // A statement another caller left is replaced by the document's own.
    jin->SqlText->setSql(QStringLiteral("SELECT * FROM 商品表 WHERE 商品编号 = :k"));
    jin->SqlText->setParam(QStringLiteral("k"), QStringLiteral("P2"));
    doc->ToolButton9Click();
    ASSERT_TRUE(jin->isVisible());
    EXPECT_EQ(jin->SqlText->sql(), TJinhuo_SelectProduct::productListSql());
    // The old value for k has to go together with the old statement, since the document's list has
    // no such parameter.
    EXPECT_TRUE(jin->SqlText->params().empty());
    EXPECT_EQ(codes(*jin->ADOQuery1), QStringLiteral("P1,P2,P3,P4"));
    EXPECT_TRUE(jin->ADOQuery1->hasField(QStringLiteral("库存数")));
}

TEST_F(ProductPickersTest, SearchTextIsTakenLiterally) {
    QLineEdit box;
    openGeneral(&box, nullptr);
    jin->open();
    struct Case {
        const char* text;
        const char* codes;
    };
    // The padded " '_装 " shows that surrounding blanks are trimmed, and "p" that case is ignored:
    // P4 contains that letter only in its code. "5%" finds nothing because P4's name has 五 before
    // 折, not the digit.
    const Case cases[] = {{"%", "P4"}, {"_", "P4"}, {"%'", "P4"}, {" '_装 ", "P4"}, {"5%", ""}, {"p", "P1,P2,P3,P4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sel->Edit1->setText(QString::fromUtf8(c.text));
        sel->FlatButton1Click();
        EXPECT_EQ(codes(*sel->ADOQuery1), QString::fromUtf8(c.codes));
        jin->Edit1->setText(QString::fromUtf8(c.text));
        jin->FlatButton1Click();
        EXPECT_EQ(codes(*jin->ADOQuery1), QString::fromUtf8(c.codes));
    }
}

} // namespace
