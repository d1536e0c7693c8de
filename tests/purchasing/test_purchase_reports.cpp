// The purchase reports over a date range: the monthly report's summary sentence and rows,
// the three statements of the summary query with their sum footers, and the main
// window's way to the purchase list's windows and to both reports.
#include "PurchaseFixture.h"

#include "core/TShowSQLTable.h"
#include "platform/Forms.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/PurchasePayment.h"
#include "purchasing/PurchaseReports.h"
#include "purchasing/TJinHuoManger.h"
#include "purchasing/TJinhuoReport.h"
#include "purchasing/TJinhuohuizong.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

class PurchaseReportTest : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        // On the range's first and last day, the day after, not posted, without lines,
        // and a placeholder dated inside the range.
        dated("R1", "2024-03-01", true, 100, 40, {{"P1", 4}});
        dated("R2", "2024-03-31", true, 50, 50, {{"P3", 3}, {"P2", 2}, {"P1", 6}});
        dated("R3", "2024-04-01", true, 70, 0, {{"P1", 1}});
        dated("R4", "2024-03-10", false, 30, 0, {{"P2", 9}});
        dated("R5", "2024-03-15", true, 10, 0, {});
        placeholder(QStringLiteral("R9"));
        // R1 is paid in two instalments, one of them after the range.
        db::Query q(&connection());
        for (const auto& [amount, date] : {std::pair{10, "2024-03-20"}, std::pair{20, "2024-04-02"}})
            PurchasePayment::pay(q, {QStringLiteral("R1"), Currency::fromInt(amount), QString::fromUtf8(date),
                                     QStringLiteral("现金"), f->LoginName});
    }
    void dated(const char* number, const char* date, bool post, int total, int paid,
               const std::vector<std::pair<const char*, int>>& lines) {
        saveDocument(QString::fromUtf8(number), QStringLiteral("二仓"), post, Currency::fromInt(total),
                     Currency::fromInt(paid), lines,
                     [date](PurchasePosting::Document& d) { d.date = QString::fromUtf8(date); });
    }
    // The viewer's rows after the summary query ran.
    QStringList shown(TShowSQLTable* v) {
        QStringList out;
        const db::Query& q = *v->ADOQuery1;
        for (int r = 0; r < q.RecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < q.fieldNames().size(); ++c)
                cells << v->DBGridEh1->cellText(r, c);
            out << cells.join(u'|');
        }
        return out;
    }
};

} // namespace

TEST_F(PurchaseReportTest, TheMonthlySummarySentenceAndItsRows) {
    auto* w = Forms::get<TJinhuoReport>();
    w->open();
    EXPECT_EQ(w->RzDateTimeEdit1->date(), QDate(2024, 3, 1));
    EXPECT_EQ(w->RzDateTimeEdit2->date(), QDate(2024, 3, 5));
    EXPECT_EQ(w->HuizongText, "从2024-03-01到2024-03-05日,有效进货单:1张,进货总额：100元,共:4件,挂账总额:140元");

    w->RzDateTimeEdit2->setDate(QDate(2024, 3, 31));
    ASSERT_TRUE(w->ZBPrint());
    // Every payment row dated in the range counts, whatever its document: R1 twice.
    EXPECT_EQ(w->HuizongText, "从2024-03-01到2024-03-31日,有效进货单:3张,进货总额：160元,共:15件,挂账总额:190元");
    // The documents with their lines; one without lines still gives a row.
    QStringList got;
    const db::Query& q = *w->ADOQuery1;
    for (int r = 0; r < q.RecordCount(); ++r)
        got << q.value(r, q.fieldIndex(QStringLiteral("采购明细表.单号"))).toString() + u':' +
                   q.value(r, q.fieldIndex(QStringLiteral("商品编号"))).toString();
    EXPECT_EQ(got, (QStringList{"R1:P1", "R5:", "R2:P3", "R2:P2", "R2:P1"}));
    EXPECT_TRUE(q.hasField(QStringLiteral("采购明细记录表.单号")));

    w->RzDateTimeEdit1->setDate(QDate(2024, 5, 1));
    w->RzDateTimeEdit2->setDate(QDate(2024, 5, 31));
    ASSERT_TRUE(w->ZBPrint());
    EXPECT_EQ(w->HuizongText, "从2024-05-01到2024-05-31日,有效进货单:0张,进货总额：元,共:件,挂账总额:元");
    EXPECT_EQ(q.RecordCount(), 0);

    f->JinhuoYuebaoFile = QStringLiteral("进货月报表.fr3");
    prompt.answerExec(0, QStringLiteral("预览"));
    w->FlatButton89Click();
    prompt.answerSaveFile(QString());
    w->FlatButton1Click();
    EXPECT_TRUE(prompt.shown().back().text.endsWith(QStringLiteral("进货月报表.doc")));
}

TEST_F(PurchaseReportTest, TheSummaryQueryRunsTheChosenStatementWithItsSums) {
    auto* w = Forms::get<TJinhuohuizong>();
    auto* viewer = Forms::get<TShowSQLTable>();
    w->open();
    EXPECT_EQ(w->RzDateTimeEdit1->date(), QDate(2024, 3, 1));
    EXPECT_TRUE(w->RzRadioButton1->isChecked());
    EXPECT_FALSE(w->RzCheckBox1->isChecked());
    w->RzDateTimeEdit2->setDate(QDate(2024, 3, 31));

    struct Case {
        QRadioButton* choice;
        bool byWriteTime;
        QDate end;
        const char* title;
        std::array<int, 7> sums;
        QStringList rows;
    };
    const Case cases[] = {
        {w->RzRadioButton1,
         false,
         QDate(2024, 3, 31),
         " 进货汇总",
         {3, 4, 5, 6, 0, 0, 0},
         {"2024-03-01|G01|甲商行|100|30|4|0|", "2024-03-15|G01|甲商行|10|10|0|0|", "2024-03-31|G01|甲商行|50|0|11|0|"}},
        // "以前的查询方式" leaves the documents alone.
        {w->RzRadioButton1,
         true,
         QDate(2024, 3, 31),
         " 进货汇总",
         {3, 4, 5, 6, 0, 0, 0},
         {"2024-03-01|G01|甲商行|100|30|4|0|", "2024-03-15|G01|甲商行|10|10|0|0|", "2024-03-31|G01|甲商行|50|0|11|0|"}},
        {w->RzRadioButton2,
         false,
         QDate(2024, 3, 31),
         " 进货明细",
         {6, 0, 0, 0, 0, 0, 0},
         {"R1||P1||||4", "R2||P3||||3", "R2||P2||||2", "R2||P1||||6"}},
        // By the moment written: every line was written on the 5th at 10:00, R3's too ...
        {w->RzRadioButton2,
         true,
         QDate(2024, 3, 31),
         " 进货明细",
         {6, 0, 0, 0, 0, 0, 0},
         {"R1||P1||||4", "R2||P3||||3", "R2||P2||||2", "R2||P1||||6", "R3||P1||||1"}},
        // ... so an end on the 5th, at midnight, leaves them all out, while by date R1 is in.
        {w->RzRadioButton2, true, QDate(2024, 3, 5), " 进货明细", {6, 0, 0, 0, 0, 0, 0}, {}},
        {w->RzRadioButton2, false, QDate(2024, 3, 5), " 进货明细", {6, 0, 0, 0, 0, 0, 0}, {"R1||P1||||4"}},
        // By 商品编号, not by quantity.
        {w->RzRadioButton3,
         false,
         QDate(2024, 3, 31),
         " 进货量排名",
         {5, 0, 0, 0, 0, 0, 0},
         {"|P1||||10", "|P2||||2", "|P3||||3"}},
    };
    int logged = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        c.choice->setChecked(true);
        w->RzCheckBox1->setChecked(c.byWriteTime);
        w->RzDateTimeEdit2->setDate(c.end);
        viewer->SumCol7 = 9; // every sum field is written
        w->FlatButton89Click();
        ASSERT_TRUE(viewer->isVisible());
        EXPECT_EQ(viewer->RzPanel1->text(), QString::fromUtf8(c.title));
        const std::array<int, 7> sums = {viewer->SumCol1, viewer->SumCol2, viewer->SumCol3, viewer->SumCol4,
                                         viewer->SumCol5, viewer->SumCol6, viewer->SumCol7};
        EXPECT_EQ(sums, c.sums);
        EXPECT_EQ(shown(viewer), c.rows);
        EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '商品进货汇总查询'")), ++logged);
        viewer->close();
    }
}

TEST_F(PurchaseReportTest, TheMainWindowReachesTheListsWindowsAndBothReports) {
    for (const char* name : {"ToolButton1", "ToolButton20", "ToolButton28"})
        ASSERT_TRUE(f->button(QString::fromUtf8(name))->isEnabled()) << name;
    f->button(QStringLiteral("ToolButton1"))->click();
    auto* list = Forms::get<TJinHuoManger>();
    ASSERT_TRUE(list->isVisible());
    for (QPushButton* b : {list->FlatButton1, list->FlatButton3, list->FlatButton10})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    f->button(QStringLiteral("ToolButton20"))->click();
    EXPECT_TRUE(Forms::get<TJinhuoReport>()->isVisible());
    f->button(QStringLiteral("ToolButton28"))->click();
    EXPECT_TRUE(Forms::get<TJinhuohuizong>()->isVisible());
}
