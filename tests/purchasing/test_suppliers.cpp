// The supplier windows: the list and its doors (record dialogs, deletion, web address,
// date-range statements, settlement, balance adjustment), the supplier's products put into
// the purchase document, and the transaction report's summary and rows.
#include "PurchaseFixture.h"

#include "core/TAdd_Data_Form.h"
#include "core/TLOOK_DataForm.h"
#include "core/TPubDateSearch.h"
#include "core/TShowSQLTable.h"
#include "core/routines/ExternalLaunch.h"
#include "platform/Forms.h"
#include "purchasing/PurchaseReports.h"
#include "purchasing/TGYMoney.h"
#include "purchasing/TGongYingForm.h"
#include "purchasing/TGongYingPro.h"
#include "purchasing/TGongyingJZ.h"
#include "purchasing/TGongyingReport.h"
#include "purchasing/TJinHuoDan.h"
#include "purchasing/TJinHuoManger.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QToolButton>

namespace {

// Tests the supplier list window together with the windows it opens, each checked through its
// public fields and the database. Most tests save purchase documents with document, open the list,
// stand it on a supplier with select and then click, because the list's commands work on its
// current row. Forms::get hands out the same window the list opens, so a test can fetch it before
// or after the click. Web addresses are caught in opened instead of reaching the desktop.
class SupplierTest : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        w = Forms::get<TGongYingForm>();
        // Records the address and reports success, so no browser starts during the tests.
        ExternalLaunch::setUrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override {
        // The opener captures this fixture, so it is taken out before the fixture goes away.
        ExternalLaunch::setUrlOpener({});
        PurchaseFixture::TearDown();
    }
    // Stands the open list on the supplier with code.
    void select(const char* code) {
        db::Query& c = *w->ADOQuery1;
        // value reads any row without moving the query; only setRecNo moves the current row. There
        // is no break, so with a repeated code the last match would win.
        for (int r = 0; r < c.RecordCount(); ++r)
            if (c.value(r, c.fieldIndex(QStringLiteral("商号"))).toString() == QString::fromUtf8(code))
                c.setRecNo(r);
        // A code not in the list leaves the current row where it was and fails here. ASSERT leaves
        // only this helper, so the calling test still runs on.
        ASSERT_EQ(c.asString(QStringLiteral("商号")), QString::fromUtf8(code));
    }
    // A posted (or saved) document of supplier dated date.
    void document(const char* number, const char* supplier, const char* date, bool post, int total, int owed) {
        // The second amount is what was paid: a total of 40 with 10 owed is passed as 40 and 30.
        // Each document has one line, two pieces of P1, which the quantity sums below rely on.
        saveDocument(QString::fromUtf8(number), QStringLiteral("本仓库"), post, Currency::fromInt(total),
                     Currency::fromInt(total - owed), {{"P1", 2}}, [&](PurchasePosting::Document& d) {
                         d.supplier = QString::fromUtf8(supplier);
                         d.date = QString::fromUtf8(date);
                     });
    }
    QStringList opened;
    TGongYingForm* w = nullptr;
};

} // namespace

TEST_F(SupplierTest, TheMainWindowOpensTheListAndTheNewSupplierDialog) {
    QAction* list = f->menuItem(QStringLiteral("N45"));
    QAction* add = f->menuItem(QStringLiteral("N44"));
    // Checked before use, since a missing menu item would otherwise be dereferenced in the next
    // lines.
    ASSERT_TRUE(list && add);
    ASSERT_TRUE(list->isEnabled());
    ASSERT_TRUE(add->isEnabled());
    list->trigger();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "供应商管理");
    EXPECT_EQ(w->StatusPanel0->text(), "记录总数：2");
    EXPECT_EQ(w->currentKey(), "G01");
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '查看供应商明细'")), 1);
    EXPECT_FALSE(w->ToolButton6->isEnabled());
    EXPECT_FALSE(w->ToolButton12->isEnabled());

    // 供应商录入 runs the list's own 新增 once: the new-record dialog for a supplier.
    auto* dialog = Forms::get<TAdd_Data_Form>();
    add->trigger();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "新建一个供应商");
    EXPECT_EQ(dialog->FieldList, TGongYingForm::fieldList());
    // The comparison above would also hold if both lists lost a field; the count catches that.
    EXPECT_EQ(dialog->FieldList.size(), 14);
    EXPECT_EQ(dialog->TableName, "供应商表");
    EXPECT_EQ(dialog->AutoCode, 1);

    // 查看详细资料 shows the current row in the record view.
    select("G02");
    w->FlatButton1Click();
    auto* look = Forms::get<TLOOK_DataForm>();
    ASSERT_TRUE(look->isVisible());
    EXPECT_EQ(look->windowTitle(), "供应商详细资料");
    // The record view is given the row's ID, not the supplier code.
    EXPECT_EQ(look->RecId, scalar(QStringLiteral("SELECT ID FROM 供应商表 WHERE 商号 = 'G02'")));
    // The same query object as the list's, not a second one with equal rows.
    EXPECT_EQ(look->CallerData, w->ADOQuery1);
    EXPECT_EQ(look->FieldList, TGongYingForm::fieldList());
}

TEST_F(SupplierTest, DeletionNeedsRightSevenAndLeavesTheDocumentsAlone) {
    document("0001", "G02", "2024-03-05", true, 40, 0);
    w->open();
    select("G02");
    // The seventh character is the deletion right, and '0' there refuses before the question is
    // asked.
    f->LoginQuanxian = QStringLiteral("1111110");
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    w->ToolButton5Click();
    f->LoginQuanxian = QStringLiteral("111111"); // shorter than seven: allowed
    prompt.answerQuestion(false, QStringLiteral("真的要删除这条记录吗?"));
    w->ToolButton5Click();
    // Answering no leaves both suppliers in place.
    EXPECT_EQ(count(QStringLiteral("供应商表")), 2);
    prompt.answerQuestion(true, QStringLiteral("真的要删除这条记录吗?"));
    // The menu entry asks the same question and deletes as the button does.
    w->N2->trigger(); // 删除该行
    EXPECT_EQ(count(QStringLiteral("供应商表"), QStringLiteral("商号 = 'G02'")), 0);
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '删除供应商资料，商名：乙商行商号:G02'")), 1);
    // The purchase document keeps its supplier code although the supplier is gone.
    EXPECT_EQ(count(QStringLiteral("采购明细表"), QStringLiteral("商号 = 'G02'")), 1);
    // The list has dropped the row by itself; the test does not reload it.
    EXPECT_EQ(w->recordCount(), 1);
}

TEST_F(SupplierTest, TheWebAddressOpensOnlyAsHttpOrHttps) {
    const struct {
        const char* stored;
        const char* opened; // empty: nothing opens
    } cases[] = {
        {"www.gys.com", "http://www.gys.com"},
        {"https://gys.cn/shop", "https://gys.cn/shop"},
        {"gys.com:8080/a", "http://gys.com:8080/a"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"", ""},
    };
    w->open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The openings add up, so each case starts from an empty list.
        opened.clear();
        execute(QStringLiteral("UPDATE 供应商表 SET 公司网址 = :p1 WHERE 商号 = 'G01'"), {QString::fromUtf8(c.stored)});
        // The address was changed by SQL behind the window, so the list is reloaded first, and the
        // supplier is then selected anew.
        w->ToolButton14Click();
        select("G01");
        w->N1->trigger();
        // *c.opened is the first character: for "" it is the terminating zero, and an empty list
        // is expected.
        EXPECT_EQ(opened, *c.opened ? QStringList{QString::fromUtf8(c.opened)} : QStringList{});
    }
}

TEST_F(SupplierTest, TheDateRangeStatementsBindTheSuppliersCode) {
    // The doubled quote is SQL's escape, so the stored code is G'01. Pasted unbound into a
    // statement, it would end the string early and break the query.
    execute(QStringLiteral("UPDATE 供应商表 SET 商号 = 'G''01' WHERE 商号 = 'G01'"));
    // Only this document may be found: the second is not posted and the third belongs to G02.
    document("0001", "G'01", "2024-03-05", true, 40, 10);
    document("0002", "G'01", "2024-03-06", false, 30, 30);
    document("0003", "G02", "2024-03-05", true, 20, 0);
    w->open();
    select("G'01");
    auto* range = Forms::get<TPubDateSearch>();
    auto* viewer = Forms::get<TShowSQLTable>();

    w->FlatButton9Click(); // 供应商进货记录
    ASSERT_TRUE(range->isVisible());
    EXPECT_EQ(range->TitleText->text(), "供应商进货记录-商号:G'01");
    EXPECT_EQ(range->DateField, "日期");
    EXPECT_EQ((std::vector<int>{range->SumCol1, range->SumCol2, range->SumCol3, range->SumCol4}),
              (std::vector<int>{5, 6, 7, 0}));
    // Runs the statement prepared by the list for the chosen dates and shows the rows in the
    // viewer.
    range->FlatButton89Click();
    ASSERT_TRUE(viewer->ADOQuery1->Active());
    ASSERT_EQ(viewer->ADOQuery1->RecordCount(), 1);
    EXPECT_EQ(viewer->ADOQuery1->asString(QStringLiteral("单号")), "0001");

    // Both windows are used again for the next statement, so they are closed to start it afresh.
    range->close();
    viewer->close();
    w->FlatButton6Click(); // 进货量汇总
    EXPECT_EQ(range->TitleText->text(), "供应商进货量汇总-商号:G'01");
    EXPECT_EQ(range->DateField, "短日期");
    EXPECT_EQ(range->SumCol1, 5);
    EXPECT_EQ(range->SumCol2, 0);
    range->FlatButton89Click();
    ASSERT_EQ(viewer->ADOQuery1->RecordCount(), 1);
    // Two pieces from 0001 alone; counting the unposted 0002 as well would give 4.
    EXPECT_EQ(viewer->ADOQuery1->asString(QStringLiteral("进货量")), "2");
}

TEST_F(SupplierTest, SettlementNeedsRightThreeAndGetsThePurchaseListsStatement) {
    document("0001", "G01", "2024-03-05", true, 40, 10);
    w->open();
    auto* settle = Forms::get<TGongyingJZ>();
    auto* adjust = Forms::get<TGYMoney>();
    // The third character is the settlement right, and '0' refuses it.
    f->LoginQuanxian = QStringLiteral("110");
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    w->FlatButton5Click();
    EXPECT_FALSE(settle->isVisible());
    w->FlatButton7Click(); // the balance adjustment has no such right
    ASSERT_TRUE(adjust->isVisible());
    EXPECT_EQ(adjust->Shanghao, "G01");
    EXPECT_EQ(adjust->Shangming, "甲商行");
    // Empty rights grant the settlement, as a string too short for the tested place does for
    // deletion.
    f->LoginQuanxian.clear();

    w->FlatButton5Click();
    ASSERT_TRUE(settle->isVisible());
    EXPECT_EQ(settle->windowTitle(), "供应商结帐 商名：甲商行");
    EXPECT_EQ(settle->Shanghao, "G01");
    EXPECT_EQ(settle->Shangming, "甲商行");
    // Kept to compare with the statement set when the same settlement window is opened from the
    // purchase list.
    const QString fromSuppliers = settle->SqlText->sql();
    EXPECT_EQ(settle->ADOQuery1->RecordCount(), 1);
    settle->close();

    auto* purchases = Forms::get<TJinHuoManger>();
    purchases->open();
    // The list's only document is from G01, so both ways in settle the same supplier and must give
    // the same statement.
    purchases->FlatButton10Click();
    EXPECT_EQ(settle->SqlText->sql(), fromSuppliers);
    EXPECT_EQ(settle->ADOQuery1->RecordCount(), 1);
}

TEST_F(SupplierTest, TheSuppliersProductsGoIntoThePurchaseDocument) {
    // P1 is left without this supplier, so it must not appear among the products.
    execute(QStringLiteral("UPDATE 商品表 SET 供应商编号 = 'G01' WHERE 商品编号 IN ('P2', 'P3')"));
    execute(QStringLiteral("UPDATE 商品表 SET 备注 = '早熟' WHERE 商品编号 = 'P3'"));
    auto* products = Forms::get<TGongYingPro>();
    auto codes = [&] {
        QStringList out;
        db::Query& c = *products->ADOQuery1;
        for (int r = 0; r < c.RecordCount(); ++r)
            out << c.value(r, c.fieldIndex(QStringLiteral("商品编号"))).toString();
        return out;
    };
    w->open();
    select("G01");
    w->FlatButton2Click();
    ASSERT_TRUE(products->isVisible());
    EXPECT_EQ(products->windowTitle(), "甲商行的商品");
    EXPECT_EQ(products->Shanghao, "G01");
    EXPECT_EQ(codes(), (QStringList{"P2", "P3"}));
    // The blanks around the word must not count, or the remark 早熟 would not be found.
    products->FlatComboBox4->setCurrentText(QStringLiteral(" 早熟 "));
    products->FlatButton8Click();
    EXPECT_EQ(codes(), QStringList{"P3"});
    products->FlatButton1Click();
    // Putting the same product in twice gives two lines of quantity 1, not one line of quantity 2.
    products->FlatButton1Click();
    const LineTable& lines = *Forms::get<TJinHuoDan>()->MemTableEh1;
    ASSERT_EQ(lines.rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(lines.text(r, QStringLiteral("商品编号")), "P3");
        EXPECT_EQ(lines.number(r, QStringLiteral("shuliang")), Currency::fromInt(1));
    }
    // The lines are added to the document window without showing it.
    EXPECT_FALSE(Forms::get<TJinHuoDan>()->isVisible());
    products->FlatButton2Click(); // 显示全部
    EXPECT_EQ(codes(), (QStringList{"P2", "P3"}));

    // Called again while open: the supplier changes, the list only at 显示全部.
    select("G02");
    w->FlatButton2Click();
    EXPECT_EQ(products->windowTitle(), "乙商行的商品");
    // Title and supplier already belong to G02, but the rows are still those of G01.
    EXPECT_EQ(codes(), (QStringList{"P2", "P3"}));
    products->FlatButton2Click();
    // No product names G02 as its supplier, so the refreshed list is empty.
    EXPECT_TRUE(codes().isEmpty());
}

TEST_F(SupplierTest, TheTransactionReportSumsTheSuppliersEffectiveDocumentsInTheRange) {
    execute(QStringLiteral("UPDATE 供应商表 SET 商号 = 'G''01' WHERE 商号 = 'G01'"));
    document("0001", "G'01", "2024-02-29", true, 100, 0);  // before the range
    document("0002", "G'01", "2024-03-01", true, 40, 10);  // first day
    document("0003", "G'01", "2024-03-15", true, 60, 20);  // last day
    document("0004", "G'01", "2024-03-16", true, 70, 0);   // after it
    document("0005", "G'01", "2024-03-10", false, 80, 80); // not posted
    document("0006", "G02", "2024-03-10", true, 90, 0);    // another supplier
    // The report starts with the range from the first of the month to today, so this clock gives 1
    // to 15 March. It must be set before the report opens, and it makes 0002 and 0003 fall on the
    // two edges, which both count.
    Clock::set(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    w->open();
    select("G'01");
    w->FlatButton3Click();
    auto* report = Forms::get<TGongyingReport>();
    ASSERT_TRUE(report->isVisible());
    EXPECT_EQ(report->Panel2->text(), "甲商行");
    EXPECT_EQ(report->RzDateTimeEdit1->text(), "2024-03-01");
    EXPECT_EQ(report->RzDateTimeEdit2->text(), "2024-03-15");
    // From 0002 and 0003: 40 + 60 = 100 in total, 2 + 2 = 4 pieces, 10 + 20 = 30 owed.
    EXPECT_EQ(report->HuizongText,
              "从2024-03-01到2024-03-15日,该供应商有效单:2张,进货总额：100元,共:4件,挂账总额:30元");
    // The rows: each document with its lines, the shared columns named "表.列".
    db::Query& rows = *report->ADOQuery1;
    // A row stands for one document line, and each document here has a single line, so two
    // documents give two rows.
    ASSERT_EQ(rows.RecordCount(), 2);
    EXPECT_EQ(rows.value(0, rows.fieldIndex(QStringLiteral("采购明细表.单号"))).toString(), "0002");
    EXPECT_EQ(rows.value(1, rows.fieldIndex(QStringLiteral("采购明细记录表.单号"))).toString(), "0003");

    // A range without documents: a count of 0 and empty sums.
    report->RzDateTimeEdit1->setDate(QDate(2024, 1, 1));
    report->RzDateTimeEdit2->setDate(QDate(2024, 1, 31));
    // Works out the summary and the rows again for the new dates; rows refers to the report's own
    // query and so shows the new result below.
    ASSERT_TRUE(report->prepareData());
    // In SQL a count over no rows is 0 but a sum is NULL, which leaves nothing in front of the
    // units.
    EXPECT_EQ(report->HuizongText, "从2024-01-01到2024-01-31日,该供应商有效单:0张,进货总额：元,共:件,挂账总额:元");
    EXPECT_EQ(rows.RecordCount(), 0);

    // On an empty list the report opens for no supplier and finds nothing.
    report->close();
    execute(QStringLiteral("DELETE FROM 供应商表"));
    // Reloads the list after the deletion, so that it has no current supplier when the report is
    // opened.
    w->ToolButton14Click();
    w->FlatButton3Click();
    EXPECT_TRUE(report->Panel2->toolTip().isEmpty());
    EXPECT_TRUE(report->HuizongText.contains(QStringLiteral("该供应商有效单:0张")));
}
