// The purchase document window: quick entry, totals and the paid-amount rules, the
// automatic price fix, red rows, the save checks, number reservation and printing.
#include "PurchaseFixture.h"

#include "core/frames/LineFields.h"
#include "platform/Forms.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridDelegate.h"
#include "purchasing/TJinHuoDan.h"
#include "purchasing/TJinhuo_SelectProduct.h"
#include "purchasing/TSelectoneForm.h"
#include "support/LedgerInvariants.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Each test starts with the purchase window prepared by FormShow but not opened on the screen, and
// most call its handlers directly. Tests that need focus, keys or mouse clicks call open()
// themselves.
class JinHuoDanTest : public PurchaseFixture {
protected:
    void SetUp() override {
        // The base goes first: it logs in and sets the clock and the number length that the
        // window's first number, 0001 of 2024-03-05, depends on.
        PurchaseFixture::SetUp();
        w = Forms::get<TJinHuoDan>();
        w->FormShow();
    }

public:
    // The helpers from here on are public because the save-check lambdas use them through a
    // JinHuoDanTest&. A test class derived from the fixture may reach protected members only
    // through its own type, so those lambdas would not compile otherwise.
    LineTable& t() { return *w->MemTableEh1; }
    void quick(const QString& column, const QString& code) {
        w->RzComboBox1->setCurrentText(column);
        w->RzButtonEdit2->setText(code);
        w->RzButtonEdit2ButtonClick();
    }
    // Appends a line as the pickers do: values set, then saved.
    int addLine(const QString& code, const QString& qty, const QString& shijia, const QString& danjia) {
        // The four fields filled with 5 are ones the tests don't vary; left empty, some of them
        // would stop a save with a message. The product itself is not looked up, so name, barcode
        // and the like stay empty unless a test sets them.
        const int row = t().append();
        t().set(row, QStringLiteral("商品编号"), code);
        for (const char* field : {"jinjia", "pifajia", "huiyuanjia", "zhekou"})
            t().set(row, QString::fromUtf8(field), QStringLiteral("5"));
        t().set(row, QStringLiteral("shuliang"), qty);
        t().set(row, QStringLiteral("shijia"), shijia);
        t().set(row, QStringLiteral("danjia"), danjia);
        t().post(row);
        return row;
    }
    QString placeholders() {
        // A row without a warehouse counts as a placeholder, since a saved document has one.
        // Several would come out joined by commas, so comparing with a single entry also proves
        // that there is no second; without a row the result is empty.
        return scalar(QStringLiteral("SELECT group_concat(单号 || '@' || 日期) FROM 采购明细表 WHERE 仓库 IS NULL"));
    }
    // "商品编号 数量 进货实价 销售单价" of every line, joined by ", ".
    QString lines() {
        QStringList out;
        for (int r = 0; r < t().rowCount(); ++r) {
            QStringList cells;
            for (const char* field : {"商品编号", "shuliang", "shijia", "danjia"})
                cells << t().text(r, QString::fromUtf8(field));
            out << cells.join(u' ');
        }
        return out.join(QStringLiteral(", "));
    }
    TJinHuoDan* w = nullptr;
};

// One code typed into the quick-entry box. An empty lines text means that no line may be added,
// and chooser tells whether the window for picking among several matches must be open afterwards.
struct QuickCase {
    const char* column;
    const char* code;
    bool sameCodePrompt;
    const char* lines; // 商品编号 of the lines added
    bool chooser;
};

} // namespace

// Barcode 6900 belongs to P2 and P3: with SameCodePrompt on, the chooser opens and no line is
// added; with it off, P2 is taken at once. The pinyin code matches in either case, "pg" finding
// PG, and the name column adds nothing even for an existing name.
TEST_F(JinHuoDanTest, QuickEntryByLookupColumn) {
    const QuickCase cases[] = {
        {"商品编号", "P1", true, "P1", false}, {"商品编号", "NONE", true, "", false},
        {"条码", "6900", true, "", true},      {"条码", "6900", false, "P2", false},
        {"条码", "6901", true, "P1", false},   {"助记码", "pg", true, "P1", false},
        {"助记码", "ZZZ", false, "", false},   {"品名", "苹果", true, "", false},
    };
    for (const QuickCase& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.code);
        t().clear();
        // The chooser is shared by the cases, so it is closed and its lookup emptied before each
        // one. Otherwise the window opened by the first 6900 case would still be visible in the
        // second, which expects none.
        Forms::get<TSelectoneForm>()->close();
        Forms::get<TSelectoneForm>()->Lookup = {};
        f->SameCodePrompt = c.sameCodePrompt;
        quick(QString::fromUtf8(c.column), QString::fromUtf8(c.code));
        QStringList codes;
        for (int r = 0; r < t().rowCount(); ++r)
            codes << t().text(r, QStringLiteral("商品编号"));
        EXPECT_EQ(codes.join(u','), QString::fromUtf8(c.lines));
        EXPECT_EQ(Forms::get<TSelectoneForm>()->isVisible(), c.chooser);
        // The box is emptied whether or not the code was found, ready for the next code.
        EXPECT_TRUE(w->RzButtonEdit2->text().isEmpty());
    }
    // The chooser gets the lookup itself and lists the products it matches.
    f->SameCodePrompt = true;
    quick(QStringLiteral("条码"), QStringLiteral("6900"));
    const CodeLookup& l = Forms::get<TSelectoneForm>()->Lookup;
    EXPECT_EQ(l.column, QStringLiteral("条码"));
    EXPECT_EQ(l.code, QStringLiteral("6900"));
    EXPECT_TRUE(l.products);
    EXPECT_EQ(Forms::get<TSelectoneForm>()->ADOQuery1->RecordCount(), 2);
}

TEST_F(JinHuoDanTest, QuickEntryCopiesTheProductAndTheLastPriceFromTheSupplier) {
    // Two purchases of P1 from G01 make "last" visible: 4.25, the later row, is expected and not
    // 4.5. The row for P2 from G02 must not be picked up for P1.
    execute(QStringLiteral("INSERT INTO 采购明细记录表 (单号, 商号, 商品编号, 进价) VALUES ('X', 'G01', 'P1', 4.5), "
                           "('Y', 'G01', 'P1', 4.25), ('Z', 'G02', 'P2', 3)"));
    quick(QStringLiteral("商品编号"), QStringLiteral("P1"));
    quick(QStringLiteral("商品编号"), QStringLiteral("P1"));
    ASSERT_EQ(t().rowCount(), 2) << "a code entered twice gives two lines";
    EXPECT_EQ(t().text(0, QStringLiteral("pinming")), "苹果");
    EXPECT_EQ(t().text(0, QStringLiteral("shuliang")), "1");
    EXPECT_EQ(t().text(0, QStringLiteral("shijia")), "5");
    EXPECT_EQ(t().text(0, QStringLiteral("huiyuanjia")), "7.5");
    // The supplier number comes from the product, G09, and not from the document, whose supplier
    // is G01.
    EXPECT_EQ(t().text(0, QStringLiteral("gybianhao")), "G09");
    EXPECT_EQ(t().text(0, QStringLiteral("scjinjia")), "4.25");
    EXPECT_EQ(w->RzNumericEdit1->text(), "10.000");
    // Changing the supplier looks the last price up again for the lines already there. G02 has
    // sold P2 but not P1, so the field becomes null instead of keeping 4.25.
    w->FlatComboBox1->setCurrentText(QStringLiteral("G02"));
    EXPECT_EQ(w->FlatComboBox3->text(), "乙商行");
    EXPECT_TRUE(t().get(0, QStringLiteral("scjinjia")).isNull());
}

// The lines come to 2 × 5.5 + 1 × 3 = 14, and the paid amount is tried against that total: equal,
// larger, smaller, and equal in another spelling. Each step starts from the state the one before
// it left, so their order matters.
TEST_F(JinHuoDanTest, TotalsAndThePaidAmountRules) {
    addLine(QStringLiteral("P1"), QStringLiteral("2"), QStringLiteral("5.5"), QStringLiteral("9"));
    addLine(QStringLiteral("P2"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("9"));
    w->DBNumberEditEh2->setText(QStringLiteral("9"));
    // Called directly, so the recalculation is done at once and the test need not wait for the
    // timer.
    w->Timer1Timer();
    EXPECT_EQ(w->RzNumericEdit1->text(), "14.000") << "freight is not added";
    EXPECT_EQ(w->DBGridEh1->footerSum(w->DBGridEh1->columnByField(QStringLiteral("xiaoji"))), Currency::fromInt(14));
    EXPECT_EQ(w->DBGridEh1->footerSum(w->DBGridEh1->columnByField(QStringLiteral("shuliang"))), Currency::fromInt(3));

    // Unticked first, so that the check below shows RzCheckBox2 ticking it again along with
    // writing the total into the paid amount.
    w->RzCheckBox1->setChecked(false);
    w->RzCheckBox2->setChecked(true);
    EXPECT_EQ(w->DBNumberEditEh1->text(), "14.000");
    EXPECT_TRUE(w->RzCheckBox1->isChecked());
    // More than the total of 14 is not accepted: the box falls back to 0.000 and the document no
    // longer counts as paid off. The smaller 5 further down stays just as typed.
    w->DBNumberEditEh1->setText(QStringLiteral("20"));
    EXPECT_EQ(w->DBNumberEditEh1->text(), "0.000");
    EXPECT_FALSE(w->RzCheckBox2->isChecked());
    w->DBNumberEditEh1->setText(QStringLiteral("5"));
    EXPECT_EQ(w->DBNumberEditEh1->text(), "5");
    w->DBNumberEditEh1->setText(QStringLiteral("14.0"));
    EXPECT_TRUE(w->RzCheckBox2->isChecked()) << "equal amounts, not equal texts";
    w->RzCheckBox1->setChecked(false);
    EXPECT_FALSE(w->RzCheckBox2->isChecked());
    EXPECT_EQ(w->DBNumberEditEh1->text(), "0.000");

    // Deleting a line recalculates; changing the total while paid off resets the paid amount.
    w->RzCheckBox2->setChecked(true);
    t().setCurrentRow(1);
    // Removes the current line, 1 × 3, which leaves 14 - 3 = 11. The paid amount of 14 would now
    // exceed the total, and it goes back to 0 rather than following it.
    w->ToolButton8Click();
    EXPECT_EQ(w->RzNumericEdit1->text(), "11.000");
    EXPECT_EQ(w->DBNumberEditEh1->text(), "0.000");

    // After "清空列表" the total and the paid amount are both 0, so the document is paid off.
    w->ToolButton2Click();
    EXPECT_EQ(t().rowCount(), 0);
    EXPECT_EQ(w->DBNumberEditEh2->text(), "0");
    EXPECT_EQ(w->RzNumericEdit1->text(), "0.000");
    EXPECT_EQ(w->DBNumberEditEh1->text(), "0.000");
    EXPECT_TRUE(w->RzCheckBox2->isChecked());
    EXPECT_TRUE(w->RzCheckBox1->isChecked());
}

// With the rate of 1.3, a purchase price of 10 asks for a sale price of at least 13. A price of 12
// is raised to 13 when the fix is on and the quantity is positive; otherwise it stays 12 and the
// row is red. Exactly 13 is enough, and 10.01 gives 13.013, so the result is not rounded to cents.
TEST_F(JinHuoDanTest, AutomaticPriceFixAndRedRows) {
    struct Case {
        bool autoFix;
        const char *qty, *shijia, *danjia, *after;
        bool red;
    };
    const Case cases[] = {
        {true, "1", "10", "12", "13", false}, {true, "0", "10", "12", "12", true},
        {true, "-1", "10", "12", "12", true}, {false, "1", "10", "12", "12", true},
        {true, "1", "10", "13", "13", false}, {true, "2", "10.01", "1", "13.013", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qty) + " " + c.shijia + " " + c.danjia);
        t().clear();
        f->AutoFixDanjia = c.autoFix;
        addLine(QStringLiteral("P1"), QString::fromUtf8(c.qty), QString::fromUtf8(c.shijia),
                QString::fromUtf8(c.danjia));
        EXPECT_EQ(t().text(0, QStringLiteral("danjia")), QString::fromUtf8(c.after));
        EXPECT_EQ(w->isRedRow(0), c.red);
    }
}

// Each case spoils one thing in an otherwise complete document, so the message can be traced to
// that one check. After each refusal the tables must be as empty as before.
TEST_F(JinHuoDanTest, SaveChecksStopInOrderAndWriteNothing) {
    struct Case {
        const char* name;
        std::function<void(JinHuoDanTest&)> setup;
        const char* message;
    };
    // Freight and paid amount are typed as 0 because a fresh window leaves them empty, which is a
    // refusal of its own. The sale price of 8 is above 5 × 1.3 = 6.5, so no reminder about a loss
    // gets in the way.
    auto full = [](JinHuoDanTest& s) {
        s.addLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("8"));
        s.w->DBNumberEditEh2->setText(QStringLiteral("0"));
        s.w->DBNumberEditEh1->setText(QStringLiteral("0"));
    };
    const Case cases[] = {
        {"warehouse",
         [&](JinHuoDanTest& s) {
             full(s);
             s.w->FlatComboBox2->setCurrentIndex(-1);
         },
         "收货仓库不能为空!"},
        {"freight",
         [&](JinHuoDanTest& s) {
             full(s);
             s.w->DBNumberEditEh2->clear();
         },
         "运输费用不能为空!"},
        {"supplier",
         [&](JinHuoDanTest& s) {
             full(s);
             s.w->FlatComboBox1->setCurrentIndex(-1);
         },
         "商号不能为空，请新增一个供应商。"},
        {"total",
         [&](JinHuoDanTest& s) {
             full(s);
             // Blanked after full(), because adding the line recalculates the total and would fill
             // the box again.
             s.w->RzNumericEdit1->setText(QStringLiteral(" "));
         },
         "总额不能为空，请改为0"},
        {"code",
         [&](JinHuoDanTest& s) {
             full(s);
             s.t().set(0, QStringLiteral("商品编号"), QStringLiteral(" "));
         },
         "商品编号不能为空，请选择商品。"},
        {"quantity",
         [&](JinHuoDanTest& s) {
             full(s);
             s.t().set(0, QStringLiteral("shuliang"), QVariant());
         },
         "数量不能为空！"},
        {"discount",
         [&](JinHuoDanTest& s) {
             full(s);
             s.t().set(0, QStringLiteral("zhekou"), QVariant());
         },
         "折扣不能为空！"},
        {"member",
         [&](JinHuoDanTest& s) {
             full(s);
             s.t().set(0, QStringLiteral("huiyuanjia"), QVariant());
         },
         "会员价不能为空！"},
        {"jinjia",
         [&](JinHuoDanTest& s) {
             full(s);
             s.t().set(0, QStringLiteral("jinjia"), QVariant());
         },
         "进价不能为空！"},
        {"negative without lot",
         [&](JinHuoDanTest& s) {
             full(s);
             // No case writes stock, so there is no lot of P1 from which 3 pieces could be taken
             // back.
             s.t().set(0, QStringLiteral("shuliang"), QStringLiteral("-3"));
         },
         "商品P1在收货仓库中没有库存，不能减少数量。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t().clear();
        // full() chooses neither warehouse nor supplier. Running FormShow before each setup keeps
        // a selection that one case emptied from spoiling the next.
        w->FormShow();
        c.setup(*this);
        // Announced before the click, because the message appears while the click is still being
        // handled; remaining() at 0 afterwards proves that it did come.
        prompt.expectMessage(QString::fromUtf8(c.message));
        w->SpeedButton1Click();
        EXPECT_EQ(prompt.remaining(), 0);
        // Counts can't be negative, so a sum of 0 means that each of the three is 0. The window's
        // own placeholder is left out by asking for rows with a warehouse.
        EXPECT_EQ(count(QStringLiteral("采购明细记录表")) + count(QStringLiteral("钱流明细账")) +
                      count(QStringLiteral("采购明细表"), QStringLiteral("仓库 IS NOT NULL")),
                  0);
    }
    // A loss line is only a reminder; 否 to the paid-amount question writes nothing.
    t().clear();
    full(*this);
    // Below the purchase price of 5, so the reminder comes, but the save goes on to the next
    // question. The answer no ends it there, with the line still in the list.
    t().set(0, QStringLiteral("danjia"), QStringLiteral("4"));
    prompt.expectMessage(QStringLiteral("提醒：P1 是亏本销售。"))
        .answerQuestion(false, QStringLiteral("已付金额为：0，确认无误吗?"));
    w->SpeedButton1Click();
    EXPECT_EQ(count(QStringLiteral("采购明细记录表")), 0);
    EXPECT_EQ(t().rowCount(), 1);
    // An empty list asks first.
    t().clear();
    // With no lines the save asks whether to go on instead of refusing, and a no must leave the
    // money ledger without an entry.
    prompt.answerQuestion(false, QStringLiteral("商品列表为空,是否忽略?"));
    w->SpeedButton1Click();
    EXPECT_EQ(count(QStringLiteral("钱流明细账")), 0);
}

TEST_F(JinHuoDanTest, SaveWritesTheDocumentAndStartsTheNext) {
    EXPECT_EQ(w->RzEdit1->text(), "0001");
    addLine(QStringLiteral("P1"), QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("10"));
    w->DBNumberEditEh2->setText(QStringLiteral("2"));
    w->DBNumberEditEh1->setText(QStringLiteral("18"));
    EXPECT_TRUE(w->RzCheckBox2->isChecked());
    const LedgerInvariants ledgers(connection());
    // Equal to the total, the paid amount ticks 已清款, which writes the total into it.
    prompt.answerQuestion(true, QStringLiteral("已付金额为：18.000，确认无误吗?"))
        .expectMessage(QStringLiteral("操作完成!"));
    w->SpeedButton1Click();
    EXPECT_TRUE(ledgers.kept());
    // 件数 is the 3 pieces of the one line, and the total is 3 × 6 = 18 without the freight of 2.
    // The flags 有效 and 已清款 hold -1 when set.
    EXPECT_EQ(row(QStringLiteral("SELECT 商号, 商名, 仓库, 采购员, 付款账户, 本次总额, 运费, 有效, 已清款, 件数 "
                                 "FROM 采购明细表 WHERE 单号 = '0001'")),
              "G01|甲商行|本仓库|管理员|现金|18|2|-1|-1|3");
    EXPECT_EQ(count(QStringLiteral("库存表"), QStringLiteral("数量 = 3")), 1);
    // 1000 - 18 = 982: the account pays the goods, and the freight of 2 is not taken from it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")), "982");
    EXPECT_EQ(w->RzEdit1->text(), "0002");
    EXPECT_EQ(t().rowCount(), 0);
    // 0001 is missing here because its row now has a warehouse and has become the document. The
    // window has already reserved 0002 for the next one.
    EXPECT_EQ(placeholders(), "0002@2024-03-05");
}

// An empty amount and an amount of 0 are different things to the save: empty boxes are refused,
// while zeros are accepted after a question. The test walks from the first state to the second
// through the clear button.
TEST_F(JinHuoDanTest, AFreshWindowHoldsNoAmountsUntilClearingSetsThemToZero) {
    // No total, no paid amount, no freight; 已清款 unticked, 直接进账 ticked.
    EXPECT_EQ(w->RzNumericEdit1->text(), "");
    EXPECT_EQ(w->DBNumberEditEh1->text(), "");
    EXPECT_EQ(w->DBNumberEditEh2->text(), "");
    EXPECT_FALSE(w->RzCheckBox2->isChecked());
    EXPECT_TRUE(w->RzCheckBox1->isChecked());
    // The first recalculation sets the total; the paid amount and the freight stay empty.
    addLine(QStringLiteral("P1"), QStringLiteral("2"), QStringLiteral("6"), QStringLiteral("10"));
    EXPECT_EQ(w->RzNumericEdit1->text(), "12.000");
    EXPECT_EQ(w->DBNumberEditEh1->text(), "");
    EXPECT_EQ(w->DBNumberEditEh2->text(), "");
    auto nothingSaved = [&] {
        EXPECT_EQ(count(QStringLiteral("采购明细记录表")) + count(QStringLiteral("钱流明细账")) +
                      count(QStringLiteral("采购明细表"), QStringLiteral("仓库 IS NOT NULL")),
                  0);
    };
    // Freight and paid amount are both empty here, yet just the freight is reported: the save
    // stops at its first failing check. Once the freight is filled in, the paid amount is next.
    prompt.expectMessage(QStringLiteral("运输费用不能为空!"));
    w->SpeedButton1Click();
    nothingSaved();
    w->DBNumberEditEh2->setText(QStringLiteral("0"));
    prompt.expectMessage(QStringLiteral("已付金额不能为空!"));
    w->SpeedButton1Click();
    nothingSaved();
    EXPECT_EQ(t().rowCount(), 1);

    // "清空列表" sets the freight, the total and the paid amount to 0.
    w->DBNumberEditEh2->clear();
    w->ToolButton2Click();
    EXPECT_EQ(w->DBNumberEditEh2->text(), "0");
    EXPECT_EQ(w->RzNumericEdit1->text(), "0.000");
    EXPECT_EQ(w->DBNumberEditEh1->text(), "0.000");
    addLine(QStringLiteral("P1"), QStringLiteral("2"), QStringLiteral("6"), QStringLiteral("10"));
    EXPECT_FALSE(w->RzCheckBox2->isChecked()); // total 12, paid 0
    // Read before the save, since a successful save puts the next number into the box.
    const QString number = w->RzEdit1->text();
    prompt.answerQuestion(true, QStringLiteral("已付金额为：0.000，确认无误吗?"))
        .expectMessage(QStringLiteral("操作完成!"));
    w->SpeedButton1Click();
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('\n').toStdString();
    // Nothing was paid on 2 × 6 = 12, so the document is not marked as settled and the whole 12
    // stays as debt.
    EXPECT_EQ(row(QStringLiteral("SELECT 本次总额, 运费, 已清款, 欠款余额 FROM 采购明细表 WHERE 单号 = :p1"), {number}),
              "12|0|0|12");
}

// Every field gets a different value, so two columns swapped in any of the three tables would
// show. The tables name their columns differently, for example 品名 and 商品品名, but the queries list
// them in one order and can share one expected text.
TEST_F(JinHuoDanTest, SaveWritesEachGoodsFieldOfALineIntoItsColumns) {
    const int r = addLine(QStringLiteral("P1"), QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("10"));
    const std::pair<const char*, const char*> goods[] = {{LineFields::pinming, "苹果"}, {LineFields::guige, "大"},
                                                         {LineFields::tiaoma, "6901"},  {LineFields::danwei, "个"},
                                                         {LineFields::leibie, "水果"},  {LineFields::zjma, "PG"},
                                                         {LineFields::pinpai, "红牌"},  {LineFields::beizhu, "注"}};
    for (const auto& [field, value] : goods)
        t().set(r, field, QString::fromUtf8(value));
    w->DBNumberEditEh2->setText(QStringLiteral("2"));
    w->DBNumberEditEh1->setText(QStringLiteral("18"));
    prompt.answerQuestion(true, QStringLiteral("已付金额为：18.000，确认无误吗?"))
        .expectMessage(QStringLiteral("操作完成!"));
    w->SpeedButton1Click();
    const QString expected = QStringLiteral("P1|苹果|大|6901|个|水果|PG|红牌|注");
    EXPECT_EQ(row(QStringLiteral("SELECT 商品编号, 品名, 规格, 条码, 单位, 商品类别, 助记码, 品牌, 备注 "
                                 "FROM 采购明细记录表 WHERE 单号 = '0001'")),
              expected);
    EXPECT_EQ(row(QStringLiteral("SELECT 商品编号, 品名, 规格, 条码, 单位, 商品类别, 助记码, 品牌, 备注 "
                                 "FROM 库存表 WHERE 进货单号 = '0001'")),
              expected);
    EXPECT_EQ(row(QStringLiteral("SELECT 商品编号, 商品品名, 商品规格, 条码, 商品单位, 商品类别, 助记码, 商品品牌, "
                                 "商品备注 FROM 库存明细账 WHERE 单号 = '0001'")),
              expected);
}

// One row is followed through the window's life: reserved on showing, kept on activating and
// clearing, changed with the date, and removed on closing. At each step there must be a single
// placeholder or none.
TEST_F(JinHuoDanTest, NumberReservationThroughTheWindowsLife) {
    EXPECT_EQ(placeholders(), "0001@2024-03-05");
    w->FormActivate();
    EXPECT_EQ(placeholders(), "0001@2024-03-05") << "one placeholder per operator";
    w->RzDateTimeEdit1->setDate(QDate(2024, 3, 1));
    // Setting the date alone is not what the test relies on; the handler for leaving the date box
    // is called to bring the reserved row to the new date.
    w->RzDateTimeEdit1Exit();
    EXPECT_EQ(placeholders(), "0001@2024-03-01");
    // The number now begins with the date as year, month and day: 240301 for 2024-03-01, followed
    // by the four-digit 0001.
    f->DanhaoWithDate = true;
    w->RzDateTimeEdit1Exit();
    EXPECT_EQ(placeholders(), "2403010001@2024-03-01");
    w->ToolButton2Click();
    EXPECT_EQ(placeholders(), "2403010001@2024-03-01");
    addLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("8"));
    w->FormClose();
    EXPECT_EQ(placeholders(), "");
    EXPECT_EQ(t().rowCount(), 1) << "closing keeps the lines";
    // The main window's close releases it too.
    w->FormShow();
    // Just the existence of a reservation is checked, so that the empty result after the main form
    // closes means it was removed there.
    EXPECT_NE(placeholders(), "");
    f->FormClose();
    EXPECT_EQ(placeholders(), "");
}

// The line comes to 2 × 6.5 = 13, written 壹拾叁元整 in words, and with 3 paid a debt of 10 is left.
// The expected texts also fix the number formats: the paid amount as typed, the debt with two
// decimals, the total with three.
TEST_F(JinHuoDanTest, PrintingVariablesDataSetAndExportName) {
    addLine(QStringLiteral("P1"), QStringLiteral("2"), QStringLiteral("6.5"), QStringLiteral("10"));
    w->DBNumberEditEh1->setText(QStringLiteral("3"));
    f->CompanyName = QStringLiteral("小店");
    const std::pair<const char*, const char*> expected[] = {
        {"单号", "0001"},           {"日期", "2024-03-05"}, {"商号", "G01"},
        {"商名", "甲商行"},         {"收货仓库", "本仓库"}, {"付款账户", "现金"},
        {"大写金额", "壹拾叁元整"}, {"已付金额", "3"},      {"欠款余额", "10.00"},
        {"本次总额", "13.000"},     {"采购员", "管理员"},   {"操作员", "管理员"},
        {"公司名称", "小店"},
    };
    // The "?" stands in when a variable is unknown, so a missing one can't pass for one that is
    // merely empty.
    for (const auto& [name, value] : expected)
        EXPECT_EQ(w->reportVariable(QString::fromUtf8(name)).value_or(QStringLiteral("?")), QString::fromUtf8(value))
            << name;
    EXPECT_FALSE(w->reportVariable(QStringLiteral("无此变量")));
    // The data set: the line table's fields, ID also as "id", with the subtotal.
    const report::ReportDataSet& ds = *w->MemTableEh1;
    EXPECT_EQ(ds.dataSetName(), "SalesMainDB");
    EXPECT_GE(ds.fieldIndex(QStringLiteral("id")), 0);
    EXPECT_EQ(ds.value(0, ds.fieldIndex(QStringLiteral("xiaoji"))).value<Currency>(), Currency::fromInt(13));
    EXPECT_EQ(ds.value(0, ds.fieldIndex(QStringLiteral("scjinjia"))).isNull(), true);

    f->JinhuoFile = QStringLiteral("进货单.fr3");
    // What matters is the name the dialog proposes, not the answer: the template's name without
    // its extension, then the document number, then .doc.
    prompt.answerSaveFile(QString());
    w->ToolButton1Click();
    // An assertion that ends the test, because back() on an empty list is undefined.
    ASSERT_FALSE(prompt.shown().empty());
    EXPECT_TRUE(prompt.shown().back().text.endsWith(QStringLiteral("进货单0001.doc")))
        << prompt.shown().back().text.toStdString();
}

namespace {

// Keys as the user types them, into whatever has the focus (the grid or its cell editor).
void type(const char* text) {
    // The focus widget is looked up anew for each text, as Enter and Tab move between grid and
    // editors. It is null while no window is active, so a test must wait for the window to become
    // active first.
    QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(text));
}
void press(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
    QApplication::processEvents(); // Enter closes its editor through a queued call
}
QString editorText() {
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // The marker keeps a missing editor apart from an open one with empty text.
    return editor ? editor->text() : QStringLiteral("<no editor>");
}

} // namespace

// Works through two lines with the keyboard alone and checks that the typed cells change, that the
// fields in untouched do not, and that the save writes what the grid shows.
TEST_F(JinHuoDanTest, GridKeysEditCellAfterCellAndChangeNothingElse) {
    quick(QStringLiteral("商品编号"), QStringLiteral("P1"));
    quick(QStringLiteral("商品编号"), QStringLiteral("P2"));
    const QStringList untouched = {QStringLiteral("jinjia"), QStringLiteral("pifajia"), QStringLiteral("huiyuanjia"),
                                   QStringLiteral("zhekou"), QStringLiteral("ticheng"), QStringLiteral("pinming")};
    auto snapshot = [&](int row) {
        QStringList out;
        for (const QString& field : untouched)
            out << t().text(row, field);
        return out;
    };
    // Taken after both products are in the list, so the comparison at the end shows the effect of
    // the keys and not of the quick entry.
    const QStringList before0 = snapshot(0), before1 = snapshot(1);
    w->DBNumberEditEh1->setText(QStringLiteral("0"));
    w->DBNumberEditEh2->setText(QStringLiteral("0"));
    w->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTableView* v = w->DBGridEh1->view();
    w->RzButtonEdit2->setFocus();
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), v) << "from the code box into the lines";
    v->setCurrentIndex(v->model()->index(0, w->DBGridEh1->columnByField(QStringLiteral("shuliang"))));

    // 数量 3, Tab: the next editable cell (销售单价) opens with the line's price in it.
    type("3");
    press(Qt::Key_Tab);
    EXPECT_EQ(editorText(), QStringLiteral("8"));
    type("12");
    // Enter commits and opens the next editable cell, past the hidden and read-only ones:
    // the second line's 进货实价.
    press(Qt::Key_Return);
    EXPECT_EQ(v->currentIndex().row(), 1);
    EXPECT_EQ(v->currentIndex().column(), w->DBGridEh1->columnByField(QStringLiteral("shijia")));
    EXPECT_EQ(editorText(), QStringLiteral("5"));
    type("4.5");
    press(Qt::Key_Return);
    type("x2"); // a letter is no number and is not taken
    EXPECT_EQ(editorText(), QStringLiteral("2"));
    press(Qt::Key_Return);
    EXPECT_EQ(editorText(), QStringLiteral("8")) << "the second line's 销售单价";
    press(Qt::Key_Return); // the last editable cell: committed unchanged, the editor closes
    EXPECT_EQ(QApplication::focusWidget(), v);

    EXPECT_EQ(lines(), QStringLiteral("P1 3 5 12, P2 2 4.5 8"));
    EXPECT_EQ(snapshot(0), before0);
    EXPECT_EQ(snapshot(1), before1);
    // 3 × 5 + 2 × 4.5 = 15 + 9 = 24: the total and the footer follow the cells without a
    // recalculation asked for by the test.
    EXPECT_EQ(w->RzNumericEdit1->text(), QStringLiteral("24.000"));
    const int xiaoji = w->DBGridEh1->columnByField(QStringLiteral("xiaoji"));
    EXPECT_EQ(w->DBGridEh1->cellText(0, xiaoji), QStringLiteral("15"));
    EXPECT_EQ(w->DBGridEh1->footerValue(xiaoji), QStringLiteral("24"));

    // The save takes the prices as typed: no loss reminder, no empty price.
    prompt.answerQuestion(true, QStringLiteral("已付金额为：0，确认无误吗?"))
        .expectMessage(QStringLiteral("操作完成!"));
    w->SpeedButton1Click();
    EXPECT_EQ(
        rows(QStringLiteral("SELECT 商品编号, 数量, 实价, 单价 FROM 采购明细记录表 WHERE 单号 = '0001' ORDER BY 编号")),
        QStringList({"P1|3|5|12", "P2|2|4.5|8"}));
    // The save carries the typed sale price over to the product, which started at 8.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 单价 FROM 商品表 WHERE 商品编号 = 'P1'")), "12");
}

TEST_F(JinHuoDanTest, DoubleClickAndEllipsisButtonsOpenTheProductPicker) {
    quick(QStringLiteral("商品编号"), QStringLiteral("P1"));
    w->open();
    auto* picker = Forms::get<TJinhuo_SelectProduct>();
    QTableView* v = w->DBGridEh1->view();
    for (const char* field : {"shuliang", "pinming"}) {
        SCOPED_TRACE(field);
        // Closed at the start of each round, so that a visible picker is the result of this
        // round's click.
        picker->close();
        const QRect cell = v->visualRect(v->model()->index(0, w->DBGridEh1->columnByField(QString::fromUtf8(field))));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cell.center()); // a double click's first click
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(picker->isVisible()) << "a double click, also on an editable cell";
        // An editor started by the first click may open only after the double-click time has run
        // out, so the check has to wait a little longer than that.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        EXPECT_EQ(v->viewport()->findChild<QLineEdit*>(), nullptr) << "no cell editor under the picker";
    }
    for (const char* field : {"商品编号", "pinming"}) {
        SCOPED_TRACE(field);
        picker->close();
        const QRect cell = v->visualRect(v->model()->index(0, w->DBGridEh1->columnByField(QString::fromUtf8(field))));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, GridDelegate::buttonRect(cell).center());
        EXPECT_TRUE(picker->isVisible()) << "the ellipsis button";
    }
    picker->close();
    const QRect code = v->visualRect(v->model()->index(0, 1));
    // Still inside the cell but off the button, which shows that the button's own rectangle counts
    // and not the whole cell.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, code.topLeft() + QPoint(3, 3));
    EXPECT_FALSE(picker->isVisible()) << "a click beside the button";
}

// Too large an amount can come from one product, from the sum of the lines or from a box. Each way
// must end in the same message, with the cash at 1000 and the reserved number unchanged.
TEST_F(JinHuoDanTest, AmountsOutOfRangeAreRefusedAndNothingIsWritten) {
    const QString overflow = QStringLiteral("数额超出范围。");
    const QString number = w->RzEdit1->text();
    auto nothingWritten = [&] {
        EXPECT_EQ(count(QStringLiteral("采购明细记录表")) + count(QStringLiteral("钱流明细账")) +
                      count(QStringLiteral("采购挂账记录表")) + count(QStringLiteral("库存表")) +
                      count(QStringLiteral("采购明细表"), QStringLiteral("仓库 IS NOT NULL")),
                  0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")), "1000");
        EXPECT_EQ(w->RzEdit1->text(), number);
        EXPECT_EQ(placeholders(), number + QStringLiteral("@2024-03-05"));
    };

    // Typed in the grid: a quantity of 10,000,000,000 at a price of 1,000,000 is refused
    // and the line keeps its quantity, as is a number beyond the range.
    addLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("1000000"), QStringLiteral("2000000"));
    QAbstractItemModel* grid = w->DBGridEh1->view()->model();
    const QModelIndex cell = grid->index(0, w->DBGridEh1->columnByField(QStringLiteral("shuliang")));
    for (const char* typed : {"10000000000", "99999999999999999999"}) {
        prompt.expectMessage(overflow);
        // The model itself refuses the value by returning false. The first number fails by its
        // product, 10,000,000,000 × 1,000,000, the second already as a number.
        EXPECT_FALSE(grid->setData(cell, QString::fromUtf8(typed))) << typed;
        EXPECT_EQ(t().text(0, QStringLiteral("shuliang")), "1") << typed;
    }
    EXPECT_EQ(grid->data(cell).toString(), "1");
    EXPECT_EQ(w->RzNumericEdit1->text(), "1000000.000");

    // Reached another way (a picker's line), the total says so and stays empty; the
    // save refuses before any question, and the lines and the number stay.
    prompt.expectMessage(overflow);
    // Lines added this way are not refused, so the oversized line stays in the table. Its subtotal
    // is null and the total empty, so no wrong figure is shown.
    addLine(QStringLiteral("P2"), QStringLiteral("10000000000"), QStringLiteral("1000000"), QStringLiteral("2000000"));
    EXPECT_EQ(w->RzNumericEdit1->text(), "");
    EXPECT_TRUE(t().get(1, QStringLiteral("xiaoji")).isNull()) << "the grid shows no amount";
    prompt.expectMessage(overflow);
    w->SpeedButton1Click();
    EXPECT_EQ(t().rowCount(), 2);
    nothingWritten();

    // Lines that fit one by one but not together.
    prompt.expectMessage(overflow);
    // This line alone is 922337203 × 1000000 = 922337203000000 and still fits. The first line adds
    // another 1000000, and 922337204000000 is out of range.
    t().set(1, QStringLiteral("shuliang"), QStringLiteral("922337203"));
    t().post(1);
    prompt.expectMessage(overflow);
    w->SpeedButton1Click();
    nothingWritten();

    // Amount boxes holding a number too large for an amount.
    t().removeRow(1);
    w->Timer1Timer();
    w->DBNumberEditEh2->setValue(Currency());
    for (NumberBox* box : {w->DBNumberEditEh1, w->DBNumberEditEh2}) {
        box->setText(QStringLiteral("1000000000000000"));
        prompt.expectMessage(overflow);
        w->SpeedButton1Click();
        box->setValue(Currency());
    }
    nothingWritten();
}

namespace {

// The button inside a code box, as the user clicks it.
QToolButton* buttonOf(QLineEdit* box) {
    // Children of a window that is not shown count as invisible, so this finds a button only after
    // open(). Without one the result is null, which the caller has to check.
    for (QToolButton* b : box->findChildren<QToolButton*>())
        if (b->isVisible())
            return b;
    return nullptr;
}

} // namespace

// Lines are opened, filled and deleted with Down, Insert and Ctrl+Delete, and one rule runs
// through it: the list holds at most one empty line, and the next product chosen goes into it.
TEST_F(JinHuoDanTest, LinesAreAppendedAndDeletedInTheGridItself) {
    quick(QStringLiteral("商品编号"), QStringLiteral("P1"));
    w->DBNumberEditEh1->setText(QStringLiteral("0"));
    w->DBNumberEditEh2->setText(QStringLiteral("0"));
    w->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTableView* v = w->DBGridEh1->view();
    const QAbstractItemModel* m = v->model();
    const int quantity = w->DBGridEh1->columnByField(QStringLiteral("shuliang"));
    // A line without a code leaves an empty entry, so "P1," means P1 followed by an empty line and
    // ",P1" the reverse.
    auto codes = [&] {
        QStringList out;
        for (int r = 0; r < t().rowCount(); ++r)
            out << t().text(r, QStringLiteral("商品编号"));
        return out.join(u',');
    };
    auto ctrlDelete = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
        QApplication::processEvents();
    };
    v->setFocus();
    v->setCurrentIndex(m->index(0, quantity));

    // Down past the last line: an empty line, in the column the user was in; Down on it adds
    // no other, and Down above the last line only moves.
    press(Qt::Key_Down);
    ASSERT_EQ(codes(), "P1,");
    EXPECT_EQ(v->currentIndex(), m->index(1, quantity));
    press(Qt::Key_Down);
    EXPECT_EQ(codes(), "P1,");
    // A quantity typed into it makes it a line of its own, which the save refuses.
    type("3");
    press(Qt::Key_Return);
    EXPECT_EQ(t().text(1, QStringLiteral("shuliang")), "3");
    // The new line has a quantity of 3 but no price and adds nothing; the 5 is P1's one piece.
    EXPECT_EQ(w->RzNumericEdit1->text(), "5.000");
    prompt.expectMessage(QStringLiteral("商品编号不能为空，请选择商品。"));
    w->SpeedButton1Click();
    EXPECT_EQ(prompt.remaining(), 0);
    EXPECT_EQ(count(QStringLiteral("采购明细记录表")) + count(QStringLiteral("钱流明细账")), 0);

    // Ctrl+Delete deletes the current line, also from an open cell editor (the line's 销售单价,
    // which Enter opened and the save handed on, opened again).
    EXPECT_EQ(editorText(), "<no editor>");
    press(Qt::Key_F2);
    ASSERT_NE(editorText(), "<no editor>");
    ctrlDelete();
    EXPECT_EQ(codes(), "P1");
    EXPECT_EQ(w->RzNumericEdit1->text(), "5.000");

    // Insert: an empty line before the current one. The ellipsis button of its 商品编号 opens
    // the product picker, whose product goes into that line.
    v->setFocus();
    v->setCurrentIndex(m->index(0, quantity));
    press(Qt::Key_Insert);
    ASSERT_EQ(codes(), ",P1");
    EXPECT_EQ(v->currentIndex(), m->index(0, quantity));
    auto* picker = Forms::get<TJinhuo_SelectProduct>();
    const QRect cell = v->visualRect(m->index(0, w->DBGridEh1->columnByField(QStringLiteral("商品编号"))));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, GridDelegate::buttonRect(cell).center());
    ASSERT_TRUE(picker->isVisible());
    db::Query& products = *picker->ADOQuery1;
    // Moves the picker's cursor to P2, since FlatButton2Click takes the product of the current
    // row.
    for (int r = 0; r < products.RecordCount(); ++r)
        if (products.value(r, products.fieldIndex(QStringLiteral("商品编号"))).toString() == QStringLiteral("P2"))
            products.setRecNo(r);
    picker->FlatButton2Click();
    EXPECT_EQ(codes(), "P2,P1");
    picker->close();

    // One empty line at a time: opened at the end, then before the first line, it moves there;
    // the code box's button puts the next product into it.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    v->setFocus();
    v->setCurrentIndex(m->index(1, quantity));
    press(Qt::Key_Down);
    EXPECT_EQ(codes(), "P2,P1,");
    v->setCurrentIndex(m->index(0, quantity));
    press(Qt::Key_Insert);
    EXPECT_EQ(codes(), ",P2,P1");
    QTest::keyClicks(w->RzButtonEdit2, QStringLiteral("P3"));
    ASSERT_NE(buttonOf(w->RzButtonEdit2), nullptr);
    QTest::mouseClick(buttonOf(w->RzButtonEdit2), Qt::LeftButton);
    EXPECT_EQ(codes(), "P3,P2,P1");
    EXPECT_EQ(w->RzButtonEdit2->text(), "");
    // The three products each stand at one piece for 5, so 15 also shows that the empty line
    // became P3's and no fourth line was added.
    EXPECT_EQ(w->RzNumericEdit1->text(), "15.000");

    // Ctrl+Delete in the grid, down to no line; Down in an empty grid opens one.
    v->setFocus();
    v->setCurrentIndex(m->index(1, quantity));
    ctrlDelete();
    EXPECT_EQ(codes(), "P3,P1");
    EXPECT_EQ(v->currentIndex(), m->index(1, quantity)) << "the next line, in the same column";
    EXPECT_EQ(w->RzNumericEdit1->text(), "10.000");
    // The cursor moves to a remaining line after each deletion, so two more strokes empty the list
    // without choosing a cell.
    ctrlDelete();
    ctrlDelete();
    EXPECT_EQ(t().rowCount(), 0);
    EXPECT_EQ(w->RzNumericEdit1->text(), "0.000");
    press(Qt::Key_Down);
    EXPECT_EQ(t().rowCount(), 1);
    ctrlDelete();
    EXPECT_EQ(t().rowCount(), 0);

    // What the keys left is what the save writes.
    quick(QStringLiteral("商品编号"), QStringLiteral("P1"));
    v->setFocus();
    press(Qt::Key_Down);
    // Goes into the empty line that Down opened. Were it added behind it, the save would refuse
    // the line without a code.
    quick(QStringLiteral("商品编号"), QStringLiteral("P3"));
    EXPECT_EQ(codes(), "P1,P3");
    // The question shows 0.000 and not the 0 typed at the start, because the window has since
    // written the box itself.
    prompt.answerQuestion(true, QStringLiteral("已付金额为：0.000，确认无误吗?"))
        .expectMessage(QStringLiteral("操作完成!"));
    w->SpeedButton1Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 数量 FROM 采购明细记录表 ORDER BY 编号")),
              (QStringList{"P1|1", "P3|1"}));
}
