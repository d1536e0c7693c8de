// The cash register's stock picker and the customer picker: their lists, searches and
// trees, and what a choice writes into the caller.
#include "CashRegisterFixture.h"

#include "core/RecordFields.h"
#include "core/TAdd_Data_Form.h"
#include "sales/TSelectKeHuForm.h"
#include "sales/TSelectProduct2Tabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Three lots cover the cases the pickers tell apart: P1 in the register's warehouse, P2 there too
// but with 0 where the others have 10 and 4, and P3 in 二仓. Changing one of them shifts the
// expected lists and totals of several tests below.
class SalesPickersTest : public CashRegisterFixture {
protected:
    void SetUp() override {
        CashRegisterFixture::SetUp();
        apple = addLot("P1", "苹果", "6901", "PG", "10", "8");
        pear = addLot("P2", "梨", "6902", "LI", "0", "3.5", "2", false, "本仓库", "鲜果");
        orange = addLot("P3", "橙子", "6903", "CZ", "4", "4", "2", false, "二仓");
        execute(QStringLiteral("INSERT INTO 类别表 (类别名) VALUES ('水果'), ('鲜果')"));
        showRegister();
    }
    // The 商品编号 of the listed rows, in order.
    static QString listed(const db::Query& q) {
        // The codes are joined in row order, so a comparison checks sorting as well as content. An
        // empty result gives an empty string, which the cases write as "".
        QStringList codes;
        for (int r = 0; r < q.RecordCount(); ++r)
            codes << q.value(r, q.fieldIndex(QStringLiteral("商品编号"))).toString();
        return codes.join(u',');
    }
    static void clickNode(QTreeWidget* tree, const QString& text) {
        // Without Qt::MatchRecursive, findItems looks at top-level nodes only. The ASSERT leaves
        // just this helper when it fails; the calling test goes on.
        const auto found = tree->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        // Setting the current item and its selection emits no click, so each test calls
        // RzTreeView1Click itself afterwards.
        tree->setCurrentItem(found.first());
        found.first()->setSelected(true);
    }
    // The ids that addLot returns. The merged stock check compares orange with the ID column of a
    // register line.
    qint64 apple = 0, pear = 0, orange = 0;
};

} // namespace

TEST_F(SalesPickersTest, StockPickerListsSearchesAndFollowsTheBox) {
    auto* p = Forms::get<TSelectProduct2Tabel>();
    p->FormShow();
    EXPECT_EQ(p->windowTitle(), QStringLiteral("请选择商品 添加到收银台"));
    EXPECT_TRUE(p->RzCheckBox1->isChecked());
    // P3 is missing because the ticked box limits the list to the register's own warehouse. P2
    // stays listed despite its 0, since HideLowStock is not set here.
    EXPECT_EQ(listed(*p->ADOQuery1), QStringLiteral("P1,P2"));
    // One node for all stock plus the two categories that SetUp inserts.
    ASSERT_EQ(p->RzTreeView1->topLevelItemCount(), 3);
    EXPECT_EQ(p->RzTreeView1->topLevelItem(0)->text(0), QStringLiteral("所有库存"));

    struct Case {
        bool ticked;
        const char* search;
        const char* codes;
    };
    // The text is matched against several columns: "69" finds barcodes, "cz" finds the code CZ in
    // spite of its case, and "梨" finds a name. "橙" with the box ticked finds nothing because P3
    // lies in 二仓, so the box and the text apply together.
    const Case searches[] = {{true, "", "P1,P2"}, {false, "", "P3,P1,P2"}, {true, "69", "P1,P2"},
                             {false, "cz", "P3"}, {true, "橙", ""},        {false, "梨", "P2"}};
    for (const Case& c : searches) {
        SCOPED_TRACE(std::string(c.search) + (c.ticked ? " ticked" : ""));
        // setChecked does not emit clicked, so the click handler is called by hand.
        p->RzCheckBox1->setChecked(c.ticked);
        p->RzCheckBox1Click();
        p->Edit1->setText(QString::fromUtf8(c.search));
        p->FlatButton1Click();
        EXPECT_EQ(listed(*p->ADOQuery1), QString::fromUtf8(c.codes));
    }

    struct TreeCase {
        bool ticked;
        bool hideLowStock;
        const char* node;
        const char* codes;
    };
    // HideLowStock drops P2 from 鲜果 while the box is off, but not while it is ticked. The first
    // case expects all three lots although Edit1 still held "梨" after the searches, so leftover
    // text does not narrow a node.
    const TreeCase nodes[] = {
        {false, false, "所有库存", "P3,P1,P2"}, {false, false, "鲜果", "P2"}, {false, true, "鲜果", ""},
        {true, false, "所有库存", "P1,P2"},     {true, true, "鲜果", "P2"},   {true, false, "水果", "P1"}};
    for (const TreeCase& c : nodes) {
        SCOPED_TRACE(std::string(c.node) + (c.ticked ? " ticked" : ""));
        // RzCheckBox1Click is left out here on purpose of the check: the node click has to read
        // the state of the box itself.
        p->RzCheckBox1->setChecked(c.ticked);
        f->HideLowStock = c.hideLowStock;
        clickNode(p->RzTreeView1, QString::fromUtf8(c.node));
        p->RzTreeView1Click();
        EXPECT_EQ(listed(*p->ADOQuery1), QString::fromUtf8(c.codes));
    }

    // The next show lists the cash-register warehouse whatever the box shows.
    p->RzCheckBox1->setChecked(false);
    p->FormClose();
    // Before this show the list held P1 alone, from the 水果 node. Getting P1,P2 back shows that
    // neither the node nor the cleared box carries over.
    p->FormShow();
    EXPECT_EQ(listed(*p->ADOQuery1), QStringLiteral("P1,P2"));
}

TEST_F(SalesPickersTest, StockPickerAddsLotsToTheCashRegister) {
    auto* p = Forms::get<TSelectProduct2Tabel>();
    p->FormShow();
    p->RzCheckBox1->setChecked(false);
    p->RzCheckBox1Click(); // P3 (二仓), P1, P2
    // Rows count from 0 in the order P3, P1, P2. Three picks of P1 must fall into one line with
    // quantity 3, and lines keep the order in which their lots were first picked.
    for (int row : {1, 1, 1, 0, 2}) {
        p->ADOQuery1->setRecNo(row);
        p->FlatButton2Click();
    }
    EXPECT_EQ(lines(), QStringLiteral("P1 x 3 @ 8, P3 x 1 @ 4, P2 x 1 @ 3.5"));
    // 3 x 8 + 1 x 4 + 1 x 3.5 = 31.5.
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("31.5"));
    // A lot of another warehouse keeps its own warehouse, or the register's with merged stock.
    EXPECT_EQ(t().text(1, QStringLiteral("cangku")), QStringLiteral("二仓"));
    EXPECT_EQ(t().text(1, QStringLiteral("jinhuodanhao")), QStringLiteral("JH3"));
    f->MergeStock = true;
    // With the lines cleared, the next pick lands in row 0, and the count of 1 at the end of the
    // test refers to that line.
    t().clear();
    p->ADOQuery1->setRecNo(0);
    p->FlatButton2Click();
    EXPECT_EQ(t().text(0, QStringLiteral("cangku")), QStringLiteral("本仓库"));
    // The line shows the register's warehouse but still refers to the 二仓 lot by its ID.
    EXPECT_EQ(t().text(0, QStringLiteral("ID")), QString::number(orange));

    // An empty list adds nothing.
    p->Edit1->setText(QStringLiteral("无此商品"));
    p->FlatButton1Click();
    p->FlatButton2Click();
    EXPECT_EQ(t().rowCount(), 1);
}

TEST_F(SalesPickersTest, TheCashRegisterOpensTheStockPickerOnItsCode) {
    auto* p = Forms::get<TSelectProduct2Tabel>();
    w->RzButtonEdit2->setText(QStringLiteral("梨"));
    // The button hands the text of the box to the picker, which searches with it at once instead
    // of listing all the stock.
    w->RzButtonEdit2ButtonClick();
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->Edit1->text(), QStringLiteral("梨"));
    EXPECT_EQ(listed(*p->ADOQuery1), QStringLiteral("P2"));
    // Closed here so that the next isVisible check proves a second opening.
    p->close();

    // A code that finds no lot opens it by itself with the setting on.
    f->PosAutoSearch = true;
    // 6903 belongs to P3 in 二仓, so the scan finds no lot for the register. The picker opens with
    // the code filled in, but its list is empty for the same reason and no line is added.
    scan(QStringLiteral("条码"), QStringLiteral("6903"));
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->Edit1->text(), QStringLiteral("6903"));
    EXPECT_EQ(listed(*p->ADOQuery1), QString());
    EXPECT_EQ(t().rowCount(), 0);
    p->close();
}

TEST_F(SalesPickersTest, CustomerPickerListsMembersOnlyWhenAskedFor) {
    // 会员 is not inserted as a type, yet the tree is expected to show it, directly after 所有客户.
    execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('客户类型', '批发'), ('客户类型', '零售')"));
    addCustomer("C01", "甲店", "批发", "1");
    addCustomer("M01", "张三", "会员", "0.9");
    addCustomer("C02", "乙店", "零售", "1");
    auto* k = Forms::get<TSelectKeHuForm>();
    k->FormShow();
    EXPECT_EQ(k->windowTitle(), QStringLiteral("请选择一个客户"));
    QStringList nodes;
    for (int i = 0; i < k->RzTreeView1->topLevelItemCount(); ++i)
        nodes << k->RzTreeView1->topLevelItem(i)->text(0);
    EXPECT_EQ(nodes.join(u','), QStringLiteral("所有客户,会员,批发,零售"));
    // Reads the live query on each call, so one lambda serves every step below.
    auto codes = [k] {
        QStringList out;
        for (int r = 0; r < k->ADOQuery1->RecordCount(); ++r)
            out << k->ADOQuery1->value(r, k->ADOQuery1->fieldIndex(QStringLiteral("客户编号"))).toString();
        return out.join(u',');
    };
    // The first list leaves out M01. Members appear after a click on 会员 or on 所有客户, or through a
    // search.
    EXPECT_EQ(codes(), QStringLiteral("C01,C02"));
    const std::pair<const char*, const char*> clicks[] = {
        {"会员", "M01"}, {"零售", "C02"}, {"所有客户", "C01,M01,C02"}};
    for (const auto& [node, expected] : clicks) {
        clickNode(k->RzTreeView1, QString::fromUtf8(node));
        k->RzTreeView1Click();
        EXPECT_EQ(codes(), QString::fromUtf8(expected)) << node;
    }
    k->Edit1->setText(QStringLiteral("张"));
    k->FlatButton1Click();
    EXPECT_EQ(codes(), QStringLiteral("M01"));
    // Activation reads the list again with its selection.
    addCustomer("M02", "张四", "会员", "0.8");
    // M02 was written behind the picker's back. The result must keep the search for 张, so C01 and
    // C02 stay out while the new member comes in.
    k->FormActivate();
    EXPECT_EQ(codes(), QStringLiteral("M01,M02"));
}

TEST_F(SalesPickersTest, CustomerChoiceIntoAnEditLabelAndDiscount) {
    addCustomer("C01", "甲店", "批发", "0.85", "88.5");
    // Two posted, unpaid sales give a debt of 100 + 20.5 = 120.5. The half is there to exercise
    // the rounding checked below.
    for (const char* debt : {"100", "20.5"})
        execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 仓库, 客户编号, 欠款余额, 已过账, 已清款) VALUES "
                               "('S', '本仓库', 'C01', :p1, -1, 0)"),
                {QString::fromUtf8(debt).toDouble()});
    // Not counted: unposted or paid sales.
    execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 仓库, 客户编号, 欠款余额, 已过账, 已清款) VALUES "
                           "('S', '本仓库', 'C01', 50, 0, 0), ('S', '本仓库', 'C01', 60, -1, -1)"));
    QLineEdit target, discount;
    QLabel info;
    TForm caller;
    auto* k = Forms::get<TSelectKeHuForm>();
    // The caller fills in its targets before open(). A choice then writes the name as text, the
    // code as tooltip and the remaining values into the label and the discount box.
    k->TargetEdit = &target;
    k->InfoLabel = &info;
    k->ZhekouEdit = &discount;
    k->CallerForm = &caller;
    k->open();
    // A choice takes the current record, so the test stops here if there is none.
    ASSERT_TRUE(k->ADOQuery1->RecordCount() > 0);
    k->FlatButton2Click();
    EXPECT_FALSE(k->isVisible());
    // The test never shows caller itself; the choice has to bring it up.
    EXPECT_TRUE(caller.isVisible());
    EXPECT_EQ(target.text(), QStringLiteral("甲店"));
    EXPECT_EQ(target.toolTip(), QStringLiteral("C01"));
    EXPECT_EQ(target.property(TSelectKeHuForm::tagProperty()).toLongLong(), 88); // half to even
    EXPECT_EQ(discount.text(), QStringLiteral("0.85"));
    EXPECT_EQ(info.toolTip(), QStringLiteral("甲店路1号"));
    EXPECT_EQ(info.property(TSelectKeHuForm::helpKeywordProperty()).toString(), QStringLiteral("555-C01"));
    // The tie goes to the even number, 120 and not 121. Counting the 50 and 60 excluded above
    // would give 230 instead.
    EXPECT_EQ(info.property(TSelectKeHuForm::tagProperty()).toLongLong(), 120); // 120.5
    // Closing forgets the discount box and the register mode.
    EXPECT_TRUE(k->ZhekouEdit.isNull());
    EXPECT_EQ(k->ForPos, 0);

    // A second caller without a discount box writes no discount.
    discount.setText(QStringLiteral("kept"));
    // ZhekouEdit is not set again before this open, so a pointer left from the first choice would
    // overwrite "kept" with 0.85.
    k->open();
    k->FlatButton2Click();
    EXPECT_EQ(discount.text(), QStringLiteral("kept"));
    caller.close();
}

TEST_F(SalesPickersTest, CustomerChoiceIntoTheCashRegister) {
    // The floor is above the member's 0.9, so 0.95 must win: 8 x 0.95 = 7.6, where 0.9 would give
    // 7.2.
    f->MinDiscount = QStringLiteral("0.95");
    addCustomer("M01", "张三", "会员", "0.9", "30");
    addCustomer("M02", "李四", "会员", "");
    // A line has to exist before the choice, because the test checks that it is repriced.
    scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
    w->FlatEdit1ButtonClick();
    auto* k = Forms::get<TSelectKeHuForm>();
    ASSERT_TRUE(k->isVisible());
    EXPECT_EQ(k->ForPos, 1);
    // Members are not in the first list, so the node has to be clicked before one can be chosen.
    clickNode(k->RzTreeView1, QStringLiteral("会员"));
    k->RzTreeView1Click();
    k->FlatButton2Click();
    EXPECT_FALSE(k->isVisible());
    EXPECT_EQ(k->ForPos, 0);
    // In register mode the box takes the customer's code, while the edit of the previous test
    // takes the name.
    EXPECT_EQ(w->FlatEdit1->text(), QStringLiteral("M01"));
    EXPECT_EQ(w->customerName(), QStringLiteral("张三"));
    EXPECT_EQ(w->KehuDizhi, QStringLiteral("张三路1号"));
    EXPECT_EQ(w->KehuLianxi, QStringLiteral("555-M01"));
    EXPECT_EQ(w->LabelJifen->text(), QStringLiteral("30"));
    EXPECT_EQ(w->FlatEdit4->text(), QStringLiteral("0.95"));
    EXPECT_EQ(lines(), QStringLiteral("P1 x 1 @ 7.6"));
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("7.6"));

    // A member without a discount: the box is empty and no price changes.
    w->FlatEdit1ButtonClick();
    clickNode(k->RzTreeView1, QStringLiteral("会员"));
    k->RzTreeView1Click();
    k->ADOQuery1->setRecNo(1);
    k->FlatButton2Click();
    EXPECT_EQ(w->customerName(), QStringLiteral("李四"));
    EXPECT_TRUE(w->FlatEdit4->text().isEmpty());
    // The line keeps the 7.6 from the previous customer and does not go back to 8.
    EXPECT_EQ(lines(), QStringLiteral("P1 x 1 @ 7.6"));
    w->close();
}

TEST_F(SalesPickersTest, NewCustomerOpensTheRecordDialog) {
    auto* k = Forms::get<TSelectKeHuForm>();
    k->FormShow();
    k->FlatButton4Click();
    auto* d = Forms::get<TAdd_Data_Form>();
    EXPECT_TRUE(d->isVisible());
    // The button must be usable again once its handler has returned, with the dialog still open.
    EXPECT_TRUE(k->FlatButton4->isEnabled());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("新建一个客户"));
    EXPECT_EQ(d->TableName, QStringLiteral("客户表"));
    EXPECT_EQ(d->AutoCode, 1);
    // Each entry is a field name and its input type. Joining them makes the order part of the
    // check too.
    EXPECT_EQ(d->FieldList.join(u','),
              QStringLiteral("客户编号=string,客户名称=string,客户类型=stringlist,客户区域=stringlist,联系人=string,"
                             "联系方式=string,客户传真=string,客户地址=stringlist,客户邮箱=string,其它资料=string,"
                             "客户备注=stringlist,会员折扣=float"));
    d->close();
}

// A customer saved through 新  增 is listed once that dialog closes over the picker and the
// window system activates the picker again.
TEST_F(SalesPickersTest, ACustomerSavedThroughNewIsListedWhenItsDialogCloses) {
    addCustomer("C01", "甲店", "批发", "1");
    // sendEvent delivers the event before it returns, so the test does not depend on the desktop
    // really activating a window. The event can live on the stack because sendEvent does not take
    // ownership.
    const auto activate = [](QWidget* w) {
        QEvent e(QEvent::WindowActivate);
        QApplication::sendEvent(w, &e);
    };
    auto* k = Forms::get<TSelectKeHuForm>();
    const auto customers = [k] {
        QStringList codes;
        const db::Query& q = *k->ADOQuery1;
        for (int r = 0; r < q.RecordCount(); ++r)
            codes << q.value(r, q.fieldIndex(QStringLiteral("客户名称"))).toString();
        return codes.join(u',');
    };
    k->open();
    activate(k);
    ASSERT_EQ(customers(), QStringLiteral("甲店"));
    k->FlatButton4Click();
    auto* d = Forms::get<TAdd_Data_Form>();
    activate(d);
    for (const RecordFields::Field& field : d->fields().fields())
        if (field.name == QStringLiteral("客户名称"))
            RecordFields::setText(field, QStringLiteral("乙店"));
    // The message is announced before the click that raises it.
    prompt.expectMessage(QStringLiteral("保存成功!"));
    d->FlatButton1Click();
    // Saving alone does not touch the picker's list; the new name appears with the activation
    // below.
    EXPECT_EQ(customers(), QStringLiteral("甲店"));
    d->FlatButton2Click();
    activate(k);
    EXPECT_EQ(customers(), QStringLiteral("甲店,乙店"));
    k->close();
}
