// The stock ledger list and the flow tracing: which list window opens the document of
// a row, the tracing's date bounds and product choice, the tracing's hold on the
// ledger's next opening, and the ledger's delete.
#include "core/TForm1.h"
#include "core/frames/ListWindow.h"
#include "inventory/StockOperations.h"
#include "inventory/TKuCunChuRu.h"
#include "inventory/TKucunGZ.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/TSelectProForm.h"
#include "support/ProgramFixture.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cmath>

namespace {

// A document list standing in for the list windows that own documents: it records the
// document its view operation was given.
template <int Kind> class FakeDocumentList : public ListWindow {
public:
    // Kind is not used in the body. It only makes the sales and the purchase list two types, since
    // the windows are registered by type_index and two lists of one type would share it.
    explicit FakeDocumentList(const QString& table) : ListWindow(fakeDesign(table)) {}
    QStringList viewed;
    bool failView = false; // the view's own read fails
    void viewCurrent() override {
        viewed << (hasCurrentRow() ? currentKey() : QStringLiteral("<none>"));
        if (failView)
            throw db::Error(QStringLiteral("view failed"));
    }

private:
    // Static because it runs while the base class is still being built from its result, before the
    // object has its own members.
    static Design fakeDesign(const QString& table) {
        Design d;
        d.table = table;
        d.title = table;
        d.columns = {GridColumn::make(QStringLiteral("单号"), 80), GridColumn::make(QStringLiteral("仓库"), 80)};
        d.loads = {{QStringLiteral("FlatButton7"), QStringLiteral("所有数据"), Range::All, QStringLiteral("单号")}};
        // Rows with NULL in the completion column are placeholders that the list leaves out: of
        // S1, S2 and S3, the last without 仓库, it shows two.
        d.completionColumn = QStringLiteral("仓库");
        d.keyColumn = QStringLiteral("单号");
        return d;
    }
};
using SalesList = FakeDocumentList<0>;
using PurchaseList = FakeDocumentList<1>;

} // namespace

class StockLedger : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        Forms::add(QStringLiteral("TDingdanManger"), std::type_index(typeid(SalesList)),
                   [] { return new SalesList(QStringLiteral("销售记录表")); });
        Forms::add(QStringLiteral("TJinHuoManger"), std::type_index(typeid(PurchaseList)),
                   [] { return new PurchaseList(QStringLiteral("采购明细表")); });
        f = &openAsLoggedIn();
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        ledger = Forms::get<TKuCunChuRu>();
        ASSERT_NE(ledger, nullptr);
    }
    // The quantity is 1 throughout. The time is stored as typed, so a bare date such as 2024-03-05
    // stands for the start of that day.
    void addMove(qint64 id, const char* kind, const char* number, const char* code, const char* time) {
        execute(
            QStringLiteral("INSERT INTO 库存明细账 (编号, 分类, 单号, 商品编号, 操作数量, 时间) VALUES (:p1, :p2, "
                           ":p3, :p4, 1, :p5)"),
            {id, QString::fromUtf8(kind), QString::fromUtf8(number), QString::fromUtf8(code), QString::fromUtf8(time)});
    }
    // The 编号 of the rows the ledger list holds, in its order.
    QStringList listed() {
        QStringList out;
        db::Query* q = ledger->ADOQuery1;
        for (int r = 0; q->Active() && r < q->RecordCount(); ++r)
            out << q->value(r, q->fieldIndex(QStringLiteral("编号"))).toString();
        return out;
    }
    void selectLedgerRow(qint64 id) {
        db::Query* q = ledger->ADOQuery1;
        for (int r = 0; r < q->RecordCount(); ++r)
            if (q->value(r, q->fieldIndex(QStringLiteral("编号"))).toLongLong() == id)
                q->setRecNo(r);
        // This ASSERT ends only the helper, not the test, which then goes on with the wrong row
        // current; the failure is still reported.
        ASSERT_EQ(q->asInteger(QStringLiteral("编号")), id);
    }
    TForm1* f = nullptr;
    TKuCunChuRu* ledger = nullptr;
};

TEST_F(StockLedger, EachKindGoesToTheListOfItsDocument) {
    struct Case {
        const char* kind;
        const char* window;
        const char* table;
    } cases[] = {{"出库", "TDingdanManger", "销售记录表"},
                 {"入库", "TJinHuoManger", "采购明细表"},
                 {"退货", "TTuiHuoManger", "退货明细记录"},
                 {"采购退货", "TJinHuoTuiManger", "采购退货表"}};
    for (const Case& c : cases) {
        const auto source = StockOperations::sourceListOf(QString::fromUtf8(c.kind));
        ASSERT_TRUE(source.has_value()) << c.kind;
        EXPECT_EQ(source->window, QString::fromUtf8(c.window));
        EXPECT_EQ(source->table, QString::fromUtf8(c.table));
    }
    // The kind is compared whole: the trailing blank in "出库 " is enough for no match, and above,
    // 采购退货 gets its own window although it ends in 退货.
    for (const char* kind : {"盘点", "调入", "调出", "拆装", "删除", "", "出库 "})
        EXPECT_FALSE(StockOperations::sourceListOf(QString::fromUtf8(kind)).has_value()) << kind;
}

TEST_F(StockLedger, ViewingTheSourceDocumentLeavesTheOwnersListAsItWas) {
    execute(
        QStringLiteral("INSERT INTO 销售记录表 (单号, 仓库) VALUES ('S1', '主仓库'), ('S2', '主仓库'), ('S3', NULL)"));
    execute(QStringLiteral("INSERT INTO 采购明细表 (单号, 仓库) VALUES ('J1', '主仓库')"));
    addMove(1, "出库", "S2", "P1", "2024-03-05 09:00:00");
    addMove(2, "入库", "J1", "P1", "2024-03-05 09:00:00");
    addMove(3, "盘点", "D1", "P1", "2024-03-05 09:00:00");
    addMove(4, "出库", "S3", "P1", "2024-03-05 09:00:00"); // its sale is a placeholder
    addMove(5, "退货", "T1", "P1", "2024-03-05 09:00:00"); // no returns list yet

    auto* sales = static_cast<SalesList*>(Forms::byName(QStringLiteral("TDingdanManger")));
    auto* purchases = static_cast<PurchaseList*>(Forms::byName(QStringLiteral("TJinHuoManger")));
    sales->open(); // the user has the sales list open on its first row
    ASSERT_EQ(sales->recordCount(), 2);
    ledger->open();
    ASSERT_EQ(listed(), (QStringList{"5", "4", "3", "2", "1"}));

    selectLedgerRow(1);
    // viewCurrent works on the current row, so the list has to be pointed at S2 for the call and
    // then given back its own two rows with S1 current.
    ledger->FlatButton1Click();
    EXPECT_EQ(sales->viewed, QStringList{QStringLiteral("S2")});
    EXPECT_EQ(sales->recordCount(), 2);
    EXPECT_EQ(sales->currentKey(), QStringLiteral("S1"));

    // A hidden list is lent its cursor and left closed again.
    selectLedgerRow(2);
    ledger->FlatButton1Click();
    EXPECT_EQ(purchases->viewed, QStringList{QStringLiteral("J1")});
    EXPECT_FALSE(purchases->ADOQuery1->Active());

    // No document kind, a placeholder, a list that is not there: nothing is shown.
    for (qint64 id : {3, 4, 5}) {
        selectLedgerRow(id);
        ledger->FlatButton1Click();
    }
    // Row 4 did reach the sales list, but with no row to show, as S3 is a placeholder; rows 3 and
    // 5 reached neither list, one having no source list and the other no registered window.
    EXPECT_EQ(sales->viewed, (QStringList{QStringLiteral("S2"), QStringLiteral("<none>")}));
    EXPECT_EQ(purchases->viewed, QStringList{QStringLiteral("J1")});
    EXPECT_EQ(sales->recordCount(), 2);
}

TEST_F(StockLedger, AFailingViewStillGivesTheOwnersListItsRowsBack) {
    execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 仓库) VALUES ('S1', '主仓库'), ('S2', '主仓库')"));
    addMove(1, "出库", "S2", "P1", "2024-03-05 09:00:00");
    auto* sales = static_cast<SalesList*>(Forms::byName(QStringLiteral("TDingdanManger")));
    sales->open();
    // The view throws while the list is lent out. The two rows and the position on S1 must come
    // back all the same, or the list the user has open would stay on the borrowed document.
    sales->failView = true;
    ledger->open();
    selectLedgerRow(1);
    prompt.expectMessage(QStringLiteral("view failed"));
    ledger->FlatButton1Click();
    EXPECT_EQ(sales->viewed, QStringList{QStringLiteral("S2")});
    EXPECT_EQ(sales->recordCount(), 2);
    EXPECT_EQ(sales->currentKey(), QStringLiteral("S1"));
}

TEST_F(StockLedger, TracingListsTheDaysFromStartToEndAtMidnight) {
    addMove(1, "入库", "J1", "P1", "2024-02-29 23:59:59");
    addMove(2, "入库", "J1", "P1", "2024-03-01");
    addMove(3, "出库", "S1", "P2", "2024-03-02 12:00:00");
    addMove(4, "出库", "S2", "P1", "2024-03-05");
    addMove(5, "出库", "S3", "P1", "2024-03-05 09:59:59");
    addMove(6, "出库", "S4", " P1", "2024-03-03");
    auto* tracing = Forms::get<TKucunGZ>();
    tracing->open(); // the first of the month to today
    EXPECT_EQ(tracing->RzDateTimeEdit1->date(), QDate(2024, 3, 1));
    EXPECT_EQ(tracing->RzDateTimeEdit2->date(), QDate(2024, 3, 5));
    EXPECT_EQ(tracing->RzButtonEdit1->text(), QStringLiteral("查询所有"));

    // The start stays at 1 March; only code and end change. The ids are sorted as text, which is
    // right for single digits, so the ledger's own order plays no part.
    auto trace = [&](const QString& code, const QDate& end) {
        tracing->RzButtonEdit1->setText(code);
        tracing->RzDateTimeEdit2->setDate(end);
        tracing->FlatButton89Click();
        QStringList ids = listed();
        ids.sort();
        return ids;
    };
    // Today's movements after midnight only with tomorrow as the end; codes as typed.
    EXPECT_EQ(trace(QStringLiteral("查询所有"), QDate(2024, 3, 5)), (QStringList{"2", "3", "4", "6"}));
    // The end means midnight at the start of that day. Row 4 at 2024-03-05 is inside an end of 5
    // March; row 5 at 09:59:59 that day needs an end of 6 March.
    EXPECT_EQ(trace(QStringLiteral("查询所有"), QDate(2024, 3, 6)), (QStringList{"2", "3", "4", "5", "6"}));
    EXPECT_EQ(trace(QStringLiteral("P1"), QDate(2024, 3, 5)), (QStringList{"2", "4"}));
    // Rows for "P1" and for " P1" do not mix: the typed code is neither trimmed nor matched in
    // part.
    EXPECT_EQ(trace(QStringLiteral(" P1"), QDate(2024, 3, 5)), QStringList{"6"});
    EXPECT_EQ(trace(QStringLiteral("P9"), QDate(2024, 3, 5)), QStringList{});
    EXPECT_EQ(trace(QStringLiteral("查询所有"), QDate(2024, 2, 28)), QStringList{}); // end before start
    EXPECT_TRUE(ledger->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 WHERE 操作 LIKE '商品流向跟踪:%' ORDER BY 编号 LIMIT 1 "
                                    "OFFSET 2")),
              QStringLiteral("商品流向跟踪:P1"));

    // Closing the tracing window resets its code box.
    tracing->close();
    EXPECT_EQ(tracing->RzButtonEdit1->text(), QStringLiteral("查询所有"));
}

TEST_F(StockLedger, TheProductPickerWritesTheChosenCodeIntoTheCodeBox) {
    execute(QStringLiteral("INSERT INTO 商品表 (商品编号, 品名, 条码) VALUES ('P5', '苹果', '6905')"));
    auto* tracing = Forms::get<TKucunGZ>();
    tracing->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tracing));
    // The box's button, as the user sees and clicks it.
    QToolButton* button = nullptr;
    // The box can hold tool buttons that are hidden, so only visible ones are taken; if there were
    // several, the last would win.
    for (QToolButton* b : tracing->RzButtonEdit1->findChildren<QToolButton*>())
        if (b->isVisible())
            button = b;
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->icon().isNull()) << "a button without an icon draws nothing";
    QTest::mouseClick(button, Qt::LeftButton);
    auto* picker = Forms::get<TSelectProForm>();
    ASSERT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->ADOQuery1->RecordCount(), 1);
    picker->FlatButton2Click();
    EXPECT_EQ(tracing->RzButtonEdit1->text(), QStringLiteral("P5"));
    EXPECT_EQ(tracing->RzButtonEdit1->toolTip(), QStringLiteral("苹果"));
    EXPECT_FALSE(picker->isVisible());
}

TEST_F(StockLedger, TracingHoldsOnlyUntilTheLedgerCloses) {
    // The one P7 row is the oldest of 60, outside the 50 the ledger loads by itself, so a trace
    // has to search the table and not the rows on show.
    for (qint64 id = 1; id <= 60; ++id)
        addMove(id, "入库", "J1", id == 1 ? "P7" : "P1", "2024-03-01 08:00:00");
    auto* tracing = Forms::get<TKucunGZ>();
    tracing->open();
    tracing->RzButtonEdit1->setText(QStringLiteral("P7"));
    tracing->FlatButton89Click(); // the ledger was hidden: it opens on the traced rows
    EXPECT_TRUE(ledger->TraceMode);
    EXPECT_EQ(listed(), QStringList{"1"});

    // Closing ends the trace; with TraceMode still set, the next opening would hold on to the
    // traced row instead of loading rows 60 down to 11.
    ledger->close();
    EXPECT_FALSE(ledger->TraceMode);
    ledger->open(); // as from the menu: the 50 newest
    EXPECT_EQ(ledger->recordCount(), 50);
    EXPECT_EQ(listed().first(), QStringLiteral("60"));
}

TEST_F(StockLedger, DeletingALedgerRowLeavesStockAlone) {
    execute(QStringLiteral("INSERT INTO 库存表 (ID, 商品编号, 数量) VALUES (3, 'P1', 7)"));
    execute(QStringLiteral(
        "INSERT INTO 库存明细账 (编号, 分类, 商品ID, 商品编号, 操作数量) VALUES (8, '入库', 3, 'P1', 7)"));
    ledger->open();
    // 51 ones and a zero deny the 52nd right, the one for deleting here; the empty string set
    // further down grants it.
    f->LoginQuanxian = QString(51, u'1') + u'0';
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    ledger->ToolButton5Click();
    EXPECT_EQ(ledger->recordCount(), 1);

    f->LoginQuanxian.clear();
    prompt.answerQuestion(true, QStringLiteral("真的要删除这条记录吗?"));
    ledger->ToolButton5Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 库存明细账")), QStringLiteral("0"));
    // Ledger row 8 recorded these 7 pieces as incoming for lot 3, yet deleting it takes nothing
    // back from the lot.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = 3")), QStringLiteral("7"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("删除出入库信息，编号：8"));
    EXPECT_EQ(ledger->recordCount(), 0);
}

TEST_F(StockLedger, TheTimeColumnShowsTheWholeTime) {
    const QString time = QStringLiteral("2026-12-15 22:46:23");
    addMove(1, "入库", "JH1", "001", "2026-12-15 22:46:23");
    ledger->open();
    QCoreApplication::processEvents();
    DBGridEh* g = ledger->DBGrideh1;
    const int c = g->columnByField(QStringLiteral("时间"));
    ASSERT_EQ(g->cellText(0, c), time);
    // The text as the cell lays it out, its margins and the grid line.
    const int need = int(std::ceil(QFontMetricsF(g->view()->font()).horizontalAdvance(time))) + 7;
    // The text width is rounded up and 7 pixels are added: a text 120.3 wide needs a column of at
    // least 128.
    EXPECT_GE(g->view()->horizontalHeader()->sectionSize(c), need);
}
