// The product editor: the save and the copies it carries the product into (lots, the six
// line tables, the bill of materials; a new code into every row naming the product) in one
// transaction, its checks and refusals, the 特价 tick, the figures, the lists of its boxes,
// the bill-of-materials panel, stepping through the product list, the purchase document
// and the label.
#include "support/OneLineTemplate.h"
#include "support/ProgramFixture.h"

#include "core/TForm1.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/TableRowSource.h"
#include "platform/report/Report.h"
#include "purchasing/TJiaGeForm.h"
#include "purchasing/TJiaGe_Edit.h"
#include "purchasing/TJinHuoDan.h"
#include "purchasing/TSelectProForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

// googletest finds this by argument-dependent lookup in QString's own namespace, so it has to
// stand at global scope; inside the unnamed namespace below it would not be found, and a failing
// comparison would print the string as a container instead of readable text.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString kSaved = QStringLiteral("修改商品资料成功，请稍候3-5秒钟刷新。");
const QString kSync = QStringLiteral("是否同步更新对应的库存商品进价？");
const QString kTaken = QStringLiteral("该商品编号已经存在");

// The tables a save writes, and those that take only a new code and keep the rest of what
// they were written with.
const char* const kCopies[] = {"商品表",         "库存表",         "采购明细记录表", "商品来源表",
                               "销售记录明细表", "采购退货明细表", "退货明细记录表", "盘点明细记录表"};
const char* const kRecords[] = {"库存明细账", "调拨明细表", "拆装记录表", "拆装记录明细表", "结存明细表"};

// Shared ground for the cases below: product 001 (cost 8) with lots 1 and 2, product 002 (cost 4)
// with lot 3, and in each line table one row of 001 followed by one of 002. The rows of 002 are
// the control: a save of 001 must leave them as they are. The old texts ('旧', '旧类' and so on)
// differ from the product's own, so a value that was carried over can be told from one that
// stayed.
class ProductEditTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        // One '1' for each of a hundred positions; the purchase document case swaps the first for
        // a '0' and is refused.
        f->LoginQuanxian = QString(100, u'1');
        f->DanjiaRate = 1.3;
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        product(1, "001", "苹果", 8);
        product(2, "002", "梨", 4);
        lot(1, "A仓", "001", 8);
        lot(2, "B仓", "001", 9);
        lot(3, "A仓", "002", 4);
        // One line of each product in every line table.
        for (const char* code : {"001", "002"}) {
            const QString c = QString::fromUtf8(code);
            // These lines count in the purchase figures: the 10 here plus the 1 added in the
            // figures case makes 11, and the price 5 enters the average.
            execute(QStringLiteral("INSERT INTO 采购明细记录表 (商品编号, 品名, 商品类别, 助记码, 规格, 单位, 条码, "
                                   "品牌, 质保期, 备注, 产地, 进价, 实价, 数量, 有效) VALUES (:p1, '旧', '旧类', "
                                   "'j', '旧规', '旧位', '旧码', '旧牌', '旧保', '旧注', '旧地', 5, 5, 10, -1)"),
                    {c});
            for (const char* table : {"销售记录明细表", "采购退货明细表", "退货明细记录表", "盘点明细记录表"})
                execute(QStringLiteral("INSERT INTO %1 (商品编号, 品名, 商品类别, 助记码, 规格, 单位, 条码, 品牌) "
                                       "VALUES (:p1, '旧', '旧类', 'j', '旧规', '旧位', '旧码', '旧牌')")
                            .arg(QString::fromUtf8(table)),
                        {c});
            execute(QStringLiteral("INSERT INTO 库存明细账 (商品编号, 商品品名) VALUES (:p1, '旧')"), {c});
            // A table name cannot be a bound parameter, so it goes into the text with arg(), while
            // the code is bound as :p1.
            for (const char* table : {"调拨明细表", "拆装记录表", "拆装记录明细表", "结存明细表"})
                execute(
                    QStringLiteral("INSERT INTO %1 (商品编号, 品名) VALUES (:p1, '旧')").arg(QString::fromUtf8(table)),
                    {c});
        }
        // There is no WHERE, so the sale lines of both products get these values. The price 3 and
        // rate 1 differ from the product's 12 and 2, which lets the save case show that the rate
        // follows and the price does not; 已过账 = -1 makes the lines count in the sales figures.
        execute(QStringLiteral("UPDATE 销售记录明细表 SET 提成率 = 1, 单价 = 3, 已过账 = -1"));
        // 001 is a component of X9 and is made of 002.
        execute(QStringLiteral("INSERT INTO 商品来源表 (成品编号, 商品编号, 品名, 数量) VALUES ('X9', '001', '旧', 2), "
                               "('001', '002', '梨', 3), ('X8', '002', '梨', 1)"));
        w = Forms::get<TJiaGe_Edit>();
    }
    // Writes the product row alone, by plain SQL, so no lot or line comes with it. The barcode is
    // "69" and the code (001 gives 69001). Only the ID, code, name, barcode and cost differ
    // between products; the sale prices are 12, 11 and 10.5 for each.
    void product(int id, const char* code, const char* name, double cost) {
        execute(
            QStringLiteral("INSERT INTO 商品表 (ID, 商品编号, 品名, 商品类别, 助记码, 规格, 单位, 条码, 品牌, 产地, "
                           "质保期, 备注, 供应商编号, 进价, 单价, 批发价, 会员价, 默认折扣, 提成率, 库存上限, "
                           "库存下限) VALUES (:p1, :p2, :p3, '水果', 'pg', '大', '个', :p4, '红星', '烟台', "
                           "'7天', '甜', 'G01', :p5, 12, 11, 10.5, 1, 2, 50, 3)"),
            {id, QString::fromUtf8(code), QString::fromUtf8(name), QStringLiteral("69") + code, cost});
    }
    // Each lot holds 5, so the two lots of 001 make the stock figure 10. Prices of 1, discount
    // 0.5, supplier G00 and limits of 0 are all unlike the product's, so that a save rewriting
    // them shows. The cost is a parameter because the lots must be able to keep different ones.
    void lot(int id, const char* warehouse, const char* code, double cost) {
        execute(
            QStringLiteral("INSERT INTO 库存表 (ID, 仓库, 商品编号, 品名, 数量, 进价, 单价, 批发价, 会员价, 默认折扣, "
                           "提成率, 供应商编号, 库存上限, 库存下限, 特价) VALUES (:p1, :p2, :p3, '旧', 5, :p4, 1, "
                           "1, 1, 0.5, 0, 'G00', 0, 0, 0)"),
            {id, QString::fromUtf8(warehouse), QString::fromUtf8(code), cost});
    }
    // Every row of the tables a save may touch, and the log.
    QStringList everything() {
        // Cases take this list before a refused or failing save and compare it afterwards. Sorting
        // by the first column makes equal contents give equal lists, and with the log included, a
        // refusal that still wrote a log line would be noticed too.
        QStringList out;
        for (const char* table : kCopies)
            out << rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QString::fromUtf8(table)));
        for (const char* table : kRecords)
            out << rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QString::fromUtf8(table)));
        out << rows(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号"));
        return out;
    }
    QStringList logs() { return rows(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号")); }
    // The codes of a line table, in row order.
    QString codesOf(const char* table, const char* column = "商品编号") {
        // The inner query fixes the row order before the values are joined. group_concat skips
        // NULL, so a row without a value shortens the list instead of leaving a gap. The column
        // can be another than the code: the tick case reads 特价 this way, the save case the names.
        return scalar(QStringLiteral("SELECT group_concat(v, ',') FROM (SELECT %2 AS v FROM %1 ORDER BY rowid)")
                          .arg(QString::fromUtf8(table), QString::fromUtf8(column)));
    }
    TForm1* f = nullptr;
    TJiaGe_Edit* w = nullptr;
};

} // namespace

// The answer to the cost question: the lots take the new cost, or keep their own.
class ProductEditSave : public ProductEditTest, public ::testing::WithParamInterface<bool> {};

// Runs once for each answer to the cost question. Product 001 becomes 101 with a new name, size,
// cost, price, rate and supplier, and then each table is read back for what must follow and what
// must stay. Only the 进价 of the two lots depends on the answer: 12 and 12 after a yes, 8 and 9
// after a no.
TEST_P(ProductEditSave, CarriesTheProductIntoItsLotsLinesAndBillOfMaterials) {
    const bool sync = GetParam();
    {
        w->editProduct(QStringLiteral("001"));
        ASSERT_EQ(w->OldBianhao, QStringLiteral("001"));
        w->BianhaoEdit->setText(QStringLiteral("101"));
        w->PinmingBox->setCurrentText(QStringLiteral("红苹果"));
        w->GuigeBox->setCurrentText(QStringLiteral("特大"));
        // Changing the cost from 8 to 12 is what brings up the question; the case of the unchanged
        // save below gets none.
        w->JinjiaEdit->setText(QStringLiteral("12"));
        w->DanjiaEdit->setText(QStringLiteral("16.5"));
        w->TichengEdit->setText(QStringLiteral("5"));
        w->ShanghaoEdit->setText(QStringLiteral("G02"));
        // Set up before the click, since the question and the message come up while the save is
        // still running.
        prompt.answerQuestion(sync, kSync).expectMessage(kSaved);
        w->ToolButton3Click();
        // A save that succeeds closes the window; the refused and failed ones below leave it open
        // with what was typed.
        EXPECT_FALSE(w->isVisible());

        // The barcode stays 69001 although the code is now 101: it is a value of its own and does
        // not follow the code.
        EXPECT_EQ(row(QStringLiteral("SELECT 商品编号, 品名, 规格, 进价, 单价, 提成率, 供应商编号, 条码 FROM 商品表 "
                                     "WHERE ID = 1")),
                  QStringLiteral("101|红苹果|特大|12|16.5|5|G02|69001"));
        // The lots take the product's attributes and sale prices; 进价 only after a yes.
        EXPECT_EQ(rows(QStringLiteral("SELECT ID, 商品编号, 品名, 规格, 进价, 单价, 批发价, 会员价, 默认折扣, 提成率, "
                                      "供应商编号, 库存上限, 库存下限, 数量, 仓库 FROM 库存表 ORDER BY ID")),
                  (QStringList{sync ? QStringLiteral("1|101|红苹果|特大|12|16.5|11|10.5|1|5|G02|50|3|5|A仓")
                                    : QStringLiteral("1|101|红苹果|特大|8|16.5|11|10.5|1|5|G02|50|3|5|A仓"),
                               sync ? QStringLiteral("2|101|红苹果|特大|12|16.5|11|10.5|1|5|G02|50|3|5|B仓")
                                    : QStringLiteral("2|101|红苹果|特大|9|16.5|11|10.5|1|5|G02|50|3|5|B仓"),
                               QStringLiteral("3|002|旧||4|1|1|1|0.5|0|G00|0|0|5|A仓")}));
        // Every line table follows with the descriptive attributes; the line prices stay.
        for (const char* table :
             {"采购明细记录表", "销售记录明细表", "采购退货明细表", "退货明细记录表", "盘点明细记录表"}) {
            SCOPED_TRACE(table);
            // The first row is the line of 001 with the new attributes, the second the line of 002
            // with its old texts, which shows that the update is limited to the product's code.
            EXPECT_EQ(
                rows(QStringLiteral("SELECT 商品编号, 品名, 商品类别, 规格, 单位, 条码, 品牌 FROM %1 ORDER BY rowid")
                         .arg(QString::fromUtf8(table))),
                (QStringList{QStringLiteral("101|红苹果|水果|特大|个|69001|红星"),
                             QStringLiteral("002|旧|旧类|旧规|旧位|旧码|旧牌")}));
        }
        // row() is compared with the first line only, that of the renamed product. 质保期 and 备注 have
        // followed the product, while 产地 keeps 旧地 although the product has 烟台.
        EXPECT_EQ(row(QStringLiteral("SELECT 进价, 实价, 质保期, 备注, 产地 FROM 采购明细记录表 ORDER BY rowid")),
                  QStringLiteral("5|5|7天|甜|旧地"));
        // The commission rate of the product's sale line goes from 1 to 5. Its price stays 3, not
        // the new 16.5, as it records what the sale was made at.
        EXPECT_EQ(rows(QStringLiteral("SELECT 提成率, 单价 FROM 销售记录明细表 ORDER BY rowid")),
                  (QStringList{QStringLiteral("5|3"), QStringLiteral("1|3")}));
        // The bill of materials: as component and as finished product.
        EXPECT_EQ(rows(QStringLiteral("SELECT 成品编号, 商品编号, 品名, 规格, 数量 FROM 商品来源表 ORDER BY 编号")),
                  (QStringList{QStringLiteral("X9|101|红苹果|特大|2"), QStringLiteral("101|002|梨||3"),
                               QStringLiteral("X8|002|梨||1")}));
        for (const char* table : kRecords) {
            EXPECT_EQ(codesOf(table), QStringLiteral("101,002")) << table;
            // Comparing with a string_view compares the characters; two plain const char* would
            // compare addresses. This one table has its name column under 商品品名.
            EXPECT_EQ(codesOf(table, table == std::string_view("库存明细账") ? "商品品名" : "品名"),
                      QStringLiteral("旧,旧"))
                << table;
        }
        // One log line for the whole save, and it names the code the product had before, not 101.
        EXPECT_EQ(logs(), QStringList{QStringLiteral("修改商品资料，商品编号：001")});
    }
}

INSTANTIATE_TEST_SUITE_P(CostSync, ProductEditSave, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "LotsTakeTheCost" : "LotsKeepTheirCost"; });

// The trigger lets the statements before it succeed, so equal contents afterwards mean that those
// were rolled back, not merely that nothing had been tried.
TEST_F(ProductEditTest, AFailureInTheMiddleOfTheSaveChangesNothing) {
    // The fifth statement (the sale lines) fails.
    execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON 销售记录明细表 BEGIN SELECT RAISE(ABORT, "
                           "'销售明细被锁定'); END"));
    w->editProduct(QStringLiteral("001"));
    // Taken after the trigger is made and the window filled, so the comparison covers the save
    // alone.
    const QStringList before = everything();
    w->BianhaoEdit->setText(QStringLiteral("101"));
    w->JinjiaEdit->setText(QStringLiteral("12"));
    // The wording is left open here, because the error text may hold more than the trigger's
    // words; those are looked for below.
    prompt.answerQuestion(true, kSync).expectMessage();
    w->ToolButton3Click();
    // Has to be an ASSERT: back() on an empty list is undefined, so the case must stop here if
    // nothing was shown.
    ASSERT_FALSE(prompt.shown().empty());
    EXPECT_TRUE(prompt.shown().back().text.contains(QStringLiteral("销售明细被锁定")))
        << prompt.messages().join(u'\n').toStdString();
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(w->isVisible());
}

// Each entry spoils one box of a freshly filled window and names the message that must come.
// Blanks alone count as empty for the name, the code and the discount. An empty 批发价 is reported as
// empty, but an empty 单价 as not a number. A number with too many digits passes the number check
// and is refused for its range.
TEST_F(ProductEditTest, ChecksStopInOrderBeforeAnythingIsWritten) {
    struct Case {
        std::function<void(TJiaGe_Edit*)> input;
        const char* message;
    };
    const Case cases[] = {
        {[](TJiaGe_Edit* e) { e->PinmingBox->setCurrentText(QStringLiteral("  ")); }, "品名不能为空。"},
        {[](TJiaGe_Edit* e) { e->BianhaoEdit->setText(QStringLiteral(" ")); }, "商品编号不能为空。"},
        {[](TJiaGe_Edit* e) { e->PifajiaEdit->setText(QString()); }, "批发价不能为空。"},
        {[](TJiaGe_Edit* e) { e->ZhekouEdit->setText(QStringLiteral(" ")); }, "默认折扣不能为空。"},
        {[](TJiaGe_Edit* e) { e->PifajiaEdit->setText(QStringLiteral("1a")); }, "批发价必须为数字。"},
        {[](TJiaGe_Edit* e) { e->DanjiaEdit->setText(QString()); }, "单价必须为数字。"},
        {[](TJiaGe_Edit* e) { e->KucunMaxEdit->setText(QStringLiteral("很多")); }, "库存上限必须为数字。"},
        {[](TJiaGe_Edit* e) { e->KucunMinEdit->setText(QStringLiteral("3件")); }, "库存下限必须为数字。"},
        {[](TJiaGe_Edit* e) { e->HuiyuanjiaEdit->setText(QStringLiteral("x")); }, "会员价必须为数字。"},
        {[](TJiaGe_Edit* e) { e->ZhekouEdit->setText(QStringLiteral("九折")); }, "默认折扣必须为数字。"},
        {[](TJiaGe_Edit* e) { e->JinjiaEdit->setText(QStringLiteral("1a")); }, "进价必须为数字。"},
        {[](TJiaGe_Edit* e) { e->TichengEdit->setText(QStringLiteral("5%")); }, "提成率必须为数字。"},
        {[](TJiaGe_Edit* e) { e->DanjiaEdit->setText(QStringLiteral("99999999999999999")); }, "数额超出范围。"},
        // The first failing check speaks.
        {[](TJiaGe_Edit* e) {
             // Two boxes are wrong, and the later check's box is spoiled first, so the message
             // shows the order of the checks and not the order of typing.
             e->HuiyuanjiaEdit->setText(QStringLiteral("x"));
             e->PinmingBox->setCurrentText(QString());
         },
         "品名不能为空。"},
    };
    w->editProduct(QStringLiteral("001"));
    const QStringList before = everything();
    for (const Case& c : cases) {
        // Filling the window again puts back what the previous entry spoiled; otherwise an earlier
        // fault would answer for a later one.
        w->editProduct(QStringLiteral("001"));
        c.input(w);
        prompt.expectMessage(QString::fromUtf8(c.message));
        w->ToolButton3Click();
        EXPECT_EQ(everything(), before) << c.message;
    }
    // An empty 进价 and 提成率 are no numbers to refuse: they are saved empty.
    w->editProduct(QStringLiteral("001"));
    w->JinjiaEdit->setText(QString());
    w->TichengEdit->setText(QString());
    // Emptying the cost counts as changing it from 8, so the question comes here too.
    prompt.answerQuestion(false, kSync).expectMessage(kSaved);
    w->ToolButton3Click();
    // IS NULL gives 1 only for a true NULL, so this also rules out a stored 0 or empty text.
    EXPECT_EQ(row(QStringLiteral("SELECT 进价 IS NULL, 提成率 IS NULL FROM 商品表 WHERE ID = 1")),
              QStringLiteral("1|1"));
}

TEST_F(ProductEditTest, ACodeHeldByAnotherProductItsPastOrAVanishedProductIsRefused) {
    w->editProduct(QStringLiteral("001"));
    // A deleted product's sale: its code names that product's past, which no other product
    // takes over.
    execute(QStringLiteral("INSERT INTO 销售记录明细表 (单号, 商品编号, 品名, 数量) VALUES ('S9', 'D1', '旧货', 1)"));
    // Taken after the sale of D1 is inserted, so that row is part of what must stay the same.
    const QStringList before = everything();
    // another product's; the own code with a blank; a deleted product's
    for (const char* code : {"002", "001 ", "D1", "d1"}) {
        // D1 is found in no product row, only in the sale line, and is refused all the same; d1
        // shows that letter case makes no difference. "001 " is not trimmed back to the product's
        // own code but refused as taken.
        w->BianhaoEdit->setText(QString::fromUtf8(code));
        prompt.expectMessage(kTaken);
        w->ToolButton3Click();
        EXPECT_EQ(everything(), before) << code;
    }
    // The product went away after the window was filled: no success for a save that
    // changed nothing.
    w->BianhaoEdit->setText(QStringLiteral("001"));
    execute(QStringLiteral("UPDATE 商品表 SET 商品编号 = 'Z1' WHERE ID = 1"));
    // A new snapshot is needed, as the UPDATE just above has itself changed the product table
    // since the first one.
    const QStringList gone = everything();
    prompt.expectMessage(QStringLiteral("要修改的商品已不存在，商品编号：001"));
    w->ToolButton3Click();
    EXPECT_EQ(everything(), gone);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ProductEditTest, AnUnchangedSaveRewritesTheLotsWithoutAskingAboutTheCost) {
    w->editProduct(QStringLiteral("001"));
    // Leaving a price box tidies its text; the cost is still the one filled.
    w->JinjiaEdit->setText(QStringLiteral("8.0000"));
    // Only the success message is set up, with no answer to a cost question: 8.0000 and 8 are the
    // same number, so none may be asked.
    prompt.expectMessage(kSaved);
    w->ToolButton3Click();
    // The second lot keeps its own cost of 9 rather than taking the product's 8, while prices,
    // discount, rate, supplier and limits are overwritten with the product's, even though no box
    // was really changed.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT 进价, 单价, 批发价, 会员价, 默认折扣, 提成率, 供应商编号, 库存上限, 库存下限, "
                            "品名 FROM 库存表 WHERE 商品编号 = '001' ORDER BY ID")),
        (QStringList{QStringLiteral("8|12|11|10.5|1|2|G01|50|3|苹果"),
                     QStringLiteral("9|12|11|10.5|1|2|G01|50|3|苹果")}));
}

// The tick is stored the moment it changes, without a save, as -1 for ticked and 0 for unticked.
// Stepping also changes the box when it shows the next product, and that change must not be taken
// for a user's tick and written. The lists read 001 first, then 002.
TEST_F(ProductEditTest, TheSpecialPriceTickWritesTheProductShownAtOnce) {
    auto* list = Forms::get<TJiaGeForm>();
    list->open();
    list->FlatButton2Click(); // 001
    w->TejiaCheck->setChecked(true);
    EXPECT_EQ(codesOf("商品表", "特价"), QStringLiteral("-1,0"));
    w->ToolButton2Click(); // 下个: 002, read unticked
    ASSERT_EQ(w->OldBianhao, QStringLiteral("002"));
    EXPECT_FALSE(w->TejiaCheck->isChecked());
    w->TejiaCheck->setChecked(true);
    // The first value is still -1: showing 002 unticked did not clear the tick of 001.
    EXPECT_EQ(codesOf("商品表", "特价"), QStringLiteral("-1,-1"));
    w->ToolButton1Click(); // 上个: 001 is read ticked, nothing changes
    EXPECT_TRUE(w->TejiaCheck->isChecked());
    w->TejiaCheck->setChecked(false);
    EXPECT_EQ(codesOf("商品表", "特价"), QStringLiteral("0,-1"));
    // The lots follow only at a save.
    EXPECT_EQ(codesOf("库存表", "特价"), QStringLiteral("0,0,0"));
    w->close();
    EXPECT_EQ(codesOf("商品表", "特价"), QStringLiteral("0,-1"));
}

// The figures are read when the window is filled, so all rows are put in before editProduct. Lines
// with 有效 or 已过账 at 0 are there to be left out: counted, they would turn the purchased 11 into 61
// and the sold 2.5 into 102.5.
TEST_F(ProductEditTest, FiguresArePlainSumsAndAveragesOfTheProductsLines) {
    execute(QStringLiteral("INSERT INTO 采购明细记录表 (商品编号, 实价, 数量, 有效) VALUES ('001', 20, 1, -1), "
                           "('001', 99, 50, 0)"));
    execute(QStringLiteral("UPDATE 销售记录明细表 SET 实价 = 7, 数量 = 2 WHERE 商品编号 = '001'"));
    execute(QStringLiteral("INSERT INTO 销售记录明细表 (商品编号, 实价, 数量, 已过账) VALUES ('001', 8, 0.5, -1), "
                           "('001', 100, 100, 0)"));
    // Both products get 1.5 returned; the box shows 1.5 and not 3, so only the product's own lines
    // are summed.
    execute(QStringLiteral("UPDATE 退货明细记录表 SET 数量 = 1.5"));
    w->editProduct(QStringLiteral("001"));
    // Two lots of 001 with 5 each.
    EXPECT_EQ(w->KucunshuEdit->text(), QStringLiteral("10"));
    EXPECT_EQ(w->JinhuoliangEdit->text(), QStringLiteral("11"));
    EXPECT_EQ(w->JinhuoJunjiaEdit->text(), QStringLiteral("12.5")); // (5 + 20) / 2, not weighted
    EXPECT_EQ(w->XiaoliangEdit->text(), QStringLiteral("2.5"));
    // The plain average of the two posted prices, (7 + 8) / 2, whatever their quantities.
    EXPECT_EQ(w->XiaoshouJunjiaEdit->text(), QStringLiteral("7.5"));
    EXPECT_EQ(w->TuihuoEdit->text(), QStringLiteral("1.5"));
    // A product without such lines shows empty figures.
    product(3, "003", "桃", 1);
    w->editProduct(QStringLiteral("003"));
    // No lots and no lines must leave the boxes blank, not showing 0.
    for (QLineEdit* box : {w->KucunshuEdit, w->JinhuoliangEdit, w->JinhuoJunjiaEdit, w->XiaoliangEdit,
                           w->XiaoshouJunjiaEdit, w->TuihuoEdit})
        EXPECT_TRUE(box->text().isEmpty()) << box->text().toStdString();
    // The cost box's hint holds the cost filled.
    EXPECT_EQ(w->JinjiaEdit->toolTip(), QStringLiteral("1"));
}

TEST_F(ProductEditTest, ShowStepListsAndTheBoxesWhileEditing) {
    // The three list tables are cleared first, so that the boxes can be compared with exactly the
    // rows inserted below.
    execute(QStringLiteral("DELETE FROM 类别表"));
    execute(QStringLiteral("DELETE FROM 品名表"));
    execute(QStringLiteral("DELETE FROM 属性设置表 WHERE 类别 IN ('单位', '产地')"));
    execute(QStringLiteral("INSERT INTO 类别表 (类别名) VALUES ('水果'), ('干货')"));
    execute(
        QStringLiteral("INSERT INTO 品名表 (类别名, 品名) VALUES ('水果', '香蕉'), ('', '无类'), ('水果', '柚子')"));
    execute(QStringLiteral(
        "INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('单位', '箱'), ('单位', '个'), ('产地', '海南')"));
    w->open();
    auto items = [](QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    // 水果 was inserted first but is listed second, so the list is sorted and not in row order; the
    // units below come out turned round in the same way.
    EXPECT_EQ(items(w->LeibieBox), (QStringList{QStringLiteral("干货"), QStringLiteral("水果")}));
    EXPECT_TRUE(w->LeibieBox->currentText().isEmpty());
    // Only the names filed under the emptied category.
    EXPECT_EQ(items(w->PinmingBox), QStringList{QStringLiteral("无类")});
    EXPECT_EQ(items(w->DanweiBox), (QStringList{QStringLiteral("个"), QStringLiteral("箱")}));
    EXPECT_EQ(items(w->ChandiBox), QStringList{QStringLiteral("海南")});

    w->fillFromProduct(*Forms::get<TJiaGeForm>()->ADOQuery1, nullptr); // a closed list: empty boxes
    EXPECT_TRUE(w->BianhaoEdit->text().isEmpty());
    w->LeibieBox->setCurrentText(QStringLiteral("水果"));
    // A name in neither list, typed before the list is refilled: the refill must replace the
    // choices and keep the text.
    w->PinmingBox->setCurrentText(QStringLiteral("自填"));
    // Called directly, because setting the text from code is not a pick by the user.
    w->LeibieBoxSelect();
    EXPECT_EQ(items(w->PinmingBox), (QStringList{QStringLiteral("香蕉"), QStringLiteral("柚子")}));
    EXPECT_EQ(w->PinmingBox->currentText(), QStringLiteral("自填"));

    // Two Chinese characters make a pinyin code; one does not.
    w->ZjmaEdit->setText(QStringLiteral("old"));
    w->PinmingBox->setCurrentText(QStringLiteral("苹"));
    w->PinmingBoxKeyUp();
    EXPECT_EQ(w->ZjmaEdit->text(), QStringLiteral("old"));
    w->PinmingBox->setCurrentText(QStringLiteral("苹果"));
    w->PinmingBoxKeyUp();
    EXPECT_EQ(w->ZjmaEdit->text(), QStringLiteral("pg"));
    // Keys typed into the box reach the handler.
    w->PinmingBox->setCurrentText(QString());
    // Real key strokes, unlike the direct calls above, so this also checks that the box is
    // connected to its handler. Latin letters are taken over in lower case.
    QTest::keyClicks(w->PinmingBox, QStringLiteral("Cola"));
    EXPECT_EQ(w->ZjmaEdit->text(), QStringLiteral("cola"));

    // Leaving 条码: a reminder when any product holds it, its own included.
    w->TiaomaEdit->setText(QStringLiteral("69001"));
    prompt.expectMessage(QStringLiteral("提醒：条码已存在，这只是提醒，不影响保存。"));
    w->TiaomaEditExit();
    w->TiaomaEdit->setText(QStringLiteral("新码"));
    // A barcode held by no product: no message is set up, as none may come.
    w->TiaomaEditExit();
}

// Changes to the bill of materials are stored by the panel's own buttons, without saving the
// product. The steps build on each other: the picker adds 001 as a second component, which takes
// row 0 and moves 002 to row 1, so the edits go to row 1 and the deletion to row 0.
TEST_F(ProductEditTest, BillOfMaterialsPanelAddsEditsAndDeletesComponents) {
    w->editProduct(QStringLiteral("001"));
    EXPECT_TRUE(w->Panel2->isHidden());
    w->LaiyuanButtonClick();
    EXPECT_FALSE(w->Panel2->isHidden());
    TableRowSource& parts = *w->components();
    // Only 002 is listed. The row where 001 is itself a component, of X9, belongs to another
    // product's bill.
    ASSERT_EQ(parts.rowCount(), 1);
    EXPECT_EQ(parts.value(0, parts.fieldIndex(QStringLiteral("商品编号"))).toString(), QStringLiteral("002"));

    // 添加: the picker in its component mode, with the whole product list.
    auto* picker = Forms::get<TSelectProForm>();
    // Left in a different mode on purpose, so that the check below shows the button sets the mode
    // itself.
    picker->Mode = QStringLiteral("会员");
    w->FlatButton1Click();
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->Mode, QStringLiteral("添加商品来源"));
    EXPECT_EQ(picker->ChengpinBianhao, QStringLiteral("001"));
    ASSERT_EQ(picker->ADOQuery1->RecordCount(), 2);
    picker->ADOQuery1->setRecNo(0);
    picker->FlatButton2Click();
    EXPECT_EQ(parts.rowCount(), 1) << "the panel lists the new row after 刷新";
    w->FlatButton3Click();
    ASSERT_EQ(parts.rowCount(), 2);
    // The panel lists the newest component first, whereas the stored rows read further down in 编号
    // order have it last.
    EXPECT_EQ(parts.value(0, parts.fieldIndex(QStringLiteral("商品编号"))).toString(), QStringLiteral("001"));

    // An edited quantity is written by 保存; one that is no number is refused in its cell,
    // an emptied one when it is saved.
    const int qty = parts.fieldIndex(QStringLiteral("数量"));
    prompt.expectMessage(QStringLiteral("字段[数量]的值[abc]不是数字。"));
    EXPECT_FALSE(parts.setValue(1, qty, QStringLiteral("abc")));
    // An empty value gets into the cell without a message, unlike abc; it is 保存 that refuses it.
    parts.setValue(1, qty, QString());
    prompt.expectMessage(QStringLiteral("数量必须为数字。"));
    w->FlatButton2Click();
    parts.setValue(1, qty, QStringLiteral("4.5"));
    w->FlatButton2Click();
    // 002 has the edited 4.5 in place of its 3; 001 has the quantity 1 it was added with.
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 数量 FROM 商品来源表 WHERE 成品编号 = '001' ORDER BY 编号")),
              (QStringList{QStringLiteral("002|4.5"), QStringLiteral("001|1")}));

    // 删除 takes the current row at once.
    w->DBGridEh2->setCurrentRow(0);
    w->FlatButton4Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号 FROM 商品来源表 WHERE 成品编号 = '001'")),
              QStringList{QStringLiteral("002")});
    // The deleted row leaves the panel without 刷新, unlike an added one, which needs it.
    EXPECT_EQ(parts.rowCount(), 1);
    w->FlatButton5Click();
    EXPECT_TRUE(w->Panel2->isHidden());
}

TEST_F(ProductEditTest, TheBillOfMaterialsPanelKeepsTheWindowAndItsButtonsOnTheScreen) {
    w->editProduct(QStringLiteral("001"));
    ASSERT_TRUE(w->isVisible());
    // The available area leaves out what the desktop reserves, such as a task bar, so a window
    // under one would count as off the screen.
    const QRect available = w->screen()->availableGeometry();
    // Left low on the screen, where the panel's rows would run off its bottom.
    w->move(w->x(), available.bottom() - w->frameGeometry().height() - 10);
    w->LaiyuanButtonClick();
    QCoreApplication::sendPostedEvents(); // the layout grows the window
    ASSERT_FALSE(w->Panel2->isHidden());
    // Makes sure that the window did grow; without that the checks below would pass without
    // testing anything.
    EXPECT_GT(w->height(), 500) << "grown by the panel";
    EXPECT_TRUE(available.contains(w->frameGeometry())) << w->frameGeometry().y() << "+" << w->frameGeometry().height();
    for (const QPushButton* b : {w->FlatButton1, w->FlatButton2, w->FlatButton3, w->FlatButton4, w->FlatButton5}) {
        // A button's position is relative to its parent, so it is mapped to screen coordinates
        // before it is compared with the screen's area.
        const QRect onScreen(b->mapToGlobal(QPoint(0, 0)), b->size());
        EXPECT_TRUE(available.contains(onScreen)) << b->objectName().toStdString();
    }
}

// Filled from the list, the editor moves the list's current row along with it. Rows count from 0,
// so setRecNo(2) is 003, and two steps back reach 001 at row 0. At either end a step leaves the
// same product shown.
TEST_F(ProductEditTest, StepsThroughTheProductListThatFilledIt) {
    product(3, "003", "桃", 1);
    auto* list = Forms::get<TJiaGeForm>();
    list->open();
    list->ADOQuery1->setRecNo(2);
    list->FlatButton2Click();
    EXPECT_EQ(w->BianhaoEdit->text(), QStringLiteral("003"));
    w->LaiyuanButtonClick();
    w->ToolButton2Click(); // 下个 at the last row
    EXPECT_EQ(w->OldBianhao, QStringLiteral("003"));
    EXPECT_TRUE(w->Panel2->isHidden()) << "stepping hides the panel";
    w->ToolButton1Click();
    w->ToolButton1Click();
    EXPECT_EQ(w->OldBianhao, QStringLiteral("001"));
    EXPECT_EQ(w->PinmingBox->currentText(), QStringLiteral("苹果"));
    w->ToolButton1Click(); // 上个 at the first row
    EXPECT_EQ(list->ADOQuery1->RecNo(), 0);
    EXPECT_EQ(w->OldBianhao, QStringLiteral("001"));
    // Opened by code, apart from the list: 上个/下个 do nothing.
    w->editProduct(QStringLiteral("002"));
    w->ToolButton2Click();
    EXPECT_EQ(w->OldBianhao, QStringLiteral("002"));
    // Neither the product shown nor the list's row moves, so a step cannot swap the product opened
    // by code for one of the list.
    EXPECT_EQ(list->ADOQuery1->RecNo(), 0);
}

// Adding puts a line with quantity 1 into the document without showing it, and does not merge a
// product already there. Showing it is a separate button that needs a permission.
TEST_F(ProductEditTest, AddsItselfToThePurchaseDocumentAndShowsIt) {
    w->editProduct(QStringLiteral("001"));
    auto* doc = Forms::get<TJinHuoDan>();
    w->ToolButton4Click();
    w->ToolButton4Click();
    ASSERT_EQ(doc->MemTableEh1->rowCount(), 2) << "the same product twice: two lines";
    EXPECT_EQ(doc->MemTableEh1->text(0, QStringLiteral("商品编号")), QStringLiteral("001"));
    EXPECT_EQ(doc->MemTableEh1->text(0, QStringLiteral("shuliang")), QStringLiteral("1"));
    EXPECT_FALSE(doc->isVisible());
    // The string keeps its length of 100; only the first character differs, so the refusal depends
    // on that position alone.
    f->LoginQuanxian = QStringLiteral("0") + QString(99, u'1');
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    w->ToolButton5Click();
    EXPECT_FALSE(doc->isVisible());
    f->LoginQuanxian = QString(100, u'1');
    w->ToolButton5Click();
    EXPECT_TRUE(doc->isVisible());
}

TEST_F(ProductEditTest, LabelsPrintTheBoxesAndTheBarcodeReminderNamesAnotherProduct) {
    // The template has to exist before a print button is pressed. Each bracketed name is replaced
    // by the value of that field, which gives one line of text to compare.
    ASSERT_TRUE(
        writeOneLineTemplate(dataFile(QStringLiteral("标签.fr3")), QStringLiteral("[品名]/[单价]/[进价]/[条码]")));
    f->BiaoqianFile = f->TiaomaFile = QStringLiteral("标签.fr3");
    w->editProduct(QStringLiteral("001"));
    // Changed in the box only and not saved: the stored price is still 12, so 13 on the label
    // shows that it prints the boxes.
    w->DanjiaEdit->setText(QStringLiteral("13"));
    prompt.answerExec(0, QStringLiteral("预览"));
    w->BiaoqianButtonClick();
    ASSERT_FALSE(w->frxReport1().document().isEmpty());
    EXPECT_EQ(w->frxReport1().document().pages.front().texts(), QStringList{QStringLiteral("苹果/13/8/69001")});

    // Another product of another name holds the barcode: a reminder, then the sheet.
    execute(QStringLiteral("UPDATE 商品表 SET 条码 = '69001' WHERE ID = 2"));
    // The reminder does not stop the printing, so both prompts are set up: the message first, then
    // the dialog answered with 预览.
    prompt.expectMessage(QStringLiteral("该条码已经存在。商品编号为：002")).answerExec(0, QStringLiteral("预览"));
    w->TiaomaButtonClick();
    // Shared only by products of the same name: no reminder.
    execute(QStringLiteral("UPDATE 商品表 SET 品名 = '苹果' WHERE ID = 2"));
    prompt.answerExec(0, QStringLiteral("预览"));
    w->TiaomaButtonClick();
}
