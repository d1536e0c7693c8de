// The six opening-balance editors: the codes of new rows, the defaults and the fill-in
// before a row is saved, the copy box, typed and pasted values with their refusals,
// "清空" with its backup and counters, the stock window's pick lists and product
// generation, the closing steps, and the accounts editor.
#include "core/TForm1.h"
#include "money/TQCGongying.h"
#include "money/TQCGuDing.h"
#include "money/TQCKeHu.h"
#include "money/TQCKuCun.h"
#include "money/TQCMoneyATM.h"
#include "money/TQCShangPing.h"
#include "platform/Forms.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/EditableTable.h"
#include "platform/grid/GridEditing.h"
#include "platform/grid/GridModel.h"
#include "support/CellEditors.h"
#include "support/ProgramFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableView>

namespace {

// Opens the editors as a user would and works on them through their toolbar handlers and grid
// cells, while the database is filled and read directly with SQL.
class OpeningEditors : public ProgramFixture {
protected:
    // Four digits and base 1000 make the code schemes tell themselves apart: 0001 is a stock code,
    // 1000 a product code and 001 one of the three-digit kind.
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        f->BianhaoDigits = QStringLiteral("4");
        f->BianhaoBase = 1000;
        f->KucunMaxDefault = 50;
        f->KucunMinDefault = 2;
        f->DefaultTicheng = QStringLiteral("0.1");
        // A name that is in no list, so a test can see that opening the stock window replaces it.
        f->PosCangku = QStringLiteral("旧仓库");
    }
    // Gets the window from Forms and opens it. Tests call it again after closing a window, to have
    // its lists and defaults read anew.
    template <class W> W* show() {
        W* w = Forms::get<W>();
        w->open();
        return w;
    }
    // Types text into a cell of the grid, as the grid's editor hands it over.
    static bool type(OpeningEditor* w, int row, const char* field, const QString& text) {
        // The column is looked up by field name, so these tests do not depend on the column order.
        // The result is that of setData: false means the cell refused the text.
        const int c = w->columnOf(QString::fromUtf8(field));
        return w->DBGridEh1->model()->setData(w->DBGridEh1->model()->index(row, c), text, Qt::EditRole);
    }
    // Returns the text the grid displays, which for a new row is not yet in the database.
    static QString cell(OpeningEditor* w, int row, const char* field) {
        return w->DBGridEh1->cellText(row, w->columnOf(QString::fromUtf8(field)));
    }
    TForm1* f = nullptr;
};

} // namespace

TEST_F(OpeningEditors, NewRowsGetTheirEditorsCodes) {
    // Suppliers: "001" in an empty table, else getmaxbianhao of ID, past codes in use.
    auto* suppliers = show<TQCGongying>();
    suppliers->ToolButton1Click();
    EXPECT_EQ(cell(suppliers, 0, "商号"), QStringLiteral("001"));
    // Reloads from the database and drops the unsaved row 001. It is pressed after direct inserts
    // too, since the open window does not see them by itself.
    suppliers->ToolButton5Click();
    execute(QStringLiteral("INSERT INTO 供应商表 (ID, 商号, 商名) VALUES (6, 'G1', '甲'), (7, '009', '乙')"));
    suppliers->ToolButton5Click();
    suppliers->ToolButton1Click();
    // The greatest ID is 7, so the next code is 8, written with three digits.
    EXPECT_EQ(cell(suppliers, 0, "商号"), QStringLiteral("008"));
    ASSERT_TRUE(suppliers->ADOQuery1->post());
    suppliers->ToolButton1Click();
    EXPECT_EQ(cell(suppliers, 0, "商号"), QStringLiteral("010")); // 009 is taken
    // G1, 009, the saved 008 and the new 010: the count includes the row that is not saved yet.
    // The dropped 001 is not among them.
    EXPECT_EQ(suppliers->RecordCount->text(), QStringLiteral("记录总数：4"));

    // Stock: the greatest ID plus 1 (1 when empty) with BianhaoDigits digits, and the defaults.
    execute(QStringLiteral("INSERT INTO 类别表 (类别名) VALUES ('水果'), ('干货')"));
    auto* stock = show<TQCKuCun>();
    stock->ToolButton1Click();
    EXPECT_EQ(cell(stock, 0, "商品编号"), QStringLiteral("0001"));
    EXPECT_EQ(cell(stock, 0, "仓库"), QStringLiteral("本仓库"));
    // The first supplier is the default, here the one with ID 6.
    EXPECT_EQ(cell(stock, 0, "供应商编号"), QStringLiteral("G1"));
    EXPECT_EQ(cell(stock, 0, "商品类别"), QStringLiteral("水果"));
    // Three cells that each show 0, joined into one text.
    EXPECT_EQ(cell(stock, 0, "进价") + cell(stock, 0, "单价") + cell(stock, 0, "数量"), QStringLiteral("000"));
    stock->ADOQuery1->cancel();
    // ID 41 gives 42, padded to 0042. The code X plays no part, only the ID does.
    execute(QStringLiteral("INSERT INTO 库存表 (ID, 商品编号) VALUES (41, 'X')"));
    stock->ToolButton5Click();
    stock->ToolButton1Click();
    EXPECT_EQ(cell(stock, 0, "商品编号"), QStringLiteral("0042"));

    // Products: the greatest ID plus BianhaoBase (BianhaoBase when empty).
    auto* products = show<TQCShangPing>();
    products->ToolButton1Click();
    EXPECT_EQ(cell(products, 0, "商品编号"), QStringLiteral("1000"));
    products->ADOQuery1->cancel();
    // ID 3 gives 3 + 1000 = 1003. Unlike the stock code, nothing further is added.
    execute(QStringLiteral("INSERT INTO 商品表 (ID, 商品编号) VALUES (3, 'P')"));
    products->ToolButton5Click();
    products->ToolButton1Click();
    EXPECT_EQ(cell(products, 0, "商品编号"), QStringLiteral("1003"));

    // Customers and fixed assets: a code only with the copy box ticked.
    execute(QStringLiteral("INSERT INTO 客户表 (ID, 客户编号, 客户名称) VALUES (2, 'K', '丙')"));
    auto* customers = show<TQCKeHu>();
    customers->ToolButton1Click();
    // Without the tick the code stays empty here and is only filled in when the row is saved.
    EXPECT_EQ(cell(customers, 0, "客户编号"), QString());
    customers->ADOQuery1->cancel();
    customers->CheckBox1->setChecked(true);
    customers->ToolButton1Click();
    // The greatest ID is 2, hence 003, with three digits although BianhaoDigits is 4.
    EXPECT_EQ(cell(customers, 0, "客户编号"), QStringLiteral("003"));
    auto* assets = show<TQCGuDing>();
    assets->CheckBox1->setChecked(true);
    assets->ToolButton1Click();
    EXPECT_EQ(cell(assets, 0, "资产编号"), QStringLiteral("001"));
}

TEST_F(OpeningEditors, TheFillInCompletesARowBeforeItIsSaved) {
    execute(QStringLiteral("INSERT INTO 供应商表 (商号, 商名) VALUES ('G7', '甲')"));
    auto* stock = show<TQCKuCun>();
    // Opening the window has replaced the old warehouse name set in SetUp.
    EXPECT_EQ(f->PosCangku, QStringLiteral("本仓库"));
    stock->ToolButton1Click();
    // Blanks the defaults a new row starts with, so that whatever is stored afterwards comes from
    // the fill-in at saving.
    for (const char* field : {"商品编号", "仓库", "供应商编号", "进价", "数量"})
        ASSERT_TRUE(type(stock, 0, field, QString()));
    // The blank code becomes 001 with three digits, not the 0001 a new row is given, and the
    // missing name takes the code. The supplier is again the first one, G7.
    stock->ToolButton4Click();
    EXPECT_EQ(row(QStringLiteral("SELECT 商品编号, 品名, 仓库, 供应商编号, 进价, 单价, 批发价, 会员价, 数量, 默认折扣, "
                                 "库存上限, 库存下限, 提成率 FROM 库存表")),
              QStringLiteral("001|001|本仓库|G7|0|0|0|0|0|1|50|2|0.1"));

    auto* suppliers = show<TQCGongying>();
    suppliers->ToolButton1Click();
    ASSERT_TRUE(type(suppliers, 0, "商号", QString()));
    // One supplier, G7, is already there, so the next code is 002, and the empty name copies it.
    suppliers->ToolButton4Click();
    EXPECT_EQ(row(QStringLiteral("SELECT 商号, 商名 FROM 供应商表 ORDER BY ID DESC")), QStringLiteral("002|002"));

    // Product codes stay unique: a blank one gets a fresh code.
    auto* products = show<TQCShangPing>();
    products->ToolButton1Click();
    ASSERT_TRUE(type(products, 0, "商品编号", QString()));
    // The empty table gives base 1000 as the code. The supplier becomes 001 even though the first
    // supplier here is G7, unlike in the stock window.
    products->ToolButton4Click();
    EXPECT_EQ(row(QStringLiteral("SELECT 商品编号, 品名, 供应商编号, 进价, 单价, 批发价, 会员价, 库存上限, 库存下限, "
                                 "提成率 FROM 商品表")),
              QStringLiteral("1000|1000|001|0|0|0|0|50|2|0.1"));

    auto* customers = show<TQCKeHu>();
    customers->ToolButton1Click();
    // Only the contact is typed. Code, type, name and points must all come from the fill-in, the
    // name again from the code.
    ASSERT_TRUE(type(customers, 0, "联系人", QStringLiteral("王")));
    customers->ToolButton4Click();
    EXPECT_EQ(row(QStringLiteral("SELECT 客户编号, 客户类型, 客户名称, 积分 FROM 客户表")),
              QStringLiteral("001|普通客户|001|0"));
    // A stored row emptied: its code follows its ID.
    ASSERT_TRUE(type(customers, 0, "客户编号", QString()));
    // The table was empty when the row got 001. Now the row itself counts, so its new code is one
    // higher, 002.
    customers->ToolButton4Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 客户编号 FROM 客户表")), QStringLiteral("002"));

    // A fixed asset without a name is refused and stays in editing.
    auto* assets = show<TQCGuDing>();
    assets->ToolButton1Click();
    ASSERT_TRUE(type(assets, 0, "资产规格", QStringLiteral("台")));
    prompt.expectMessage(QStringLiteral("注意：蓝色的列为必填项，不能为空!!"));
    assets->ToolButton4Click();
    EXPECT_EQ(count(QStringLiteral("固定资产表")), 0);
    // The row is kept in insert state and not thrown away, so the typing below completes the same
    // row.
    EXPECT_EQ(assets->ADOQuery1->state(), EditableTable::State::Insert);
    ASSERT_TRUE(type(assets, 0, "资产名称", QStringLiteral("收银机")));
    // Typed with slashes and a one-digit day, stored as 2023-12-01.
    ASSERT_TRUE(type(assets, 0, "购置日期", QStringLiteral("2023/12/1")));
    assets->ToolButton4Click();
    EXPECT_EQ(row(QStringLiteral("SELECT 资产编号, 资产名称, 资产规格, 购置日期 FROM 固定资产表")),
              QStringLiteral("001|收银机|台|2023-12-01"));
}

// An older file declares its texts without their collation: its text columns still take texts
// as typed (a word, a name that looks like a date), its date column a date.
TEST_F(OpeningEditors, AnOlderFilesTextColumnsTakeTextsAsTyped) {
    // A new row typed into each editor and saved.
    const auto enter = [&](OpeningEditor* w, const std::vector<std::pair<const char*, QString>>& typed) {
        // A failed assertion in this lambda only leaves the lambda, before the save; the test
        // itself goes on to its database check, which then fails as well.
        w->ToolButton1Click();
        for (const auto& [field, text] : typed)
            ASSERT_TRUE(type(w, 0, field, text)) << field;
        w->ToolButton4Click();
    };
    // Both tables get the old layout before their windows are opened.
    oldLayout(QStringLiteral("固定资产表"));
    oldLayout(QStringLiteral("库存表"));
    // The name 2024.5.1 must stay as it is, while the purchase date in the same row is still
    // converted to 2023-12-01.
    enter(show<TQCGuDing>(), {{"资产名称", QStringLiteral("2024.5.1")},
                              {"资产规格", QStringLiteral("台")},
                              {"购置日期", QStringLiteral("2023/12/1")}});
    EXPECT_EQ(row(QStringLiteral("SELECT 资产编号, 资产名称, 资产规格, 购置日期 FROM 固定资产表")),
              QStringLiteral("001|2024.5.1|台|2023-12-01"));
    // The specification keeps its slashes and the barcode all of its 13 digits, so neither is
    // turned into a date or a number.
    enter(show<TQCKuCun>(), {{"品名", QStringLiteral("苹果")},
                             {"规格", QStringLiteral("2024/5/1")},
                             {"条码", QStringLiteral("6901234567890")}});
    EXPECT_EQ(row(QStringLiteral("SELECT 品名, 规格, 条码 FROM 库存表")),
              QStringLiteral("苹果|2024/5/1|6901234567890"));
}

TEST_F(OpeningEditors, TheCopyBoxRepeatsTheRowJustEdited) {
    auto* stock = show<TQCKuCun>();
    stock->CheckBox1->setChecked(true);
    stock->ToolButton1Click();
    ASSERT_TRUE(type(stock, 0, "品名", QStringLiteral("苹果")));
    ASSERT_TRUE(type(stock, 0, "单价", QStringLiteral("8")));
    stock->ToolButton1Click(); // saves the first, copies it into the second
    EXPECT_EQ(stock->ADOQuery1->rowCount(), 2);
    // The copy box takes over the code as well: the new stock row shows 0001 again and not 0002.
    // Several stock rows may share a code.
    EXPECT_EQ(cell(stock, 0, "商品编号") + cell(stock, 0, "品名") + cell(stock, 0, "单价"),
              QStringLiteral("0001苹果8"));
    // Only the first row is stored; the copy exists in the grid alone until it is saved.
    EXPECT_EQ(count(QStringLiteral("库存表")), 1);

    // A product read in with empty prices: those copied as 0, but not the member price.
    execute(QStringLiteral("INSERT INTO 商品表 (商品编号, 品名) VALUES ('P9', '枣')"));
    auto* products = show<TQCShangPing>();
    products->CheckBox1->setChecked(true);
    products->ToolButton1Click();
    // Product codes must be unique, so the code is not copied: ID 1 plus base 1000 gives 1001. The
    // name is copied from P9.
    EXPECT_EQ(cell(products, 0, "商品编号"), QStringLiteral("1001"));
    EXPECT_EQ(cell(products, 0, "品名"), QStringLiteral("枣"));
    EXPECT_EQ(cell(products, 0, "进价") + cell(products, 0, "单价") + cell(products, 0, "批发价"),
              QStringLiteral("000"));
    EXPECT_EQ(cell(products, 0, "会员价"), QString());
}

TEST_F(OpeningEditors, TypedAndPastedValuesAreCheckedRowByRow) {
    auto* stock = show<TQCKuCun>();
    stock->ToolButton1Click();
    // A letter in an amount: refused in the cell, which keeps its value.
    prompt.expectMessage(QStringLiteral("字段[进价]的值[五元]不是数字。"));
    // The message is queued first because it appears while the cell is being set.
    EXPECT_FALSE(type(stock, 0, "进价", QStringLiteral("五元")));
    EXPECT_EQ(cell(stock, 0, "进价"), QStringLiteral("0"));

    // A block copied from a spreadsheet, from the first column of the new row on.
    prompt.expectMessage(QStringLiteral("以下粘贴的行没有保存：\n第2行：字段[数量]的值[3箱]不是数字。"));
    // The tabs fill the columns in grid order, ending with price, unit price and quantity. The
    // second row fails on 3箱 and is left out, while the third is still processed, so one bad row
    // does not undo the others.
    const int written = stock->Editing->paste(QStringLiteral("本仓库\tA1\t\t水果\tPG\t苹果\t大\t个\t5\t8\t10\r\n"
                                                             "本仓库\tA2\t\t水果\tLI\t梨\t\t斤\t2\t3.5\t3箱\r\n"
                                                             "二仓\tA3\t\t干货\t\t枣\t\t\t10\t15\t2.5\r\n"));
    EXPECT_EQ(written, 2);
    // The pasted text has no discount; the 1 is a default.
    EXPECT_EQ(rows(QStringLiteral("SELECT 仓库, 商品编号, 品名, 进价, 单价, 数量, 默认折扣 FROM 库存表 ORDER BY ID")),
              QStringList({"本仓库|A1|苹果|5|8|10|1", "二仓|A3|枣|10|15|2.5|1"}));
    // Two records: the refused row is not left behind in the grid.
    EXPECT_EQ(stock->RecordCount->text(), QStringLiteral("记录数：2"));
    // The footer adds the quantities of the stored rows only, 10 + 2.5.
    EXPECT_EQ(stock->DBGridEh1->footerSum(stock->columnOf(QStringLiteral("数量"))), Currency::fromDouble(12.5));
    EXPECT_EQ(stock->DBGridEh1->footerValue(stock->columnOf(QStringLiteral("商品编号"))), QStringLiteral("合计："));

    // A code that is already there.
    execute(QStringLiteral("INSERT INTO 供应商表 (商号, 商名) VALUES ('G01', '甲')"));
    auto* suppliers = show<TQCGongying>();
    suppliers->ToolButton1Click();
    // The codes differ only in case, and the check for duplicates must still treat them as the
    // same.
    ASSERT_TRUE(type(suppliers, 0, "商号", QStringLiteral("g01")));
    prompt.expectMessage(QStringLiteral("该商号已经存在！"));
    suppliers->ToolButton4Click();
    EXPECT_EQ(count(QStringLiteral("供应商表")), 1);
    // Closing the window saves first, so a refused row keeps it open.
    prompt.expectMessage(QStringLiteral("该商号已经存在！"));
    suppliers->close();
    EXPECT_TRUE(suppliers->isVisible());
    suppliers->ToolButton2Click(); // the unsaved row goes
    suppliers->close();
    EXPECT_FALSE(suppliers->isVisible());
}

TEST_F(OpeningEditors, ClearingBacksUpFirstAndRestartsTheCountersOfThreeTables) {
    // Two suppliers and two customers use up the IDs 1 and 2 in each table, which makes a
    // restarted counter visible below.
    execute(QStringLiteral("INSERT INTO 供应商表 (商号) VALUES ('A'), ('B')"));
    execute(QStringLiteral("INSERT INTO 客户表 (客户编号) VALUES ('K1'), ('K2')"));
    auto* suppliers = show<TQCGongying>();
    // Answering no must leave the table alone.
    prompt.answerQuestion(false, QStringLiteral("确定要删除所有的供应商资料吗?"));
    suppliers->ToolButton3Click();
    EXPECT_EQ(prompt.shown().back().title, QStringLiteral("提示"));
    EXPECT_EQ(count(QStringLiteral("供应商表")), 2);

    // A backup that cannot be written stops the clearing.
    QDir().mkpath(dataFile(QStringLiteral("自动备份.mdb")));
    prompt.answerQuestion(true, QStringLiteral("确定要删除所有的供应商资料吗?"))
        .expectMessage(QStringLiteral("备份数据库失败，清空操作已取消。"));
    suppliers->ToolButton3Click();
    EXPECT_EQ(count(QStringLiteral("供应商表")), 2);
    // Takes the obstacle away so that the next attempt can write its backup.
    QDir(dataFile(QStringLiteral("自动备份.mdb"))).removeRecursively();

    prompt.answerQuestion(true, QStringLiteral("确定要删除所有的供应商资料吗?"));
    suppliers->ToolButton3Click();
    EXPECT_TRUE(QFile::exists(dataFile(QStringLiteral("自动备份.mdb"))));
    EXPECT_EQ(count(QStringLiteral("供应商表")), 0);
    EXPECT_EQ(suppliers->RecordCount->text(), QStringLiteral("记录总数：0"));
    suppliers->ToolButton1Click();
    suppliers->ToolButton4Click();
    // ID 1 shows the counter was reset; otherwise the row would have ID 3. The code 001 alone
    // would not prove it, since an empty table gives that code anyway.
    EXPECT_EQ(row(QStringLiteral("SELECT ID, 商号 FROM 供应商表")), QStringLiteral("1|001"));

    // Customers keep their counter.
    auto* customers = show<TQCKeHu>();
    prompt.answerQuestion(true, QStringLiteral("确定要删除所有的客户资料吗?"));
    customers->ToolButton3Click();
    customers->ToolButton1Click();
    ASSERT_TRUE(type(customers, 0, "客户名称", QStringLiteral("丁")));
    customers->ToolButton4Click();
    // The ID goes on with 3 because the counter is kept, but the code starts at 001 because the
    // table is empty.
    EXPECT_EQ(row(QStringLiteral("SELECT ID, 客户编号, 客户名称 FROM 客户表")), QStringLiteral("3|001|丁"));
}

TEST_F(OpeningEditors, TheStockWindowsListsAndWarehouse) {
    // With no warehouse in the list the window falls back to 本仓库.
    execute(QStringLiteral("DELETE FROM 属性设置表 WHERE 类别 = '仓库'"));
    auto* stock = show<TQCKuCun>();
    EXPECT_EQ(f->PosCangku, QStringLiteral("本仓库"));
    // No suppliers are stored, so there is no default supplier either.
    EXPECT_TRUE(stock->DefaultSupplier.isEmpty());
    prompt.expectMessage(QStringLiteral("提醒：您没有使用[自动生成期初商品]功能，如果已录入完库存或新增了库存商品，"
                                        "建议使用该功能，这样就不用在期初商品录入里面再手动录入。"));
    stock->close();

    execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('仓库', '一仓'), ('仓库', '二仓'), "
                           "('规格', '大'), ('单位', '个'), ('单位', '斤'), ('品牌', '甲'), ('产地', '山东'), "
                           "('质保期', '12个月'), ('备注', '新')"));
    // G2 goes in before G1, so the expected default and list order show that suppliers are not
    // sorted by code.
    execute(QStringLiteral("INSERT INTO 供应商表 (商号) VALUES ('G2'), ('G1')"));
    execute(QStringLiteral("INSERT INTO 品名表 (品名) VALUES ('苹果')"));
    // Reopened so that the window picks up the values inserted since it was closed.
    stock = show<TQCKuCun>();
    EXPECT_EQ(f->PosCangku, QStringLiteral("一仓"));
    EXPECT_EQ(stock->DefaultSupplier, QStringLiteral("G2"));
    // The cells of a new row (which holds the defaults, each among its list) offer the lists.
    stock->ToolButton1Click();
    const struct {
        const char* column;
        // The category has no values here, and its cell must still offer a list, an empty one.
        QStringList items;
    } lists[] = {
        {"仓库", {"一仓", "二仓"}}, {"供应商编号", {"G2", "G1"}}, {"品名", {"苹果"}},
        {"单位", {"个", "斤"}},     {"质保期", {"12个月"}},       {"商品类别", {}},
        {"备注", {"新"}},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.column);
        // The cast gives null when the cell opens anything other than a combo box, and the
        // assertion below stops there.
        auto* box = qobject_cast<QComboBox*>(
            CellEditors::open(*stock->DBGridEh1, 0, stock->columnOf(QString::fromUtf8(l.column))));
        ASSERT_TRUE(box);
        EXPECT_EQ(CellEditors::items(*box), l.items);
        // Closes this cell's editor before the loop opens the next one.
        CellEditors::close(*stock->DBGridEh1);
    }
}

TEST_F(OpeningEditors, ProductsAreGeneratedFromTheStockOnePerCode) {
    auto* stock = show<TQCKuCun>();
    // With no stock rows the handler refuses at once and never asks its question.
    prompt.expectMessage(QStringLiteral("这里必须要有数据，才能生成商品！"));
    stock->ToolButton6Click();

    // ID 10 would make the next product 11 if the counter were not restarted.
    execute(QStringLiteral("INSERT INTO 商品表 (ID, 商品编号, 品名) VALUES (10, 'OLD', '旧')"));
    // P1 occurs three times with different names and prices, so the result shows which of its rows
    // was kept.
    execute(QStringLiteral("INSERT INTO 库存表 (商品编号, 品名, 单价, 特价, 库存上限, 提成率) VALUES "
                           "('P1', '苹果一', 1, 0, 9, 0), ('P2', '梨', 2, -1, 9, 0.2), ('P1', '苹果二', 3, 0, 9, 0), "
                           "('P1', '苹果三', 4, 0, 9, 0.3)"));
    stock->ToolButton5Click();
    const QString ask = QStringLiteral("自动生成期初商品会删除现有的全部商品资料，再根据期初库存重新生成，确定吗?");
    prompt.answerQuestion(false, ask);
    stock->ToolButton6Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号 FROM 商品表")), QStringList{"OLD"});
    // Stays false after a no, and the old product is still there.
    EXPECT_FALSE(stock->Generated);

    prompt.answerQuestion(true, ask).expectMessage(
        QStringLiteral("操作成功！已根据商品编号生成商品，请在[期初商品录入]中查看。"));
    stock->ToolButton6Click();
    EXPECT_TRUE(stock->Generated);
    // The counter started again at 1; of P1 the row made last stays.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 商品编号, 品名, 单价, 特价, 库存上限, 提成率 FROM 商品表 ORDER BY ID")),
              QStringList({"2|P2|梨|2|-1|9|0.2", "4|P1|苹果三|4|0|9|0.3"}));

    // Closing: both limits from the defaults where one is empty, the warehouse warning; no
    // reminder, the products were generated.
    execute(QStringLiteral("UPDATE 库存表 SET 仓库 = '本仓库', 库存上限 = 50, 库存下限 = NULL"));
    // Takes the warehouse away again from this one lot, which is enough to bring up the warning.
    execute(QStringLiteral("UPDATE 库存表 SET 仓库 = NULL, 数量 = NULL WHERE 品名 = '梨'"));
    // Both limits are set here, so this row must keep 60 and 5.
    execute(QStringLiteral("UPDATE 库存表 SET 库存下限 = 5, 库存上限 = 60 WHERE 品名 = '苹果三'"));
    // The warning does not stop the window from closing.
    prompt.expectMessage(
        QStringLiteral("您录入的库存数据中有部分数据没有填写[仓库]列，销售时将会无法找到该库存商品。"));
    stock->close();
    EXPECT_FALSE(stock->isVisible());
    // An empty quantity or purchase price is stored as 0, and the lower limit that was missing
    // becomes 2.
    EXPECT_EQ(rows(QStringLiteral("SELECT 品名, 库存上限, 库存下限, 数量, 进价 FROM 库存表 ORDER BY ID")),
              QStringList({"苹果一|50|2|0|0", "梨|50|2|0|0", "苹果二|50|2|0|0", "苹果三|60|5|0|0"}));
}

TEST_F(OpeningEditors, ClosingStepsOfTheStockProductAndCustomerWindows) {
    auto* stock = show<TQCKuCun>();
    prompt.expectMessage(QStringLiteral("提醒：您没有使用[自动生成期初商品]功能，如果已录入完库存或新增了库存商品，"
                                        "建议使用该功能，这样就不用在期初商品录入里面再手动录入。"));
    stock->close();

    // Products: the limits, and one row per code, the one entered last.
    execute(QStringLiteral("INSERT INTO 商品表 (商品编号, 品名, 库存上限, 库存下限) VALUES ('P1', '旧', 9, 1), "
                           "('P1', '新', 8, NULL)"));
    auto* products = show<TQCShangPing>();
    // The new row is not saved by hand; closing the window has to do it.
    products->ToolButton1Click();
    ASSERT_TRUE(type(products, 0, "品名", QStringLiteral("桃")));
    products->close();
    // Of the two P1 rows the later one stays. Its limits of 8 and empty are replaced together by
    // 50 and 2. The new product got code 1002 from the greatest ID, 2, plus 1000.
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 品名, 库存上限, 库存下限 FROM 商品表 ORDER BY ID")),
              QStringList({"P1|新|50|2", "1002|桃|50|2"}));

    execute(QStringLiteral("INSERT INTO 客户表 (客户编号, 积分) VALUES ('K1', NULL), ('K2', 7)"));
    auto* customers = show<TQCKeHu>();
    customers->close();
    // Empty points become 0, and the 7 is left as it was.
    EXPECT_EQ(rows(QStringLiteral("SELECT 积分 FROM 客户表 ORDER BY ID")), QStringList({"0", "7"}));
    prompt
        .expectMessage(
            QStringLiteral("提示：请在期初建账完成后，请新建一个欠款销售单,选中[零利润]，然后输入欠款总额即可，"
                           "来记录期初客户欠款信息。"))
        .expectMessage(
            QStringLiteral("提示：请在期初建账完成后，请新建一个空白的进货单，来记录期初未付供应商余额信息。"));
    // The first queued message belongs to this window and the second to the supplier window opened
    // next.
    customers->ToolButton6Click();
    show<TQCGongying>()->ToolButton6Click();
}

TEST_F(OpeningEditors, TheAccountsEditorKeepsItsFirstAccountAndOneNamePerAccount) {
    auto* w = show<TQCMoneyATM>();
    // Addresses cells by column number: 0 is the account name, 1 the amount.
    auto setCell = [w](int r, int c, const QVariant& v) {
        return w->DBGridEh1->model()->setData(w->DBGridEh1->model()->index(r, c), v, Qt::EditRole);
    };
    // Row 0 is the account 现金 that is already in the database. The amount is handed over as a
    // Currency here and as text further down; both must be accepted.
    ASSERT_TRUE(setCell(0, 1, QVariant::fromValue(Currency::fromDouble(1200.5))));
    w->ToolButton1Click();
    ASSERT_TRUE(setCell(1, 0, QStringLiteral("银行")));
    ASSERT_TRUE(setCell(1, 1, QStringLiteral("300")));
    w->ToolButton1Click();
    ASSERT_TRUE(setCell(2, 0, QStringLiteral("银行")));
    // The refused row stays in the grid, so it can be renamed and saved in the next two lines.
    prompt.expectMessage(QStringLiteral("该帐号名称已经存在！"));
    w->ToolButton3Click();
    ASSERT_TRUE(setCell(2, 0, QStringLiteral("支付宝")));
    w->ToolButton3Click();
    // An amount that was never typed stays empty here and is not stored as 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT 编号, 帐号名称, 金额 FROM 现金银行表 ORDER BY 编号")),
              QStringList({"1|现金|1200.5", "2|银行|300", "3|支付宝|"}));
    // 1200.5 + 300; the empty amount adds nothing.
    EXPECT_EQ(w->DBGridEh1->footerSum(1), Currency::fromDouble(1500.5));

    w->DBGridEh1->setCurrentRow(0);
    // The first account is refused outright, without the question whether to delete.
    prompt.expectMessage(QStringLiteral("第一个帐号不能删除。"));
    w->ToolButton2Click();
    w->DBGridEh1->setCurrentRow(1);
    prompt.answerQuestion(false, QStringLiteral("确定删除所选行的记录吗?"));
    w->ToolButton2Click();
    // The row is still selected after the no, so the same handler is called again.
    prompt.answerQuestion(true, QStringLiteral("确定删除所选行的记录吗?"));
    w->ToolButton2Click();
    EXPECT_EQ(prompt.shown().back().title, QStringLiteral("提示"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 帐号名称 FROM 现金银行表 ORDER BY 编号")), QStringList({"现金", "支付宝"}));
    // In this window the button closes it, while in the other editors ToolButton5Click reloads.
    w->ToolButton5Click();
    EXPECT_FALSE(w->isVisible());
}
