// The stock picker: the caller's first statement, the category tree and the search over
// the caller's table, the code and ID handed back, and a table name it does not list.
#include "inventory/TSelectKucunPro.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "support/ProgramFixture.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

class StockPickerTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
        execute(QStringLiteral("INSERT INTO 类别表 (类别名) VALUES ('水果'), ('所有库存')"));
        // Products and lots carry different categories, so a filter shows which table it ran on.
        execute(QStringLiteral("INSERT INTO 商品表 (商品类别, 商品编号, 品名, 条码, 助记码) VALUES "
                               "('水果', 'P2', '梨', '6902', 'L'), ('干货', 'P1', '枣%_', '6901', 'Z')"));
        execute(QStringLiteral("INSERT INTO 库存表 (ID, 仓库, 商品类别, 商品编号, 品名, 数量) VALUES "
                               "(7, 'A仓', '干货', 'P2', '梨', 1), (8, 'A仓', '水果', 'P1', '枣%_', 2), "
                               "(9, 'B仓', '水果', 'P3', '桃', 3)"));
        pick = Forms::get<TSelectKucunPro>();
    }
    void openOn(const QString& table, const QString& sql) {
        pick->TableName = table;
        pick->SqlText->setSql(sql);
        pick->TargetEdit = &box;
        pick->CallerForm = &caller;
        pick->open();
    }
    // The listed rows as 商品编号:ID, or "closed".
    QString listed() const {
        const db::Query& q = *pick->ADOQuery1;
        if (!q.Active())
            return QStringLiteral("closed");
        QStringList out;
        for (int r = 0; r < q.RecordCount(); ++r)
            out << q.value(r, q.fieldIndex(QStringLiteral("商品编号"))).toString() + u':' +
                       q.value(r, q.fieldIndex(QStringLiteral("ID"))).toString();
        return out.join(u',');
    }
    void clickNode(int i) {
        pick->RzTreeView1->setCurrentItem(pick->RzTreeView1->topLevelItem(i));
        pick->RzTreeView1Click();
    }
    TSelectKucunPro* pick = nullptr;
    QLineEdit box;
    TForm caller;
};

TEST_F(StockPickerTest, TreeAndSearchListTheCallersTable) {
    struct Case {
        const char* table;
        const char* sql; // the caller's first list
        const char *first, *fruit, *all, *search;
    };
    const Case cases[] = {
        {"库存表", "SELECT * FROM 库存表 WHERE 仓库 = 'B仓'", "P3:9", "P1:8,P3:9", "P1:8,P2:7,P3:9", "P1:8"},
        {"商品表", "SELECT * FROM 商品表 ORDER BY 商品编号 DESC", "P2:1,P1:2", "P2:1", "P1:2,P2:1", "P1:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        openOn(QString::fromUtf8(c.table), QString::fromUtf8(c.sql));
        EXPECT_EQ(listed(), QString::fromUtf8(c.first));
        ASSERT_EQ(pick->RzTreeView1->topLevelItemCount(), 3);
        EXPECT_EQ(pick->RzTreeView1->topLevelItem(0)->text(0), QStringLiteral("所有商品"));
        clickNode(1); // 水果
        EXPECT_EQ(listed(), QString::fromUtf8(c.fruit));
        clickNode(0); // 所有商品: every row of the table, not the caller's statement
        EXPECT_EQ(listed(), QString::fromUtf8(c.all));
        clickNode(1);
        clickNode(2); // a category named 所有库存 lists everything too
        EXPECT_EQ(listed(), QString::fromUtf8(c.all));
        // The search text is taken literally: % and _ match only themselves.
        pick->Edit1->setText(QStringLiteral(" 枣%_ "));
        pick->FlatButton1Click();
        EXPECT_EQ(listed(), QString::fromUtf8(c.search));
        pick->Edit1->setText(QStringLiteral("690"));
        pick->FlatButton1Click();
        EXPECT_EQ(listed(),
                  QString::fromUtf8(c.table) == QStringLiteral("商品表") ? QStringLiteral("P1:2,P2:1") : QString());
        pick->Edit1->clear();
        pick->close();
    }
}

TEST_F(StockPickerTest, AChoiceHandsBackCodeAndIdAndAnEmptyListHandsBackNothing) {
    openOn(QStringLiteral("库存表"), QStringLiteral("SELECT * FROM 库存表 ORDER BY 商品编号"));
    pick->ADOQuery1->Next(); // P2, lot 7
    pick->FlatButton2Click();
    EXPECT_EQ(box.text(), QStringLiteral("P2"));
    EXPECT_EQ(box.property(TSelectKucunPro::tagProperty()).toLongLong(), 7);
    EXPECT_FALSE(pick->isVisible());
    EXPECT_TRUE(caller.isVisible());

    // A search that finds nothing: "选  择" writes an empty code and the ID 0.
    openOn(QStringLiteral("商品表"), QStringLiteral("SELECT * FROM 商品表"));
    pick->Edit1->setText(QStringLiteral("无此商品"));
    pick->FlatButton1Click();
    pick->FlatButton2Click();
    EXPECT_EQ(box.text(), QString());
    EXPECT_EQ(box.property(TSelectKucunPro::tagProperty()).toLongLong(), 0);

    // Closed without a choice, the box stays as it is.
    box.setText(QStringLiteral("P9"));
    openOn(QStringLiteral("商品表"), QStringLiteral("SELECT * FROM 商品表"));
    pick->FlatButton3Click();
    EXPECT_FALSE(pick->isVisible());
    EXPECT_EQ(box.text(), QStringLiteral("P9"));
}

TEST_F(StockPickerTest, ATableNameOtherThanTheTwoListsNothing) {
    for (const char* table : {"员工资料表", "库存表 UNION SELECT * FROM 员工资料表", ""}) {
        SCOPED_TRACE(table);
        openOn(QString::fromUtf8(table), QStringLiteral("SELECT * FROM 库存表"));
        EXPECT_EQ(listed(), QStringLiteral("closed"));
        clickNode(0);
        EXPECT_EQ(listed(), QStringLiteral("closed"));
        clickNode(1);
        EXPECT_EQ(listed(), QStringLiteral("closed"));
        pick->Edit1->setText(QStringLiteral("P"));
        pick->FlatButton1Click();
        EXPECT_EQ(listed(), QStringLiteral("closed"));
        pick->close();
    }
}

} // namespace
