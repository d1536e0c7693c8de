// Income and expense vouchers: the entry window's save (valid at once or pending), its
// checks and the refusal of a number that is not the operator's placeholder; the list's
// make-valid and deletion with their bookings; the view; the summary through the query
// viewer.
#include "core/TForm1.h"
#include "core/TShowSQLTable.h"
#include "money/TAdd_shouzhi.h"
#include "money/TLook_shouzhi.h"
#include "money/TShouZhiHuizong.h"
#include "money/TShouZhiManger.h"
#include "money/Vouchers.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridDelegate.h"
#include "support/CellEditors.h"
#include "support/LedgerInvariants.h"
#include "support/ProgramFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

const QString kDone = QStringLiteral("操作完成!");

QString allBut(int position) {
    QString s(100, u'1');
    s[position - 1] = u'0';
    return s;
}

class Vouchers_ : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn(QStringLiteral("王五"));
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        execute(QStringLiteral("DELETE FROM 现金银行表"));
        execute(
            QStringLiteral("INSERT INTO 现金银行表 (编号, 帐号名称, 金额) VALUES (1, '现金', 1000), (2, '银行', 500)"));
        execute(
            QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('收支类别', '房租'), ('收支类别', '工资'), "
                           "('收支单位', '物业'), ('收支摘要', '日常开支'), ('收支附加说明', '无')"));
    }
    TAdd_shouzhi* entry() {
        auto* w = Forms::get<TAdd_shouzhi>();
        w->open();
        return w;
    }
    static void line(TAdd_shouzhi* w, const char* name, double in, double out, const char* remark = "") {
        w->ToolButton1Click();
        LineTable& t = *w->MemTableEh1;
        const int row = t.rowCount() - 1;
        t.set(row, QStringLiteral("pinming"), QString::fromUtf8(name));
        t.set(row, QStringLiteral("danjia"), in);
        t.set(row, QStringLiteral("jinjia"), out);
        t.set(row, QStringLiteral("beizhu"), QString::fromUtf8(remark));
        t.post(row);
    }
    // A filled voucher written directly: 编号 id, pending unless valid.
    void voucher(int id, const char* number, bool valid, double in, double out, const char* date,
                 const char* kind = "房租", const char* unit = "物业", const char* user = "王五") {
        execute(
            QStringLiteral("INSERT INTO 临时收支表 (编号, 单号, 日期, 操作员, 操作账户, 收支类别, 收支单位, 使用人, "
                           "收入总额, 支出总额, 有效, 摘要, 附加说明) VALUES (:p1, :p2, :p3, '王五', '现金', :p4, "
                           ":p5, :p6, :p7, :p8, :p9, '摘要', '说明')"),
            {id, QString::fromUtf8(number), QString::fromUtf8(date), QString::fromUtf8(kind), QString::fromUtf8(unit),
             QString::fromUtf8(user), in, out, valid ? -1 : 0});
        execute(QStringLiteral("INSERT INTO 临时收支明细记录 (单号, 费用名称, 收入金额, 支出金额, 有效) VALUES (:p1, "
                               "'项目', :p2, :p3, :p4)"),
                {QString::fromUtf8(number), in, out, valid ? -1 : 0});
    }
    TShouZhiManger* list() {
        auto* l = Forms::get<TShouZhiManger>();
        l->open();
        return l;
    }
    QStringList ledger() {
        return rows(QStringLiteral("SELECT 类别, 单号, 摘要, 收入总额, 支出总额, 账户余额, 操作账户, 制单, 日期 FROM "
                                   "钱流明细账 ORDER BY 编号"));
    }
    QString cash() { return scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 编号 = 1")); }
    TForm1* f = nullptr;
};

} // namespace

// Lines with income and expense: both totals on the header, one ledger row carrying both,
// dated by the voucher; the window then holds the next number and keeps its header fields.
TEST_F(Vouchers_, ValidVoucherBooksBothTotalsInOneLedgerRowOfItsDate) {
    TAdd_shouzhi* w = entry();
    EXPECT_EQ(w->FlatComboBox1->currentText(), QStringLiteral("房租"));
    EXPECT_EQ(w->FlatComboBox4->currentText(), QStringLiteral("现金"));
    EXPECT_EQ(w->Label9->text(), QStringLiteral("王五"));
    EXPECT_FALSE(w->RzEdit1->isReadOnly());
    w->RzDateTimeEdit1->setDate(QDate(2024, 3, 2));
    w->dateBoxLeft();
    const QString number = w->RzEdit1->text();
    EXPECT_EQ(count(QStringLiteral("临时收支表"), QStringLiteral("操作账户 IS NULL")), 1);
    line(w, "房租", 0, 300, "三月");
    line(w, "杂项收入", 120.5, 0);
    line(w, "押金", 50, 20);
    // Its print answers the voucher's fields and no company variable.
    EXPECT_EQ(w->reportVariable(QStringLiteral("收支类别")), QStringLiteral("房租"));
    EXPECT_EQ(w->reportVariable(QStringLiteral("单号")), number);
    EXPECT_EQ(w->reportVariable(QStringLiteral("操作员")), QStringLiteral("王五"));
    EXPECT_FALSE(w->reportVariable(QStringLiteral("公司名称")));
    LedgerInvariants ledgers(connection());

    prompt.answerQuestion(true, QStringLiteral("收入总额为：170.5，支出总额为：320，确定吗?")).expectMessage(kDone);
    w->SpeedButton1Click();

    EXPECT_EQ(
        row(QStringLiteral("SELECT 日期, 收支类别, 收支单位, 使用人, 操作账户, 附加说明, 摘要, 收入总额, 支出总额, "
                           "有效, 操作员 FROM 临时收支表 WHERE 单号 = :p1"),
            {number}),
        QStringLiteral("2024-03-02|房租|物业|王五|现金|无|日常开支|170.5|320|-1|王五"));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT 单号, 费用名称, 收入金额, 支出金额, 费用备注, 有效 FROM 临时收支明细记录 "
                            "ORDER BY 编号")),
        QStringList({number + "|房租|0|300|三月|-1", number + "|杂项收入|120.5|0||-1", number + "|押金|50|20||-1"}));
    EXPECT_EQ(ledger(), QStringList{"收支单|" + number + "|日常开支|170.5|320|850.5|现金|王五|2024-03-02"});
    EXPECT_EQ(cash(), QStringLiteral("850.5"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("收支单，单号：") + number);
    EXPECT_TRUE(ledgers.kept());
    // Ready for the next voucher.
    EXPECT_NE(w->RzEdit1->text(), number);
    EXPECT_EQ(w->MemTableEh1->rowCount(), 0);
    EXPECT_EQ(w->FlatComboBox1->currentText(), QStringLiteral("房租"));
    EXPECT_EQ(count(QStringLiteral("临时收支表"),
                    QStringLiteral("操作账户 IS NULL AND 单号 = '") + w->RzEdit1->text() + QStringLiteral("'")),
              1);
    // Closing releases the placeholder; the saved voucher stays.
    w->close();
    EXPECT_EQ(count(QStringLiteral("临时收支表")), 1);
}

// A pending voucher keeps its lines (not valid) and books nothing; its view shows them.
TEST_F(Vouchers_, PendingVoucherBooksNothingAndItsViewShowsIt) {
    TAdd_shouzhi* w = entry();
    const QString number = w->RzEdit1->text();
    w->RzCheckBox1->setChecked(false);
    line(w, "工资", 0, 0);
    LedgerInvariants ledgers(connection());
    prompt.answerQuestion(true).expectMessage(kDone);
    w->SpeedButton1Click();
    EXPECT_EQ(row(QStringLiteral("SELECT 有效, 收入总额, 支出总额 FROM 临时收支表 WHERE 单号 = :p1"), {number}),
              QStringLiteral("0|0|0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 有效 FROM 临时收支明细记录")), QStringLiteral("0"));
    EXPECT_TRUE(ledger().isEmpty());
    EXPECT_EQ(cash(), QStringLiteral("1000"));
    EXPECT_TRUE(ledgers.kept());
    EXPECT_FALSE(w->RzCheckBox1->isChecked()) << "the choice is kept for the next voucher";

    TShouZhiManger* l = list();
    ASSERT_EQ(l->recordCount(), 1) << "the placeholder of the open entry window is not listed";
    l->FlatButton8Click();
    auto* v = Forms::get<TLook_shouzhi>();
    ASSERT_TRUE(v->isVisible());
    EXPECT_EQ(v->RzEdit1->text(), number);
    EXPECT_FALSE(v->RzCheckBox1->isChecked());
    EXPECT_EQ(v->Label9->text(), QStringLiteral("王五"));
    EXPECT_EQ(v->reportVariable(QStringLiteral("日期")), QStringLiteral("2024-03-05"));
    ASSERT_EQ(v->MemTableEh1->rowCount(), 1);
    EXPECT_EQ(v->MemTableEh1->text(0, QStringLiteral("pinming")), QStringLiteral("工资"));
    v->FlatButton1Click();
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(v->MemTableEh1->rowCount(), 0);
}

// Each check stops the save with its message before anything is written.
TEST_F(Vouchers_, ChecksRefuseBeforeAnythingIsWritten) {
    const struct {
        const char* message;
        std::function<void(TAdd_shouzhi*)> prepare;
    } cases[] = {
        {"数据列表不能为空，请添加", [](TAdd_shouzhi*) {}},
        {"科目类别不能为空!",
         [](TAdd_shouzhi* w) {
             line(w, "房租", 0, 10);
             w->FlatComboBox1->setEditText(QStringLiteral("  "));
         }},
        {"操作账户不能为空!",
         [](TAdd_shouzhi* w) {
             line(w, "房租", 0, 10);
             w->FlatComboBox4->setCurrentIndex(-1);
         }},
        // A line whose amount holds no number (the grid gives none: an emptied cell holds 0)
        // is named with its column.
        {"第2行[支出金额]：金额必须是数字!",
         [](TAdd_shouzhi* w) {
             line(w, "房租", 0, 10);
             line(w, "水电", 0, 5);
             w->MemTableEh1->set(1, QStringLiteral("jinjia"), QString());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TAdd_shouzhi* w = entry();
        c.prepare(w);
        const QString number = w->RzEdit1->text();
        prompt.expectMessage(QString::fromUtf8(c.message));
        w->SpeedButton1Click();
        EXPECT_EQ(count(QStringLiteral("临时收支表"), QStringLiteral("操作账户 IS NOT NULL")), 0);
        EXPECT_EQ(count(QStringLiteral("临时收支明细记录")), 0);
        EXPECT_TRUE(ledger().isEmpty());
        EXPECT_EQ(w->RzEdit1->text(), number);
        w->FlatButton1Click();
    }
}

// A text that is no number, typed into an amount cell, is refused with a message and the
// cell keeps its amount, as one too large for an amount is; the voucher saves the amounts
// kept. One still in the cell's editor at "确定添加" stops the save with nothing written.
TEST_F(Vouchers_, AnAmountCellRefusesATextThatIsNoNumberAndKeepsItsAmount) {
    TAdd_shouzhi* w = entry();
    line(w, "房租", 5, 6);
    QAbstractItemModel* grid = w->DBGridEh1->view()->model();
    const QString notANumber = QStringLiteral("金额必须是数字!");
    for (const char* field : {"danjia", "jinjia"}) {
        const QModelIndex cell = grid->index(0, w->DBGridEh1->columnByField(QString::fromUtf8(field)));
        const QString kept = w->MemTableEh1->text(0, QString::fromUtf8(field));
        const std::pair<const char*, const char*> cases[] = {
            {"abc", "金额必须是数字!"},   {"nan", "金额必须是数字!"}, {"１２", "金额必须是数字!"},
            {"1,000", "金额必须是数字!"}, {"-", "金额必须是数字!"},   {"12345678901234567890", "数额超出范围。"}};
        for (const auto& [typed, message] : cases) {
            SCOPED_TRACE(std::string(field) + " " + typed);
            prompt.expectMessage(QString::fromUtf8(message));
            EXPECT_FALSE(grid->setData(cell, QString::fromUtf8(typed)));
            EXPECT_EQ(w->MemTableEh1->text(0, QString::fromUtf8(field)), kept);
            EXPECT_EQ(grid->data(cell).toString(), kept);
        }
    }

    // Still in the editor when 确定添加 is pressed: refused, and the save stops there.
    w->show();
    QTableView* view = w->DBGridEh1->view();
    const QModelIndex in = grid->index(0, w->DBGridEh1->columnByField(QStringLiteral("danjia")));
    view->setCurrentIndex(in);
    view->edit(in);
    QWidget* editor = CellEditors::current(*w->DBGridEh1);
    ASSERT_TRUE(editor);
    CellEditors::type(editor, QStringLiteral("-"));
    const QString number = w->RzEdit1->text();
    prompt.expectMessage(notANumber);
    w->SpeedButton1Click();
    EXPECT_EQ(count(QStringLiteral("临时收支表"), QStringLiteral("操作账户 IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("临时收支明细记录")), 0);
    EXPECT_TRUE(ledger().isEmpty());
    EXPECT_EQ(w->RzEdit1->text(), number);
    // The cell stays open with the text to be corrected; Esc drops it.
    ASSERT_EQ(CellEditors::current(*w->DBGridEh1), editor);
    EXPECT_EQ(GridDelegate::editorText(editor), QStringLiteral("-"));
    CellEditors::close(*w->DBGridEh1);

    // Saved, the voucher carries the amounts the cells kept.
    LedgerInvariants ledgers(connection());
    prompt.answerQuestion(true, QStringLiteral("收入总额为：5，支出总额为：6，确定吗?")).expectMessage(kDone);
    w->SpeedButton1Click();
    EXPECT_EQ(row(QStringLiteral("SELECT 收入总额, 支出总额 FROM 临时收支表 WHERE 单号 = :p1"), {number}),
              QStringLiteral("5|6"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 收入金额, 支出金额 FROM 临时收支明细记录")), QStringList{"5|6"});
    EXPECT_EQ(cash(), QStringLiteral("999"));
    EXPECT_TRUE(ledgers.kept());
}

// An amount cell the user empties in the shown window holds 0, as the footer counts it, and
// the voucher saves it.
TEST_F(Vouchers_, AnEmptiedAmountCellHoldsZeroAndTheVoucherSavesIt) {
    TAdd_shouzhi* w = entry();
    line(w, "房租", 5, 6);
    DBGridEh& grid = *w->DBGridEh1;
    for (const char* field : {"danjia", "jinjia"}) {
        SCOPED_TRACE(field);
        const int column = grid.columnByField(QString::fromUtf8(field));
        QWidget* editor = CellEditors::open(grid, 0, column);
        ASSERT_TRUE(editor);
        CellEditors::press(editor, Qt::Key_Backspace); // the amount, selected, is deleted
        CellEditors::press(editor, Qt::Key_Return);
        EXPECT_EQ(w->MemTableEh1->text(0, QString::fromUtf8(field)), QStringLiteral("0"));
        EXPECT_EQ(grid.cellText(0, column), QStringLiteral("0"));
        EXPECT_EQ(grid.footerValue(column), QStringLiteral("0"));
    }
    CellEditors::close(grid);
    const QString number = w->RzEdit1->text();
    LedgerInvariants ledgers(connection());
    prompt.answerQuestion(true, QStringLiteral("收入总额为：0，支出总额为：0，确定吗?")).expectMessage(kDone);
    w->SpeedButton1Click();
    EXPECT_EQ(row(QStringLiteral("SELECT 收入总额, 支出总额 FROM 临时收支表 WHERE 单号 = :p1"), {number}),
              QStringLiteral("0|0"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 收入金额, 支出金额 FROM 临时收支明细记录")), QStringList{"0|0"});
    EXPECT_TRUE(ledgers.kept());
}

// A typed number that is not this operator's open placeholder (a saved voucher's, another
// operator's placeholder) is refused with nothing written; the window keeps its lines.
TEST_F(Vouchers_, TypedNumberOfAnotherVoucherIsRefused) {
    voucher(1, "000001", true, 0, 50, "2024-03-01");
    execute(QStringLiteral("INSERT INTO 临时收支表 (单号, 日期, 操作员) VALUES ('000009', '2024-03-05', '张三')"));
    TAdd_shouzhi* w = entry();
    const QString own = w->RzEdit1->text();
    line(w, "房租", 0, 10);
    for (const char* typed : {"000001", "000009"}) {
        SCOPED_TRACE(typed);
        w->RzEdit1->setText(QString::fromUtf8(typed));
        LedgerInvariants ledgers(connection());
        prompt.answerQuestion(true).expectMessage(Vouchers::placeholderMessage());
        w->SpeedButton1Click();
        EXPECT_EQ(row(QStringLiteral("SELECT 支出总额, 操作账户 FROM 临时收支表 WHERE 单号 = '000001'")),
                  QStringLiteral("50|现金"));
        EXPECT_EQ(count(QStringLiteral("临时收支表"), QStringLiteral("单号 = '000009' AND 操作账户 IS NULL")), 1);
        EXPECT_EQ(count(QStringLiteral("临时收支明细记录")), 1);
        EXPECT_TRUE(ledger().isEmpty());
        EXPECT_EQ(cash(), QStringLiteral("1000"));
        EXPECT_EQ(w->MemTableEh1->rowCount(), 1);
        EXPECT_TRUE(ledgers.kept());
    }
    // Its own number still saves.
    w->RzEdit1->setText(own);
    prompt.answerQuestion(true).expectMessage(kDone);
    w->SpeedButton1Click();
    EXPECT_EQ(cash(), QStringLiteral("990"));
}

// Make-valid books today once; pressed again (the list not yet refreshed, or refreshed) it
// refuses; deleting right after reverses exactly what was booked.
TEST_F(Vouchers_, MakeValidTwiceBooksOnceAndDeletingReversesIt) {
    voucher(7, "SZ1", false, 100, 30, "2024-03-01");
    TShouZhiManger* l = list();
    ASSERT_EQ(l->currentKey(), QStringLiteral("SZ1"));
    const QString question = QStringLiteral("确定将所选收支单改为生效并入账吗?单号：SZ1");
    {
        LedgerInvariants ledgers(connection());
        prompt.answerQuestion(true, question)
            .expectMessage(QStringLiteral("操作完毕，请稍候，数据缓冲3-5秒才会刷新。"));
        l->FlatButton5Click();
        EXPECT_EQ(ledger(), QStringList{"收支单|SZ1|摘要|100|30|1070|现金|王五|2024-03-05"});
        EXPECT_EQ(row(QStringLiteral("SELECT 有效, 余额, 日期 FROM 临时收支表 WHERE 编号 = 7")),
                  QStringLiteral("-1|1070|2024-03-01"));
        EXPECT_TRUE(ledgers.kept());
    }
    // The list still shows it pending: the question comes, the transaction finds it valid.
    prompt.answerQuestion(true, question).expectMessage(QStringLiteral("该收支单已是有效状态！"));
    l->FlatButton5Click();
    l->ToolButton14Click();
    prompt.expectMessage(QStringLiteral("该收支单已是有效状态！"));
    l->FlatButton5Click();
    EXPECT_EQ(ledger().size(), 1);
    EXPECT_EQ(cash(), QStringLiteral("1070"));

    LedgerInvariants ledgers(connection());
    prompt.answerQuestion(true, QStringLiteral("真的要删除这张收支单吗?资金将会恢复，单号：SZ1")).expectMessage(kDone);
    l->ToolButton5Click();
    EXPECT_EQ(ledger(), QStringList{"销毁单|SZ1|销毁收支单|30|100|1000|现金|王五|2024-03-05"});
    EXPECT_EQ(cash(), QStringLiteral("1000"));
    EXPECT_EQ(count(QStringLiteral("临时收支表")), 0);
    EXPECT_EQ(count(QStringLiteral("临时收支明细记录")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("删除收支单，编号：7"));
    EXPECT_EQ(l->recordCount(), 0);
    EXPECT_TRUE(ledgers.kept(LedgerInvariants::DocumentRemoved));
}

// A pending voucher is deleted without any booking; the right 73 is tested first.
TEST_F(Vouchers_, DeletingAPendingVoucherBooksNothingAndNeedsItsRight) {
    voucher(3, "SZ3", false, 10, 0, "2024-03-02");
    TShouZhiManger* l = list();
    f->LoginQuanxian = allBut(73);
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    l->deleteCurrent();
    EXPECT_EQ(count(QStringLiteral("临时收支表")), 1);
    f->LoginQuanxian.clear();
    LedgerInvariants ledgers(connection());
    prompt.answerQuestion(true).expectMessage(kDone);
    l->N1->trigger();
    EXPECT_EQ(count(QStringLiteral("临时收支表")), 0);
    EXPECT_EQ(count(QStringLiteral("临时收支明细记录")), 0);
    EXPECT_TRUE(ledger().isEmpty());
    EXPECT_EQ(cash(), QStringLiteral("1000"));
    EXPECT_TRUE(ledgers.kept());
}

// The list opens on every voucher, newest first; "本月收支科目" keeps this month's; 新增
// opens the entry window only.
TEST_F(Vouchers_, ListShowsNewestFirstAndOpensTheEntry) {
    voucher(1, "A", true, 1, 0, "2024-02-10");
    execute(QStringLiteral("UPDATE 临时收支表 SET 时间 = '2024-02-10 09:00:00' WHERE 编号 = 1"));
    voucher(2, "B", true, 1, 0, "2024-03-02");
    TShouZhiManger* l = list();
    EXPECT_EQ(l->recordCount(), 2);
    EXPECT_EQ(l->currentKey(), QStringLiteral("B"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("查看临时收支明细"));
    l->FlatButton6->click();
    EXPECT_EQ(l->recordCount(), 1);
    EXPECT_TRUE(l->ToolButton3->isEnabled());
    l->ToolButton3Click();
    EXPECT_TRUE(Forms::get<TAdd_shouzhi>()->isVisible());
}

// The summary lists valid vouchers of the range (both ends included) of one class, unit or
// user, or all of them; a value holding "'" is bound, not pasted.
TEST_F(Vouchers_, SummaryByClassUnitAndUserWithBoundValues) {
    voucher(1, "V1", true, 100, 0, "2024-03-01", "房租'A", "物业", "王五");
    voucher(2, "V2", true, 0, 40, "2024-03-05", "工资", "员工'B", "张三");
    voucher(3, "V3", false, 9, 0, "2024-03-02", "房租'A", "物业", "王五");
    voucher(4, "V4", true, 5, 0, "2024-02-29", "房租'A", "物业", "王五");
    auto* s = Forms::get<TShouZhiHuizong>();
    s->open();
    EXPECT_EQ(s->RzDateTimeEdit1->date(), QDate(2024, 3, 1));
    EXPECT_EQ(s->RzDateTimeEdit2->date(), QDate(2024, 3, 5));
    EXPECT_EQ(s->RzComboBox1->currentText(), QStringLiteral("全部"));
    const struct {
        QRadioButton* TShouZhiHuizong::*radio;
        const char* value;
        QStringList listed;
    } cases[] = {
        {&TShouZhiHuizong::RzRadioButton1, "房租'A", {"V1"}},
        {&TShouZhiHuizong::RzRadioButton2, "员工'B", {"V2"}},
        {&TShouZhiHuizong::RzRadioButton3, "王五", {"V1"}},
        {&TShouZhiHuizong::RzRadioButton1, "全部", {"V1", "V2"}},
    };
    auto* viewer = Forms::get<TShowSQLTable>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        (s->*c.radio)->click();
        EXPECT_EQ(s->RzComboBox1->itemText(0), QStringLiteral("全部"));
        s->RzComboBox1->setEditText(QString::fromUtf8(c.value));
        s->FlatButton1Click();
        ASSERT_TRUE(viewer->isVisible());
        EXPECT_EQ(viewer->RzPanel1->text(), QStringLiteral(" 收支汇总-") + QString::fromUtf8(c.value));
        QStringList listed;
        for (int r = 0; r < viewer->ADOQuery1->RecordCount(); ++r)
            listed << viewer->ADOQuery1->value(r, 0).toString();
        listed.sort();
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(viewer->ADOQuery1->fieldNames().at(6), QStringLiteral("收入总额"));
        EXPECT_EQ(viewer->SumCol1, 6);
        EXPECT_EQ(viewer->SumCol2, 7);
        viewer->close();
    }
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '其它收支汇总查询'")), 4);
    s->close();
    EXPECT_TRUE(s->RzRadioButton1->isChecked());
}

namespace {

// The voucher's lines as "name in out remark", joined by ", ".
QString voucherLines(const TAdd_shouzhi* w) {
    const LineTable& t = *w->MemTableEh1;
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r)
        out << QStringList{t.text(r, QStringLiteral("pinming")), t.text(r, QStringLiteral("danjia")),
                           t.text(r, QStringLiteral("jinjia")), t.text(r, QStringLiteral("beizhu"))}
                   .join(u' ');
    return out.join(QStringLiteral(", "));
}

// The field of the grid's open cell; empty when no cell is open.
QString openField(DBGridEh& grid) {
    if (!CellEditors::current(grid))
        return {};
    return grid.column(grid.view()->currentIndex().column()).fieldName;
}

// Types each text into the open cell and Tabs on to the next one, as a user fills a line.
void typeAndTab(DBGridEh& grid, const QStringList& texts) {
    for (const QString& text : texts) {
        QWidget* editor = CellEditors::current(grid);
        ASSERT_TRUE(editor) << text.toStdString();
        CellEditors::type(editor, text);
        CellEditors::press(editor, Qt::Key_Tab);
    }
}

// The entry window shown and active, a first line begun by a click on 增加一行 and its cells
// typed and Tabbed through.
class VoucherOpenCell : public Vouchers_ {
protected:
    TAdd_shouzhi* firstLine(const QStringList& texts) {
        TAdd_shouzhi* w = entry();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
        EXPECT_EQ(openField(*w->DBGridEh1), QStringLiteral("pinming"));
        typeAndTab(*w->DBGridEh1, texts);
        return w;
    }
};

} // namespace

// 增加一行 clicked while a cell is still open: the open cell's text goes into its line first, as
// Enter would hand it on, the lines before keep every figure and the new line starts at 0 and 0,
// its name open for typing. 确定添加 clicked with an amount still in its cell saves that amount.
TEST_F(VoucherOpenCell, AButtonClickedWithACellOpenTakesTheCellsTextFirst) {
    TAdd_shouzhi* w = firstLine({QStringLiteral("电费"), QStringLiteral("50"), QStringLiteral("20")});
    DBGridEh& grid = *w->DBGridEh1;
    const QString number = w->RzEdit1->text();
    ASSERT_EQ(openField(grid), QStringLiteral("beizhu"));
    CellEditors::type(CellEditors::current(grid), QStringLiteral("月付"));
    QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
    EXPECT_EQ(voucherLines(w), QStringLiteral("电费 50 20 月付,  0 0 "));
    EXPECT_EQ(grid.footerValue(grid.columnByField(QStringLiteral("danjia"))), QStringLiteral("50"));
    EXPECT_EQ(grid.view()->currentIndex().row(), 1);
    EXPECT_EQ(openField(grid), QStringLiteral("pinming"));

    // The second line's expense is still in its cell when 确定添加 (a button that takes the
    // focus) is clicked.
    typeAndTab(grid, {QStringLiteral("水费"), QStringLiteral("0")});
    ASSERT_EQ(openField(grid), QStringLiteral("jinjia"));
    CellEditors::type(CellEditors::current(grid), QStringLiteral("10"));
    LedgerInvariants ledgers(connection());
    prompt.answerQuestion(true, QStringLiteral("收入总额为：50，支出总额为：30，确定吗?")).expectMessage(kDone);
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(prompt.remaining(), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT 单号, 费用名称, 收入金额, 支出金额, 费用备注, 有效 FROM 临时收支明细记录 "
                                  "ORDER BY 编号")),
              QStringList({number + "|电费|50|20|月付|-1", number + "|水费|0|10||-1"}));
    EXPECT_EQ(row(QStringLiteral("SELECT 收入总额, 支出总额, 操作账户 FROM 临时收支表 WHERE 单号 = :p1"), {number}),
              QStringLiteral("50|30|现金"));
    EXPECT_EQ(ledger(), QStringList{"收支单|" + number + "|日常开支|50|30|1020|现金|王五|2024-03-05"});
    EXPECT_EQ(cash(), QStringLiteral("1020"));
    EXPECT_TRUE(ledgers.kept());
    EXPECT_EQ(w->MemTableEh1->rowCount(), 0);
}

// A text the open amount cell refuses stops every button of the window: the cell's message is
// shown once, the cell stays open with the text to be corrected, and the button does nothing
// (no line added, deleted or emptied, nothing saved, printed or exported, the window open).
TEST_F(VoucherOpenCell, AButtonClickedWithARefusedCellOpenDoesNothing) {
    TAdd_shouzhi* w = firstLine({QStringLiteral("电费"), QStringLiteral("7")});
    DBGridEh& grid = *w->DBGridEh1;
    const QString number = w->RzEdit1->text();
    ASSERT_EQ(openField(grid), QStringLiteral("jinjia"));
    const struct {
        const char* caption;
        QAbstractButton* button;
    } cases[] = {
        {"增加一行", w->ToolButton1},  {"删除所选", w->ToolButton8}, {"清空列表", w->ToolButton2},
        {"打  印", w->ToolButton3},    {"预   览", w->ToolButton5},  {"导  出", w->ToolButton9},
        {"确定添加", w->SpeedButton1}, {"废弃退出", w->FlatButton1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        ASSERT_EQ(c.button->text(), QString::fromUtf8(c.caption));
        QWidget* editor = CellEditors::current(grid);
        ASSERT_TRUE(editor);
        CellEditors::type(editor, QStringLiteral("abc")); // over the selected text
        const size_t before = prompt.shown().size();
        prompt.expectMessage(QStringLiteral("金额必须是数字!"));
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(prompt.shown().size(), before + 1);
        EXPECT_EQ(prompt.remaining(), 0);
        ASSERT_EQ(CellEditors::current(grid), editor) << "the cell stays open";
        EXPECT_EQ(openField(grid), QStringLiteral("jinjia"));
        EXPECT_EQ(GridDelegate::editorText(editor), QStringLiteral("abc"));
        EXPECT_EQ(voucherLines(w), QStringLiteral("电费 7 0 "));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->RzEdit1->text(), number);
        EXPECT_EQ(count(QStringLiteral("临时收支明细记录")), 0);
        EXPECT_EQ(count(QStringLiteral("临时收支表"), QStringLiteral("操作账户 IS NOT NULL")), 0);
    }
    // Corrected, the amount goes into its line and 增加一行 goes on.
    QWidget* editor = CellEditors::current(grid);
    CellEditors::type(editor, QStringLiteral("3"));
    QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
    EXPECT_EQ(voucherLines(w), QStringLiteral("电费 7 3 ,  0 0 "));
}

// Called as another window or a timer calls it, without a click, 增加一行 also puts the open
// cell's text into its line before the line table takes the new line.
TEST_F(VoucherOpenCell, AddingALineByItsHandlerKeepsTheOpenCellsText) {
    TAdd_shouzhi* w = firstLine({QStringLiteral("电费"), QStringLiteral("50")});
    DBGridEh& grid = *w->DBGridEh1;
    ASSERT_EQ(openField(grid), QStringLiteral("jinjia"));
    CellEditors::type(CellEditors::current(grid), QStringLiteral("20"));
    w->ToolButton1Click();
    EXPECT_EQ(voucherLines(w), QStringLiteral("电费 50 20 ,  0 0 "));
    EXPECT_EQ(openField(grid), QStringLiteral("pinming"));
    EXPECT_EQ(grid.view()->currentIndex().row(), 1);
}
