// The new-product window: proposed codes and barcodes, default prices, the pinyin
// code, the save checks and the row and log row a save writes, the show/hide
// settings and the gap rules, adding to the purchase document, the label preview.
#include "support/ProgramFixture.h"

#include "core/TForm1.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/report/Report.h"
#include "purchasing/TAdd_product_Form.h"
#include "purchasing/TJinHuoDan.h"
#include "purchasing/TSelectGongYingShang.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

using P = TAdd_product_Form;

// Each test gets a logged-in main window f, known shop settings, a small set of categories, names
// and drop-down values, and the product window w after one show step. Tests then either call the
// window's handlers directly or change its boxes, and read the results from the boxes and the
// tables. The helpers touch only the database or the name box, so a changed setting row shows in
// the window after the next FormShow().
class NewProductTest : public ProgramFixture {
protected:
    // The order matters: the base fixture must be up before the main window opens, and the
    // settings and table rows must be in place before FormShow(), because the show step fills the
    // boxes from them. A test that changes them later has to call FormShow() again, except for
    // values read at the moment of use, such as DanjiaRate.
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        // One character per right, '1' meaning granted. The first character is right 1, which a
        // later test sets to '0' on its own.
        f->LoginQuanxian = QString(100, u'1');
        f->BianhaoBase = 1;
        f->BianhaoDigits = QStringLiteral("3");
        // The three rates turn a 进价 into its default prices: 10 gives 13.00, 12.00 and 12.00.
        // Expected prices throughout the tests come from these numbers.
        f->DanjiaRate = 1.3;
        f->PifajiaRate = 1.2;
        f->HuiyuanjiaRate = 1.2;
        f->KucunMaxDefault = 20;
        f->KucunMinDefault = 1.5;
        f->DefaultTicheng = QStringLiteral("5");
        f->ShowAllPinming = false;
        // A fixed time lets the save test compare 创建时间 and the log row's 时间 to the second. The
        // single-digit month, day, hour and minute also show that they are stored with leading
        // zeros.
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7)));
        // Categories and names are emptied first, so the counts of 2 and 3 names hold whatever
        // rows the database opened with.
        execute(QStringLiteral("DELETE FROM 类别表"));
        execute(QStringLiteral("DELETE FROM 品名表"));
        // 饮料 has the barcode prefix Y and 零食 an empty one, so both forms of the barcode, Y001 and
        // 001, can be reached by changing the category.
        execute(QStringLiteral("INSERT INTO 类别表 (类别名, 类别码) VALUES ('饮料', 'Y'), ('零食', '')"));
        execute(QStringLiteral("INSERT INTO 品名表 (类别名, 品名) VALUES ('饮料', '可乐'), ('饮料', '雪碧'), "
                               "('零食', '薯片')"));
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('单位', '瓶'), ('单位', '箱'), "
                               "('规格', '500ml'), ('品牌', '百事'), ('产地', '上海'), ('质保期', '12个月'), "
                               "('备注', '常温')"));
        w = Forms::get<TAdd_product_Form>();
        w->FormShow();
    }
    // The table name is pasted into the statement, since SQL cannot bind a table name as a
    // parameter. Pass literal table names here.
    int count(const char* table) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table))).toInt();
    }
    // This is an UPDATE, so it does nothing when the table has no row of that name; it cannot
    // bring back a deleted setting. The parameters are bound value first, then name, the reverse
    // of the argument order.
    void setting(const QString& name, const char* value) {
        execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = :p1 WHERE 类别 = :p2"),
                {QString::fromUtf8(value), name});
    }
    QString settingValue(P::Optional o) {
        return scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别 = :p1"), {P::settingName(o)});
    }
    // A product of the given ID, so that the next proposal is ID + base.
    void productWithId(int id, const char* code) {
        // The barcode is stored as an empty string, which
        // DuplicateCodeWritesNothingAndKeepsTheWindow relies on when it leaves an empty barcode
        // box.
        execute(QStringLiteral("INSERT INTO 商品表 (ID, 商品编号, 品名, 条码) VALUES (:p1, :p2, '旧货', '')"),
                {id, QString::fromUtf8(code)});
    }
    // Setting the text from code sends no key event, so the key-release handler is called by hand,
    // after the text is in place for it to read.
    void typeName(const QString& name) {
        w->PinmingBox->setCurrentText(name);
        w->PinmingBoxKeyUp();
    }
    // Both pointers are set in SetUp() and are not deleted by the fixture.
    TForm1* f = nullptr;
    TAdd_product_Form* w = nullptr;
};

} // namespace

TEST_F(NewProductTest, ShowStepProposesCodeLimitsListsAndCommission) {
    EXPECT_EQ(w->BianhaoEdit->text(), QStringLiteral("001"));
    EXPECT_EQ(w->LeibieBox->currentText(), QStringLiteral("饮料"));
    // The prefix of the selected category followed by the proposed code: Y + 001.
    EXPECT_EQ(w->TiaomaEdit->text(), QStringLiteral("Y001"));
    EXPECT_EQ(w->PinmingBox->currentText(), QStringLiteral("可乐"));
    EXPECT_EQ(w->PinmingBox->count(), 2); // the names of the category only
    EXPECT_EQ(w->DanweiBox->currentText(), QStringLiteral("瓶"));
    EXPECT_EQ(w->DanweiBox->count(), 2);
    EXPECT_EQ(w->GuigeBox->currentText(), QStringLiteral("500ml"));
    EXPECT_EQ(w->PinpaiBox->currentText(), QStringLiteral("百事"));
    EXPECT_EQ(w->ChandiBox->currentText(), QStringLiteral("上海"));
    EXPECT_EQ(w->ZhibaoBox->currentText(), QStringLiteral("12个月"));
    EXPECT_EQ(w->BeizhuBox->currentText(), QStringLiteral("常温"));
    EXPECT_EQ(w->KucunMaxEdit->text(), QStringLiteral("20"));
    EXPECT_EQ(w->KucunMinEdit->text(), QStringLiteral("1.5"));
    // The setting is the text "5", and the box shows it with three decimals. The stock limits
    // above show without added zeros.
    EXPECT_EQ(w->TichengEdit->text(), QStringLiteral("5.000"));
    EXPECT_EQ(w->ZhekouEdit->text(), QStringLiteral("1.000"));
    EXPECT_EQ(w->JinjiaEdit->text(), QStringLiteral("0.000"));

    // With ShowAllPinming every name is listed, sorted by name.
    f->ShowAllPinming = true;
    // The flag is read while the list is filled, so the show step must run again before the third
    // name, 薯片 of the other category, appears.
    w->FormShow();
    EXPECT_EQ(w->PinmingBox->count(), 3);
    EXPECT_EQ(w->PinmingBox->currentText(), QStringLiteral("可乐"));

    // The commission rate of the settings shows in the box's decimals, as every number box
    // does; a text that is no number stays as it is, for the save to refuse.
    for (auto [setting, shown] : {std::pair{"0", "0.000"}, std::pair{"2.5", "2.500"}, std::pair{"abc", "abc"}}) {
        // Inside this loop the name setting is the pair's first text and hides the fixture's
        // helper of the same name.
        f->DefaultTicheng = QString::fromUtf8(setting);
        w->FormShow();
        EXPECT_EQ(w->TichengEdit->text(), QString::fromUtf8(shown)) << setting;
    }
}

// The number comes from the highest ID in 商品表 plus BianhaoBase, and the codes already stored play
// no part: the row inserted here has the code 旧. BianhaoDigits is a minimum width, so 41 + 1
// becomes 042, while 4566 + 1 stays 4567 and is not cut to three digits.
TEST_F(NewProductTest, ProposedCodeIsHighestIdPlusBasePadded) {
    struct Case {
        int highestId; // 0: empty table
        int base;
        const char* digits;
        const char* code;
    };
    const Case cases[] = {
        {0, 1, "3", "001"}, {41, 1, "3", "042"}, {4566, 1, "3", "4567"}, {5, 10, "4", "0015"}, {0, 7, "5", "00007"},
    };
    for (const Case& c : cases) {
        // Without this the rows of earlier cases would stay, and the 4566 of the third case would
        // still be the highest ID in the fourth, which expects 5 + 10 = 0015.
        execute(QStringLiteral("DELETE FROM 商品表"));
        if (c.highestId > 0)
            productWithId(c.highestId, "旧");
        f->BianhaoBase = c.base;
        f->BianhaoDigits = QString::fromUtf8(c.digits);
        w->FormShow();
        EXPECT_EQ(w->BianhaoEdit->text(), QString::fromUtf8(c.code)) << c.highestId << " " << c.base;
    }
}

TEST_F(NewProductTest, BarcodeFollowsCodeAndCategory) {
    productWithId(41, "X1");
    w->FormShow();
    // 41 + 1 gives the code 042, and the barcode is built from it in the same show step.
    EXPECT_EQ(w->TiaomaEdit->text(), QStringLiteral("Y042"));
    // Changing the text is enough to rebuild the barcode; no handler is called by hand.
    w->BianhaoEdit->setText(QStringLiteral("043"));
    EXPECT_EQ(w->TiaomaEdit->text(), QStringLiteral("Y043"));
    // A typed barcode is overwritten by the next code change.
    w->TiaomaEdit->setText(QStringLiteral("690123"));
    w->BianhaoEdit->setText(QStringLiteral("044"));
    EXPECT_EQ(w->TiaomaEdit->text(), QStringLiteral("Y044"));

    // Picking a category with an empty 类别码 drops the prefix and reloads the names.
    w->LeibieBox->setCurrentIndex(w->LeibieBox->findText(QStringLiteral("零食")));
    // Setting the index from code does not count as a user's choice in Qt, so the select handler
    // is called directly to run what a pick from the list would.
    w->LeibieBoxSelect();
    EXPECT_EQ(w->TiaomaEdit->text(), QStringLiteral("044"));
    EXPECT_EQ(w->PinmingBox->currentText(), QStringLiteral("薯片"));
    EXPECT_EQ(w->PinmingBox->count(), 1);
    // A typed category of no row has no prefix either; back to 饮料 brings Y again.
    w->LeibieBox->setCurrentText(QStringLiteral("饮"));
    // 饮 is the beginning of 饮料, yet no prefix appears: the category text has to match a row in
    // full.
    EXPECT_EQ(w->TiaomaEdit->text(), QStringLiteral("044"));
    w->LeibieBox->setCurrentText(QStringLiteral("饮料"));
    EXPECT_EQ(w->TiaomaEdit->text(), QStringLiteral("Y044"));
    w->BianhaoEdit->setText(QStringLiteral("045"));
    EXPECT_EQ(w->TiaomaEdit->text(), QStringLiteral("Y045"));

    // An empty category table: no category, the barcode is the code.
    execute(QStringLiteral("DELETE FROM 类别表"));
    // The show step also proposes the code anew. The typed 045 is dropped and 41 + 1 = 042
    // returns.
    w->FormShow();
    EXPECT_EQ(w->LeibieBox->currentText(), QString());
    EXPECT_EQ(w->TiaomaEdit->text(), QStringLiteral("042"));
}

// Each change of 进价 to a number above 0 rewrites all three selling prices as 进价 times rate,
// rounded to two decimals. This includes prices typed by hand: the 15 entered below survives the
// unusable inputs, but the next usable 进价 replaces it.
TEST_F(NewProductTest, DefaultPricesFromPurchasePrice) {
    w->JinjiaEdit->setText(QStringLiteral("10"));
    EXPECT_EQ(w->DanjiaEdit->text(), QStringLiteral("13.00"));
    EXPECT_EQ(w->PifajiaEdit->text(), QStringLiteral("12.00"));
    EXPECT_EQ(w->HuiyuanjiaEdit->text(), QStringLiteral("12.00"));
    // 0, below 0, empty or no number changes nothing; typed prices stay.
    w->DanjiaEdit->setText(QStringLiteral("15"));
    for (const char* text : {"0", "-2", "", "abc"}) {
        w->JinjiaEdit->setText(QString::fromUtf8(text));
        EXPECT_EQ(w->DanjiaEdit->text(), QStringLiteral("15")) << text;
        EXPECT_EQ(w->PifajiaEdit->text(), QStringLiteral("12.00")) << text;
        EXPECT_EQ(w->HuiyuanjiaEdit->text(), QStringLiteral("12.00")) << text;
    }
    // The rate is read when 进价 changes, so the new one counts without another show step.
    f->DanjiaRate = 1.5;
    w->JinjiaEdit->setText(QStringLiteral("3.33"));
    EXPECT_EQ(w->DanjiaEdit->text(), QStringLiteral("5.00")); // 4.995 to two decimals
    // 3.33 × 1.2 = 3.996, rounded to 4.00.
    EXPECT_EQ(w->PifajiaEdit->text(), QStringLiteral("4.00"));
    // The up button steps the value by one.
    w->JinjiaEdit->stepBy(1);
    // 3.33 + 1 in the box's own three decimals, whereas the derived prices are written with two.
    EXPECT_EQ(w->JinjiaEdit->text(), QStringLiteral("4.330"));
}

// The key-release handler fills the pinyin code once the name has at least four bytes in GBK,
// where a Chinese character takes two bytes and a Latin letter one. Chinese characters give their
// pinyin initials, Latin letters are put in lower case. With ShowAllPinming on, or with a shorter
// name, the box keeps its text.
TEST_F(NewProductTest, PinyinCodeOnKeyRelease) {
    struct Case {
        bool showAll;
        const char* name;
        const char* zjma;
    };
    const Case cases[] = {
        {false, "牛奶", "nn"},       // two characters: four GBK bytes
        {false, "奶", "old"},        // one character: three bytes would be too few
        {false, "Cola", "cola"},     // four single-byte characters
        {false, "abc", "old"},       // three bytes
        {false, "百事可乐", "bskl"}, //
        {true, "牛奶", "old"},       // ShowAllPinming fills nothing
    };
    for (const Case& c : cases) {
        f->ShowAllPinming = c.showAll;
        // The marker text shows whether the handler wrote to the box: if it survives, nothing was
        // filled in.
        w->ZjmaEdit->setText(QStringLiteral("old"));
        typeName(QString::fromUtf8(c.name));
        EXPECT_EQ(w->ZjmaEdit->text(), QString::fromUtf8(c.zjma)) << c.name;
    }
    // Keys typed into the box reach the handler.
    f->ShowAllPinming = false;
    w->PinmingBox->setCurrentText(QString());
    w->ZjmaEdit->setText(QStringLiteral("old"));
    // Each character is pressed and released, so the handler runs four times. C, Co and Col are
    // under four bytes and leave "old"; the release after the last letter fills in the code.
    QTest::keyClicks(w->PinmingBox, QStringLiteral("Cola"));
    EXPECT_EQ(w->ZjmaEdit->text(), QStringLiteral("cola"));
}

// Every case starts from a form that could be saved, spoils one box and presses both save buttons.
// Each must stop with the same message, so the two buttons share the same checks, and neither a
// product, a log row nor a purchase line may appear.
TEST_F(NewProductTest, SaveChecksStopBeforeAnythingIsWritten) {
    struct Case {
        // Applied to the window after it has been refilled, so that the changed box is the one
        // thing wrong with the form.
        std::function<void(P*)> change;
        const char* message;
    };
    // Text of spaces alone counts as empty for the name and the code. An empty price has its own
    // message, but an empty stock limit gets the same one as text that is no number. Numbers must
    // be valid as a whole: 1a, 2..5 and "9 9" are refused, not read up to the first odd character.
    const Case cases[] = {
        {[](P* p) { p->PinmingBox->setCurrentText(QStringLiteral("  ")); }, "请输入品名。"},
        {[](P* p) { p->BianhaoEdit->setText(QStringLiteral(" ")); }, "商品编号不能为空。"},
        {[](P* p) { p->JinjiaEdit->setText(QString()); }, "进价不能为空。"},
        {[](P* p) { p->PifajiaEdit->setText(QString()); }, "批发价不能为空，如果用不上，请改为和单价一样。"},
        {[](P* p) { p->HuiyuanjiaEdit->setText(QString()); }, "会员价不能为空，如果用不上，请改为和单价一样。"},
        {[](P* p) { p->KucunMaxEdit->setText(QStringLiteral("多")); }, "库存上限必须为数字。"},
        {[](P* p) { p->KucunMaxEdit->setText(QStringLiteral("1a")); }, "库存上限必须为数字。"},
        {[](P* p) { p->KucunMinEdit->setText(QString()); }, "库存下限必须为数字。"},
        {[](P* p) { p->KucunMinEdit->setText(QStringLiteral("2..5")); }, "库存下限必须为数字。"},
        {[](P* p) { p->JinjiaEdit->setText(QStringLiteral("1x")); }, "进价必须为数字。"},
        {[](P* p) { p->DanjiaEdit->setText(QStringLiteral("十")); }, "销售单价必须为数字。"},
        {[](P* p) { p->HuiyuanjiaEdit->setText(QStringLiteral("9 9")); }, "会员价必须为数字。"},
        {[](P* p) { p->ZhekouEdit->setText(QStringLiteral("0.9折")); }, "默认折扣必须为数字。"},
    };
    // The log may already hold rows from before, so the test compares against this count and not
    // against 0.
    const int logRows = count("日志表");
    for (const Case& c : cases) {
        w->FormShow();
        // A fresh 进价 gives every price box its default again.
        w->JinjiaEdit->clear();
        // The box is cleared first because a line edit reports a change only when its text
        // differs. Setting 10 over an existing 10 would leave the price box that the previous case
        // emptied as it was.
        w->JinjiaEdit->setText(QStringLiteral("10"));
        // The discount is not derived from 进价, so it has to be put back separately.
        w->ZhekouEdit->setValue(Currency::fromInt(1));
        c.change(w);
        prompt.expectMessage(QString::fromUtf8(c.message));
        // The expected message is registered before the click that raises it, once for each
        // button.
        w->ToolButton3Click();
        prompt.expectMessage(QString::fromUtf8(c.message));
        w->ToolButton2Click();
        // Checked inside the loop so that a failure names the case that wrote a row.
        EXPECT_EQ(count("商品表"), 0) << c.message;
    }
    EXPECT_EQ(count("日志表"), logRows);
    EXPECT_EQ(Forms::get<TJinHuoDan>()->MemTableEh1->rowCount(), 0);
}

// Follows one save from the boxes to the product row, the log row and the next proposal. Several
// boxes get values that differ from their defaults, so the row must come from what the window
// holds and not from the settings.
TEST_F(NewProductTest, SaveWritesProductRowAndLogThenProposesNextCode) {
    w->JinjiaEdit->setText(QStringLiteral("10"));
    w->ZjmaEdit->setText(QStringLiteral("kl"));
    w->ShanghaoEdit->setText(QStringLiteral("G01"));
    w->KucunMaxEdit->setText(QStringLiteral("30"));
    w->ZhekouEdit->setText(QStringLiteral("0.9"));
    w->TejiaCheck->setChecked(true);
    prompt.expectMessage(QStringLiteral("保存成功!"));
    w->ToolButton3Click();

    // All columns are joined into one text so that a single comparison covers the row. In SQL a
    // NULL makes the whole joined text NULL, so a column left unset fails the test too. The
    // checked 特价 box is stored as -1, and 供应商编号 takes the text of ShanghaoEdit.
    EXPECT_EQ(
        scalar(QStringLiteral(
            "SELECT 商品类别 || '|' || 商品编号 || '|' || 品名 || '|' || 助记码 || '|' || 规格 || '|' || 单位 || '|' "
            "|| 质保期 || '|' || 备注 || '|' || 进价 || '|' || 单价 || '|' || 条码 || '|' || 供应商编号 || '|' || "
            "批发价 || '|' || 品牌 || '|' || 产地 || '|' || 特价 || '|' || 创建时间 || '|' || 库存上限 || '|' || "
            "库存下限 || '|' || 会员价 || '|' || 默认折扣 || '|' || 提成率 FROM 商品表")),
        QStringLiteral("饮料|001|可乐|kl|500ml|瓶|12个月|常温|10.0|13.0|Y001|G01|12.0|百事|上海|-1|2024-03-05 09:05:07|"
                       "30.0|1.5|12.0|0.9|5.0"));
    // The filter picks the log row of the save, as other actions may have logged rows of their
    // own.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作员 || '|' || 操作 || '|' || 时间 FROM 日志表 WHERE 操作 LIKE '新建%'")),
              QStringLiteral("管理员|新建一种商品,商品编号001|2024-03-05 09:05:07"));
    // The show step ran again: the next code is the new ID + 1.
    const QString id = scalar(QStringLiteral("SELECT ID FROM 商品表"));
    // The ID is read back from the row instead of being assumed to be 1, so the test does not
    // depend on where the table's numbering starts.
    EXPECT_EQ(w->BianhaoEdit->text(), QString::number(id.toInt() + 1).rightJustified(3, u'0'));
    EXPECT_EQ(w->TiaomaEdit->text(), QStringLiteral("Y") + w->BianhaoEdit->text());
    // Values of the last use stay.
    EXPECT_EQ(w->ZjmaEdit->text(), QStringLiteral("kl"));
    EXPECT_TRUE(w->TejiaCheck->isChecked());
}

// The product row and its log row stand or fall together. The trigger makes the log insert fail,
// and afterwards the product table must be empty and the window must still propose 001.
TEST_F(NewProductTest, FailedLogRowLeavesNoProductRow) {
    execute(
        QStringLiteral("CREATE TRIGGER 拒绝日志 BEFORE INSERT ON 日志表 BEGIN SELECT RAISE(ABORT, '日志写不进'); END"));
    w->JinjiaEdit->setText(QStringLiteral("10"));
    // No text is given, so the message is caught here and its content checked below: the
    // database's wording only has to be contained in it.
    prompt.expectMessage();
    w->ToolButton3Click();
    // An ASSERT, because front() on the next line needs a list that is not empty.
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages().front().contains(QStringLiteral("日志写不进")))
        << prompt.messages().front().toStdString();
    EXPECT_EQ(count("商品表"), 0);
    EXPECT_EQ(w->BianhaoEdit->text(), QStringLiteral("001"));
}

// The proposal is worked out from the ID alone, so it can hit a code that is already taken: ID 1
// gives 1 + 1 = 002, which is the code of that same row. The save must then refuse, and keep what
// was typed.
TEST_F(NewProductTest, DuplicateCodeWritesNothingAndKeepsTheWindow) {
    productWithId(1, "002");
    w->FormShow();
    ASSERT_EQ(w->BianhaoEdit->text(), QStringLiteral("002"));
    w->PinmingBox->setCurrentText(QStringLiteral("新品"));
    w->JinjiaEdit->setText(QStringLiteral("4"));
    const int logRows = count("日志表");
    prompt.expectMessage(QStringLiteral("该商品编号已经存在，请更改。"));
    w->ToolButton3Click();
    prompt.expectMessage(QStringLiteral("该商品编号已经存在，请更改。"));
    w->ToolButton2Click();
    EXPECT_EQ(count("商品表"), 1);
    EXPECT_EQ(count("日志表"), logRows);
    EXPECT_EQ(Forms::get<TJinHuoDan>()->MemTableEh1->rowCount(), 0);
    EXPECT_EQ(w->PinmingBox->currentText(), QStringLiteral("新品"));
    EXPECT_EQ(w->BianhaoEdit->text(), QStringLiteral("002"));
    // 4 × 1.3 = 5.20. The derived price is still there, so the refused saves did not reset the
    // form.
    EXPECT_EQ(w->DanjiaEdit->text(), QStringLiteral("5.20"));

    // Leaving the code box or the barcode box only reminds.
    prompt.expectMessage(QStringLiteral("该商品编号已经存在，请更改。"));
    // One message was registered and this call uses it up; the barcode exit that follows must stay
    // silent.
    w->BianhaoEditExit();
    w->TiaomaEditExit(); // Y002 is no product's barcode
    w->TiaomaEdit->clear();
    prompt.expectMessage(QStringLiteral("提醒：条码已存在，这只是提醒，不影响保存。"));
    w->TiaomaEditExit(); // the product without a barcode
}

// Saving and adding puts one line of quantity 1 into the purchase document while that window stays
// closed. After the first save the show step proposes 002, and the supplier code G01 is left in
// its box, so the second line carries it without being typed again.
TEST_F(NewProductTest, SaveAndAddTwiceGivesTwoLinesInTheHiddenPurchaseDocument) {
    auto* purchase = Forms::get<TJinHuoDan>();
    w->JinjiaEdit->setText(QStringLiteral("10"));
    w->ShanghaoEdit->setText(QStringLiteral("G01"));
    prompt.expectMessage(QStringLiteral("保存并添加成功!"));
    w->ToolButton2Click();
    w->PinmingBox->setCurrentText(QStringLiteral("雪碧"));
    w->JinjiaEdit->setText(QStringLiteral("2"));
    prompt.expectMessage(QStringLiteral("保存并添加成功!"));
    w->ToolButton2Click();

    EXPECT_FALSE(purchase->isVisible());
    const LineTable& t = *purchase->MemTableEh1;
    ASSERT_EQ(t.rowCount(), 2);
    // The order here must match the order of the words in expected, since both are read with the
    // same index.
    const char* const fields[] = {"商品编号",   "pinming", "shuliang", "jinjia", "shijia",    "danjia", "pifajia",
                                  "huiyuanjia", "zhekou",  "ticheng",  "tiaoma", "gybianhao", "leibie", "danwei"};
    // Split at spaces, so no expected value may contain one. In the second line a 进价 of 2 gives 2
    // × 1.3 = 2.6 and 2 × 1.2 = 2.4 twice; shijia equals jinjia in both.
    const QStringList expected[] = {
        QStringLiteral("001 可乐 1 10 10 13 12 12 1 5 Y001 G01 饮料 瓶").split(u' '),
        QStringLiteral("002 雪碧 1 2 2 2.6 2.4 2.4 1 5 Y002 G01 饮料 瓶").split(u' '),
    };
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < int(std::size(fields)); ++i)
            EXPECT_EQ(t.text(row, QString::fromUtf8(fields[i])), expected[row].at(i)) << row << fields[i];
    // The line's own ID stays empty. The saved product's ID goes into the separate field named by
    // productField().
    EXPECT_TRUE(t.get(0, QStringLiteral("ID")).toString().isEmpty());
    // Each line names the product just saved, for the posting to take its code from.
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(t.text(row, TJinHuoDan::productField()),
                  scalar(QStringLiteral("SELECT ID FROM 商品表 WHERE 商品编号 = :p1"),
                         {t.text(row, QStringLiteral("商品编号"))}))
            << row;
    // The purchase document's totals followed the saved lines.
    EXPECT_EQ(purchase->RzNumericEdit1->text(), QStringLiteral("12.000"));
    // Both saves also stored their product. The total above is 1 × 10 + 1 × 2 = 12.
    EXPECT_EQ(count("商品表"), 2);
}

// A menu click takes effect at once on the box, its label, the check mark and the stored 是 or 否,
// with no show step in between. Hiding concerns the display alone: the field's value is still
// saved.
TEST_F(NewProductTest, MenuItemHidesOrShowsFieldAndStoresSetting) {
    // Missing rows count as shown.
    execute(QStringLiteral("DELETE FROM 缺省值设定表 WHERE 类别 = '显示品牌'"));
    setting(P::settingName(P::Ticheng), "否");
    w->FormShow();
    // isHidden() looks at the field's own state. isVisible() would also be false whenever the
    // window itself is not on screen, which would make a shown field look hidden.
    EXPECT_FALSE(w->fieldBox(P::Pinpai)->isHidden());
    EXPECT_TRUE(w->menuItem(P::Pinpai)->isChecked());
    EXPECT_TRUE(w->fieldBox(P::Ticheng)->isHidden());
    EXPECT_TRUE(w->fieldLabel(P::Ticheng)->isHidden());
    EXPECT_FALSE(w->menuItem(P::Ticheng)->isChecked());

    w->ColumnItemClick(P::Ticheng);
    EXPECT_FALSE(w->fieldBox(P::Ticheng)->isHidden());
    EXPECT_FALSE(w->fieldLabel(P::Ticheng)->isHidden());
    EXPECT_TRUE(w->menuItem(P::Ticheng)->isChecked());
    EXPECT_EQ(settingValue(P::Ticheng), QStringLiteral("是"));

    // A click on the menu item flips it once.
    w->menuItem(P::Ticheng)->trigger();
    // trigger() already flips a checkable action by itself, so the handler must not turn the check
    // mark back again.
    EXPECT_TRUE(w->fieldBox(P::Ticheng)->isHidden());
    EXPECT_FALSE(w->menuItem(P::Ticheng)->isChecked());
    EXPECT_EQ(settingValue(P::Ticheng), QStringLiteral("否"));

    // Every item stores under its own row and touches no other.
    for (int i = 0; i < P::OptionalCount; ++i) {
        // Two fields are left out because their starting state differs: Ticheng is at 否 after the
        // clicks above, and the row for Pinpai was deleted.
        const auto o = P::Optional(i);
        if (o == P::Ticheng || o == P::Pinpai)
            continue;
        // Read just before the item's own click, so a 否 here would mean that an earlier item wrote
        // to the wrong row.
        EXPECT_EQ(settingValue(o), QStringLiteral("是")) << i;
        w->ColumnItemClick(o);
        EXPECT_TRUE(w->fieldBox(o)->isHidden()) << i;
        EXPECT_EQ(settingValue(o), QStringLiteral("否")) << i;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 缺省值设定表 WHERE 类别 = '显示品牌'")), QStringLiteral("0"));
    // A hidden field keeps its value and is still saved.
    w->KucunMinEdit->setText(QStringLiteral("7"));
    w->JinjiaEdit->setText(QStringLiteral("1"));
    prompt.expectMessage(QStringLiteral("保存成功!"));
    w->ToolButton3Click();
    // 7 was typed while its field was hidden, and 提成率 still comes from the default 5 although that
    // field is hidden as well.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 库存下限 || '|' || 提成率 FROM 商品表")), QStringLiteral("7.0|5.0"));
}

// Hidden fields leave gaps, and the show step closes them by moving later fields of the row to the
// left. The columns lie near x = 87, 307 and 528, with labels near 13, 234 and 454. The exact
// pixel depends on the field that moves: Danwei takes the first column at 88, Zjma at 86.
TEST_F(NewProductTest, GapsOfHiddenFieldsCloseAtTheNextShow) {
    struct Place {
        P::Optional field;
        int boxX;
        int labelX;
    };
    // places lists the fields worth checking in that case, not the whole layout.
    struct Case {
        std::vector<P::Optional> hidden;
        std::vector<Place> places;
    };
    // With Guige hidden, Danwei goes from 307 to 88 and Zjma from 528 to 307; with both hidden,
    // Zjma goes on to 86. The barcode row differs: Chandi stops at 307 even when Tiaoma and Pinpai
    // are both hidden.
    const Case cases[] = {
        {{}, {{P::Danwei, 307, 234}, {P::Zjma, 528, 454}, {P::Zhekou, 528, 454}, {P::Huiyuanjia, 307, 234}}},
        {{P::Guige, P::Danwei}, {{P::Zjma, 86, 12}}},
        {{P::Guige}, {{P::Danwei, 88, 15}, {P::Zjma, 307, 233}}},
        {{P::Danwei}, {{P::Zjma, 307, 233}}},
        {{P::Pifajia, P::Huiyuanjia}, {{P::Zhekou, 86, 12}}},
        {{P::Pifajia}, {{P::Huiyuanjia, 88, 15}, {P::Zhekou, 307, 233}}},
        {{P::Huiyuanjia}, {{P::Zhekou, 307, 233}}},
        {{P::Tiaoma}, {{P::Pinpai, 88, 15}, {P::Chandi, 307, 233}}},
        {{P::Tiaoma, P::Pinpai}, {{P::Chandi, 307, 233}}},
        {{P::Pinpai}, {{P::Chandi, 307, 233}}},
        {{P::KucunMax}, {{P::KucunMin, 88, 15}}},
        // Rows 5 and 7 never move.
        {{P::Ticheng, P::Zhibao}, {{P::Pifajia, 88, 15}, {P::Zhekou, 528, 454}}},
    };
    for (const Case& c : cases) {
        // Shows every field again, so that no hidden field carries over from the previous case.
        // The show step must then also put moved fields back: Zhekou is at 307 in the case that
        // hides Huiyuanjia and at 528 in the last one.
        execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = '是' WHERE 类别 LIKE '显示%'"));
        for (P::Optional o : c.hidden)
            setting(P::settingName(o), "否");
        w->FormShow();
        for (const Place& p : c.places) {
            EXPECT_EQ(w->fieldBox(p.field)->x(), p.boxX) << c.hidden.size() << " field " << p.field;
            EXPECT_EQ(w->fieldLabel(p.field)->x(), p.labelX) << c.hidden.size() << " field " << p.field;
        }
    }
    // 品名 moves to column 2 while 商品类别 is hidden; showing it moves nothing until
    // the next show.
    execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = '是' WHERE 类别 LIKE '显示%'"));
    setting(P::settingName(P::Leibie), "否");
    w->FormShow();
    EXPECT_EQ(w->PinmingBox->x(), 307);
    w->ColumnItemClick(P::Leibie);
    // The click has already made 商品类别 visible, but positions are worked out in the show step
    // alone, so 品名 returns to 528 only after the FormShow() below.
    EXPECT_EQ(w->PinmingBox->x(), 307);
    w->FormShow();
    EXPECT_EQ(w->PinmingBox->x(), 528);
}

// Closing zeroes the four prices and empties the barcode, remark, specification and warranty
// boxes. The pinyin code and the unit stay for the next product.
TEST_F(NewProductTest, CloseClearsPricesAndSomeBoxes) {
    w->JinjiaEdit->setText(QStringLiteral("10"));
    w->ZjmaEdit->setText(QStringLiteral("kl"));
    w->open();
    w->ToolButton1Click();
    EXPECT_FALSE(w->isVisible());
    for (NumberBox* b : {w->JinjiaEdit, w->DanjiaEdit, w->PifajiaEdit, w->HuiyuanjiaEdit})
        EXPECT_EQ(b->number(), Currency()) << b->text().toStdString();
    for (QString text :
         {w->TiaomaEdit->text(), w->BeizhuBox->currentText(), w->GuigeBox->currentText(), w->ZhibaoBox->currentText()})
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    EXPECT_EQ(w->ZjmaEdit->text(), QStringLiteral("kl"));
    EXPECT_EQ(w->DanweiBox->currentText(), QStringLiteral("瓶"));
}

TEST_F(NewProductTest, CallersOpenTheWindowAndItOpensPurchaseAndSupplierPicker) {
    // The window has to be closed here and again after the first caller, or isVisible() would not
    // prove that the next click opened it.
    w->close();
    QAbstractButton* entry = f->button(QStringLiteral("FlatButton23"));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isEnabled());
    entry->click();
    EXPECT_TRUE(w->isVisible());
    w->close();
    Forms::get<TJinHuoDan>()->ToolButton6Click();
    EXPECT_TRUE(w->isVisible());

    // 显示进货单 tests right 1.
    f->LoginQuanxian = QStringLiteral("0") + QString(99, u'1');
    // Only the first of the 100 rights is '0', so the refusal must come from right 1 and from no
    // other.
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    w->ToolButton4Click();
    EXPECT_FALSE(Forms::get<TJinHuoDan>()->isVisible());
    f->LoginQuanxian = QString(100, u'1');
    // Any text is accepted here, because the test is about the document opening once the right is
    // back.
    prompt.expectMessage(); // the purchase document's empty-product-table notice
    w->ToolButton4Click();
    EXPECT_TRUE(Forms::get<TJinHuoDan>()->isVisible());

    // The 商号 button: the picker writes the chosen supplier back.
    execute(QStringLiteral("INSERT INTO 供应商表 (商号, 商名) VALUES ('G07', '丙商行')"));
    w->ShanghaoButtonClick();
    auto* picker = Forms::get<TSelectGongYingShang>();
    EXPECT_TRUE(picker->isVisible());
    picker->FlatButton1Click();
    EXPECT_EQ(w->ShanghaoEdit->text(), QStringLiteral("G07"));
    // The box holds the supplier's code, and the name is put in its tooltip.
    EXPECT_EQ(w->ShanghaoEdit->toolTip(), QStringLiteral("丙商行"));
}

// Both label buttons print from a template file named in the settings. The template is written
// into the data folder, and each name in square brackets is answered from the window's boxes. An
// unknown name prints as nothing, which is why the expected text ends in a slash.
TEST_F(NewProductTest, LabelPreviewAnswersVariablesFromTheWindow) {
    QFile file(dataFile(QStringLiteral("小标签.fr3")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7">
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="50" LeftMargin="5" RightMargin="5" TopMargin="5" BottomMargin="5">
    <TfrxReportTitle Name="ReportTitle1" Height="40" Top="0" Width="300">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="300" Height="20" Text="[品名]/[单价]/[条码]/[商品类别]/[备注]/[无此变量]"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)");
    // Closing writes the buffered text to disk, so the report finds the complete template when it
    // loads the file.
    file.close();
    w->JinjiaEdit->setText(QStringLiteral("10"));

    struct Case {
        // Used only in failure messages, to tell which button was pressed.
        const char* setting;
        std::function<void()> click;
    };
    const Case cases[] = {
        {"商品标签", [this] { w->BiaoqianButtonClick(); }},
        {"条码模板", [this] { w->TiaomaButtonClick(); }},
    };
    for (const Case& c : cases) {
        // Both settings name the same file, so the two buttons must give the same text.
        f->BiaoqianFile = f->TiaomaFile = QStringLiteral("小标签.fr3");
        // The answer to the print dialog is registered before the click, since the dialog appears
        // during it.
        prompt.answerExec(0, QStringLiteral("预览"));
        c.click();
        const report::ReportDocument& doc = w->frxReport1().document();
        // An ASSERT, because the next line takes the first page.
        ASSERT_FALSE(doc.isEmpty()) << c.setting;
        EXPECT_EQ(doc.pages.front().texts(), QStringList{QStringLiteral("可乐/13.00/Y001/饮料/常温/")}) << c.setting;

        // A setting that names a path is not looked for: an empty preview.
        QFile::copy(dataFile(QStringLiteral("小标签.fr3")), folder() + QStringLiteral("/小标签.fr3"));
        // The copy carries the same text, so pages without text show that the path was not
        // followed. On the second pass the copy already exists and QFile::copy leaves it in place.
        f->BiaoqianFile = f->TiaomaFile = QStringLiteral("../小标签.fr3");
        prompt.answerExec(0, QStringLiteral("预览"));
        c.click();
        for (const report::ReportPage& page : w->frxReport1().document().pages)
            EXPECT_TRUE(page.texts().isEmpty()) << c.setting;
    }
    // An unknown name gives no value at all, which is distinct from a known box that happens to be
    // empty.
    EXPECT_FALSE(w->reportVariable(QStringLiteral("无此变量")));
    // The text as typed, 10, without the two decimals that a derived price such as 13.00 has.
    EXPECT_EQ(w->reportVariable(QStringLiteral("进价")), QStringLiteral("10"));

    // 批量打印条码 reminds of a stock lot with the same barcode first.
    execute(QStringLiteral("INSERT INTO 库存表 (商品编号, 条码) VALUES ('P9', 'Y001')"));
    // The loop left a path in this setting, so the plain file name is put back.
    f->TiaomaFile = QStringLiteral("小标签.fr3");
    // Two prompts in this order: the reminder naming product P9, whose barcode Y001 equals the
    // window's, then the print dialog. The reminder does not stop the printing.
    prompt.expectMessage(QStringLiteral("该条码已经存在。商品编号为：P9")).answerExec(0, QStringLiteral("预览"));
    w->TiaomaButtonClick();
}
