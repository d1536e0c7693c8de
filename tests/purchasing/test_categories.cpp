// The category and product-name editors: opened from the main window's option lists,
// rows added, edited (saved by 保存 or by moving on), deleted, and the pick list.
#include "PurchaseFixture.h"

#include "platform/Forms.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/TableRowSource.h"
#include "purchasing/TLeibie_Form.h"
#include "purchasing/TPinMing_Form.h"
#include "support/CellEditors.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QToolButton>

namespace {

class CategoriesTest : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        execute(
            QStringLiteral("INSERT INTO 类别表 (类别名, 类别码) VALUES ('水果', 'A'), ('蔬菜', 'B'), ('水果', 'A')"));
        execute(QStringLiteral("INSERT INTO 品名表 (类别名, 品名) VALUES ('蔬菜', '白菜'), ('水果', '苹果')"));
    }
    void openFromList(int item) {
        f->ListView_Jinhuo->setCurrentRow(item);
        f->ListView_JinhuoDblClick();
    }
    // 类别名/类别码 of every 类别表 row in ID order.
    QString categories() {
        db::Query q(&connection());
        q.setSql(QStringLiteral("SELECT 类别名, 类别码 FROM 类别表 ORDER BY ID"));
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.asString(QStringLiteral("类别名")) + u'/' + q.asString(QStringLiteral("类别码"));
        return out.join(u';');
    }
};

} // namespace

TEST_F(CategoriesTest, CategoryEditorOpensFromTheListAndEditsRows) {
    ASSERT_EQ(f->ListView_Jinhuo->item(0)->text(), QStringLiteral("商品类别"));
    openFromList(0);
    auto* w = Forms::get<TLeibie_Form>();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->SqlText, QStringLiteral("select 类别名,类别码 from 类别表 "));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("商品类别管理"));
    EXPECT_EQ(w->StatusBar1->text(),
              QStringLiteral("提示：类别码长度为2个字符，建议使用一个英文字母，自动生成商品条码时使用"));
    ASSERT_EQ(w->DBGridEh1->columnCount(), 2);
    EXPECT_EQ(w->DBGridEh1->column(0).fieldName, QStringLiteral("类别名"));
    EXPECT_EQ(w->DBGridEh1->column(1).fieldName, QStringLiteral("类别码"));
    EXPECT_EQ(w->DBGridEh1->columnWidth(0), 66);
    EXPECT_EQ(w->DBGridEh1->rowCount(), 3);

    TableRowSource* r = w->rows();
    // Renaming one of two equal rows changes one row only, and leaves 品名表 alone; a
    // three-character code is kept.
    r->setValue(0, 0, QStringLiteral("干果"));
    r->setValue(0, 1, QStringLiteral("GGX"));
    w->ToolButton3Click();
    EXPECT_EQ(categories(), QStringLiteral("干果/GGX;蔬菜/B;水果/A"));
    EXPECT_EQ(count(QStringLiteral("品名表"), QStringLiteral("类别名 = '水果'")), 1);

    // A new row, typed and saved by moving to another row; empty values are kept as typed.
    w->ToolButton1Click();
    EXPECT_EQ(r->rowCount(), 4);
    r->setValue(3, 0, QStringLiteral("饮料"));
    r->setCurrentRow(0);
    EXPECT_EQ(categories(), QStringLiteral("干果/GGX;蔬菜/B;水果/A;饮料/"));

    // Deleting the current row at once, without a question; its names stay.
    w->DBGridEh1->setCurrentRow(0);
    w->ToolButton2Click();
    EXPECT_EQ(categories(), QStringLiteral("蔬菜/B;水果/A;饮料/"));
    EXPECT_EQ(count(QStringLiteral("品名表")), 2);

    // 刷新 reloads what the table holds, with the widths again.
    execute(QStringLiteral("INSERT INTO 类别表 (类别名, 类别码) VALUES ('零食', 'L')"));
    w->DBGridEh1->setColumnWidth(0, 120);
    w->ToolButton4->click();
    EXPECT_EQ(w->DBGridEh1->rowCount(), 4);
    EXPECT_EQ(w->DBGridEh1->columnWidth(0), 66);
}

TEST_F(CategoriesTest, ProductNameEditorOffersTheCategoriesAndKeepsAnyName) {
    ASSERT_EQ(f->ListView_Jinhuo->item(1)->text(), QStringLiteral("商品品名"));
    openFromList(1);
    auto* w = Forms::get<TPinMing_Form>();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("商品品名管理"));
    EXPECT_EQ(w->StatusBar1->text(),
              QStringLiteral("提示：类别名(商品类别)用于新建商品时按照商品类别来缩小选择范围。"));
    EXPECT_EQ(w->PickList, (QStringList{QStringLiteral("水果"), QStringLiteral("蔬菜"), QStringLiteral("水果")}));
    // Ordered by 类别名.
    TableRowSource* r = w->rows();
    ASSERT_EQ(r->rowCount(), 2);
    EXPECT_EQ(r->value(0, r->fieldNames().indexOf(QStringLiteral("类别名"))).toString(), QStringLiteral("水果"));

    // The 类别名 cell's drop-down offers them; a category that is not in it is saved as typed.
    w->ToolButton1Click();
    r->setValue(2, r->fieldNames().indexOf(QStringLiteral("品名")), QStringLiteral("可乐"));
    auto* pick = qobject_cast<QComboBox*>(CellEditors::open(*w->DBGridEh1, 2, 1));
    ASSERT_TRUE(pick);
    EXPECT_EQ(CellEditors::items(*pick), w->PickList);
    ASSERT_TRUE(pick->isEditable());
    CellEditors::type(pick, QStringLiteral("饮料"));
    CellEditors::press(pick, Qt::Key_Return);
    w->ToolButton3Click();
    EXPECT_EQ(count(QStringLiteral("品名表"), QStringLiteral("品名 = '可乐' AND 类别名 = '饮料'")), 1);
    // Saving again without an edit writes nothing more.
    w->ToolButton3Click();
    EXPECT_EQ(count(QStringLiteral("品名表")), 3);

    // Closing saves a pending edit.
    r->setValue(2, r->fieldNames().indexOf(QStringLiteral("品名")), QStringLiteral("雪碧"));
    w->ToolButton5Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(count(QStringLiteral("品名表"), QStringLiteral("品名 = '雪碧' AND 类别名 = '饮料'")), 1);
    EXPECT_EQ(count(QStringLiteral("品名表")), 3);
}

TEST_F(CategoriesTest, RefusedRowStaysEditedAndSavesLater) {
    execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 品名表 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    auto* w = Forms::get<TPinMing_Form>();
    w->open();
    TableRowSource* r = w->rows();
    w->ToolButton1Click();
    r->setValue(2, r->fieldNames().indexOf(QStringLiteral("品名")), QStringLiteral("可乐"));
    prompt.expectMessage();
    w->ToolButton3Click();
    EXPECT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(r->rowCount(), 3);
    EXPECT_EQ(count(QStringLiteral("品名表")), 2);

    execute(QStringLiteral("DROP TRIGGER refuse"));
    w->ToolButton3Click();
    EXPECT_EQ(count(QStringLiteral("品名表"), QStringLiteral("品名 = '可乐'")), 1);
}
