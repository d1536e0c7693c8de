// The purchase return window: its show step and reachability, quick entry and the picker,
// the amount, the checks before anything is written, the posting through the save frame,
// the whole-document deletion with its right and backup, and the return started from the
// purchase view.
#include "PurchaseFixture.h"

#include "core/frames/LotLineMapping.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridModel.h"
#include "purchasing/PurchaseReturnPosting.h"
#include "purchasing/TJinHuoManger.h"
#include "purchasing/TJinHuoTuiBox.h"
#include "purchasing/TLookJinHuoDan.h"
#include "purchasing/TSales_SelectPro.h"
#include "support/LedgerInvariants.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

const QString kDone = QStringLiteral("操作完成。");
const QString kBackedUp = QStringLiteral("已备份数据库,确定后开始操作。");

// SetUp only fetches the window. A test shows it by the menu, by open() or from the purchase view,
// and that show step reserves the return number.
class ReturnWindowTest : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        w = Forms::get<TJinHuoTuiBox>();
    }
    // Each lot holds 10 pieces at price 8 and member price 7 under one barcode, 6901. since is the
    // 入库时间 that decides which lot counts as oldest.
    qint64 addLot(const char* code, const char* warehouse, int jinjia, const char* since) {
        execute(QStringLiteral("INSERT INTO 库存表 (商品编号, 品名, 条码, 仓库, 数量, 进价, 单价, 会员价, 入库时间) "
                               "VALUES (:p1, '货', '6901', :p2, 10, :p3, 8, 7, :p4)"),
                {QString::fromUtf8(code), QString::fromUtf8(warehouse), jinjia, QString::fromUtf8(since)});
        return scalar(QStringLiteral("SELECT MAX(ID) FROM 库存表")).toLongLong();
    }
    void quickEntry(const char* column, const char* code) {
        w->RzComboBox1->setCurrentIndex(w->RzComboBox1->findText(QString::fromUtf8(column)));
        w->RzButtonEdit2->setText(QString::fromUtf8(code));
        w->RzButtonEdit2ButtonClick();
    }
    // Columns come back joined with "|", an empty one as nothing between two bars, as with a
    // return that names no purchase.
    QString header(const QString& number) {
        return row(
            QStringLiteral("SELECT 商号, 商名, 退货仓库, 操作账户, 进货单号, 件数, 金额, 退款, 运费, 采购员 FROM "
                           "采购退货表 WHERE 单号 = :p1"),
            {number});
    }
    // Counts returns reserved but not posted. The tests expect exactly one while the window is in
    // use, after a success as well as after a refusal.
    int placeholders() { return count(QStringLiteral("采购退货表"), QStringLiteral("退货仓库 IS NULL")); }
    TJinHuoTuiBox* w = nullptr;
};

} // namespace

TEST_F(ReturnWindowTest, OpensFromTheMainWindowAndPostsTheLinesEntered) {
    QAction* entry = f->menuItem(QStringLiteral("MenuItem4"));
    ASSERT_TRUE(entry);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    ASSERT_TRUE(w->isVisible());
    const QString number = w->RzEdit1->text();
    // Showing the window already stores its number as a row without 退货仓库; posting later fills that
    // row.
    EXPECT_EQ(count(QStringLiteral("采购退货表"), QStringLiteral("退货仓库 IS NULL AND 单号 = '") + number + "'"), 1);
    EXPECT_EQ(w->DBLookupComboboxEh1->currentText(), "G01");
    EXPECT_EQ(w->FlatDBEdit1->text(), "甲商行");
    EXPECT_EQ(w->FlatComboBox5->currentText(), "本仓库");
    EXPECT_EQ(w->FlatComboBox1->currentText(), "现金");
    EXPECT_EQ(w->FlatComboBox3->currentText(), f->LoginName);
    EXPECT_EQ(w->Label2->text(), f->LoginName);
    EXPECT_EQ(w->RzComboBox1->currentText(), "商品编号");
    EXPECT_TRUE(w->RzCheckBox2->isChecked());
    EXPECT_FALSE(w->RzCheckBox1->isChecked());

    // Quick entry takes the oldest lot of the return warehouse, a new line every time.
    f->DingdanPriceCol = QStringLiteral("会员价");
    // The oldest P1 lot of all lies in 二仓 and must be passed over, as only the return warehouse
    // counts.
    addLot("P1", "二仓", 5, "2023-12-01");
    const qint64 newer = addLot("P1", "本仓库", 5, "2024-01-02");
    const qint64 older = addLot("P1", "本仓库", 5, "2024-01-01");
    const qint64 pear = addLot("P2", "本仓库", 3, "2024-01-01");
    quickEntry("条码", "6901");
    // The same barcode again gives a second line on the same lot instead of raising the first
    // line's quantity.
    quickEntry("条码", "6901");
    quickEntry("商品编号", "P2");
    quickEntry("条码", "0000"); // no match: nothing, nothing said
    EXPECT_TRUE(w->RzButtonEdit2->text().isEmpty());
    const LineTable& t = *w->MemTableEh1;
    ASSERT_EQ(t.rowCount(), 3);
    ASSERT_EQ(t.get(0, QStringLiteral("ID")).toLongLong(), older);
    EXPECT_EQ(t.get(1, QStringLiteral("ID")).toLongLong(), older);
    EXPECT_EQ(t.get(2, QStringLiteral("ID")).toLongLong(), pear);
    // danjia follows the column named in DingdanPriceCol, here 会员价 with 7, not the 单价 of 8.
    EXPECT_EQ(t.number(0, QStringLiteral("danjia")), Currency::fromInt(7));
    EXPECT_EQ(t.number(0, QStringLiteral("shijia")), Currency::fromInt(5));
    EXPECT_EQ(t.text(0, QStringLiteral("cangku")), "本仓库");

    // The amount: 进价 × 数量 of every line less the freight; 5 × 2 + 3 × 1 − 1 = 12.
    DBGridEh* g = w->DBGridEh1;
    // Edits through the grid's model, as typing in the cell would. 5 × 2 + 5 × 1 + 3 × 1 = 18.
    ASSERT_TRUE(g->model()->setData(g->model()->index(0, g->columnByField(QStringLiteral("shuliang"))),
                                    QStringLiteral("2"), Qt::EditRole));
    EXPECT_EQ(w->RzNumericEdit1->number(), Currency::fromInt(18)); // a saved line recalculates
    w->MemTableEh1->setCurrentRow(1);
    // Removes the second P1 line, the current one, so 18 - 5 = 13.
    w->ToolButton8Click(); // 删除商品, then the amount
    EXPECT_EQ(w->RzNumericEdit1->number(), Currency::fromInt(13));
    // The freight is set from code, so the recalculation is asked for directly: 13 - 1 = 12.
    w->DBNumberEditEh1->setValue(Currency::fromInt(1));
    w->RecalculateAmount();
    EXPECT_EQ(w->RzNumericEdit1->number(), Currency::fromInt(12));

    const LedgerInvariants ledgers(connection());
    // Prompts must be scripted before the click, since they are answered inside it. The question
    // quotes the box's own text: 12.000 after a recalculation, where an amount carried over from a
    // purchase reads 100.
    prompt.answerQuestion(true, QStringLiteral("退款金额为：12.000，确认无误吗?")).expectMessage(kDone);
    w->SpeedButton1Click();
    EXPECT_TRUE(ledgers.kept());
    // 2 + 1 = 3 pieces; the empty field is the purchase number, -1 the refund and the 1 after it
    // the freight.
    EXPECT_EQ(header(number), "G01|甲商行|本仓库|现金||3|12|-1|1|" + f->LoginName);
    EXPECT_EQ(lotQuantity(older), "8");
    EXPECT_EQ(lotQuantity(newer), "10");
    EXPECT_EQ(lotQuantity(pear), "9");
    EXPECT_DOUBLE_EQ(cash(), 1012);
    // Cleared for the next return under a new number.
    EXPECT_NE(w->RzEdit1->text(), number);
    // Saving has already reserved the following number, so one unposted row exists again.
    EXPECT_EQ(placeholders(), 1);
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_EQ(w->RzNumericEdit1->number(), Currency());

    // The posted number again (a second confirmation of the same return) posts nothing.
    const QString next = w->RzEdit1->text();
    // Puts the used number back while the row for next stays reserved. post finds no unfilled row
    // under it, and its message reaches the user only after the confirming question.
    w->RzEdit1->setText(number);
    quickEntry("商品编号", "P2");
    const LedgerInvariants again(connection());
    prompt.answerQuestion(true).expectMessage(PurchaseReturnPosting::placeholderMessage());
    w->SpeedButton1Click();
    EXPECT_TRUE(again.kept());
    EXPECT_EQ(lotQuantity(pear), "9");
    EXPECT_EQ(count(QStringLiteral("采购退货明细表")), 2);
    EXPECT_EQ(count(QStringLiteral("采购退货表"), QStringLiteral("单号 = '") + next + "'"), 1);
}

TEST_F(ReturnWindowTest, RefusedInputWritesNothing) {
    w->open();
    addLot("P1", "本仓库", 5, "2024-01-01");
    // set spoils one field of an otherwise valid return, and script arms the one prompt that must
    // answer it. A freight of one blank counts as empty, 1.2.3 as no number. The last two cases
    // are questions answered with No.
    const struct Case {
        const char* what;
        std::function<void()> set;
        std::function<void()> script;
    } cases[] = {
        {"warehouse", [&] { w->FlatComboBox5->setCurrentIndex(-1); },
         [&] { prompt.expectMessage(QStringLiteral("仓库不能为空!")); }},
        {"account", [&] { w->FlatComboBox1->setCurrentIndex(-1); },
         [&] { prompt.expectMessage(QStringLiteral("操作账户不能为空!")); }},
        {"freight", [&] { w->DBNumberEditEh1->setText(QStringLiteral(" ")); },
         [&] { prompt.expectMessage(QStringLiteral("运费不能为空!")); }},
        {"amount", [&] { w->RzNumericEdit1->setText(QStringLiteral("1.2.3")); },
         [&] { prompt.expectMessage(QStringLiteral("金额必须是数字!")); }},
        {"no lines", [&] { w->MemTableEh1->clear(); },
         [&] { prompt.answerQuestion(false, QStringLiteral("商品列表为空,是否忽略?")); }},
        {"no refund, No", [&] { w->RzCheckBox2->setChecked(false); },
         [&] { prompt.answerQuestion(false, QStringLiteral("不进行退款操作，确认无误吗?")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings the window back to its starting fields, so the change made by one case cannot
        // reach the next.
        w->ToolButton2Click();
        w->FormShow();
        w->RzCheckBox2->setChecked(true);
        // With a valid line in place, only the case's own change can stop the posting.
        quickEntry("商品编号", "P1");
        c.set();
        c.script();
        const LedgerInvariants ledgers(connection());
        w->SpeedButton1Click();
        EXPECT_TRUE(ledgers.kept());
        EXPECT_EQ(count(QStringLiteral("采购退货明细表")), 0);
        EXPECT_EQ(placeholders(), 1);
    }
}

TEST_F(ReturnWindowTest, DeletingThePurchaseToNeedsRightThreeItsSupplierAndABackup) {
    saveDocument(QStringLiteral("0001"), QStringLiteral("本仓库"), true, Currency::fromInt(40), Currency::fromInt(40));
    // This one belongs to G02, while the return is made out to G01.
    saveDocument(QStringLiteral("0002"), QStringLiteral("本仓库"), true, Currency::fromInt(40), Currency(), {{"P1", 4}},
                 [](PurchasePosting::Document& d) { d.supplier = QStringLiteral("G02"); });
    w->open();
    // Called once: the tick and the line stay through the refusals, so the later steps change only
    // the purchase number.
    auto prepare = [&](const char* purchase) {
        w->FlatComboBox6->setCurrentText(QString::fromUtf8(purchase));
        w->RzCheckBox1->setChecked(true);
        quickEntry("商品编号", "P1");
    };
    const QString kept = QStringLiteral("单号 IN ('0001', '0002')");

    // The third character is 0, and the refusal comes before the confirming question.
    f->LoginQuanxian = QStringLiteral("110");
    prepare("0001");
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    w->SpeedButton1Click();
    f->LoginQuanxian.clear();

    // The supplier is also compared before the question, so only this message is scripted.
    prompt.expectMessage(PurchaseReturnPosting::notSupplierPurchaseMessage(QStringLiteral("0002")));
    w->FlatComboBox6->setCurrentText(QStringLiteral("0002"));
    w->SpeedButton1Click();

    // A backup that cannot be made stops the whole posting.
    ASSERT_TRUE(QDir().mkpath(dataFile(QStringLiteral("自动备份.mdb"))));
    w->FlatComboBox6->setCurrentText(QStringLiteral("0001"));
    prompt.answerQuestion(true).expectMessage(QStringLiteral("备份数据库失败，删除已取消。"));
    w->SpeedButton1Click();
    // The directory under the backup's file name made the backup fail. It is removed so that the
    // next attempt can write the file.
    ASSERT_TRUE(QDir().rmdir(dataFile(QStringLiteral("自动备份.mdb"))));
    EXPECT_EQ(count(QStringLiteral("采购明细表"), kept), 2);
    EXPECT_EQ(count(QStringLiteral("采购退货明细表")), 0);

    prompt.answerQuestion(true).expectMessage(kBackedUp).expectMessage(kDone);
    w->SpeedButton1Click();
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("自动备份.mdb"))).isFile());
    EXPECT_EQ(count(QStringLiteral("采购明细表"), kept), 1);
    EXPECT_EQ(count(QStringLiteral("采购明细表"), QStringLiteral("单号 = '0002'")), 1);
    // One line only: the three refused attempts neither wrote it nor doubled it.
    EXPECT_EQ(count(QStringLiteral("采购退货明细表")), 1);
}

TEST_F(ReturnWindowTest, ThePurchaseViewStartsAReturnOfItsLines) {
    // 二仓 and 李四 differ from the window's defaults, 本仓库 and the logged-in user, so they can only
    // have come from the document.
    saveDocument(QStringLiteral("0001"), QStringLiteral("二仓"), true, Currency::fromInt(100), Currency::fromInt(100),
                 {{"P1", 5}, {"P2", 5}}, [](PurchasePosting::Document& d) { d.buyer = QStringLiteral("李四"); });
    auto* list = Forms::get<TJinHuoManger>();
    auto* view = Forms::get<TLookJinHuoDan>();
    positionOn(*list->ADOQuery1, QStringLiteral("0001"));
    list->FlatButton1Click();
    ASSERT_TRUE(view->isVisible());
    ASSERT_TRUE(view->ToolButton6->isEnabled());
    view->ToolButton6Click();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->DBLookupComboboxEh1->currentText(), "G01");
    EXPECT_EQ(w->FlatDBEdit1->text(), "甲商行");
    EXPECT_EQ(w->FlatComboBox5->currentText(), "二仓");
    EXPECT_EQ(w->FlatComboBox6->currentText(), "0001");
    EXPECT_EQ(w->FlatComboBox3->currentText(), "李四");
    EXPECT_EQ(w->edit1->currentText(), "退货");
    EXPECT_EQ(w->RzNumericEdit1->text(), "100");
    const LineTable& t = *w->MemTableEh1;
    ASSERT_EQ(t.rowCount(), 2);
    // Each row is "lot|code" in line order; the return's lines must name the same lots in the same
    // order.
    const QStringList lots =
        rows(QStringLiteral("SELECT 商品ID, 商品编号 FROM 采购明细记录表 WHERE 单号 = '0001' ORDER BY 编号"));
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(t.text(r, QStringLiteral("ID")) + "|" + t.text(r, QStringLiteral("商品编号")), lots[r]);
        EXPECT_EQ(t.text(r, QStringLiteral("jinhuodanhao")), "0001");
        EXPECT_EQ(t.text(r, QStringLiteral("gybianhao")), "G01");
        EXPECT_EQ(t.text(r, QStringLiteral("cangku")), "二仓");
    }

    prompt.answerQuestion(true, QStringLiteral("退款金额为：100，确认无误吗?")).expectMessage(kDone);
    w->SpeedButton1Click();
    // The whole document is returned: 5 - 5 on both lines and 100 - 100 in total. The account is
    // back at 1000 after paying 100 and getting it refunded.
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量 FROM 采购明细记录表 WHERE 单号 = '0001'")), (QStringList{"0", "0"}));
    EXPECT_EQ(row(QStringLiteral("SELECT 件数, 本次总额 FROM 采购明细表 WHERE 单号 = '0001'")), "0|0");
    EXPECT_EQ(row(QStringLiteral("SELECT SUM(数量) FROM 库存表 WHERE 仓库 = '二仓'")), "0");
    EXPECT_DOUBLE_EQ(cash(), 1000);

    // The 进货单号 button shows the purchase document the box names.
    view->close();
    prompt.expectMessage(QStringLiteral("请输入进货单号才能查询。"));
    // A blank alone counts as no number.
    w->FlatComboBox6->setCurrentText(QStringLiteral(" "));
    w->SpeedButton2Click();
    EXPECT_FALSE(view->isVisible());
    w->FlatComboBox6->setCurrentText(QStringLiteral("0001"));
    w->SpeedButton2Click();
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->documentNumber(), "0001");
}

TEST_F(ReturnWindowTest, ADocumentNotYetPostedStartsAReturnThatTakesFromTheStockThereIs) {
    // Saved without posting: its line names the lot of the product the warehouse held then.
    const qint64 lot = addLot("P1", "本仓库", 5, "2024-01-01");
    // The lot has to exist before this save, since an unposted document makes no lot of its own
    // and its line takes the one found in the warehouse.
    saveDocument(QStringLiteral("0001"), QStringLiteral("本仓库"), false, Currency::fromInt(40), Currency());
    auto* list = Forms::get<TJinHuoManger>();
    auto* view = Forms::get<TLookJinHuoDan>();
    positionOn(*list->ADOQuery1, QStringLiteral("0001"));
    list->FlatButton1Click();
    ASSERT_FALSE(view->RzCheckBox1->isChecked());
    view->ToolButton6Click();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->FlatComboBox6->currentText(), "0001");
    ASSERT_EQ(w->MemTableEh1->rowCount(), 1);
    EXPECT_EQ(w->MemTableEh1->get(0, QStringLiteral("ID")).toLongLong(), lot);

    // The return's own checks hold: a document not posted cannot go with the return.
    w->RzCheckBox1->setChecked(true);
    // The tick is what brings the refusal; without it the same number is accepted below as a
    // reference.
    prompt.expectMessage(PurchaseReturnPosting::notSupplierPurchaseMessage(QStringLiteral("0001")));
    w->SpeedButton1Click();
    EXPECT_EQ(count(QStringLiteral("采购退货明细表")), 0);
    w->RzCheckBox1->setChecked(false);
    prompt.answerQuestion(true, QStringLiteral("退款金额为：40，确认无误吗?")).expectMessage(kDone);
    w->SpeedButton1Click();
    // 10 - 4 = 6: stock falls although the purchase never raised it, and the document's own line
    // still goes from 4 to 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :p1"), {lot}), "6");
    EXPECT_EQ(row(QStringLiteral("SELECT 库存ID, 数量 FROM 采购退货明细表")), QStringLiteral("%1|4").arg(lot));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 采购明细记录表 WHERE 单号 = '0001'")), "0");
}

TEST_F(ReturnWindowTest, ThePickerAddsLotsOfTheReturnWarehouse) {
    w->open();
    auto* picker = Forms::get<TSales_SelectPro>();
    // With no warehouse chosen the picker stays closed, because the lots it offers depend on it.
    w->FlatComboBox5->setCurrentIndex(-1);
    prompt.expectMessage(QStringLiteral("请选择退货仓库！"));
    w->ToolButton6Click();
    EXPECT_FALSE(picker->isVisible());
    w->FlatComboBox5->setCurrentIndex(w->FlatComboBox5->findText(QStringLiteral("二仓")));
    w->ToolButton6Click();
    ASSERT_TRUE(picker->isVisible());
    // The picker is handed the window's own line table rather than a copy, together with the
    // return mode and the chosen warehouse.
    EXPECT_EQ(picker->TargetList, w->MemTableEh1);
    EXPECT_EQ(picker->Mode, LotLineMapping::purchaseReturnMode());
    EXPECT_EQ(picker->Cangku, "二仓");
    EXPECT_EQ(picker->CallerForm, w);
}
