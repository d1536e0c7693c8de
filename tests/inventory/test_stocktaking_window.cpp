// The stocktaking window, its lot picker, list and view: the show step, the picker's
// lists and lines, the counted quantity typed into its cell, the checks and questions, the
// posting in the rows it writes, deletion leaving stock and ledger, the view's rounded
// differences, the count sheet, and the main window's entries.
#include "core/TForm1.h"
#include "inventory/TLook_Pandian.h"
#include "inventory/TPandianManger.h"
#include "inventory/TSelectProduct2Pandian.h"
#include "inventory/Tpandian_add.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"
#include "support/LedgerInvariants.h"
#include "support/ProgramFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

const QString kSure = QStringLiteral("确认无误吗?");
const QString kDone = QStringLiteral("操作完成!");

class StocktakingWindowTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        // 盘点方法 is listed sorted: 抽盘 before 全盘.
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('仓库', 'B仓'), ('盘点范围', '全部'), "
                               "('盘点范围', '部分'), ('盘点方法', '全盘'), ('盘点方法', '抽盘')"));
        execute(QStringLiteral("INSERT INTO 库存表 (ID, 仓库, 商品编号, 品名, 规格, 单位, 条码, 助记码, 商品类别, "
                               "品牌, 备注, 数量, 进价, 单价) VALUES "
                               "(1, '本仓库', 'P1', '苹果', '大', '个', '6901', 'PG', '水果', '红星', '甜', 10, 3, 5), "
                               "(2, 'B仓', 'P2', '梨', '', '个', '', 'L', '水果', '', '', 7, 2, 4), "
                               "(3, '本仓库', 'P3', '桃', '', '个', '', 'T', '水果', '', '', 4, 1, 2), "
                               "(4, '', 'P4', '枣', '', '个', '', 'Z', '干货', '', '', 1, 1, 1)"));
        doc = Forms::get<Tpandian_add>();
        pick = Forms::get<TSelectProduct2Pandian>();
    }
    LineTable& lines() { return *doc->MemTableEh1; }
    // The listed lots' codes, joined by ",".
    QString listed() const {
        const db::Query& q = *pick->ADOQuery1;
        QStringList out;
        for (int r = 0; r < q.RecordCount(); ++r)
            out << q.value(r, q.fieldIndex(QStringLiteral("商品编号"))).toString();
        return out.join(u',');
    }
    // Appends lot id through the picker as the user's 添  加 does.
    void addLot(qint64 id) {
        db::Query& q = *pick->ADOQuery1;
        for (q.First(); !q.Eof() && q.asInteger(QStringLiteral("ID")) != id; q.Next()) {
        }
        ASSERT_FALSE(q.Eof());
        pick->FlatButton2Click();
    }
    // Types text into a cell of the line table as the grid hands it over.
    bool typeCell(int row, const char* field, const QString& text) {
        return lines().setValue(row, lines().fieldIndex(QString::fromUtf8(field)), text);
    }
    QString totals() const {
        return QStringList{doc->DBNumberEditEh2->number().value_or(Currency()).toString(),
                           doc->DBNumberEditEh1->number().value_or(Currency()).toString(),
                           doc->DBNumberEditEh3->number().value_or(Currency()).toString(),
                           doc->DBNumberEditEh4->number().value_or(Currency()).toString()}
            .join(u'|');
    }
    QString placeholder() {
        return row(QStringLiteral("SELECT 单号, 盘点日期, 操作员 FROM 盘点记录表 WHERE 盘点仓库 IS NULL"));
    }
    TForm1* f = nullptr;
    Tpandian_add* doc = nullptr;
    TSelectProduct2Pandian* pick = nullptr;
};

TEST_F(StocktakingWindowTest, ShowStepPickerAndLines) {
    doc->open();
    EXPECT_NE(doc->RzEdit1->text(), QStringLiteral("0000"));
    EXPECT_EQ(placeholder(), doc->RzEdit1->text() + QStringLiteral("|2024-03-05|管理员"));
    EXPECT_EQ(doc->FlatComboBox1->currentText(), QStringLiteral("本仓库"));
    EXPECT_EQ(doc->FlatComboBox2->currentText(), QStringLiteral("管理员"));
    EXPECT_EQ(doc->FlatComboBox3->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(doc->FlatComboBox4->currentText(), QStringLiteral("抽盘"));
    EXPECT_EQ(doc->Label13->text(), QStringLiteral("管理员"));
    EXPECT_EQ(totals(), QStringLiteral("0|0|0|0"));

    // Without a warehouse the picker does not open.
    doc->FlatComboBox1->setCurrentIndex(-1);
    prompt.expectMessage(QStringLiteral("请选择盘点仓库！"));
    doc->ToolButton9Click();
    EXPECT_FALSE(pick->isVisible());
    EXPECT_TRUE(doc->FlatComboBox1->isEnabled());

    // With one it opens on the lots that have a warehouse and locks the warehouse.
    doc->FlatComboBox1->setCurrentIndex(0);
    doc->ToolButton9Click();
    ASSERT_TRUE(pick->isVisible());
    EXPECT_FALSE(doc->FlatComboBox1->isEnabled());
    EXPECT_EQ(listed(), QStringLiteral("P3,P2,P1"));
    struct Case {
        bool ticked;
        const char* search; // nullptr: the box's click
        const char* listed;
    };
    const Case cases[] = {{true, nullptr, "P3,P1"}, {false, nullptr, "P4,P3,P2,P1"}, {true, "梨", ""},
                          {false, "梨", "P2"},      {true, "水果", "P3,P1"},         {false, "690", "P1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        pick->RzCheckBox1->setChecked(c.ticked);
        if (c.search) {
            pick->Edit1->setText(QString::fromUtf8(c.search));
            pick->FlatButton1Click();
        } else {
            pick->RzCheckBox1Click();
        }
        EXPECT_EQ(listed(), QString::fromUtf8(c.listed));
    }

    // A lot becomes a line counted as booked; the same lot may come twice.
    pick->RzCheckBox1->setChecked(false);
    pick->RzCheckBox1Click();
    addLot(1);
    addLot(1);
    ASSERT_EQ(lines().rowCount(), 2);
    const std::pair<const char*, const char*> expected[] = {
        {"ID", "1"},          {"商品编号", "P1"}, {"pinming", "苹果"}, {"guige", "大"},        {"danwei", "个"},
        {"tiaoma", "6901"},   {"zjma", "PG"},     {"leibie", "水果"},  {"cangku", "本仓库"},   {"pinpai", "红星"},
        {"beizhu", "甜"},     {"danjia", "5"},    {"jinjia", "3"},     {"zhangmianshu", "10"}, {"pandianshu", "10"},
        {"shuliangcha", "0"}, {"jinjiacha", "0"}};
    for (const auto& [field, value] : expected) {
        const QVariant v = lines().get(1, QString::fromUtf8(field));
        const QString got =
            v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>().toString() : v.toString();
        EXPECT_EQ(got, QString::fromUtf8(value)) << field;
    }
    EXPECT_TRUE(pick->isVisible());

    // 全部添加 appends the list first to last and goes back to its first row.
    pick->FlatButton4Click();
    QStringList codes;
    for (int r = 0; r < lines().rowCount(); ++r)
        codes << lines().text(r, QStringLiteral("商品编号"));
    EXPECT_EQ(codes.join(u','), QStringLiteral("P1,P1,P4,P3,P2,P1"));
    EXPECT_EQ(pick->ADOQuery1->RecNo(), 0);

    // 清空列表: a new number, no lines, the warehouse free again.
    const QString first = doc->RzEdit1->text();
    doc->ToolButton2Click();
    EXPECT_EQ(lines().rowCount(), 0);
    EXPECT_TRUE(doc->FlatComboBox1->isEnabled());
    EXPECT_EQ(count(QStringLiteral("盘点记录表")), 1);
    EXPECT_EQ(placeholder().section(u'|', 0, 0), doc->RzEdit1->text());
    EXPECT_EQ(doc->RzEdit1->text(), first); // the released number is free again
}

// Lines kept over a close by the close box stay counted in the warehouse they were picked
// for: the locked warehouse box does not fall back to the first warehouse at the next show.
TEST_F(StocktakingWindowTest, LinesKeptOverACloseStayInTheirWarehouse) {
    doc->open();
    doc->FlatComboBox1->setCurrentText(QStringLiteral("B仓"));
    ASSERT_EQ(doc->FlatComboBox1->currentText(), QStringLiteral("B仓"));
    doc->ToolButton9Click();
    addLot(2);
    pick->close();
    doc->close();
    doc->open();
    ASSERT_EQ(lines().rowCount(), 1);
    EXPECT_FALSE(doc->FlatComboBox1->isEnabled());
    EXPECT_EQ(doc->FlatComboBox1->currentText(), QStringLiteral("B仓"));
    EXPECT_EQ(doc->count().warehouse, QStringLiteral("B仓"));

    // Once cleared, the show step offers the first warehouse again.
    doc->ToolButton2Click();
    doc->close();
    doc->open();
    EXPECT_TRUE(doc->FlatComboBox1->isEnabled());
    EXPECT_EQ(doc->FlatComboBox1->currentText(), QStringLiteral("本仓库"));
}

TEST_F(StocktakingWindowTest, TheCountedQuantityIsTypedIntoItsCellAndTheTotalsFollow) {
    doc->open();
    doc->ToolButton9Click();
    addLot(1); // book 10 at 3
    addLot(2); // book 7 at 2
    struct Case {
        int row;
        const char* field;
        const char* typed;
        bool taken;
        const char* diff;  // 数量差 of the row afterwards
        const char* value; // 进价差
        const char* totals;
    };
    const Case cases[] = {
        {0, "pandianshu", "12", true, "2", "6", "0|0|2|6"},
        {1, "pandianshu", "5.5", true, "-1.5", "-3", "-2|-3|2|6"},
        {0, "jinjia", "3.5", true, "2", "7", "-2|-3|2|7"},
        {0, "pandianshu", "abc", false, "2", "7", "-2|-3|2|7"},
        {0, "pandianshu", "-", false, "2", "7", "-2|-3|2|7"},
        {1, "jinjia", "x", false, "-1.5", "-3", "-2|-3|2|7"},
        {1, "pandianshu", "6.6", true, "-0.4", "-0.8", "0|0|2|7"}, // rounds to 0: no total
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (!c.taken)
            prompt.expectMessage(QString::fromUtf8(c.field) == QStringLiteral("jinjia")
                                     ? QStringLiteral("进价必须为数字。")
                                     : QStringLiteral("数量必须为数字。"));
        EXPECT_EQ(typeCell(c.row, c.field, QString::fromUtf8(c.typed)), c.taken);
        EXPECT_EQ(lines().number(c.row, QStringLiteral("shuliangcha")), Currency::parse(QString::fromUtf8(c.diff)));
        EXPECT_EQ(lines().number(c.row, QStringLiteral("jinjiacha")), Currency::parse(QString::fromUtf8(c.value)));
        EXPECT_EQ(totals(), QString::fromUtf8(c.totals));
    }
    // Deleting a line takes it out of the totals at once.
    lines().setCurrentRow(0);
    doc->ToolButton8Click();
    EXPECT_EQ(totals(), QStringLiteral("0|0|0|0"));
}

// Tab goes through the fields as they are shown: from the header's last field into the
// lines, and from the last cell that takes typing on to the save button below them.
TEST_F(StocktakingWindowTest, TabGoesFromTheHeaderThroughTheLinesToTheButtons) {
    doc->open();
    doc->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(doc));
    doc->ToolButton9Click();
    addLot(1);
    pick->close();
    doc->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(doc));
    QTableView* v = doc->DBGridEh1->view();
    doc->DBNumberEditEh4->setFocus(); // 盘盈总额, the header's last field
    QTest::keyClick(doc->DBNumberEditEh4, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), v);
    const int price = doc->DBGridEh1->columnByField(QStringLiteral("jinjia"));
    v->setFocus();
    v->setCurrentIndex(v->model()->index(0, price));
    v->edit(v->currentIndex());
    ASSERT_NE(QApplication::focusWidget(), v);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), doc->SpeedButton1);
}

// A count is a number of at least 0. Typed into its cell, an emptied or negative count is
// refused with its message and the cell keeps its count, while "0" is a count; one that
// reaches the save another way (a lot booked below 0 and added as listed, an empty one)
// stops the save on its line before the question, with nothing written.
TEST_F(StocktakingWindowTest, AnEmptyOrNegativeCountIsRefusedInItsCellAndAtTheSave) {
    execute(QStringLiteral("INSERT INTO 库存表 (ID, 仓库, 商品编号, 品名, 单位, 数量, 进价) VALUES "
                           "(5, '本仓库', 'P5', '李', '个', -3, 2)"));
    doc->open();
    doc->ToolButton9Click();
    addLot(1); // book 10 at 3
    QAbstractItemModel* grid = doc->DBGridEh1->view()->model();
    const QModelIndex cell = grid->index(0, doc->DBGridEh1->columnByField(QStringLiteral("pandianshu")));
    const QString notANumber = QStringLiteral("数量必须为数字。");
    const QString belowZero = QStringLiteral("盘点数不能小于0。");
    struct Case {
        const char* typed;
        const char* refusal; // nullptr: taken
        const char* count;   // 盘点数 of the line afterwards
    };
    const Case cases[] = {{"", "数量必须为数字。", "10"},    {"  ", "数量必须为数字。", "10"},
                          {"-5", "盘点数不能小于0。", "10"}, {"-0.0001", "盘点数不能小于0。", "10"},
                          {"abc", "数量必须为数字。", "10"}, {"8", nullptr, "8"},
                          {"", "数量必须为数字。", "8"},     {"0", nullptr, "0"},
                          {"-1", "盘点数不能小于0。", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.refusal)
            prompt.expectMessage(QString::fromUtf8(c.refusal));
        EXPECT_EQ(grid->setData(cell, QString::fromUtf8(c.typed)), c.refusal == nullptr);
        EXPECT_EQ(lines().number(0, QStringLiteral("pandianshu")), Currency::parse(QString::fromUtf8(c.count)));
    }
    EXPECT_EQ(totals(), QStringLiteral("-10|-30|0|0"));

    // The lot booked at -3 comes counted as booked: the save stops on its line.
    pick->RzCheckBox1->setChecked(true);
    pick->RzCheckBox1Click(); // P5, P3, P1 of 本仓库
    pick->FlatButton4Click();
    ASSERT_EQ(lines().rowCount(), 4);
    ASSERT_EQ(lines().number(1, QStringLiteral("pandianshu")), Currency::fromInt(-3));
    const QString number = doc->RzEdit1->text();
    const LedgerInvariants ledgers(connection());
    auto nothingWritten = [&] {
        EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量 FROM 库存表 ORDER BY ID")),
                  (QStringList{"1|10", "2|7", "3|4", "4|1", "5|-3"}));
        EXPECT_EQ(count(QStringLiteral("库存明细账")) + count(QStringLiteral("盘点明细记录表")), 0);
        EXPECT_EQ(placeholder().section(u'|', 0, 0), number);
        EXPECT_EQ(lines().rowCount(), 4);
        EXPECT_TRUE(ledgers.kept());
    };
    lines().setCurrentRow(3);
    prompt.expectMessage(belowZero);
    doc->SpeedButton1Click();
    EXPECT_EQ(lines().currentRow(), 1);
    nothingWritten();

    // Counted 0 there, an empty count written into another line stops it the same way.
    ASSERT_TRUE(typeCell(1, "pandianshu", QStringLiteral("0")));
    lines().set(2, QStringLiteral("pandianshu"), QString());
    prompt.expectMessage(notANumber);
    doc->SpeedButton1Click();
    EXPECT_EQ(lines().currentRow(), 2);
    nothingWritten();

    // A count below 0 still in the cell's editor is refused at 确定添加, which stops there.
    doc->show();
    QTableView* view = doc->DBGridEh1->view();
    view->setCurrentIndex(cell.siblingAtRow(2));
    view->edit(cell.siblingAtRow(2));
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("-1"));
    prompt.expectMessage(belowZero);
    doc->SpeedButton1Click();
    nothingWritten();

    // Counted, every line posts; the counts of 0 empty their lots.
    ASSERT_TRUE(typeCell(2, "pandianshu", QStringLiteral("4")));
    prompt.answerQuestion(true, kSure).expectMessage(kDone);
    doc->SpeedButton1Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量 FROM 库存表 ORDER BY ID")),
              (QStringList{"1|0", "2|7", "3|4", "4|1", "5|0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品ID, 操作数量 FROM 库存明细账 ORDER BY 编号")),
              (QStringList{"1|-10", "5|3"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品ID, 盘点数 FROM 盘点明细记录表 ORDER BY 编号")),
              (QStringList{"1|0", "5|0", "3|4", "1|10"}));
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(StocktakingWindowTest, PostingWritesTheCountAndClearsForTheNext) {
    doc->open();
    doc->ToolButton9Click();
    addLot(1);
    addLot(2); // another warehouse's lot
    addLot(3);
    typeCell(0, "pandianshu", QStringLiteral("12"));
    typeCell(1, "pandianshu", QStringLiteral("6.6"));
    doc->FlatComboBox5->setCurrentText(QStringLiteral("良好"));
    const QString number = doc->RzEdit1->text();

    // No to the question writes nothing and keeps the lines.
    prompt.answerQuestion(false, kSure);
    doc->SpeedButton1Click();
    EXPECT_EQ(prompt.shown().back().title, QStringLiteral("提示"));
    EXPECT_EQ(lines().rowCount(), 3);
    EXPECT_EQ(count(QStringLiteral("库存明细账")), 0);
    EXPECT_EQ(placeholder().section(u'|', 0, 0), number);

    // The count typed into the last line's cell is still in its editor when 确定添加 is pressed.
    const LedgerInvariants ledgers(connection());
    doc->show();
    QTableView* view = doc->DBGridEh1->view();
    const QModelIndex cell =
        view->model()->index(2, doc->DBGridEh1->columnPosition(doc->DBGridEh1->columnByField("pandianshu")));
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("3"));
    prompt.answerQuestion(true, kSure).expectMessage(kDone);
    doc->SpeedButton1Click();

    EXPECT_EQ(
        row(QStringLiteral("SELECT 盘点日期, 盘点人员, 盘点仓库, 盘点方法, 盘点范围, 盘点概况, 损失总量, 损失总额, "
                           "盘盈总量, 盘盈总额 FROM 盘点记录表 WHERE 单号 = :p1"),
            {number}),
        QStringLiteral("2024-03-05|管理员|本仓库|抽盘|全部|良好|-1|-1|2|6"));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT ID, 数量 FROM 库存表 ORDER BY ID")),
        (QStringList{QStringLiteral("1|12"), QStringLiteral("2|7"), QStringLiteral("3|3"), QStringLiteral("4|1")}));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT 商品ID, 操作数量, 仓库, 分类, 摘要 FROM 库存明细账 ORDER BY 编号")),
        (QStringList{QStringLiteral("1|2|本仓库|盘点|新建盘点单"), QStringLiteral("3|-1|本仓库|盘点|新建盘点单")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品ID, 仓库, 帐面数, 盘点数, 数量差 FROM 盘点明细记录表 ORDER BY 编号")),
              (QStringList{QStringLiteral("1|本仓库|10|12|2"), QStringLiteral("2|B仓|7|6.6|-0.4"),
                           QStringLiteral("3|本仓库|4|3|-1")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("盘点单录入，单号：") + number);
    EXPECT_TRUE(ledgers.kept());

    // Cleared for the next count.
    EXPECT_EQ(lines().rowCount(), 0);
    EXPECT_EQ(totals(), QStringLiteral("0|0|0|0"));
    EXPECT_TRUE(doc->FlatComboBox1->isEnabled());
    EXPECT_NE(doc->RzEdit1->text(), number);
    EXPECT_EQ(placeholder().section(u'|', 0, 0), doc->RzEdit1->text());
}

// The picker stays open over a posting: a lot picked again is booked at what it holds when
// it is picked (12 after a count of 12), not at what the list read when it opened (10).
TEST_F(StocktakingWindowTest, ALotPickedAgainAfterAPostingIsBookedAtItsQuantityThen) {
    doc->open();
    doc->ToolButton9Click();
    addLot(1); // book 10 at 3
    typeCell(0, "pandianshu", QStringLiteral("12"));
    prompt.answerQuestion(true, kSure).expectMessage(kDone);
    doc->SpeedButton1Click();
    ASSERT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = 1")), QStringLiteral("12"));
    ASSERT_TRUE(pick->isVisible());

    addLot(1);
    ASSERT_EQ(lines().rowCount(), 1);
    EXPECT_EQ(lines().number(0, QStringLiteral("zhangmianshu")), Currency::fromInt(12));
    EXPECT_EQ(lines().number(0, QStringLiteral("pandianshu")), Currency::fromInt(12));
    EXPECT_EQ(pick->ADOQuery1->asCurrency(QStringLiteral("数量")), Currency::fromInt(12)) << "the list shows it too";
    typeCell(0, "pandianshu", QStringLiteral("13"));
    EXPECT_EQ(lines().number(0, QStringLiteral("shuliangcha")), Currency::fromInt(1));
    EXPECT_EQ(totals(), QStringLiteral("0|0|1|3"));

    // 全部添加 reads every lot afresh too; a lot gone since the list was read is counted as listed.
    pick->RzCheckBox1->setChecked(false);
    pick->RzCheckBox1Click(); // P4, P3, P2, P1
    execute(QStringLiteral("UPDATE 库存表 SET 数量 = 20 WHERE ID = 3"));
    execute(QStringLiteral("UPDATE 库存表 SET 数量 = 6 WHERE ID = 2"));
    execute(QStringLiteral("DELETE FROM 库存表 WHERE ID = 4"));
    execute(QStringLiteral("INSERT INTO 商品表 (商品编号, 品名) VALUES ('P4', '枣')")); // the product stays
    pick->FlatButton4Click();
    QStringList booked;
    for (int r = 1; r < lines().rowCount(); ++r)
        booked << lines().text(r, QStringLiteral("ID")) + u':' +
                      lines().number(r, QStringLiteral("zhangmianshu")).value_or(Currency()).toString();
    EXPECT_EQ(booked.join(u','), QStringLiteral("4:1,3:20,2:6,1:12"));

    const QString number = doc->RzEdit1->text();
    prompt.answerQuestion(true, kSure).expectMessage(kDone);
    doc->SpeedButton1Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品ID, 帐面数, 盘点数, 数量差 FROM 盘点明细记录表 ORDER BY 编号")),
              (QStringList{QStringLiteral("1|10|12|2"), QStringLiteral("1|12|13|1"), QStringLiteral("4|1|1|0"),
                           QStringLiteral("3|20|20|0"), QStringLiteral("2|6|6|0"), QStringLiteral("1|12|12|0")}));
    EXPECT_EQ(row(QStringLiteral("SELECT 盘盈总量, 盘盈总额 FROM 盘点记录表 WHERE 单号 = :p1"), {number}),
              QStringLiteral("1|3"));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量 FROM 库存表 ORDER BY ID")),
              (QStringList{QStringLiteral("1|13"), QStringLiteral("2|6"), QStringLiteral("3|20")}));
}

TEST_F(StocktakingWindowTest, ChecksAndTheEmptyListQuestion) {
    doc->open();
    const QString number = doc->RzEdit1->text();
    doc->FlatComboBox1->setCurrentIndex(-1);
    prompt.expectMessage(QStringLiteral("盘点仓库不能为空!"));
    doc->SpeedButton1Click();
    doc->FlatComboBox1->setCurrentIndex(0);
    doc->FlatComboBox2->setCurrentText(QStringLiteral("  "));
    prompt.expectMessage(QStringLiteral("盘点人员不能为空!"));
    doc->SpeedButton1Click();
    doc->FlatComboBox2->setCurrentText(QStringLiteral("张三"));
    prompt.answerQuestion(false, QStringLiteral("盘点列表为空,是否忽略?"));
    doc->SpeedButton1Click();
    EXPECT_EQ(placeholder().section(u'|', 0, 0), number);

    // Ignored, the empty count is stored with its totals at 0.
    prompt.answerQuestion(true, QStringLiteral("盘点列表为空,是否忽略?"))
        .answerQuestion(true, kSure)
        .expectMessage(kDone);
    doc->SpeedButton1Click();
    EXPECT_EQ(row(QStringLiteral("SELECT 盘点人员, 盘点仓库, 损失总量, 损失总额, 盘盈总量, 盘盈总额 FROM 盘点记录表 "
                                 "WHERE 单号 = :p1"),
                  {number}),
              QStringLiteral("张三|本仓库|0|0|0|0"));
    EXPECT_EQ(count(QStringLiteral("盘点明细记录表")), 0);
}

// Two saved stocktakings and an unfilled placeholder, with their lines.
class StocktakingListTest : public StocktakingWindowTest {
protected:
    void SetUp() override {
        StocktakingWindowTest::SetUp();
        execute(
            QStringLiteral("INSERT INTO 盘点记录表 (编号, 单号, 盘点日期, 操作员, 盘点人员, 盘点仓库, 盘点方法, "
                           "盘点范围, 盘点概况, 损失总量, 损失总额, 盘盈总量, 盘盈总额) VALUES "
                           "(1, 'PD1', '2024-03-01', '管理员', '张三', '本仓库', '全盘', '全部', '好', 0, 0, 2, 6), "
                           "(2, 'PD2', '2024-03-04', '李四', '王五', 'B仓', '抽盘', '部分', '', -1, -1.2, 1.5, 3), "
                           "(3, 'PD3', '2024-03-05', '管理员', NULL, NULL, NULL, NULL, NULL, 0, 0, 0, 0)"));
        const char* details[][4] = {{"PD1", "P1", "2", "6"},
                                    {"PD2", "P2", "0.3", "0.6"},
                                    {"PD2", "P3", "-0.6", "-1.2"},
                                    {"PD2", "P1", "1.5", "4.5"}};
        for (const auto& d : details)
            execute(
                QStringLiteral("INSERT INTO 盘点明细记录表 (单号, 商品编号, 帐面数, 盘点数, 数量差, 进价差) VALUES "
                               "(:p1, :p2, 10, 10 + :p3, :p3, :p4)"),
                {QString::fromUtf8(d[0]), QString::fromUtf8(d[1]), QString::fromUtf8(d[2]), QString::fromUtf8(d[3])});
        execute(QStringLiteral("INSERT INTO 库存明细账 (分类, 商品ID, 商品编号, 操作数量, 单号) VALUES "
                               "('盘点', 1, 'P1', 2, 'PD1')"));
        list = Forms::get<TPandianManger>();
        view = Forms::get<TLook_Pandian>();
    }
    QString numbers() const {
        const db::Query& q = *list->ADOQuery1;
        QStringList out;
        for (int r = 0; r < q.RecordCount(); ++r)
            out << q.value(r, q.fieldIndex(QStringLiteral("单号"))).toString();
        return out.join(u',');
    }
    QString viewLines() const {
        const LineTable& t = *view->MemTableEh1;
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.text(r, QStringLiteral("商品编号")) + u'=' +
                       t.number(r, QStringLiteral("shuliangcha")).value_or(Currency()).toString();
        return out.join(u',');
    }
    TPandianManger* list = nullptr;
    TLook_Pandian* view = nullptr;
};

TEST_F(StocktakingListTest, TheViewShowsTheRoundedDifferencesAndSteps) {
    list->open();
    EXPECT_EQ(numbers(), QStringLiteral("PD2,PD1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("查看库存盘点记录"));

    list->FlatButton2Click();
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->FlatPanel2->text(), QStringLiteral("PD2"));
    EXPECT_EQ(view->FlatPanel1->text(), QStringLiteral("2024-03-04"));
    const std::pair<QLineEdit*, const char*> fields[] = {
        {view->Edit1, "王五"}, {view->Edit2, "部分"}, {view->Edit3, "B仓"}, {view->Edit4, "抽盘"},
        {view->Edit5, "-1"},   {view->Edit6, "-1.2"}, {view->Edit7, "1.5"}, {view->Edit8, "3"}};
    for (const auto& [edit, text] : fields)
        EXPECT_EQ(edit->text(), QString::fromUtf8(text));
    EXPECT_EQ(view->Label13->text(), QStringLiteral("李四"));
    // 0.3 shows 0, -0.6 shows -1, 1.5 shows 2; the footer sums what is shown.
    EXPECT_EQ(viewLines(), QStringLiteral("P2=0,P3=-1,P1=2"));
    EXPECT_EQ(view->DBGridEh1->footerSum(view->DBGridEh1->columnByField(QStringLiteral("shuliangcha"))),
              Currency::fromInt(1));
    EXPECT_EQ(view->reportVariable(QStringLiteral("单号")), QStringLiteral("PD2"));
    EXPECT_EQ(view->reportVariable(QStringLiteral("日期")), QStringLiteral("2024-03-04"));
    EXPECT_EQ(view->reportVariable(QStringLiteral("盘点仓库")), QStringLiteral("B仓"));
    EXPECT_FALSE(view->ToolButton6->isEnabled());
    EXPECT_FALSE(view->ToolButton7->isEnabled());

    view->ToolButton2Click();
    EXPECT_EQ(view->FlatPanel2->text(), QStringLiteral("PD1"));
    EXPECT_EQ(viewLines(), QStringLiteral("P1=2"));
    view->ToolButton2Click(); // the last: the same stocktaking stays
    EXPECT_EQ(view->FlatPanel2->text(), QStringLiteral("PD1"));
    view->ToolButton1Click();
    EXPECT_EQ(view->FlatPanel2->text(), QStringLiteral("PD2"));
    view->FlatButton1Click();
    EXPECT_EQ(view->MemTableEh1->rowCount(), 0);
}

TEST_F(StocktakingListTest, DeletingAStocktakingTakesItsLinesAndLeavesTheStock) {
    list->open();
    const LedgerInvariants ledgers(connection());
    QString rights(100, u'1');
    rights[58] = u'0';
    f->LoginQuanxian = rights;
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    list->ToolButton5Click();
    f->LoginQuanxian = QString(100, u'1');
    const QString ask = QStringLiteral("真的要删除这条记录吗?如果要调整数据请新建盘点。");
    prompt.answerQuestion(false, ask);
    list->ToolButton5Click();
    EXPECT_EQ(count(QStringLiteral("盘点记录表")), 3);

    prompt.answerQuestion(true, ask);
    list->ToolButton5Click(); // PD2, the newest
    EXPECT_EQ(numbers(), QStringLiteral("PD1"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 单号 FROM 盘点记录表 ORDER BY 编号")),
              (QStringList{QStringLiteral("PD1"), QStringLiteral("PD3")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 单号, 商品编号 FROM 盘点明细记录表")), QStringList{QStringLiteral("PD1|P1")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("删除库存盘点记录，编号：2 盘点日期：2024-03-04"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量 FROM 库存表 ORDER BY ID")),
              (QStringList{QStringLiteral("10"), QStringLiteral("7"), QStringLiteral("4"), QStringLiteral("1")}));
    EXPECT_EQ(count(QStringLiteral("库存明细账")), 1);
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(StocktakingListTest, TheCountSheetListsEveryLotWithBlankCountColumns) {
    list->open();
    list->openCountSheet();
    DBGridEh* sheet = list->DBGridEh2;
    QStringList titles;
    for (int c : sheet->columnOrder())
        titles << sheet->column(c).caption();
    EXPECT_EQ(titles.join(u','), QStringLiteral("商品编号,仓库,品名,规格,条码,单位,数量,盘点数,盘点备注,品牌,备注"));
    // By warehouse descending, then by ID.
    QStringList got;
    for (int r = 0; r < sheet->rowCount(); ++r)
        got << sheet->cellText(r, 0) + u'|' + sheet->cellText(r, 1) + u'|' + sheet->cellText(r, 7) + u'|' +
                   sheet->cellText(r, 8);
    EXPECT_EQ(got, (QStringList{QStringLiteral("P1|本仓库||"), QStringLiteral("P3|本仓库||"),
                                QStringLiteral("P2|B仓||"), QStringLiteral("P4|||")}));
    EXPECT_EQ(sheet->footerSum(6), Currency::fromInt(22));

    prompt.answerExec(0, QStringLiteral("预览"));
    list->FlatButton3Click();
    EXPECT_EQ(list->PrintDBGridEh2->pageHeader(), QStringLiteral("库 存 盘 点 表"));
    EXPECT_FALSE(list->ADOQuery2->Active());
}

TEST_F(StocktakingListTest, TheMainWindowsEntriesReachTheListAndTheNewStocktaking) {
    for (const char* name : {"ToolButton16", "FlatButton12", "ToolButton13", "ToolButton19"}) {
        ASSERT_TRUE(f->button(QString::fromLatin1(name))) << name;
        EXPECT_TRUE(f->button(QString::fromLatin1(name))->isEnabled()) << name;
    }
    f->button(QStringLiteral("ToolButton16"))->click();
    EXPECT_TRUE(list->isVisible());

    // 新建盘点: the main window's right 57 first, then the list's own 39.
    struct Case {
        int refused; // the position held "0"; 0: none
        bool opens;
    };
    for (const Case c : {Case{57, false}, Case{39, false}, Case{0, true}}) {
        SCOPED_TRACE(c.refused);
        QString rights(100, u'1');
        if (c.refused)
            rights[c.refused - 1] = u'0';
        f->LoginQuanxian = rights;
        if (!c.opens)
            prompt.expectMessage(QStringLiteral("您没有权限!"));
        f->button(QStringLiteral("FlatButton12"))->click();
        EXPECT_EQ(doc->isVisible(), c.opens);
    }
}

} // namespace
