// The stock summary: per product over the warehouses or one of them, orphan batches in
// one row, and the cost variant behind right 2.
#include "core/LoginState.h"
#include "core/TShowSQLTable.h"
#include "inventory/TKuCunHuizongForm.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "support/ProgramFixture.h"

#include <QCheckBox>
#include <QComboBox>

class StockSummaryTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
        // P1 is priced 5 here and 2 in its batches below, so a result shows which price a column
        // uses.
        execute(QStringLiteral("INSERT INTO 商品表 (商品类别, 商品编号, 品名, 规格, 单位, 单价) VALUES "
                               "('水果', 'P1', '苹果', '大', '个', 5), ('水果', 'P2', '梨', '小', '个', 4)"));
        const char* lots[][3] = {{"A仓", "P1", "3"}, {"B仓", "P1", "4"}, {"A仓", "X1", "1"}, {"B仓", "X2", "2"}};
        for (const auto& l : lots)
            execute(
                QStringLiteral("INSERT INTO 库存表 (仓库, 商品编号, 数量, 单价, 进价) VALUES (:p1, :p2, :p3, 2, 1)"),
                {QString::fromUtf8(l[0]), QString::fromUtf8(l[1]), QString::fromUtf8(l[2])});
    }
    QStringList run(bool cost, const QString& warehouse) {
        const StockSummary::Statement s = StockSummary::statement(cost, warehouse);
        db::Query q(&connection());
        q.setSql(s.sql);
        for (const auto& [name, value] : s.params)
            q.setParam(name, value);
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList cells;
            for (const QString& f : q.fieldNames())
                cells << q.asString(f);
            out << cells.join('|');
        }
        // Sorting frees the comparison from the statement's row order. The orphan row starts with
        // an empty cell, and its '|' sorts before the Chinese category names.
        out.sort();
        return out;
    }
};

// 单价 is the product's, but 单价小计 is summed from the batches: P1 shows 5, yet 3 × 2 + 4 × 2 gives
// 14.
TEST_F(StockSummaryTest, OneRowPerProductAndOneForTheOrphanBatches) {
    // P2 has no batch and no row; X1 and X2 have no product row and share one.
    EXPECT_EQ(run(false, StockSummary::allWarehouses()),
              (QStringList{QStringLiteral("|||||3||6"), QStringLiteral("水果|P1|苹果|大|个|7|5|14")}));
    EXPECT_EQ(run(false, QStringLiteral("A仓")),
              (QStringList{QStringLiteral("|||||1||2"), QStringLiteral("水果|P1|苹果|大|个|3|5|6")}));
    // With cost, the orphan X2 keeps its own row and code. The text columns come from the batch,
    // so P1 has no name here although 商品表 holds one.
    EXPECT_EQ(run(true, QStringLiteral("B仓")),
              (QStringList{QStringLiteral("|P1||||4|1|4|2|8"), QStringLiteral("|X2||||2|1|2|2|4")}));
}

TEST_F(StockSummaryTest, TheCostVariantNeedsRight2) {
    auto* w = Forms::get<TKuCunHuizongForm>();
    w->open();
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("所有仓库"));
    LoginState& m = *LoginState::current();
    // The rights change after open(), so the refusal depends on what they are at the click.
    m.LoginQuanxian = QStringLiteral("10");
    w->CheckBox1->setChecked(true);
    // The message comes up during the click, so it has to be announced first.
    prompt.expectMessage(QStringLiteral("您没有进货明细的权限!"));
    w->FlatButton1Click();
    EXPECT_FALSE(Forms::get<TShowSQLTable>()->isVisible());
    w->CheckBox1->setChecked(false);
    w->FlatButton1Click();
    auto* v = Forms::get<TShowSQLTable>();
    EXPECT_TRUE(v->isVisible());
    // Column numbers count from 0: 5 is 库存数 and 7 is 单价小计.
    EXPECT_EQ(v->SumCol1, 5);
    EXPECT_EQ(v->SumCol2, 7);
    EXPECT_EQ(v->SumCol3, 0);
    // The log holds two rows although only one of the two clicks showed a list.
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '库存汇总查询'")), 2);
    v->close();
    w->close();
}
