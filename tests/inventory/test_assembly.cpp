// Assembly and disassembly: the lookups from the bill of materials, both postings in the
// rows they write, the window's checks and its number, the list's deletion and the view.
#include "core/TForm1.h"
#include "core/frames/LineFields.h"
#include "inventory/AssemblyPosting.h"
#include "inventory/TCaiZhuangForm.h"
#include "inventory/TCaiZhuangMange.h"
#include "inventory/TCaiZhuang_LOOK.h"
#include "inventory/TSelectKucunPro.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "support/LedgerInvariants.h"
#include "support/ProgramFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace {
const QString kOperator = QStringLiteral("管理员");
const QString kNoBill = QStringLiteral("该商品来源材料为空，请进入[商品管理]->[修改商品资料]->[编辑来源商品]。");
} // namespace

class Assembly : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn(kOperator);
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        execute(QStringLiteral("DELETE FROM 属性设置表 WHERE 类别 = '仓库'"));
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('仓库', 'A仓'), ('仓库', 'B仓'), "
                               "('拆装说明', '礼盒')"));
        // X is made of 3 A and 1 B; A and B have no bill.
        execute(
            QStringLiteral("INSERT INTO 商品表 (ID, 商品编号, 品名, 规格, 单位, 条码, 商品类别, 助记码, 品牌, 备注, "
                           "供应商编号, 进价, 单价, 批发价, 产地) VALUES "
                           "(11, 'X', '礼盒', '盒', '个', '6911', '组合', 'lh', '甲', '注X', 'G9', 20, 30, 25, '京'), "
                           "(12, 'A', '苹果', '大', '个', '6912', '水果', 'pg', '乙', '注A', 'G9', 2, 3, 2.5, '烟台'), "
                           "(13, 'B', '盒子', '小', '只', '6913', '包装', 'hz', '丙', '注B', 'G9', 1, 1.5, 1.2, '')"));
        execute(
            QStringLiteral("INSERT INTO 商品来源表 (成品编号, 商品编号, 数量) VALUES ('X', 'A', 3), ('X', 'B', 1)"));
    }
    void addLot(qint64 id, const char* warehouse, const char* code, const QVariant& qty) {
        execute(QStringLiteral(
                    "INSERT INTO 库存表 (ID, 仓库, 进货单号, 供应商编号, 商品编号, 品名, 单位, 数量, 进价, 单价) "
                    "VALUES (:p1, :p2, 'J' || :p1, 'G1', :p3, '货', '个', :p4, 2, 3)"),
                {id, QString::fromUtf8(warehouse), QString::fromUtf8(code), qty});
    }
    void reserve(const char* number = "CZ1") {
        execute(QStringLiteral("INSERT INTO 拆装记录表 (单号, 日期, 操作员) VALUES (:p1, '2024-03-05', :p2)"),
                {QString::fromUtf8(number), kOperator});
    }
    QStringList ledger() {
        return rows(QStringLiteral("SELECT 分类, 商品编号, 商品ID, 操作数量, 仓库, 单号, 摘要 FROM 库存明细账 "
                                   "ORDER BY 编号"));
    }
    QStringList lotsFrom(qint64 id) {
        return rows(
            QStringLiteral("SELECT ID, 仓库, 商品编号, 数量, 进价, 单价, 进货单号, 供应商编号, 批发价, 产地 FROM "
                           "库存表 WHERE ID >= %1 ORDER BY ID")
                .arg(id));
    }
    db::Query q() { return db::Query(&connection()); }
    // One X assembled in A仓 at 成品进价 7 and 成品单价 12 from the lines.
    AssemblyPosting::Assembly oneX() const {
        AssemblyPosting::Assembly a;
        a.number = QStringLiteral("CZ1");
        a.date = QStringLiteral("2024-03-05");
        a.warehouse = QStringLiteral("A仓");
        a.note = QStringLiteral("礼盒");
        a.count = Currency::fromInt(1);
        a.code = QStringLiteral("X");
        a.cost = Currency::fromInt(7);
        a.price = Currency::fromInt(12);
        a.lines = AssemblyPosting::linesFrom(lines);
        return a;
    }
    TForm1* f = nullptr;
    LineTable lines{};
};

// Disassembling 2 of lot 5 (X): the lot loses 2, each component enters the storage warehouse
// as a new lot of the line's quantity and cost, with the lot's batch and supplier.
TEST_F(Assembly, DisassemblyTakesTheLotApartIntoItsComponents) {
    addLot(5, "A仓", "X", 10);
    reserve();
    db::Query query = q();
    ASSERT_TRUE(AssemblyPosting::fillDisassembly(query, QStringLiteral("X"), lines));
    ASSERT_EQ(lines.rowCount(), 2);
    EXPECT_EQ(lines.text(0, QStringLiteral("ID")), "12"); // the component's product ID
    EXPECT_EQ(lines.text(0, QStringLiteral("shuliang")), "3");
    EXPECT_EQ(lines.text(1, QStringLiteral("pinming")), QStringLiteral("盒子"));
    lines.set(1, QStringLiteral("jinjia"), QStringLiteral("0.5")); // the cost is edited in the grid

    AssemblyPosting::Disassembly d;
    d.number = QStringLiteral("CZ1");
    d.date = QStringLiteral("2024-03-05");
    d.warehouse = QStringLiteral("B仓");
    d.note = QStringLiteral("礼盒");
    d.count = Currency::fromInt(2);
    d.code = QStringLiteral("X");
    d.name = QStringLiteral("礼盒");
    d.lot = 5;
    d.batch = QStringLiteral("J5");
    d.supplier = QStringLiteral("G1");
    d.lines = AssemblyPosting::linesFrom(lines);
    const LedgerInvariants ledgers(connection());
    AssemblyPosting::post(query, d, kOperator);

    EXPECT_EQ(lotsFrom(5),
              (QStringList{QStringLiteral("5|A仓|X|8|2|3|J5|G1||"), QStringLiteral("6|B仓|A|3|2|3|J5|G1|2.5|烟台"),
                           QStringLiteral("7|B仓|B|1|0.5|1.5|J5|G1|1.2|")}));
    EXPECT_EQ(ledger(), (QStringList{QStringLiteral("拆装|X|5|-2|A仓|CZ1|拆开库存商品"),
                                     QStringLiteral("拆装|A|0|3|B仓|CZ1|拆开库存商品"),
                                     QStringLiteral("拆装|B|0|1|B仓|CZ1|拆开库存商品")}));
    EXPECT_EQ(row(QStringLiteral("SELECT 拆装类别, 存放仓库, 商品编号, 数量, 进价, 单价, 拆装说明 FROM 拆装记录表")),
              QStringLiteral("拆开商品|B仓|X|2|0|0|礼盒"));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT 拆装类别, 商品编号, 数量, 进价, 仓库, 库存ID FROM 拆装记录明细表 ORDER BY 编号")),
        (QStringList{QStringLiteral("拆开商品|A|3|2|B仓|12"), QStringLiteral("拆开商品|B|1|0.5|B仓|13")}));
    EXPECT_TRUE(ledgers.kept());
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 LIKE '%拆%'")), 0);
}

// Assembling 1 X in A仓: each component comes from its lot holding the least there; the
// product enters as one new lot at 成品进价 and 成品单价; three ledger rows.
TEST_F(Assembly, AssemblyTakesEachComponentFromItsLot) {
    addLot(1, "A仓", "A", 50);
    addLot(2, "A仓", "A", 0);
    addLot(3, "B仓", "A", 0.5);
    addLot(4, "A仓", "B", 5);
    reserve();
    db::Query query = q();
    const auto warnings = AssemblyPosting::fillAssembly(query, QStringLiteral("X"), QStringLiteral("A仓"), lines);
    ASSERT_TRUE(warnings);
    // The lot of 0 is the one chosen (the least), and so it is short.
    EXPECT_EQ(*warnings, QStringList{QStringLiteral("来源材料库存数量不足，商品编号：A")});
    EXPECT_EQ(lines.text(0, QStringLiteral("ID")), "2");
    EXPECT_EQ(lines.text(1, QStringLiteral("ID")), "4");
    EXPECT_EQ(AssemblyPosting::costOf(AssemblyPosting::linesFrom(lines)).toString(), "7"); // 3 × 2 + 1 × 1

    // In B仓 neither A's lot of 0.5 nor a lot of B will do.
    LineTable other;
    EXPECT_EQ(*AssemblyPosting::fillAssembly(query, QStringLiteral("X"), QStringLiteral("B仓"), other),
              (QStringList{QStringLiteral("来源材料库存数量不足，商品编号：A"),
                           QStringLiteral("没有从存放仓库找到来源材料，商品编号：B"),
                           QStringLiteral("来源材料库存数量不足，商品编号：B")}));
    EXPECT_EQ(other.text(1, QStringLiteral("ID")), "0");
    EXPECT_FALSE(AssemblyPosting::fillAssembly(query, QStringLiteral("A"), QStringLiteral("A仓"), other));

    lines.set(0, QStringLiteral("ID"), 1); // the user's lot of 50 instead
    AssemblyPosting::Assembly a = oneX();
    const LedgerInvariants ledgers(connection());
    AssemblyPosting::post(query, a, kOperator);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量 FROM 库存表 WHERE ID IN (1, 4) ORDER BY ID")),
              (QStringList{QStringLiteral("1|47"), QStringLiteral("4|4")}));
    EXPECT_EQ(lotsFrom(5), QStringList{QStringLiteral("5|A仓|X|1|7|12||G9|25|京")});
    EXPECT_EQ(ledger(), (QStringList{QStringLiteral("拆装|X|11|1|A仓|CZ1|组装多个商品"),
                                     QStringLiteral("拆装|A|1|-3|A仓|CZ1|组装成商品"),
                                     QStringLiteral("拆装|B|4|-1|A仓|CZ1|组装成商品")}));
    EXPECT_EQ(row(QStringLiteral("SELECT 拆装类别, 存放仓库, 数量, 进价, 单价 FROM 拆装记录表")),
              QStringLiteral("组装商品|A仓|1|7|12"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 库存ID FROM 拆装记录明细表 ORDER BY 编号")),
              (QStringList{QStringLiteral("A|1"), QStringLiteral("B|4")}));
    EXPECT_TRUE(ledgers.kept());
}

// A component without a lot moves nothing; a component whose lot is gone by the posting, a
// placeholder that is not there: the whole posting is refused.
TEST_F(Assembly, PostingsRefuseWhatTheyCannotMove) {
    addLot(4, "A仓", "B", 5);
    reserve();
    db::Query query = q();
    AssemblyPosting::fillAssembly(query, QStringLiteral("X"), QStringLiteral("A仓"), lines);
    AssemblyPosting::Assembly a = oneX();
    a.lines[1].id = 9; // no such lot
    const LedgerInvariants ledgers(connection());
    try {
        AssemblyPosting::post(query, a, kOperator);
        ADD_FAILURE() << "posted without the component's lot";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("来源材料的库存已不存在，商品编号：B"));
    }
    EXPECT_EQ(count(QStringLiteral("库存表")), 1);
    EXPECT_EQ(ledger(), QStringList());
    EXPECT_EQ(count(QStringLiteral("拆装记录表"), QStringLiteral("存放仓库 IS NOT NULL")), 0);

    a.lines[1].id = 4;
    AssemblyPosting::post(query, a, kOperator); // A has no lot: only B moves
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 商品ID, 操作数量 FROM 库存明细账 ORDER BY 编号")),
              (QStringList{QStringLiteral("X|11|1"), QStringLiteral("B|4|-1")}));
    EXPECT_TRUE(ledgers.kept());
    EXPECT_THROW(AssemblyPosting::post(query, a, kOperator), db::Error); // filled already
}

class AssemblyWindow : public Assembly {
protected:
    void SetUp() override {
        Assembly::SetUp();
        addLot(1, "A仓", "A", 50);
        addLot(4, "A仓", "B", 5);
        addLot(5, "B仓", "X", 10);
        w = Forms::get<TCaiZhuangForm>();
        w->open();
    }
    QString placeholders() {
        return scalar(QStringLiteral("SELECT group_concat(单号) FROM 拆装记录表 WHERE 存放仓库 IS NULL"));
    }
    TCaiZhuangForm* w = nullptr;
};

// The disassembly tab: the lot comes from the picker only, a code typed by hand is refused.
TEST_F(AssemblyWindow, DisassemblyNeedsTheLotChosenInThePicker) {
    w->RzPageControl1->setCurrentIndex(0);
    w->RzNumericEdit1->setValue(Currency::fromInt(2));
    w->RzButtonEdit1ButtonClick();
    auto* picker = Forms::get<TSelectKucunPro>();
    ASSERT_TRUE(picker->isVisible());
    picker->ADOQuery1->setRecNo(2); // lots by code: A, B, X
    picker->FlatButton2Click();
    EXPECT_EQ(w->RzButtonEdit1->text(), "X");
    EXPECT_EQ(w->chosenLot(), 5);
    EXPECT_EQ(w->C_Warehouse->text(), QStringLiteral("B仓"));
    EXPECT_EQ(w->MemTableEh1->rowCount(), 2);

    // Typed over by hand: the chosen lot is dropped.
    w->RzButtonEdit1->setText(QString());
    QTest::keyClicks(w->RzButtonEdit1, QStringLiteral("X"));
    EXPECT_EQ(w->chosenLot(), 0);
    EXPECT_EQ(w->MemTableEh1->rowCount(), 0) << "emptied, and not looked up while typing";
    QTest::keyClick(w->RzButtonEdit1, Qt::Key_Return);
    EXPECT_EQ(w->MemTableEh1->rowCount(), 2);
    prompt.expectMessage(QStringLiteral("请点击拆开商品的按钮，从库存中选择要拆开的商品。"));
    EXPECT_FALSE(w->saveDocument());

    w->RzButtonEdit1ButtonClick();
    picker->ADOQuery1->setRecNo(2);
    picker->FlatButton2Click();
    EXPECT_EQ(w->chosenLot(), 5);
    const QString number = w->RzEdit1->text();
    const LedgerInvariants ledgers(connection());
    prompt.answerQuestion(true, QStringLiteral("确认执行拆开操作吗？")).expectMessage(QStringLiteral("操作完毕!"));
    EXPECT_TRUE(w->saveDocument());
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = 5")), "8");
    EXPECT_EQ(row(QStringLiteral("SELECT 拆装类别, 存放仓库 FROM 拆装记录表 WHERE 单号 = :p1"), {number}),
              QStringLiteral("拆开商品|A仓"));
    EXPECT_TRUE(ledgers.kept());
    // Cleared: both product fields and the lines empty, a new number, the count kept.
    EXPECT_TRUE(w->RzButtonEdit1->text().isEmpty());
    EXPECT_EQ(w->MemTableEh1->rowCount(), 0);
    EXPECT_NE(w->RzEdit1->text(), number);
    EXPECT_EQ(w->RzNumericEdit1->number(), Currency::fromInt(2));
}

// The assembly tab: warnings at the lookup, the warehouse of the posting, refusals before
// anything is written.
TEST_F(AssemblyWindow, AssemblyChecksAndTheWarehouseAtPosting) {
    w->RzPageControl1->setCurrentIndex(1);
    w->FlatComboBox1->setCurrentText(QStringLiteral("A仓"));
    w->RzButtonEdit2->setText(QStringLiteral("X"));
    EXPECT_EQ(w->Z_Name->text(), QStringLiteral("礼盒"));
    EXPECT_EQ(w->FlatEdit1->text(), "30");
    EXPECT_EQ(w->FlatEdit2->text(), "7");
    ASSERT_EQ(w->MemTableEh1->rowCount(), 2);

    // Lines filled on the disassembly tab hold products, not lots: refused here.
    w->RzPageControl1->setCurrentIndex(0);
    w->RzButtonEdit1->setText(QStringLiteral("X"));
    w->RzPageControl1->setCurrentIndex(1);
    prompt.expectMessage(QStringLiteral("商品列表不是本页商品的来源材料，请在本页重新选择商品。"));
    EXPECT_FALSE(w->saveDocument());
    w->RzButtonEdit2->setText(QString());
    w->RzButtonEdit2->setText(QStringLiteral("X"));

    w->FlatEdit1->setText(QStringLiteral("abc"));
    prompt.expectMessage(QStringLiteral("成品单价必须是数字。"));
    EXPECT_FALSE(w->saveDocument());
    w->FlatEdit1->setText(QStringLiteral(" "));
    prompt.expectMessage(QStringLiteral("成品单价不能为空。"));
    EXPECT_FALSE(w->saveDocument());
    w->FlatEdit1->setText(QStringLiteral("12"));
    EXPECT_EQ(count(QStringLiteral("拆装记录表"), QStringLiteral("存放仓库 IS NOT NULL")), 0);

    // The storage warehouse changed after the lookup: the lots found stay, the rows take
    // the warehouse of the posting.
    w->FlatComboBox1->setCurrentText(QStringLiteral("B仓"));
    const LedgerInvariants ledgers(connection());
    prompt.answerQuestion(true, QStringLiteral("确认执行组装操作吗？")).expectMessage(QStringLiteral("操作完毕!"));
    EXPECT_TRUE(w->saveDocument());
    EXPECT_EQ(
        rows(QStringLiteral("SELECT ID, 仓库, 数量 FROM 库存表 WHERE ID IN (1, 4) OR 商品编号 = 'X' ORDER BY ID")),
        (QStringList{QStringLiteral("1|A仓|47"), QStringLiteral("4|A仓|4"), QStringLiteral("5|B仓|10"),
                     QStringLiteral("6|B仓|1")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT 仓库 FROM 库存明细账")), QStringList{QStringLiteral("B仓")});
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT 仓库 FROM 拆装记录明细表")), QStringList{QStringLiteral("B仓")});
    EXPECT_TRUE(ledgers.kept());

    // A product without a bill of materials, typed by hand: asked once it is finished; the
    // lines stay empty.
    w->RzButtonEdit2->setText(QString());
    QTest::keyClicks(w->RzButtonEdit2, QStringLiteral("AB"));
    QTest::keyClick(w->RzButtonEdit2, Qt::Key_Backspace);
    prompt.expectMessage(kNoBill);
    QTest::keyClick(w->RzButtonEdit2, Qt::Key_Return);
    EXPECT_EQ(w->MemTableEh1->rowCount(), 0);
    EXPECT_EQ(w->Z_Name->text(), QStringLiteral("苹果"));
}

// A line whose quantity cell was emptied stops either posting before its question, with
// nothing written; the quantity typed again posts.
TEST_F(AssemblyWindow, AnEmptiedLineQuantityStopsThePosting) {
    w->FlatComboBox1->setCurrentText(QStringLiteral("A仓"));
    for (const bool disassembly : {true, false}) {
        SCOPED_TRACE(disassembly ? "disassembly" : "assembly");
        if (disassembly) {
            w->RzPageControl1->setCurrentIndex(0);
            w->RzButtonEdit1ButtonClick();
            auto* picker = Forms::get<TSelectKucunPro>();
            picker->ADOQuery1->setRecNo(2); // lots by code: A, B, X
            picker->FlatButton2Click();
        } else {
            w->RzPageControl1->setCurrentIndex(1);
            w->RzButtonEdit2->setText(QStringLiteral("X"));
        }
        ASSERT_EQ(w->MemTableEh1->rowCount(), 2);
        const int qty = w->MemTableEh1->fieldIndex(LineFields::shuliang);
        ASSERT_TRUE(w->MemTableEh1->setValue(1, qty, QString()));
        const QStringList lots = lotsFrom(1);
        prompt.expectMessage(QStringLiteral("数量不能为空！"));
        EXPECT_FALSE(w->saveDocument());
        EXPECT_EQ(lotsFrom(1), lots);
        EXPECT_EQ(count(QStringLiteral("库存明细账")), 0);
        EXPECT_EQ(count(QStringLiteral("拆装记录明细表")), 0);
        EXPECT_EQ(count(QStringLiteral("拆装记录表"), QStringLiteral("存放仓库 IS NOT NULL")), 0);
    }
    ASSERT_TRUE(w->MemTableEh1->setValue(1, w->MemTableEh1->fieldIndex(LineFields::shuliang), QStringLiteral("2")));
    prompt.answerQuestion(true, QStringLiteral("确认执行组装操作吗？")).expectMessage(QStringLiteral("操作完毕!"));
    EXPECT_TRUE(w->saveDocument());
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = 4")), "3");
}

// The placeholder outlives the program's close; the window's own close releases it.
TEST_F(AssemblyWindow, OnlyItsOwnCloseReleasesTheNumber) {
    const QString number = w->RzEdit1->text();
    EXPECT_EQ(placeholders(), number);
    execute(QStringLiteral("INSERT INTO 调拨表 (单号, 日期, 操作员) VALUES ('DB1', '2024-03-05', :p1)"), {kOperator});
    f->FormClose();
    EXPECT_EQ(placeholders(), number);
    EXPECT_EQ(count(QStringLiteral("调拨表")), 0);
    w->RzDateTimeEdit1->setDate(QDate(2024, 3, 6));
    w->dateBoxLeft(); // leaving the date reserves nothing here
    EXPECT_EQ(w->RzEdit1->text(), number);
    w->close();
    EXPECT_EQ(placeholders(), QString());
}

// The main window's two entries reach the window and the list.
TEST_F(Assembly, MainWindowEntriesOpenTheWindows) {
    for (auto [entry, window] :
         {std::pair{"MenuItem15", "TCaiZhuangForm"}, std::pair{"MenuItem16", "TCaiZhuangMange"}}) {
        QAction* a = f->menuItem(QString::fromLatin1(entry));
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->isEnabled()) << entry;
        a->trigger();
        EXPECT_TRUE(Forms::byName(QString::fromLatin1(window))->isVisible()) << window;
    }
}

// The list: a record at the month's first midnight is not this month's; the view shows the
// record's tab, the product's present data and the lines last written first; deleting a
// record leaves stock and ledger.
TEST_F(Assembly, ListViewAndDeletion) {
    addLot(1, "A仓", "A", 50);
    addLot(4, "A仓", "B", 5);
    reserve("CZ1");
    db::Query query = q();
    AssemblyPosting::fillAssembly(query, QStringLiteral("X"), QStringLiteral("A仓"), lines);
    AssemblyPosting::Assembly a = oneX();
    AssemblyPosting::post(query, a, kOperator);
    execute(
        QStringLiteral("INSERT INTO 拆装记录表 (拆装类别, 单号, 日期, 商品编号, 数量, 存放仓库, 操作员, 时间) VALUES "
                       "('拆开商品', 'CZ0', '2024-03-01', 'Z9', 2, 'B仓', '张三', '2024-03-01')"));

    auto* list = Forms::get<TCaiZhuangMange>();
    list->open();
    EXPECT_EQ(list->recordCount(), 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号")).last(), QStringLiteral("查看拆装记录表"));
    list->load(0); // 本月数据
    EXPECT_EQ(list->recordCount(), 1);
    list->load(1);
    ASSERT_EQ(list->recordCount(), 2);
    list->ToolButton2Click(); // 末条: CZ1

    list->FlatButton1Click();
    auto* view = Forms::get<TCaiZhuang_LOOK>();
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->documentNumber(), QStringLiteral("CZ1"));
    EXPECT_EQ(view->RzPageControl1->currentIndex(), 1);
    EXPECT_EQ(view->Z_Name->text(), QStringLiteral("礼盒"));
    EXPECT_EQ(view->Z_Cost->text(), "7");
    ASSERT_EQ(view->MemTableEh1->rowCount(), 2);
    EXPECT_EQ(view->MemTableEh1->text(0, QStringLiteral("商品编号")), "B");
    EXPECT_EQ(view->MemTableEh1->text(1, QStringLiteral("xiaoji")), "6"); // 3 units at 2
    view->ToolButton1Click(); // 上  页: CZ0, a disassembly whose product has a lot no more
    EXPECT_EQ(view->documentNumber(), QStringLiteral("CZ0"));
    EXPECT_EQ(view->RzPageControl1->currentIndex(), 0);
    EXPECT_EQ(view->C_Count->text(), "2");
    EXPECT_EQ(view->C_Warehouse->text(), QString());
    EXPECT_EQ(view->MemTableEh1->rowCount(), 0);
    view->ToolButton1Click(); // at the first row: nothing moves
    EXPECT_EQ(view->documentNumber(), QStringLiteral("CZ0"));

    list->ToolButton2Click();
    const QStringList stock = rows(QStringLiteral("SELECT ID, 数量 FROM 库存表 ORDER BY ID"));
    const LedgerInvariants ledgers(connection());
    prompt.answerQuestion(true, QStringLiteral("真的要删除这条记录吗?单号：CZ1"));
    list->ToolButton5Click();
    EXPECT_EQ(count(QStringLiteral("拆装记录表"), QStringLiteral("单号 = 'CZ1'")), 0);
    EXPECT_EQ(count(QStringLiteral("拆装记录明细表")), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量 FROM 库存表 ORDER BY ID")), stock);
    EXPECT_EQ(count(QStringLiteral("库存明细账")), 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号")).last(),
              QStringLiteral("删除拆装记录,单号:CZ1"));
    EXPECT_TRUE(ledgers.kept());
    f->LoginQuanxian = QString(66, u'1') + u'0';
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    list->ToolButton5Click();
    EXPECT_EQ(list->recordCount(), 1);
}
