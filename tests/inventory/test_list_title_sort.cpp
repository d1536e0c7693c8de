// A click on a column title sorts the rows the stock list and the stock ledger hold;
// whatever runs or replaces the list's statement afterwards (a sort or data button,
// 刷新, the fuzzy or the condition search, the flow tracing, closing and opening the
// list) lists the rows in the window's own order again, without the sort arrow.
#include "core/TForm1.h"
#include "core/TSearchBox.h"
#include "inventory/TKuCunChuRu.h"
#include "inventory/TKuCunForm.h"
#include "inventory/TKucunGZ.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "support/ProgramFixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <functional>

class ListTitleSort : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        // Three lots J1, J2, J3: by 进货单号 1, 2, 3; by 品名 3 (桃), 2 (梨), 1 (苹果); by 数量 3, 1, 2;
        // by 入库时间 2, 3, 1; by 仓库 and 商品编号 2, 3, 1.
        const char* lots[][6] = {{"1", "B仓", "P1", "苹果", "20", "2024-01-03"},
                                 {"2", "A仓", "P2", "梨", "30", "2024-01-01"},
                                 {"3", "A仓", "P3", "桃", "10", "2024-01-02"}};
        for (const auto& l : lots)
            execute(QStringLiteral("INSERT INTO 库存表 (ID, 仓库, 进货单号, 商品编号, 品名, 数量, 入库时间) "
                                   "VALUES (:p1, :p2, 'J' || :p1, :p3, :p4, :p5, :p6)"),
                    {l[0], QString::fromUtf8(l[1]), l[2], QString::fromUtf8(l[3]), l[4], l[5]});
        // Three movements: by 编号 1, 2, 3; by 商品品名 2 (桃), 1 (梨), 3 (苹果).
        const char* moves[][3] = {{"1", "梨", "2024-03-01 08:00:00"},
                                  {"2", "桃", "2024-03-02 08:00:00"},
                                  {"3", "苹果", "2024-03-03 08:00:00"}};
        for (const auto& m : moves)
            execute(QStringLiteral("INSERT INTO 库存明细账 (编号, 分类, 商品编号, 商品品名, 操作数量, 时间) "
                                   "VALUES (:p1, '入库', 'P' || :p1, :p2, 1, :p3)"),
                    {m[0], QString::fromUtf8(m[1]), m[2]});
        stock = Forms::get<TKuCunForm>();
        ledger = Forms::get<TKuCunChuRu>();
        ASSERT_NE(stock, nullptr);
        ASSERT_NE(ledger, nullptr);
    }
    // The keys of the rows as the grid shows them, joined by commas.
    static QString shown(ListWindow* list, const char* key) {
        DBGridEh& grid = *list->DBGrideh1;
        grid.loadAllRows();
        const int c = grid.columnByField(QString::fromUtf8(key));
        QStringList out;
        for (int r = 0; r < grid.rowCount(); ++r)
            out << grid.cellText(r, c);
        return out.join(u',');
    }
    static bool arrowShown(ListWindow* list) {
        return list->DBGrideh1->view()->horizontalHeader()->isSortIndicatorShown();
    }
    // The list's fuzzy search for text (its button).
    static void fuzzySearch(ListWindow* list, const QString& text) {
        list->searchBox()->setEditText(text);
        list->searchButton()->click();
    }
    // The condition search on the list: one condition, field = value.
    static void conditionSearch(ListWindow* list, const QString& field, const QString& value) {
        list->ToolButton13Click();
        TSearchBox* box = Forms::get<TSearchBox>();
        for (int r = 0; r < 5; ++r)
            box->valueBox(r)->setEditText(QString());
        box->columnBox(0)->setEditText(field);
        box->comparisonBox(0)->setEditText(QStringLiteral("="));
        box->valueBox(0)->setEditText(value);
        box->FlatButton4Click();
    }
    static void reopen(ListWindow* list) {
        list->close();
        list->open();
    }
    TKuCunForm* stock = nullptr;
    TKuCunChuRu* ledger = nullptr;
};

TEST_F(ListTitleSort, RunningTheStatementAgainEndsTheTitleSort) {
    struct List {
        ListWindow* window;
        const char* key;
        const char* title;
        QString sorted; // the keys in the title's order
    };
    const List stockList{stock, "进货单号", "品名", "J3,J2,J1"};
    const List ledgerList{ledger, "编号", "商品品名", "2,1,3"};
    TKuCunForm* s = stock;
    TKuCunChuRu* l = ledger;
    struct Case {
        const char* what;
        const List& list;
        std::function<void()> step;
        QString own; // the keys in the window's own order after the step
    } cases[] = {
        {"按入库时间排序", stockList, [s] { s->FlatButton1->click(); }, "J2,J3,J1"},
        {"按库存数量排序", stockList, [s] { s->FlatButton2->click(); }, "J3,J1,J2"},
        {"按商品编号排序", stockList, [s] { s->FlatButton6->click(); }, "J1,J2,J3"},
        {"stock list 刷新", stockList, [s] { s->ToolButton14Click(); }, "J1,J2,J3"},
        {"stock list own search", stockList, [s] { fuzzySearch(s, QStringLiteral("P")); }, "J2,J3,J1"},
        {"stock list condition search", stockList,
         [s] { conditionSearch(s, QStringLiteral("仓库"), QStringLiteral("A仓")); }, "J2,J3"},
        {"stock list reopened", stockList, [s] { reopen(s); }, "J1,J2,J3"},
        {"最近数据", ledgerList, [l] { l->loadButton(2)->click(); }, "3,2,1"},
        {"所有数据", ledgerList, [l] { l->loadButton(0)->click(); }, "1,2,3"},
        {"ledger 刷新", ledgerList, [l] { l->ToolButton14Click(); }, "3,2,1"},
        {"ledger fuzzy search", ledgerList, [l] { fuzzySearch(l, QStringLiteral("P")); }, "1,2,3"},
        {"ledger reopened", ledgerList, [l] { reopen(l); }, "3,2,1"},
        {"flow tracing", ledgerList,
         [] {
             auto* tracing = Forms::get<TKucunGZ>(); // this month to today, every product
             tracing->open();
             tracing->FlatButton89Click();
             tracing->close();
         },
         "1,2,3"},
    };
    for (const Case& c : cases) {
        ListWindow* w = c.list.window;
        w->open();
        w->DBGrideh1->titleClick(w->DBGrideh1->columnByField(QString::fromUtf8(c.list.title)));
        ASSERT_EQ(shown(w, c.list.key), c.list.sorted) << c.what;
        ASSERT_TRUE(arrowShown(w)) << c.what;

        c.step();
        EXPECT_EQ(shown(w, c.list.key), c.own) << c.what;
        EXPECT_EQ(w->DBGrideh1->sortColumn(), -1) << c.what;
        EXPECT_FALSE(arrowShown(w)) << c.what;
        w->close();
    }
}

// An operation on the sorted rows (a deletion) reads them again in the sort the user chose,
// with its arrow, on the row at the deleted one's place.
TEST_F(ListTitleSort, ADeletionKeepsTheTitleSortOfTheRowsItLeaves) {
    stock->open();
    DBGridEh& grid = *stock->DBGrideh1;
    grid.titleClick(grid.columnByField(QStringLiteral("品名")));
    ASSERT_EQ(shown(stock, "进货单号"), QStringLiteral("J3,J2,J1"));
    grid.setCurrentRow(0);
    ASSERT_EQ(stock->ADOQuery1->asString(QStringLiteral("进货单号")), QStringLiteral("J3"));
    prompt.answerQuestion(true, QStringLiteral("真的要删除这条记录吗?"));
    stock->ToolButton5Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 库存表 WHERE 进货单号 = 'J3'")), QStringLiteral("0"));
    EXPECT_EQ(shown(stock, "进货单号"), QStringLiteral("J2,J1"));
    EXPECT_TRUE(arrowShown(stock));
    EXPECT_EQ(stock->ADOQuery1->asString(QStringLiteral("进货单号")), QStringLiteral("J2"));
}
