// The cash register: quick entry, the lot chooser hand-over, customers and discounts,
// totals and change, the line keys, the confirmation with its posting, printing and
// refusals, and the number reservation through the window's life.
#include "CashRegisterFixture.h"

#include "platform/Gbk.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/TSelectoneForm.h"
#include "sales/ReceiptPrinting.h"
#include "sales/SalePosting.h"
#include "sales/TSelectKeHuForm.h"
#include "sales/TSelectProduct2Tabel.h"
#include "support/Fifo.h"
#include "support/LedgerInvariants.h"
#include "support/RedrawSpy.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test starts with the register shown and two lots of ten pieces in 本仓库: apples at 8 that
// cost 5, pears at 3.5 that cost 2. The expected totals, profits and stock figures below are
// worked out from these numbers.
class CashRegisterTest : public CashRegisterFixture {
protected:
    void SetUp() override {
        CashRegisterFixture::SetUp();
        // The purchase price is left at its default of 5, so a sale of apples below 5 counts as a
        // loss.
        apple = addLot("P1", "苹果", "6901", "PG", "10", "8");
        pear = addLot("P2", "梨", "6902", "LI", "10", "3.5", "2");
        // Comes after the lots, so a test body finds the window already shown and has to repeat
        // FormShow() when it changes a setting that is read there.
        showRegister();
    }
    QString placeholders() {
        // A reserved number is a row whose 仓库 is still NULL. The numbers are joined by commas, so
        // comparing the result with one number also proves that there is exactly one placeholder.
        return scalar(QStringLiteral("SELECT group_concat(单号) FROM 销售记录表 WHERE 仓库 IS NULL"));
    }
    // Sets a line's quantity and price as the cashier would have them.
    void setLine(int r, const char* qty, const char* price) {
        // Both cells are written before the line is posted. The tests rely on this one call to
        // bring the total, payment and change boxes up to date as well.
        t().set(r, QStringLiteral("shuliang"), QString::fromUtf8(qty));
        t().set(r, QStringLiteral("shijia"), QString::fromUtf8(price));
        t().post(r);
    }
    // The lots' IDs, for reading their stock back after a sale and for telling which lot a line
    // was filled from.
    qint64 apple = 0, pear = 0;
};

} // namespace

TEST_F(CashRegisterTest, QuickEntryMergesOnTheCodeAndAppendsOnAPartialPinyin) {
    // The second scan has blanks around the code and must still find both the lot and the line
    // already there, giving one line of 2 instead of two lines.
    scan(QStringLiteral("条码"), QStringLiteral("6901"));
    scan(QStringLiteral("条码"), QStringLiteral(" 6901 "));
    EXPECT_EQ(lines(), QStringLiteral("P1 x 2 @ 8"));
    EXPECT_TRUE(w->RzButtonEdit2->text().isEmpty());

    // "P" finds the lot of "PG" but equals no line's pinyin code: a second line of the lot.
    scan(QStringLiteral("助记码"), QStringLiteral("p"));
    EXPECT_EQ(lines(), QStringLiteral("P1 x 2 @ 8, P1 x 1 @ 8"));
    // The new line points at the same lot as the first one, so two lines can draw on one lot's
    // stock.
    EXPECT_EQ(t().text(1, QStringLiteral("ID")), QString::number(apple));
    // Both lines now carry P1. The piece goes to the first of them, which rises from 2 to 3, while
    // the second stays at 1.
    scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
    EXPECT_EQ(lines(), QStringLiteral("P1 x 3 @ 8, P1 x 1 @ 8"));

    // The button beside the box keeps the code; codes of no lot of the warehouse add nothing.
    addLot("P9", "橙", "6909", "CZ", "5", "4", "2", false, "二仓");
    // The box is set by hand here because scan() ends with Enter, which empties the code box, and
    // this part checks that the button does not.
    w->RzComboBox1->setCurrentIndex(w->RzComboBox1->findText(QStringLiteral("条码")));
    for (const char* code : {"6909", "0000", "  "}) {
        w->RzButtonEdit2->setText(QString::fromUtf8(code));
        w->SpeedButton2Click();
        EXPECT_EQ(w->RzButtonEdit2->text(), QString::fromUtf8(code));
    }
    EXPECT_EQ(t().rowCount(), 2);
    // 3 x 8 on the first line and 1 x 8 on the second make 32. The count adds up pieces, 3 + 1,
    // not lines.
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("32"));
    EXPECT_EQ(w->LabelCount->text(), QStringLiteral("商品件数：4 件"));
}

TEST_F(CashRegisterTest, QuickEntryFillsTheLineFromTheLotAndThePriceColumn) {
    // Set after the window was shown and still used by the next scan, so the price column takes
    // effect without another FormShow().
    f->PosPriceCol = QStringLiteral("会员价");
    scan(QStringLiteral("商品编号"), QStringLiteral("P2"));
    ASSERT_EQ(t().rowCount(), 1);
    // danjia and shijia both come from 会员价, which is 3.5 - 1 = 2.5, and xiaoji is one piece at
    // that price. jinjia and pifajia remain the lot's own 2 and 6. The purchase number stays empty
    // on the line although the lot was stored with one.
    const std::pair<const char*, QString> expected[] = {
        {"ID", QString::number(pear)},        {"pinming", QStringLiteral("梨")},  {"guige", QStringLiteral("大")},
        {"tiaoma", QStringLiteral("6902")},   {"danjia", QStringLiteral("2.5")},  {"shijia", QStringLiteral("2.5")},
        {"danwei", QStringLiteral("个")},     {"jinjia", QStringLiteral("2")},    {"jinhuodanhao", QString()},
        {"gybianhao", QStringLiteral("G01")}, {"leibie", QStringLiteral("水果")}, {"zjma", QStringLiteral("LI")},
        {"cangku", QStringLiteral("本仓库")}, {"tejia", QStringLiteral("0")},     {"pinpai", QStringLiteral("牌")},
        {"beizhu", QStringLiteral("注")},     {"shuliang", QStringLiteral("1")},  {"pifajia", QStringLiteral("6")},
        {"zhekou", QStringLiteral("1")},      {"ticheng", QStringLiteral("0.1")}, {"xiaoji", QStringLiteral("2.5")}};
    for (const auto& [field, value] : expected)
        EXPECT_EQ(t().text(0, QString::fromUtf8(field)), value) << field;
}

TEST_F(CashRegisterTest, SeveralLotsOfABarcodeGoToTheChooserWhenAsked) {
    // Two more lots of 苹果 under one barcode: the older one is empty.
    const qint64 oldEmpty = addLot("P3", "苹果", "6990", "PGX", "0", "9");
    // Entered second and so dated one day later, which makes it the younger of the two lots
    // sharing code and barcode.
    const qint64 young = addLot("P3", "苹果", "6990", "PGX", "4", "9");
    auto* chooser = Forms::get<TSelectoneForm>();

    f->SameCodePrompt = true;
    // Two lots share P3, but a lookup by 商品编号 does not ask even with the prompt on. It takes the
    // oldest lot, although that one has a quantity of 0.
    scan(QStringLiteral("商品编号"), QStringLiteral("P3"));
    EXPECT_EQ(t().text(0, QStringLiteral("ID")), QString::number(oldEmpty));
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_TRUE(chooser->Lookup.code.isEmpty());

    // The list already holds a line with this barcode. With the prompt on, the chooser opens all
    // the same and the list keeps its one line until a lot has been chosen.
    scan(QStringLiteral("条码"), QStringLiteral("6990"));
    EXPECT_EQ(t().rowCount(), 1);
    ASSERT_TRUE(chooser->isVisible());
    // The hand-over has two halves: what to look up (column, code, warehouse) and where the chosen
    // lot goes (the register's own list, with the mode naming the register). The chooser needs
    // both to add a line here.
    EXPECT_EQ(chooser->Lookup.column, QStringLiteral("条码"));
    EXPECT_EQ(chooser->Lookup.code, QStringLiteral("6990"));
    EXPECT_EQ(chooser->Lookup.warehouse, f->PosCangku);
    EXPECT_FALSE(chooser->Lookup.products);
    EXPECT_EQ(chooser->TargetList.data(), w->MemTableEh1);
    EXPECT_EQ(chooser->Mode, QStringLiteral("收银台"));
    // The chooser lists both lots, oldest first, and adds the one chosen to the register.
    ASSERT_EQ(chooser->ADOQuery1->RecordCount(), 2);
    // Record numbers start at 0, so 1 is the second and younger lot.
    chooser->ADOQuery1->setRecNo(1);
    chooser->DBGridEh1DblClick();
    EXPECT_FALSE(chooser->isVisible());
    ASSERT_EQ(t().rowCount(), 2);
    EXPECT_EQ(t().text(1, QStringLiteral("ID")), QString::number(young));
    // One piece from each of the two lots at 9 makes 18. The lots differ, so the chosen one
    // becomes a line of its own.
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("18"));

    // Without the prompt the oldest lot is taken.
    f->SameCodePrompt = false;
    // Without this the first line would still be the old lot from the earlier scan, and the check
    // below would pass whatever lot was taken.
    t().clear();
    scan(QStringLiteral("条码"), QStringLiteral("6990"));
    EXPECT_EQ(t().text(0, QStringLiteral("ID")), QString::number(oldEmpty));
}

TEST_F(CashRegisterTest, MemberDiscountWithTheFloorAndAnUnknownCardResets) {
    // Higher than the member's own 0.9, so the floor decides: the discount box has to show 0.95
    // and the prices have to follow it.
    f->MinDiscount = QStringLiteral("0.95");
    addCustomer("M01", "张三", "会员", "0.9", "120");
    // The last argument marks the lot as 特价. The discount of the whole sale must pass such a line
    // by.
    addLot("P5", "特价糖", "6905", "TT", "10", "10", "5", true);
    scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
    scan(QStringLiteral("商品编号"), QStringLiteral("P5"));
    setLine(0, "2", "8");

    w->FlatEdit1->setText(QStringLiteral("M01"));
    w->FlatEdit1KeyPressEnter();
    EXPECT_EQ(w->customerName(), QStringLiteral("张三"));
    EXPECT_EQ(w->LabelJifen->text(), QStringLiteral("120"));
    EXPECT_EQ(w->FlatEdit4->text(), QStringLiteral("0.95"));
    // Apples go to 8 x 0.95 = 7.6, two of them 15.2. The special-price line keeps its 10, which
    // gives the total of 25.2 below.
    EXPECT_EQ(lines(), QStringLiteral("P1 x 2 @ 7.6, P5 x 1 @ 10"));
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("25.2"));
    // The payment box follows the new total, and that is why the change stays 0.
    EXPECT_EQ(w->RzNumericEdit1->text(), QStringLiteral("25.2"));
    EXPECT_EQ(w->FlatEdit27->text(), QStringLiteral("0"));

    // A discount that is no number reprices nothing.
    for (const char* bad : {"", "abc", "0.9.1"}) {
        w->FlatEdit4->setText(QString::fromUtf8(bad));
        w->FlatEdit4Exit();
        EXPECT_EQ(lines(), QStringLiteral("P1 x 2 @ 7.6, P5 x 1 @ 10")) << bad;
    }

    // A card that is not found does not keep the previous member: number, name, points and
    // discount all return to those of the walk-in customer.
    w->FlatEdit1->setText(QStringLiteral("NOBODY"));
    w->FlatEdit1KeyPressEnter();
    EXPECT_EQ(w->FlatEdit1->text(), QStringLiteral("0"));
    EXPECT_EQ(w->customerName(), QStringLiteral("临时客户"));
    EXPECT_EQ(w->LabelJifen->text(), QStringLiteral("0"));
    EXPECT_EQ(w->FlatEdit4->text(), QStringLiteral("1.00"));
    // The price is worked out from the line's list price and not from the last discounted one, so
    // 7.6 returns to exactly 8 and the total to 2 x 8 + 10 = 26.
    EXPECT_EQ(lines(), QStringLiteral("P1 x 2 @ 8, P5 x 1 @ 10"));
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("26"));
}

TEST_F(CashRegisterTest, PerLineDiscountWhenTheGridIsLeft) {
    // With this setting each line has its own discount, applied when the focus leaves the grid.
    f->ItemZhekou = true;
    f->MinDiscount = QStringLiteral("0.9");
    addLot("P5", "特价糖", "6905", "TT", "10", "10", "5", true);
    scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
    scan(QStringLiteral("商品编号"), QStringLiteral("P5"));
    scan(QStringLiteral("商品编号"), QStringLiteral("P2"));
    t().set(0, QStringLiteral("zhekou"), QStringLiteral("0.8"));  // raised to the floor
    t().set(1, QStringLiteral("zhekou"), QStringLiteral("0.95")); // special price lines too
    t().set(2, QStringLiteral("zhekou"), QString());              // unreadable: kept
    // Differs from the list price of 3.5 on purpose. Had the blank discount been read as 1, the
    // line would be back at 3.5.
    t().set(2, QStringLiteral("shijia"), QStringLiteral("3"));
    // The cells were set without posting. This handler raises the discounts to the floor, reprices
    // the lines and refreshes the total.
    w->DBGridEh1Exit();
    EXPECT_EQ(t().text(0, QStringLiteral("zhekou")), QStringLiteral("0.9"));
    // 8 x 0.9 = 7.2 with the raised discount, 10 x 0.95 = 9.5 although the lot is a special-price
    // one, and the 3 typed by hand. Together they make 19.7.
    EXPECT_EQ(lines(), QStringLiteral("P1 x 1 @ 7.2, P5 x 1 @ 9.5, P2 x 1 @ 3"));
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("19.7"));
}

TEST_F(CashRegisterTest, TruncatedTotalAndChange) {
    addLot("P6", "糕", "6906", "G", "10", "12.6");
    scan(QStringLiteral("商品编号"), QStringLiteral("P6"));
    setLine(0, "3", "12.6");
    // 3 x 12.6 = 37.8, shown in full as long as totals are not truncated.
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("37.8"));
    EXPECT_EQ(w->LabelTotal->text(), QStringLiteral("共：37.8元"));

    f->TruncSaleTotal = true;
    // Changing the setting does not touch the boxes, so the totals are worked out again by hand.
    // 37.8 is cut down to 37, not rounded to 38, and the payment box follows.
    w->RefreshTotals();
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("37"));
    EXPECT_EQ(w->LabelTotal->text(), QStringLiteral("共：37元"));
    EXPECT_EQ(w->RzNumericEdit1->text(), QStringLiteral("37"));
    // Also right after a card entry.
    w->FlatEdit1->setText(QStringLiteral("X"));
    // An unknown card resets the discount and reprices the line, which works the total out along
    // another path. That path has to truncate as well.
    w->FlatEdit1KeyPressEnter();
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("37"));

    f->TruncSaleTotal = false;
    // 3 x 12.5 = 37.5, the total that the next three change figures are based on.
    setLine(0, "3", "12.5");
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("37.5"));
    w->RzNumericEdit1->setText(QStringLiteral("100"));
    // setText() sends no key event, so the handler is called directly. It gives 100 - 37.5 = 62.5.
    w->RzNumericEdit1KeyUp();
    EXPECT_EQ(w->FlatEdit27->text(), QStringLiteral("62.5"));
    w->RzNumericEdit1->setText(QStringLiteral("20"));
    w->RzNumericEdit1KeyUp();
    // A payment below the total is not refused here. The change goes negative instead: 20 - 37.5 =
    // -17.5.
    EXPECT_EQ(w->FlatEdit27->text(), QStringLiteral("-17.5"));
    // An empty payment box counts as 0 after the next line change.
    w->RzNumericEdit1->clear();
    setLine(0, "3", "12.5");
    EXPECT_EQ(w->RzNumericEdit1->text(), QStringLiteral("0"));
    EXPECT_EQ(w->FlatEdit27->text(), QStringLiteral("-37.5"));

    // Whole totals that binary floating point falls just short of are not cut down.
    f->TruncSaleTotal = true;
    setLine(0, "100", "4.35");
    // In doubles 100 x 4.35 comes to 434.99999999999994, and cutting that off would give 434.
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("435"));
    scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
    scan(QStringLiteral("商品编号"), QStringLiteral("P2"));
    // Added in this order as doubles, 0.7 + 0.1 + 0.2 gives 0.9999999999999999, which would be cut
    // down to 0. The order of the three prices therefore matters.
    setLine(0, "1", "0.7");
    setLine(1, "1", "0.1");
    setLine(2, "1", "0.2");
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("1"));
}

TEST_F(CashRegisterTest, LineKeys) {
    // One key press on a fresh line: the quantity it starts from, the key with or without the
    // keypad, whether cells are typed directly, and what is left of the line.
    struct KeyCase {
        const char* start;
        int key;
        bool keypad;
        bool directEdit;
        const char* after; // the line's quantity, or "" when the line is gone
    };
    // The arrows change the quantity by 1 and the keypad's plus and minus by 0.01. A result of 0
    // or less removes the line, as in 1 - 1, 0.01 - 0.01 and 0.5 - 1. With direct editing these
    // keys leave the quantity alone while Delete still removes the line. A plus that is not from
    // the keypad does nothing.
    const KeyCase cases[] = {
        {"1", Qt::Key_Right, false, false, "2"},   {"2", Qt::Key_Left, false, false, "1"},
        {"1", Qt::Key_Left, false, false, ""},     {"1", Qt::Key_Plus, true, false, "1.01"},
        {"1", Qt::Key_Minus, true, false, "0.99"}, {"0.01", Qt::Key_Minus, true, false, ""},
        {"0.5", Qt::Key_Left, false, false, ""},   {"3", Qt::Key_Delete, false, false, ""},
        {"3", Qt::Key_Right, false, true, "3"},    {"3", Qt::Key_Minus, true, true, "3"},
        {"3", Qt::Key_Delete, false, true, ""},    {"1", Qt::Key_Plus, false, false, "1"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " key " + std::to_string(c.key) + (c.directEdit ? " direct" : ""));
        // Empties what the previous case left; otherwise the scan would add to that line instead
        // of starting a new one.
        t().clear();
        f->PosDirectEdit = c.directEdit;
        scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
        setLine(0, c.start, "8");
        // The key handler works on the current row, so a row has to be chosen first.
        w->DBGridEh1->setCurrentRow(0);
        w->DBGridEh1KeyDown(c.key, c.keypad ? Qt::KeypadModifier : Qt::NoModifier);
        // Rows are counted first because a removed line leaves no row 0 to read. The empty string
        // then stands for the missing line.
        EXPECT_EQ(t().rowCount() ? t().text(0, QStringLiteral("shuliang")) : QString(), QString::fromUtf8(c.after));
    }
    // The quantity keys work on the current line; the totals follow at once.
    f->PosDirectEdit = false;
    // Builds on the last case above, which leaves one apple line with a quantity of 1. The pears
    // become row 1.
    scan(QStringLiteral("商品编号"), QStringLiteral("P2"));
    w->DBGridEh1->setCurrentRow(1);
    w->DBGridEh1KeyDown(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(lines(), QStringLiteral("P1 x 1 @ 8, P2 x 2 @ 3.5"));
    // 8 for the apple and 2 x 3.5 = 7 for the pears.
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("15"));
}

TEST_F(CashRegisterTest, ConfirmationRefusalsWriteNothing) {
    // Kept to show after the refusals that the sale still has the number it was opened with.
    const QString number = w->RzEdit1->text();
    // Created before the first attempt and asked with kept() after the last one, so it covers the
    // whole series of refusals.
    const LedgerInvariants ledgers(connection());
    prompt.expectMessage(QStringLiteral("商品列表不能为空，请添加商品"));
    w->SpeedButton1Click();

    scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
    // A loss warning, then a blank field stops.
    setLine(0, "1", "4");
    // The apples cost 5 and are priced at 4 here. The warning about the loss does not end the
    // confirmation: the check of the blank field still runs after it, and that one stops.
    t().set(0, QStringLiteral("ticheng"), QString());
    prompt.expectMessage(QStringLiteral("提醒：P1 是亏本销售。")).expectMessage(QStringLiteral("提成率不能为空！"));
    w->SpeedButton1Click();
    // Both faults are mended before the next part, so each refusal that follows has a single
    // cause.
    t().set(0, QStringLiteral("ticheng"), QStringLiteral("0"));
    setLine(0, "1", "8");

    // Amount boxes hold one number each.
    for (QLineEdit* box : {w->FlatEdit25, w->RzNumericEdit1}) {
        const QString kept = box->text();
        // The text starts like a number but has a second point. It has to be refused as a whole
        // instead of being read as 1.2.
        box->setText(QStringLiteral("1.2.3"));
        prompt.expectMessage(QStringLiteral("金额必须是数字!"));
        w->SpeedButton1Click();
        // Put back so that the second round finds just the payment box unreadable.
        box->setText(kept);
    }

    // No to the question.
    prompt.answerQuestion(false, QStringLiteral("实收金额：8\n确认无误吗？"));
    w->SpeedButton1Click();

    EXPECT_EQ(w->RzEdit1->text(), number);

    // No account to book on.
    execute(QStringLiteral("DELETE FROM 现金银行表"));
    // The account is looked up when the window is shown, so deleting the row has no effect on
    // PosZhanghu until FormShow() runs again. The sale's line is still there afterwards.
    w->FormShow();
    EXPECT_TRUE(w->PosZhanghu.isEmpty());
    prompt.expectMessage(SalePosting::noAccountMessage());
    w->SpeedButton1Click();

    // The condition on 仓库 leaves out the placeholder, which is a row of the same table with no
    // warehouse yet.
    EXPECT_EQ(count(QStringLiteral("销售记录表"), QStringLiteral("仓库 IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("销售记录明细表")), 0);
    EXPECT_EQ(count(QStringLiteral("钱流明细账")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :p1"), {apple}), QStringLiteral("10"));
    EXPECT_EQ(lines(), QStringLiteral("P1 x 1 @ 8"));
    // The one row left is the placeholder itself: the refusals neither used it up nor added
    // another.
    EXPECT_EQ(count(QStringLiteral("销售记录表")), 1);

    prompt.expectMessage(QStringLiteral("单号不能为空!"));
    // Stays last because it throws the number away. The account is still missing at this point,
    // yet the message expected is the one about the number, so that check comes first.
    w->RzEdit1->clear();
    w->SpeedButton1Click();
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(CashRegisterTest, AmountsOutOfRangeAreRefusedAndNothingIsWritten) {
    const QString overflow = QStringLiteral("数额超出范围。");
    f->PosDirectEdit = true;
    // Needed after the setting is changed: FormShow() is what makes the list's cells editable, and
    // the refusal of a typed value below depends on that.
    w->FormShow();
    const QString number = w->RzEdit1->text();
    scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
    setLine(0, "1", "1000000");

    // Typed in the grid: 10,000,000,000 pieces at 1,000,000 are refused, the line stays.
    prompt.expectMessage(overflow);
    // setValue() is the way typed input takes. It returns false and leaves the old quantity, so
    // the total beside it stays right.
    EXPECT_FALSE(t().setValue(0, t().fieldIndex(QStringLiteral("shuliang")), QStringLiteral("10000000000")));
    EXPECT_EQ(lines(), QStringLiteral("P1 x 1 @ 1000000"));
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("1000000"));

    // Reached another way (a picker's line, a member price), the total says so and stays
    // empty; the confirmation refuses before its question.
    prompt.expectMessage(overflow);
    setLine(0, "10000000000", "1000000");
    // set() lets the value through, and 10,000,000,000 x 1,000,000 has no amount to show. An empty
    // box is expected here, so no stale figure remains from before.
    EXPECT_EQ(w->FlatEdit25->text(), QString());
    prompt.expectMessage(overflow);
    w->SpeedButton1Click();

    // Two lines that fit one by one but not together.
    setLine(0, "900000000", "1000000");
    scan(QStringLiteral("商品编号"), QStringLiteral("P2"));
    prompt.expectMessage(overflow);
    // The first line comes to 900,000,000,000,000 and is accepted without a message. This one adds
    // 100,000,000,000,000, which is within range alone, but the sum of 1,000,000,000,000,000 is
    // not.
    setLine(1, "100000000", "1000000");
    prompt.expectMessage(overflow);
    w->SpeedButton1Click();

    // A payment too large for an amount.
    setLine(1, "1", "3.5");
    setLine(0, "1", "8");
    // Back to 8 + 3.5, which shows that the total recovers by itself once the lines are in range
    // again.
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("11.5"));
    // The lines are in order now, so the payment alone has to bring the refusal.
    w->RzNumericEdit1->setText(QStringLiteral("1000000000000000"));
    prompt.expectMessage(overflow);
    w->SpeedButton1Click();

    EXPECT_EQ(count(QStringLiteral("销售记录表"), QStringLiteral("仓库 IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("销售记录明细表")) + count(QStringLiteral("库存明细账")) +
                  count(QStringLiteral("钱流明细账")),
              0);
    // Both lots still have their ten pieces. The quantities come back as 10.0 because SQLite joins
    // them as real numbers.
    EXPECT_EQ(row(QStringLiteral("SELECT group_concat(数量, ',') FROM (SELECT 数量 FROM 库存表 ORDER BY ID)")),
              QStringLiteral("10.0,10.0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")), QStringLiteral("1000"));
    EXPECT_EQ(lines(), QStringLiteral("P1 x 1 @ 8, P2 x 1 @ 3.5"));
    EXPECT_EQ(w->RzEdit1->text(), number);
    // The number shown and the single placeholder still belong together, so the sale could be
    // confirmed once its amounts are mended.
    EXPECT_EQ(placeholders(), number);
}

TEST_F(CashRegisterTest, AConfirmedSalePostsAndTheWindowStartsTheNext) {
    addCustomer("M01", "张三", "会员", "0.9", "10");
    // Differs from the address and phone in the customer's record. The saved sale is expected to
    // carry these, so the card entry that follows leaves them alone.
    w->KehuDizhi = QStringLiteral("东路1号");
    w->KehuLianxi = QStringLiteral("555");
    scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
    scan(QStringLiteral("商品编号"), QStringLiteral("P2"));
    setLine(0, "2", "8");
    w->FlatEdit1->setText(QStringLiteral("M01"));
    w->FlatEdit1KeyPressEnter(); // 0.9: 14.4 + 3.15
    w->FlatEdit3->setCurrentText(QStringLiteral("管理员"));
    const QString number = w->RzEdit1->text();
    ASSERT_FALSE(number.isEmpty());
    const LedgerInvariants ledgers(connection());
    // The question names the discounted total: 2 x 7.2 + 3.15 = 17.55.
    prompt.answerQuestion(true, QStringLiteral("实收金额：17.55\n确认无误吗？"));
    w->SpeedButton1Click();
    EXPECT_TRUE(ledgers.kept());

    // 进价总额 is 2 x 5 + 2 = 12 and 利润 is 17.55 - 12 = 5.55. 应收总额 is the sum at list prices, 2 x 8 +
    // 3.5 = 19.5. The two flags are -1 for true, and nothing is owed.
    EXPECT_EQ(
        row(QStringLiteral("SELECT 仓库, 客户名称, 客户编号, 客户地址, 联系方式, 业务员, 收款账户, 实收总额, 摘要, "
                           "已过账, 已清款, 欠款余额, 进价总额, 利润, 件数, 应收总额 FROM 销售记录表 WHERE 单号 = :p1"),
            {number}),
        QStringLiteral("本仓库|张三|M01|东路1号|555|管理员|现金|17.55|收银台销售|-1|-1|0|12|5.55|3|19.5"));
    // The inner query sorts the lines before they are joined, so the string follows the order in
    // which they were entered.
    EXPECT_EQ(row(QStringLiteral("SELECT group_concat(商品编号 || ':' || 数量 || ':' || 实价, ',') FROM "
                                 "(SELECT * FROM 销售记录明细表 WHERE 单号 = :p1 ORDER BY 编号)"),
                  {number}),
              QStringLiteral("P1:2.0:7.2,P2:1.0:3.15"));
    // Two pieces left the first lot and one the second, 10 - 2 and 10 - 1.
    EXPECT_EQ(row(QStringLiteral("SELECT group_concat(数量, ',') FROM (SELECT 数量 FROM 库存表 ORDER BY ID)")),
              QStringLiteral("8.0,9.0"));
    EXPECT_EQ(count(QStringLiteral("库存明细账"), QStringLiteral("分类 = '出库'")), 2);
    // 账户余额 is the balance after the sale: the fixture's 1000 plus 17.55.
    EXPECT_EQ(row(QStringLiteral("SELECT 类别, 单号, 收入总额, 账户余额, 操作账户 FROM 钱流明细账")),
              QStringLiteral("销售单|") + number + QStringLiteral("|17.55|1017.55|现金"));
    // The points grow by the amount received, from 10 to 10 + 17.55.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 积分 FROM 客户表 WHERE 客户编号 = 'M01'")), QStringLiteral("27.55"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("收银台销售 单号：") + number);

    // Cleared under a new number, with the walk-in customer.
    EXPECT_EQ(t().rowCount(), 0);
    // Clearing reserves the next number at once. The check after it shows that the new number is
    // the one placeholder left, the old row having become the sale.
    EXPECT_NE(w->RzEdit1->text(), number);
    EXPECT_EQ(placeholders(), w->RzEdit1->text());
    EXPECT_EQ(w->FlatEdit1->text(), QStringLiteral("0"));
    EXPECT_EQ(w->customerName(), QStringLiteral("临时客户"));
    // Has to be emptied with the customer, or the next sale would be saved with this one's
    // address.
    EXPECT_TRUE(w->KehuDizhi.isEmpty());
    EXPECT_EQ(w->FlatEdit4->text(), QStringLiteral("1.00"));
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("0"));
    EXPECT_EQ(w->LabelTotal->text(), QStringLiteral("共：0元"));
    EXPECT_EQ(w->LabelCount->text(), QStringLiteral("商品件数：0 件"));
}

TEST_F(CashRegisterTest, AFailedPostingKeepsTheSaleAndNeverPostsTwice) {
    scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
    const QString number = w->RzEdit1->text();
    // Spans both attempts, the one that fails and the one that succeeds, so a half-posted first
    // attempt would show up as well.
    const LedgerInvariants ledgers(connection());
    // The placeholder is gone (another session filled or released it).
    execute(QStringLiteral("DELETE FROM 销售记录表"));
    // The question is asked and answered before the missing placeholder is noticed, so the failure
    // comes from the posting and not from an earlier check.
    prompt.answerQuestion(true).expectMessage(SalePosting::placeholderMessage());
    w->SpeedButton1Click();
    EXPECT_EQ(count(QStringLiteral("销售记录表")), 0);
    EXPECT_EQ(count(QStringLiteral("销售记录明细表")), 0);
    EXPECT_EQ(count(QStringLiteral("钱流明细账")), 0);
    // The cashier keeps the list and the number and can confirm again without entering the goods a
    // second time.
    EXPECT_EQ(lines(), QStringLiteral("P1 x 1 @ 8"));
    EXPECT_EQ(w->RzEdit1->text(), number);

    // Confirmed again with a fresh reservation: posted once.
    w->FormActivate();
    // The activation above has reserved a number again, which gives the posting a placeholder to
    // fill.
    prompt.answerQuestion(true);
    w->SpeedButton1Click();
    EXPECT_EQ(count(QStringLiteral("销售记录表"), QStringLiteral("仓库 IS NOT NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("销售记录明细表")), 1);
    // 10 - 1 = 9. Had the failed attempt taken its piece out of stock too, 8 would be left.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :p1"), {apple}), QStringLiteral("9"));
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(CashRegisterTest, PrintingChoices) {
    f->TicketPort = QStringLiteral("LPT9"); // no device: any receipt attempt reports it
    // What decides about the receipt and what should come of it. An attempt to print shows itself
    // by the port's error message.
    struct PrintCase {
        bool noPrint;
        const char* autoPrint;
        int answer; // -1: no question; 0 No; 1 Yes
        bool printed;
    };
    // PosNoPrint rules out both the receipt and the question. Without it, 是 prints unasked and 否
    // asks first and prints on a yes.
    const PrintCase cases[] = {
        {true, "否", -1, false}, {false, "否", 0, false}, {false, "否", 1, true}, {false, "是", -1, true}};
    int sales = 0;
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(std::string(c.autoPrint) + (c.noPrint ? " no print" : ""));
        f->PosNoPrint = c.noPrint;
        f->AutoPrintTicket = QString::fromUtf8(c.autoPrint);
        scan(QStringLiteral("商品编号"), QStringLiteral("P2"));
        // Answers the confirmation itself. The question about the receipt comes after the posting,
        // so its answer is queued second.
        prompt.answerQuestion(true);
        if (c.answer >= 0)
            prompt.answerQuestion(c.answer == 1, QStringLiteral("操作完毕，是否打印小票吗？"));
        if (c.printed)
            prompt.expectMessage(QStringLiteral("打印小票出错，错误号：1"));
        w->SpeedButton1Click();
        // A receipt that cannot be printed leaves the sale posted and the window cleared.
        EXPECT_EQ(count(QStringLiteral("销售记录表"), QStringLiteral("仓库 IS NOT NULL")), ++sales);
        // The next case scans into an empty list. A line left over would be merged into and sold
        // again.
        EXPECT_EQ(t().rowCount(), 0);
    }
}

TEST_F(CashRegisterTest, ReceiptAndDrawerGoToThePort) {
    const QString fifo = folder() + QStringLiteral("/lp0");
    // A named pipe takes the place of the printer port, so that the bytes sent can be read back.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The reading end is opened before the sale, because opening a pipe for writing alone waits or
    // fails as long as nobody reads. O_NONBLOCK keeps this open() from waiting for a writer in
    // turn.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    f->TicketPort = fifo;
    f->PosNoPrint = false;
    f->AutoOpenQianxiang = true;
    f->TicketTop1 = QStringLiteral("欢迎光临");
    scan(QStringLiteral("商品编号"), QStringLiteral("P2"));
    const QString number = w->RzEdit1->text();
    // 10 paid for a pear at 3.5 gives the change of 6.5 looked for in the receipt.
    w->RzNumericEdit1->setText(QStringLiteral("10"));
    w->RzNumericEdit1KeyUp();
    prompt.answerQuestion(true);
    w->SpeedButton1Click();
    // The bytes wait in the pipe until the sale has returned. read() gives 0 once the writer has
    // closed and -1 when nothing is waiting, and both end the loop.
    QByteArray got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
        got.append(buffer, int(n));
    ::close(reader);
    EXPECT_TRUE(got.startsWith(QByteArray("\x1b\x40\x1c\x26")));
    // The receipt's text goes out in GBK, so the expected text has to be encoded before it is
    // compared with the raw bytes.
    EXPECT_TRUE(got.contains(Gbk::encode(QStringLiteral("欢迎光临\r\n"))));
    EXPECT_TRUE(got.contains(Gbk::encode(QStringLiteral("单号：") + number + QStringLiteral("\r\n"))));
    EXPECT_TRUE(got.contains(Gbk::encode(QStringLiteral("付款金额：10 元\r\n应找总额：6.5 元\r\n"))));
    // The length is given because the sequence contains zero bytes, at the first of which a plain
    // C string would end. Each of the two groups has 7 bytes.
    EXPECT_TRUE(got.endsWith(QByteArray("\x1b\x70\x00\x3c\xff\r\n\x1b\x70\x00\x11\x08\r\n", 14)));
    EXPECT_EQ(t().rowCount(), 0);
}

TEST_F(CashRegisterTest, TheReceiptTemplateTakesTheReceivedTotalNotThePayment) {
    scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
    setLine(0, "5", "8");
    // Above the fixture's floor of 0.5, so it is applied as typed.
    w->FlatEdit4->setText(QStringLiteral("0.8"));
    w->FlatEdit4Exit(); // 5 x 6.4 = 32 on a list total of 40
    w->RzNumericEdit1->setText(QStringLiteral("50"));
    w->RzNumericEdit1KeyUp();
    // Read before any confirmation, which would clear the boxes and the list the values come from.
    const ReceiptPrinting::TemplateReceipt r = w->templateReceipt();
    auto v = [&](const char* name) {
        // A name the receipt does not know becomes an empty string, so the comparison below fails
        // with that name shown.
        return ReceiptPrinting::templateVariable(r, *w->MemTableEh1, QString::fromUtf8(name)).value_or(QString());
    };
    // With 50 paid on a total of 32, both 本次总额 and 实收总额 give the 50 and 找零 gives 18. 应付总额 is the
    // list total of 40, 优惠 is 32 - 40 = -8, and the amount in words is that of the 32.
    const std::pair<const char*, QString> expected[] = {{"单号", w->RzEdit1->text()},
                                                        {"日期", QStringLiteral("2024-03-05")},
                                                        {"发货仓库", QStringLiteral("本仓库")},
                                                        {"应付总额", QStringLiteral("40")},
                                                        {"本次总额", QStringLiteral("50")},
                                                        {"实收总额", QStringLiteral("50")},
                                                        {"找零", QStringLiteral("18")},
                                                        {"折扣", QStringLiteral("0.8")},
                                                        {"购买单位", QStringLiteral("临时客户")},
                                                        {"优惠", QStringLiteral("-8")},
                                                        {"大写金额", QStringLiteral("叁拾贰元整")}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(v(name), value) << name;
}

// Esc and "清除此单" leave the window as a new sale finds it, a code typed but not yet
// entered included.
TEST_F(CashRegisterTest, EscapeAndClearEmptyTheSale) {
    addCustomer("M01", "张三", "会员", "0.9");
    // The second round starts from the window the first one cleared, so anything left behind by
    // Esc would also spoil the check of the button.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Esc" : "清除此单");
        scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
        w->FlatEdit1->setText(QStringLiteral("M01"));
        w->FlatEdit1KeyPressEnter();
        // Typed without Enter, so it is not a line yet and has to be emptied separately.
        w->RzButtonEdit2->setText(QStringLiteral("P2"));
        if (escape) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Sent to the code box, where the cashier's focus usually is, and not to the window.
            QApplication::sendEvent(w->RzButtonEdit2, &key);
        } else {
            w->FlatButton1Click();
        }
        EXPECT_EQ(t().rowCount(), 0);
        EXPECT_EQ(w->RzButtonEdit2->text(), QString());
        EXPECT_EQ(w->FlatEdit1->text(), QStringLiteral("0"));
        EXPECT_EQ(w->customerName(), QStringLiteral("临时客户"));
        EXPECT_EQ(w->FlatEdit4->text(), QStringLiteral("1.00"));
        EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("0"));
        // Clearing must not leave the old reservation behind: one placeholder remains, and it is
        // the number shown.
        EXPECT_EQ(placeholders(), w->RzEdit1->text());
    }
}

// Open across midnight with the date prefix: each reservation takes the day it is made on, so
// a number's prefix, its placeholder's 日期 and the sale's 日期 agree. A number reserved the
// day before is taken anew by the save, before its question.
TEST_F(CashRegisterTest, ReservationsAcrossMidnightTakeTheNewDay) {
    // Puts the day in front of the counter. With four digits, the first number of 30 November 2026
    // is 261130 followed by 0001.
    f->DanhaoWithDate = true;
    const auto headers = [this] {
        // One entry for each row in the order of saving. A row without a warehouse is shown as 预留,
        // so a reservation and a posted sale can be told apart in one string.
        return scalar(QStringLiteral("SELECT group_concat(单号 || '|' || 日期 || '|' || COALESCE(仓库, '预留'), ',') "
                                     "FROM (SELECT * FROM 销售记录表 ORDER BY 编号)"));
    };
    // Sells one apple at 8. The expected question has the default customer's full price in it.
    const auto sell = [this] {
        scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
        prompt.answerQuestion(true, QStringLiteral("实收金额：8\n确认无误吗？"));
        w->SpeedButton1Click();
    };
    // Each case is something the cashier may do after midnight with a number reserved before it,
    // and the rows that must be there afterwards. The sale leaves two: itself under the new day's
    // first number and the reservation made by the clearing that follows.
    const struct {
        const char* occasion;
        std::function<void()> run;
        const char* after;
    } cases[] = {
        {"activation", [this] { w->FormActivate(); }, "2612010001|2026-12-01|预留"},
        {"清除此单", [this] { w->FlatButton1Click(); }, "2612010001|2026-12-01|预留"},
        {"Esc",
         [this] {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(w->RzButtonEdit2, &key);
         },
         "2612010001|2026-12-01|预留"},
        {"a sale and the clearing after it", sell, "2612010001|2026-12-01|本仓库,2612010002|2026-12-01|预留"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.occasion);
        // Empties the table so that each case counts from 0001 again.
        execute(QStringLiteral("DELETE FROM 销售记录表"));
        Clock::set(QDateTime(QDate(2026, 11, 30), QTime(23, 59)));
        // Reserves while the clock still shows the old day. The clock is moved before the case
        // runs, so the window holds yesterday's number at that moment.
        w->FormShow();
        EXPECT_EQ(headers(), QStringLiteral("2611300001|2026-11-30|预留"));
        Clock::set(QDateTime(QDate(2026, 12, 1), QTime(0, 1)));
        c.run();
        EXPECT_EQ(headers(), QString::fromUtf8(c.after));
        // The last entry is the current reservation and its first field the number, which the box
        // must show: 2612010002 after a sale, 2612010001 in the other cases.
        EXPECT_EQ(w->RzEdit1->text(), QString::fromUtf8(c.after).section(u',', -1).section(u'|', 0, 0));
    }

    // A sale before midnight and one after: each day counts its own.
    execute(QStringLiteral("DELETE FROM 销售记录表"));
    // The sale among the cases above has already booked a receipt of money, which would otherwise
    // turn up in the last check.
    execute(QStringLiteral("DELETE FROM 钱流明细账"));
    Clock::set(QDateTime(QDate(2026, 11, 30), QTime(23, 59)));
    w->FormShow();
    sell();
    Clock::set(QDateTime(QDate(2026, 12, 1), QTime(0, 1)));
    // The clearing after the first sale has reserved another number under 30 November. This sale
    // drops it, and no row of it remains among the three expected below.
    sell();
    EXPECT_EQ(headers(), QStringLiteral("2611300001|2026-11-30|本仓库,2612010001|2026-12-01|本仓库,"
                                        "2612010002|2026-12-01|预留"));
    // The cash ledger has to agree with the sales: the same number and the same day on both sides
    // of midnight.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(单号 || '|' || 日期, ',') FROM "
                                    "(SELECT * FROM 钱流明细账 ORDER BY 编号)")),
              QStringLiteral("2611300001|2026-11-30,2612010001|2026-12-01"));
}

TEST_F(CashRegisterTest, ShowSettingsAndTheNumberThroughTheWindowsLife) {
    execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('客户名称', '散客')"));
    // A second account shows that the register picks 现金 and not simply whatever account there is.
    execute(QStringLiteral("INSERT INTO 现金银行表 (帐号名称, 金额) VALUES ('银行', 0)"));
    // The lookup column is remembered in the database, so it must be changed before FormShow()
    // reads it.
    execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = '助记码' WHERE 类别 = '收银台查询方式'"));
    f->PosShowDanjia = true;
    f->PosShowZhekou = false;
    f->PosShowTiaoma = true;
    f->PosEditPaid = false;
    f->MinDiscount = QStringLiteral("0.85");
    w->FormShow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("收银台 发货仓库为：本仓库"));
    // The 散客 row inserted above replaces 临时客户, which the other tests see because they have no such
    // row.
    EXPECT_EQ(w->customerName(), QStringLiteral("散客"));
    EXPECT_EQ(w->PosZhanghu, QStringLiteral("现金"));
    EXPECT_EQ(w->RzComboBox1->currentText(), QStringLiteral("助记码"));
    EXPECT_EQ(w->FlatEdit3->currentText(), f->LoginName);
    EXPECT_EQ(w->FlatEdit4->toolTip(), QStringLiteral("0.85"));
    // Follows from PosEditPaid being off: the total is then shown but cannot be typed over.
    EXPECT_FALSE(w->FlatEdit25->isEnabled());
    EXPECT_EQ(w->RzDateTimeEdit1->date(), QDate(2024, 3, 5));
    for (auto [field, visible] : {std::pair{"danjia", true}, std::pair{"zhekou", false}, std::pair{"tiaoma", true}})
        EXPECT_EQ(w->DBGridEh1->isColumnVisible(w->DBGridEh1->columnByField(QString::fromUtf8(field))), visible)
            << field;
    // Grid and list are locked separately, and both have to be checked: one governs typing in the
    // cells, the other whether the data accepts it.
    EXPECT_TRUE(w->DBGridEh1->isReadOnly());
    EXPECT_FALSE(w->MemTableEh1->isEditable());
    // Direct editing opens the cells for typing.
    f->PosDirectEdit = true;
    w->FormShow();
    EXPECT_FALSE(w->DBGridEh1->isReadOnly());
    EXPECT_TRUE(w->MemTableEh1->isEditable());

    // The lookup column is written back when its box is left.
    w->RzComboBox1->setCurrentIndex(w->RzComboBox1->findText(QStringLiteral("条码")));
    w->RzComboBox1Exit();
    // Read from the table and not from the box, since the next opening takes the column from
    // there.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别 = '收银台查询方式'")),
              QStringLiteral("条码"));

    // One placeholder at a time: each activation and each clear reserves anew; closing
    // releases it.
    const QString first = w->RzEdit1->text();
    EXPECT_EQ(placeholders(), first);
    w->FormActivate();
    // The activation has reserved again, and the earlier placeholder must be gone with it, or
    // unused numbers would pile up.
    EXPECT_EQ(placeholders(), w->RzEdit1->text());
    scan(QStringLiteral("条码"), QStringLiteral("6901"));
    w->FlatButton1Click();
    EXPECT_EQ(t().rowCount(), 0);
    // Counts the whole table: the cleared sale left no row of its own, just the new reservation.
    EXPECT_EQ(count(QStringLiteral("销售记录表")), 1);
    w->FormClose();
    EXPECT_EQ(count(QStringLiteral("销售记录表")), 0);
}

TEST_F(CashRegisterTest, AmountBoxesTakeDigitsAndThePointOnly) {
    w->RzNumericEdit1->clear();
    for (const char* typed : {"1", "a", "2", ".", "-", "5", ","}) {
        // The event has no key code, just its text, so the box has to judge by the character.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(typed));
        QApplication::sendEvent(w->RzNumericEdit1, &press);
    }
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QApplication::sendEvent(w->RzNumericEdit1, &backspace);
    EXPECT_EQ(w->RzNumericEdit1->text(), QStringLiteral("12.5"));
    // Enter there confirms.
    prompt.expectMessage(QStringLiteral("商品列表不能为空，请添加商品"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The list is empty, and the refusal expected for that shows that Enter reached the
    // confirmation.
    QApplication::sendEvent(w->RzNumericEdit1, &enter);
}

TEST_F(CashRegisterTest, EveryLineShownFollowsItsValues) {
    // The columns are looked up by field name because their position in the grid is not fixed by
    // this test.
    const int xiaoji = w->DBGridEh1->columnByField(QStringLiteral("xiaoji"));
    const int shijia = w->DBGridEh1->columnByField(QStringLiteral("shijia"));
    RedrawSpy redraw(*w->DBGridEh1);
    // The same barcode twice: one line of 2, its 小计 drawn again with its 数量.
    scan(QStringLiteral("条码"), QStringLiteral("6901"));
    scan(QStringLiteral("条码"), QStringLiteral("6902"));
    // Forgets the drawing caused by the first two scans, so that what is seen next belongs to the
    // third one.
    redraw.clear();
    scan(QStringLiteral("条码"), QStringLiteral("6901"));
    // The merge changes the quantity, but 小计 is derived from it. A cell that is not drawn again
    // would go on showing 8 while the list already says 16.
    EXPECT_TRUE(redraw.covers(0, xiaoji));
    EXPECT_EQ(w->DBGridEh1->cellText(0, xiaoji), QStringLiteral("16"));
    // The footer adds up 16 and 3.5. It has to agree with the total box, which is filled
    // separately.
    EXPECT_EQ(w->DBGridEh1->footerValue(xiaoji), QStringLiteral("19.5"));
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("19.5"));

    // The stock picker adds to a line that is not the current one.
    w->DBGridEh1->setCurrentRow(1);
    // Row 1 is current now, while the apples to be added to are in row 0.
    auto* picker = Forms::get<TSelectProduct2Tabel>();
    picker->open();
    picker->Edit1->setText(QStringLiteral("苹果"));
    picker->FlatButton1Click();
    // One lot matches 苹果, so the picker's current record is the apple lot and needs no choosing.
    ASSERT_EQ(picker->ADOQuery1->RecordCount(), 1);
    redraw.clear();
    picker->FlatButton2Click();
    EXPECT_EQ(lines(), QStringLiteral("P1 x 3 @ 8, P2 x 1 @ 3.5"));
    EXPECT_TRUE(redraw.covers(0, xiaoji));

    // A member discount reprices every line.
    redraw.clear();
    // Equal to the floor, so it is applied in full: 3.5 becomes 1.75 and 8 becomes 4.
    w->FlatEdit4->setText(QStringLiteral("0.5"));
    w->FlatEdit4Exit();
    for (int r : {0, 1}) {
        // Both the price and the 小计 must be drawn again, on the current row as well as on the
        // other.
        EXPECT_TRUE(redraw.covers(r, shijia)) << r;
        EXPECT_TRUE(redraw.covers(r, xiaoji)) << r;
    }
    EXPECT_EQ(w->DBGridEh1->cellText(1, xiaoji), QStringLiteral("1.75"));
}

TEST_F(CashRegisterTest, DirectEditingTypesTheCellsAndChangesNothingElse) {
    f->PosDirectEdit = true;
    // Shows the discount column, which makes it the next cell the editor can move to.
    f->PosShowZhekou = true;
    w->FormShow();
    scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
    w->open();
    // Focus and typed keys reach a widget reliably only when its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTableView* v = w->DBGridEh1->view();
    v->setFocus();
    // Typing starts in the quantity cell. The 3 must replace the 1 there instead of being added to
    // it.
    v->setCurrentIndex(v->model()->index(0, w->DBGridEh1->columnByField(QStringLiteral("shuliang"))));
    QTest::keyClicks(v, QStringLiteral("3"));
    // Enter commits 数量 and opens 折扣, the next editable cell, with the line's discount.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Lets the events raised by the commit run, so that the next cell's editor is open before the
    // focus is looked at.
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // Without an open editor the focus would be on the grid, and the cast would give null.
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("1"));
    w->RzButtonEdit2->setFocus(); // leaving the grid commits the open cell as it is
    QApplication::processEvents();
    // Passing through the discount cell without typing must neither alter the discount nor reprice
    // the line: 3 x 8 = 24.
    EXPECT_EQ(lines(), QStringLiteral("P1 x 3 @ 8"));
    EXPECT_EQ(t().text(0, QStringLiteral("zhekou")), QStringLiteral("1"));
    EXPECT_EQ(w->DBGridEh1->cellText(0, w->DBGridEh1->columnByField(QStringLiteral("xiaoji"))), QStringLiteral("24"));
    EXPECT_EQ(w->FlatEdit25->text(), QStringLiteral("24"));
}

TEST_F(CashRegisterTest, TheScannersCodesLandInTheCodeBox) {
    // The codes typed below are barcodes, so the window has to open with that lookup column.
    execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = '条码' WHERE 类别 = '收银台查询方式'"));
    w->open(); // the first opening of the session
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_EQ(QApplication::focusWidget(), w->RzButtonEdit2) << "on opening";
    // Sent to whatever has the focus and not to the code box by name, because a scanner works in
    // the same way.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6901"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(lines(), QStringLiteral("P1 x 1 @ 8"));
    // After every clearing: the button, Esc, and a confirmed sale.
    w->FlatEdit1->setFocus();
    // The focus was put into the card box first. Clearing has to bring it back, or the next scan
    // would land there as a customer number.
    w->FlatButton1Click();
    EXPECT_EQ(QApplication::focusWidget(), w->RzButtonEdit2);
    w->FlatEdit1->setFocus();
    QTest::keyClick(w->FlatEdit1, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), w->RzButtonEdit2);
    scan(QStringLiteral("条码"), QStringLiteral("6901"));
    // Confirming usually starts from the payment box, so this is the focus the cleared window has
    // to take back.
    w->RzNumericEdit1->setFocus();
    prompt.answerQuestion(true);
    w->SpeedButton1Click();
    // The two sales cleared before were never posted, so one line is saved.
    EXPECT_EQ(count(QStringLiteral("销售记录明细表")), 1);
    EXPECT_EQ(QApplication::focusWidget(), w->RzButtonEdit2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6902"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(lines(), QStringLiteral("P2 x 1 @ 3.5"));
}

// However the focus reaches an amount box, what the box proposes is selected and the first
// digit typed replaces it: three lines total 30, 100 typed.
TEST_F(CashRegisterTest, TypingInAnAmountBoxReplacesWhatItProposes) {
    addLot("P3", "桃", "6903", "TA", "10", "18.5");
    // A discount of 1 leaves the prices alone, so the total is still 30 after this customer has
    // been chosen.
    addCustomer("C01", "甲店", "批发", "1");
    auto* picker = Forms::get<TSelectKeHuForm>();
    QTableView* grid = w->DBGridEh1->view();
    // Asked anew each time, since the focus moves with the keys.
    const auto focused = [] { return QApplication::focusWidget(); };
    const auto key = [&](int k) { QTest::keyClick(focused(), Qt::Key(k)); };
    // Down from the code box into the lines, then Down until past the last line.
    const auto downPastTheLines = [&] {
        w->RzButtonEdit2->setFocus();
        key(Qt::Key_Down);
        ASSERT_EQ(focused(), grid);
        // Counts to 5 at most, so a focus that never leaves the grid fails the test instead of
        // hanging it. An open cell editor is a child of the grid and counts as being inside it.
        for (int i = 0; i < 5 && (focused() == grid || grid->isAncestorOf(focused())); ++i)
            key(Qt::Key_Down);
    };
    const auto fromDiscount = [&](int k) {
        // The step is built now and run later, when the parameter is gone, so k is captured by
        // copy while the rest is captured by reference.
        return [&, k] {
            w->FlatEdit4->setFocus();
            key(k);
        };
    };
    // A customer chosen in the picker that the card box's button opens (the click puts the
    // focus into the card box), then Down until the box.
    const auto throughThePicker = [&](QLineEdit* box) {
        return [&, box] {
            QToolButton* button = w->FlatEdit1->findChild<QToolButton*>();
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
            ASSERT_EQ(picker->ADOQuery1->asString(QStringLiteral("客户编号")), QStringLiteral("C01"));
            QTest::mouseClick(picker->FlatButton2, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            EXPECT_EQ(w->customerName(), QStringLiteral("甲店"));
            // The picker must hand the focus back to the card box it was opened from. The Down
            // keys below start there.
            ASSERT_EQ(focused(), w->FlatEdit1);
            // Stops as soon as the box has the focus. The number of steps differs because the
            // total box takes part when it is editable.
            for (int i = 0; i < 3 && focused() != box; ++i)
                key(Qt::Key_Down);
        };
    };
    const auto click = [&](QLineEdit* box) {
        return [&, box] {
            // Takes the focus elsewhere first, so that the click really brings it in.
            w->RzButtonEdit2->setFocus();
            // Near the left edge, a plain click would put the cursor in front of the text, and
            // typing 100 would then give 10030. Selecting the proposal prevents that.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, box->height() / 2));
        };
    };
    // One way of reaching a box under given settings, with the three amounts expected after 100
    // has been typed there.
    struct WayIn {
        const char* name;
        bool directEdit;
        bool editPaid;
        QLineEdit* box;
        std::function<void()> reach;
        const char* total;
        const char* payment;
        const char* change;
    };
    QLineEdit* const payment = w->RzNumericEdit1;
    QLineEdit* const total = w->FlatEdit25;
    // 100 in the payment box leaves the total at 30 and gives 70 change. 100 in the total box
    // takes the payment along, so the change is 0.
    const WayIn ways[] = {
        {"Down past the last line", false, false, payment, downPastTheLines, "30", "100", "70"},
        {"Down past the last line, typing in the cells", true, false, payment, downPastTheLines, "30", "100", "70"},
        {"Down past the last line while a cell is typed", true, false, payment,
         [&] {
             w->RzButtonEdit2->setFocus();
             key(Qt::Key_Down);
             // Types into the last line's quantity, so that the next Down has no line left to go
             // to. The 1 typed equals the quantity already there and keeps the total at 30.
             grid->setCurrentIndex(grid->model()->index(2, w->DBGridEh1->columnByField(QStringLiteral("shuliang"))));
             QTest::keyClicks(grid, QStringLiteral("1"));
             ASSERT_NE(focused(), grid);
             key(Qt::Key_Down);
         },
         "30", "100", "70"},
        {"Tab from the discount box", false, false, payment, fromDiscount(Qt::Key_Tab), "30", "100", "70"},
        {"Down from the discount box", false, false, payment, fromDiscount(Qt::Key_Down), "30", "100", "70"},
        {"after a card entry", false, false, payment,
         [&] {
             w->FlatEdit1->setFocus();
             w->FlatEdit1->selectAll();
             QTest::keyClicks(w->FlatEdit1, QStringLiteral("C01"));
             key(Qt::Key_Return);
             EXPECT_EQ(w->customerName(), QStringLiteral("甲店"));
             // The first Down goes from the card box to the discount box and the second to the
             // payment box, because the total is disabled in this case.
             key(Qt::Key_Down);
             key(Qt::Key_Down);
         },
         "30", "100", "70"},
        {"after the customer picker", false, false, payment, throughThePicker(payment), "30", "100", "70"},
        {"a click", false, false, payment, click(payment), "30", "100", "70"},
        {"Down past the last line, total editable", false, true, payment, downPastTheLines, "30", "100", "70"},
        {"Tab through the editable total", false, true, payment,
         [&] {
             w->FlatEdit4->setFocus();
             // The first Tab reaches the editable total and the second leaves it again. Passing
             // through selects the proposal but must not change it.
             key(Qt::Key_Tab);
             key(Qt::Key_Tab);
         },
         "30", "100", "70"},
        {"the editable total, after the customer picker", false, true, payment, throughThePicker(payment), "30", "100",
         "70"},
        {"total: Tab from the discount box", false, true, total, fromDiscount(Qt::Key_Tab), "100", "100", "0"},
        {"total: Down from the discount box", false, true, total, fromDiscount(Qt::Key_Down), "100", "100", "0"},
        {"total: after the customer picker", false, true, total, throughThePicker(total), "100", "100", "0"},
        {"total: a click", false, true, total, click(total), "100", "100", "0"},
    };
    for (const WayIn& c : ways) {
        SCOPED_TRACE(c.name);
        // The settings are applied when the window opens, so it is closed between the cases. The
        // first case finds it not yet open.
        if (w->isVisible()) {
            w->close();
            ASSERT_FALSE(w->isVisible());
        }
        f->PosDirectEdit = c.directEdit;
        f->PosEditPaid = c.editPaid;
        w->open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        for (const char* code : {"P1", "P2", "P3"})
            scan(QStringLiteral("商品编号"), QString::fromLatin1(code));
        // 8 + 3.5 + 18.5. Checked before the box is reached, so that a wrong starting point is not
        // mistaken for a fault in typing.
        ASSERT_EQ(w->FlatEdit25->text(), QStringLiteral("30"));
        ASSERT_EQ(w->RzNumericEdit1->text(), QStringLiteral("30"));
        c.reach();
        ASSERT_EQ(focused(), c.box);
        QTest::keyClicks(c.box, QStringLiteral("100"));
        EXPECT_EQ(w->FlatEdit25->text(), QString::fromLatin1(c.total));
        EXPECT_EQ(w->RzNumericEdit1->text(), QString::fromLatin1(c.payment));
        EXPECT_EQ(w->FlatEdit27->text(), QString::fromLatin1(c.change));
        // No digit has ended up in a cell, and the typed amount has not altered the lines.
        EXPECT_EQ(lines(), QStringLiteral("P1 x 1 @ 8, P2 x 1 @ 3.5, P3 x 1 @ 18.5"));
    }
}

// Down moves on as Tab does from every box of the window, the read-only number box and the
// drop-downs included (whose own Down would step through their items), but not from a button.
TEST_F(CashRegisterTest, DownMovesOnAsTab) {
    // A disabled box cannot take the focus, so the total has to be editable to be part of the row.
    f->PosEditPaid = true;
    w->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // The type of the list is spelled out because the boxes are of different classes, from which
    // the compiler could not deduce one.
    for (QWidget* box : std::initializer_list<QWidget*>{w->RzEdit1, w->FlatEdit3, w->RzComboBox1, w->FlatEdit1,
                                                        w->FlatEdit4, w->FlatEdit25, w->RzNumericEdit1}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setFocus();
        // Tab is tried first to learn where it leads. Down from the same box is then compared with
        // that, so the test holds no tab order of its own.
        QTest::keyClick(box, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        ASSERT_NE(next, box);
        box->setFocus();
        // Read before Down is pressed, to show that neither drop-down has stepped to another item.
        const QString mode = w->RzComboBox1->currentText();
        const QString salesperson = w->FlatEdit3->currentText();
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), next);
        EXPECT_EQ(w->RzComboBox1->currentText(), mode);
        EXPECT_EQ(w->FlatEdit3->currentText(), salesperson);
    }
    // On a button Down leaves the focus where it is (Qt's buttons would pass it on).
    for (QWidget* button : std::initializer_list<QWidget*>{w->SpeedButton2, w->FlatButton1, w->SpeedButton1}) {
        SCOPED_TRACE(button->objectName().toStdString());
        button->setFocus();
        // Makes sure the button took the focus at all; otherwise the check after the key would say
        // nothing about Down.
        ASSERT_EQ(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), button);
    }
}

// The receipt carries the payment and the change as the boxes show them after typing; the
// sale is posted with its total.
TEST_F(CashRegisterTest, TheReceiptPrintsThePaymentTypedAndItsChange) {
    // Set up before the sale, so that the receipt has a reader by the time it is written.
    Fifo port(folder() + QStringLiteral("/lp0"));
    f->TicketPort = folder() + QStringLiteral("/lp0");
    f->PosNoPrint = false;
    addLot("P3", "桃", "6903", "TA", "10", "18.5");
    w->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    for (const char* code : {"P1", "P2", "P3"})
        scan(QStringLiteral("商品编号"), QString::fromLatin1(code));
    const QString number = w->RzEdit1->text();
    // Enters the grid from the code box. Of the three Downs that follow, two reach the second and
    // third line and the last leaves for the payment box.
    QTest::keyClick(w->RzButtonEdit2, Qt::Key_Down);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), w->RzNumericEdit1);
    QTest::keyClicks(w->RzNumericEdit1, QStringLiteral("100"));
    // Taken while 100 and 70 are still in the boxes, since the confirmation clears them.
    const ReceiptPrinting::TemplateReceipt r = w->templateReceipt();
    for (const auto& [name, value] : {std::pair{"本次总额", "100"}, {"找零", "70"}})
        EXPECT_EQ(ReceiptPrinting::templateVariable(r, *w->MemTableEh1, QString::fromUtf8(name)),
                  QString::fromUtf8(value))
            << name;
    prompt.answerQuestion(true, QStringLiteral("实收金额：30\n确认无误吗？"));
    // Enter in the payment box confirms. The question speaks of the total of 30, not of the 100
    // handed over.
    QTest::keyClick(w->RzNumericEdit1, Qt::Key_Return);
    EXPECT_EQ(row(QStringLiteral("SELECT 实收总额, 已清款, 欠款余额 FROM 销售记录表 WHERE 单号 = :p1"), {number}),
              QStringLiteral("30|-1|0"));
    // The account grows by the total, 1000 + 30. Booking the payment would have counted the 70 of
    // change as income.
    EXPECT_EQ(row(QStringLiteral("SELECT 收入总额, 账户余额 FROM 钱流明细账 WHERE 单号 = :p1"), {number}),
              QStringLiteral("30|1030"));
    const QByteArray printed = port.readAll();
    EXPECT_TRUE(printed.contains(Gbk::encode(QStringLiteral("付款金额：100 元\r\n应找总额：70 元\r\n"))))
        << Gbk::decode(printed).toStdString();
    // Cleared for the next sale, so the 100 cannot carry over to another customer.
    EXPECT_EQ(w->RzNumericEdit1->text(), QStringLiteral("0"));
}
