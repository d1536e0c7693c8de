// The three sale windows together: the main window opens the cash sale and the credit
// sale once the opening balances are done, each sale window closes the other two, and a
// customer chosen in the customer picker comes back without a new number.
#include "CashRegisterFixture.h"

#include "platform/DropDownBox.h"
#include "platform/NumberBox.h"
#include "platform/grid/DBGridEh.h"
#include "sales/TSalesBox.h"
#include "sales/TSalesTemp.h"
#include "sales/TSelectKeHuForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

// The fixture is given one customer and one lot, so the picker has exactly that customer to stand
// on and a sale window has goods to enter.
class SaleWindowsTest : public CashRegisterFixture {
protected:
    void SetUp() override {
        CashRegisterFixture::SetUp();
        addCustomer("C01", "甲店", "批发", "1", "10");
        addLot("P1", "苹果", "6901", "PG", "10", "8");
    }
    // The placeholder rows of 销售记录表 as "单号#编号": a reservation makes a new row even
    // when it hands out the same number again.
    QString placeholders() {
        // A row without 仓库 counts as a placeholder. The row id after the # is what gives away a
        // number that was released and reserved again.
        return rows(QStringLiteral("SELECT 单号 || '#' || 编号 FROM 销售记录表 WHERE 仓库 IS NULL ORDER BY 编号"))
            .join(u',');
    }
    static TForm* window(const char* name) { return Forms::byName(QString::fromLatin1(name)); }
    // The sale windows shown, by name.
    static QString shown() {
        // The names come in a fixed order and all visible windows are listed, so a window left
        // open beside the expected one makes the comparison fail. With none open the result is
        // empty.
        QStringList out;
        for (const char* name : {"TSalesTable", "TSalesBox", "TSalesTemp"})
            if (window(name)->isVisible())
                out << QString::fromLatin1(name);
        return out.join(u',');
    }
};

} // namespace

TEST_F(SaleWindowsTest, TheMainWindowOpensThemAndEachClosesTheOtherTwo) {
    QAbstractButton* cash = f->button(QStringLiteral("FlatButton27"));
    QAbstractButton* credit = f->button(QStringLiteral("FlatButton14"));
    QAbstractButton* counter = f->button(QStringLiteral("FlatButton30"));
    ASSERT_TRUE(cash && credit && counter);
    EXPECT_EQ(cash->text(), QStringLiteral("全款销售"));
    EXPECT_EQ(credit->text(), QStringLiteral("欠款销售"));
    ASSERT_TRUE(cash->isEnabled());
    ASSERT_TRUE(credit->isEnabled());

    // The buttons stay enabled while the opening balances are open; the refusal comes on the
    // click. Each click uses up one of the two expected messages.
    f->JianzhangDone = false;
    prompt.expectMessage(QStringLiteral("期初建账尚未完成，无法开始销售!"))
        .expectMessage(QStringLiteral("期初建账尚未完成，无法开始销售!"));
    cash->click();
    credit->click();
    EXPECT_EQ(shown(), QString());

    f->JianzhangDone = true;
    // Each window is opened twice, each time from a different starting point: TSalesTemp, for
    // instance, once from TSalesBox and once from TSalesTable. A window that forgets to close one
    // of the others is caught by shown().
    const std::pair<QAbstractButton*, const char*> steps[] = {{cash, "TSalesBox"},      {credit, "TSalesTemp"},
                                                              {counter, "TSalesTable"}, {cash, "TSalesBox"},
                                                              {counter, "TSalesTable"}, {credit, "TSalesTemp"}};
    for (const auto& [button, name] : steps) {
        SCOPED_TRACE(name);
        button->click();
        EXPECT_EQ(shown(), QString::fromLatin1(name));
        // The one open window holds the one placeholder of this operator.
        EXPECT_EQ(count(QStringLiteral("销售记录表"), QStringLiteral("仓库 IS NULL")), 1);
    }
}

TEST_F(SaleWindowsTest, TabGoesThroughTheFieldsAsTheyAreLaidOut) {
    f->JianzhangDone = true;
    auto* credit = Forms::get<TSalesTemp>();
    credit->open();
    // The grid is entered through its inner view, and one Tab there has to leave it for edit1 and
    // not move on to the next cell. A field added to the window needs its place in this list.
    const std::vector<QWidget*> chain = {credit->RzDateTimeEdit1,   credit->RzButtonEdit1,  credit->FlatComboBox2,
                                         credit->FlatComboBox5,     credit->FlatComboBox6,  credit->RzDateTimeEdit2,
                                         credit->DBNumberEditEh1,   credit->RzNumericEdit1, credit->FlatEdit4,
                                         credit->DBNumberEditEh2,   credit->RzComboBox1,    credit->RzButtonEdit2,
                                         credit->DBGridEh1->view(), credit->edit1,          credit->FlatComboBox4,
                                         credit->RzCheckBox3,       credit->SpeedButton1,   credit->FlatButton1};
    // Editable boxes put an inner editor in front that names the box as its focus proxy. Going
    // back to the proxy gives the widget that the chain lists.
    auto focused = [credit] {
        QWidget* w = credit->focusWidget();
        return w && w->focusProxy() ? w->focusProxy() : w;
    };
    chain.front()->setFocus();
    for (size_t i = 1; i < chain.size(); ++i) {
        // The key goes to the widget that holds the focus now, so after a wrong step the walk
        // continues from where the focus really went.
        QTest::keyClick(credit->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focused(), chain[i]) << i << " " << (focused() ? focused()->objectName().toStdString() : "");
    }
}

TEST_F(SaleWindowsTest, ACustomerChosenInThePickerKeepsTheNumber) {
    auto* picker = Forms::get<TSelectKeHuForm>();
    // The three windows name their picker handler and customer field differently, so each case
    // brings its own calls and the loop below stays the same for all.
    struct Case {
        const char* window;
        std::function<void()> openPicker;
        std::function<QString()> customer;
    };
    auto* cashSale = Forms::get<TSalesBox>();
    auto* creditSale = Forms::get<TSalesTemp>();
    const Case cases[] = {
        {"TSalesTable", [] { Forms::get<TSalesTable>()->FlatEdit1ButtonClick(); },
         [] { return Forms::get<TSalesTable>()->FlatEdit1->text(); }},
        {"TSalesBox", [cashSale] { cashSale->RzButtonEdit1ButtonClick(); },
         [cashSale] { return cashSale->customerCode(); }},
        {"TSalesTemp", [creditSale] { creditSale->RzButtonEdit1ButtonClick(); },
         [creditSale] { return creditSale->customerCode(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        auto* w = static_cast<DocumentWindow*>(window(c.window));
        w->open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        // Lines left from earlier are removed, so the single row counted at the end is the P1
        // entered next and proves that the picker did not empty the sale.
        w->MemTableEh1->clear();
        dynamic_cast<QuickEntryTarget*>(w)->quickEntry(QStringLiteral("商品编号"), QStringLiteral("P1"));
        // Read after the entry and before the picker opens; everything up to the return from the
        // picker is compared with this value.
        const QString held = placeholders();
        ASSERT_FALSE(held.isEmpty());

        c.openPicker();
        ASSERT_TRUE(picker->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
        ASSERT_GT(picker->ADOQuery1->RecordCount(), 0);
        picker->FlatButton2Click();
        EXPECT_FALSE(picker->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        // Events still queued by the activation get time to run, so a late new reservation would
        // be seen by the checks below.
        QTest::qWait(50);

        EXPECT_EQ(c.customer(), QStringLiteral("C01"));
        EXPECT_EQ(placeholders(), held);
        // The part before the # is the number, which the window must still show.
        EXPECT_EQ(w->documentNumber(), held.section(u'#', 0, 0));
        EXPECT_EQ(w->MemTableEh1->rowCount(), 1);
        // Coming back from another window of the program does reserve again.
        window("TForm1")->show();
        window("TForm1")->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window("TForm1")));
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        // The number itself may come out the same; the new row id is enough to make the two texts
        // differ.
        EXPECT_NE(placeholders(), held);
        // The main window is hidden again so that it does not take part in the activations of the
        // next case.
        window("TForm1")->hide();
    }
}

TEST_F(SaleWindowsTest, ThePickerIsClosedBeforeItsCallerIsShown) {
    // The caller is brought forward only once the picker has gone, so that it is not
    // activated from another window of the program.
    struct Caller : TForm {
        // Runs when the picker shows its caller and records whether the picker was still visible
        // at that moment.
        void FormShow() override { pickerOpen = Forms::get<TSelectKeHuForm>()->isVisible(); }
        // Starts as true, so the test also fails if the caller's FormShow is not run at all.
        bool pickerOpen = true;
    } caller;
    QLineEdit target;
    auto* k = Forms::get<TSelectKeHuForm>();
    k->TargetEdit = &target;
    // Target and caller are set before the picker opens. On the choice the customer's name goes
    // into the edit and the caller is shown.
    k->CallerForm = &caller;
    k->open();
    ASSERT_GT(k->ADOQuery1->RecordCount(), 0);
    k->FlatButton2Click();
    EXPECT_TRUE(caller.isVisible());
    EXPECT_FALSE(caller.pickerOpen);
    EXPECT_EQ(target.text(), QStringLiteral("甲店"));
    caller.close();
}

TEST_F(SaleWindowsTest, TheCustomerPickerFillsItsTreeOnce) {
    // These two are categories of goods and must not turn up in the customer tree; the 客户类型 value
    // 批发 must.
    execute(QStringLiteral("INSERT INTO 类别表 (类别名) VALUES ('水果'), ('干货')"));
    execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('客户类型', '批发')"));
    auto* k = Forms::get<TSelectKeHuForm>();
    int inserted = 0;
    // Counts every node put into the tree, with first and last both included. A tree that is
    // filled, cleared and filled again would show the right three nodes but count 6. The
    // connection has to be made before FormShow does the filling.
    QObject::connect(k->RzTreeView1->model(), &QAbstractItemModel::rowsInserted,
                     [&inserted](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    k->FormShow();
    QStringList nodes;
    for (int i = 0; i < k->RzTreeView1->topLevelItemCount(); ++i)
        nodes << k->RzTreeView1->topLevelItem(i)->text(0);
    EXPECT_EQ(nodes.join(u','), QStringLiteral("所有客户,会员,批发"));
    EXPECT_EQ(inserted, 3);
}
