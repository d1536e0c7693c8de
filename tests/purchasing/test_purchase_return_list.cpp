// The purchase return list and its view: reachability, the rows listed, the view filled
// from the current row (also through the stock ledger's lent cursor), the deletion with
// its right, question, backup and restoration, and the view's purchase-number button.
#include "PurchaseFixture.h"

#include "inventory/TKuCunChuRu.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "purchasing/PurchaseReturnPosting.h"
#include "purchasing/TJinHuoTuiBox.h"
#include "purchasing/TJinHuoTuiManger.h"
#include "purchasing/TJinHuoTui_Look.h"
#include "purchasing/TLookJinHuoDan.h"
#include "support/LedgerInvariants.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The return's number is appended before comparing, so the text ends at the colon.
const QString kQuestion = QStringLiteral("真的要删除这张退货单吗?库存和资金将会恢复，单号：");
const QString kBackedUp = QStringLiteral("已备份数据库,确定后开始操作。");

// Drives the return list and its view. Forms::get hands out one shared instance of each window, so
// the view held here is the one that the list or the stock ledger opens.
class ReturnListTest : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        list = Forms::get<TJinHuoTuiManger>();
        view = Forms::get<TJinHuoTui_Look>();
    }
    qint64 addLot(const char* code, int qty) {
        execute(
            QStringLiteral("INSERT INTO 库存表 (商品编号, 仓库, 数量, 进价, 单价) VALUES (:p1, '本仓库', :p2, 5, 8)"),
            {QString::fromUtf8(code), qty});
        return scalar(QStringLiteral("SELECT MAX(ID) FROM 库存表")).toLongLong();
    }
    // Posts return number of (lot, code, quantity) lines with a refund of amount.
    void postReturn(const QString& number, int amount, const std::vector<std::tuple<qint64, const char*, int>>& lines,
                    const QString& purchase = {}) {
        // post fills a row that already carries the number, so the bare row is written first.
        execute(QStringLiteral("INSERT INTO 采购退货表 (单号, 日期, 操作员) VALUES (:p1, '2024-03-05', :p2)"),
                {number, f->LoginName});
        PurchaseReturnPosting::Return r;
        r.number = number;
        r.date = QStringLiteral("2024-03-05");
        r.supplier = QStringLiteral("G01");
        r.supplierName = QStringLiteral("甲商行");
        r.account = QStringLiteral("现金");
        r.warehouse = QStringLiteral("本仓库");
        r.purchaseNumber = purchase;
        r.buyer = QStringLiteral("李四");
        r.summary = QStringLiteral("退货");
        r.note = QStringLiteral("坏了");
        // The refund is set by hand and not worked out from the lines and the freight of 2.
        r.amount = Currency::fromInt(amount);
        r.freight = Currency::fromInt(2);
        for (const auto& [lot, code, qty] : lines) {
            PurchaseReturnPosting::Line l;
            l.lot = lot;
            l.code = QString::fromUtf8(code);
            l.name = QStringLiteral("货") + l.code;
            l.warehouse = QStringLiteral("本仓库");
            l.quantity = Currency::fromInt(qty);
            l.jinjia = Currency::fromInt(5);
            l.danjia = Currency::fromInt(8);
            r.lines.push_back(l);
        }
        db::Query q(&connection());
        PurchaseReturnPosting::post(q, r, f->LoginName);
    }
    QStringList listed() {
        QStringList out;
        // Reads by row index and leaves the current record where it is, which matters to a test
        // that compares RecNo after listing.
        db::Query& c = *list->ADOQuery1;
        for (int r = 0; r < c.RecordCount(); ++r)
            out << c.value(r, c.fieldIndex(QStringLiteral("单号"))).toString();
        return out;
    }
    TJinHuoTuiManger* list = nullptr;
    TJinHuoTui_Look* view = nullptr;
};

} // namespace

TEST_F(ReturnListTest, OpensFromTheMainWindowWithTheFilledReturnsNewestFirst) {
    const qint64 lot = addLot("P1", 10);
    postReturn(QStringLiteral("T001"), 10, {{lot, "P1", 1}});
    postReturn(QStringLiteral("T002"), 10, {{lot, "P1", 1}});
    // T003 has no 退货仓库 yet, so it must be missing from the list and from the count of 2.
    execute(QStringLiteral("INSERT INTO 采购退货表 (单号, 日期, 操作员) VALUES ('T003', '2024-03-05', '别人')"));
    QAction* entry = f->menuItem(QStringLiteral("MenuItem10"));
    ASSERT_TRUE(entry);
    ASSERT_TRUE(entry->isEnabled());
    // Fourteen 1s and a 0 deny the fifteenth right. The menu item stays enabled; the refusal comes
    // as a message on the click.
    f->LoginQuanxian = QString(14, u'1') + u'0';
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    entry->trigger();
    EXPECT_FALSE(list->isVisible());
    f->LoginQuanxian.clear();
    entry->trigger();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->windowTitle(), "采购退货单明细");
    EXPECT_EQ(listed(), (QStringList{"T002", "T001"}));
    EXPECT_EQ(list->StatusPanel0->text(), "记录总数：2");
    // Opening the list also logs a look at its current row, the newest return.
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '查看采购退货单明细，单号：T002'")), 1);
    list->FlatComboBox4->setCurrentText(QStringLiteral("T001"));
    list->fuzzySearch();
    EXPECT_EQ(listed(), QStringList{"T001"});

    // 新增 shows the return entry window.
    ASSERT_TRUE(list->ToolButton3->isEnabled());
    list->ToolButton3Click();
    EXPECT_TRUE(Forms::get<TJinHuoTuiBox>()->isVisible());
}

TEST_F(ReturnListTest, TheViewShowsTheCurrentReturnAndStepsThroughTheList) {
    const qint64 apple = addLot("P1", 10), pear = addLot("P2", 10);
    // No purchase 0007 exists yet, and the posting accepts the number all the same, because here
    // it is only a reference.
    postReturn(QStringLiteral("T001"), 12, {{apple, "P1", 2}, {pear, "P2", 3}}, QStringLiteral("0007"));
    postReturn(QStringLiteral("T002"), 5, {{pear, "P2", 1}});
    list->open();
    ASSERT_EQ(listed(), (QStringList{"T002", "T001"}));
    // Records count from 0, so this is the second row, T001.
    list->ADOQuery1->setRecNo(1);
    list->FlatButton6Click();
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->FlatPanel2->text(), "T001");
    EXPECT_EQ(view->FlatPanel1->text(), "2024-03-05");
    EXPECT_EQ(view->FlatComboBox1->currentText(), "G01");
    EXPECT_EQ(view->FlatComboBox3->currentText(), "甲商行");
    EXPECT_EQ(view->FlatComboBox5->currentText(), "本仓库");
    EXPECT_EQ(view->FlatComboBox2->currentText(), "0007");
    EXPECT_EQ(view->FlatComboBox4->currentText(), "现金");
    EXPECT_EQ(view->DBNumberEditEh2->text(), "12");
    EXPECT_EQ(view->Label8->text(), "坏了");
    EXPECT_EQ(view->Edit1->text(), "退货");
    EXPECT_EQ(view->FlatEdit7->text(), "李四");
    EXPECT_EQ(view->FlatEdit1->text(), "2");
    EXPECT_EQ(view->Label2->text(), f->LoginName);
    EXPECT_TRUE(view->RzCheckBox1->isChecked());
    // The view is for reading, so its supplier box is disabled.
    EXPECT_FALSE(view->FlatComboBox1->isEnabled());
    EXPECT_FALSE(view->ToolButton8->isEnabled());
    const LineTable& t = *view->MemTableEh1;
    // The last line written comes first.
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.get(0, QStringLiteral("ID")).toLongLong(), pear);
    EXPECT_EQ(t.text(0, QStringLiteral("商品编号")), "P2");
    EXPECT_EQ(t.number(0, QStringLiteral("xiaoji")), Currency::fromInt(15)); // 进价 × 数量
    EXPECT_EQ(t.get(1, QStringLiteral("ID")).toLongLong(), apple);

    view->ToolButton2Click(); // at the last row: nothing
    EXPECT_EQ(view->FlatPanel2->text(), "T001");
    // Going back to T002 must refill the lines, not add to them: one row is left after T001's two.
    view->ToolButton1Click();
    EXPECT_EQ(view->FlatPanel2->text(), "T002");
    EXPECT_EQ(view->MemTableEh1->rowCount(), 1);

    // The view's 进货单号 button shows that purchase document.
    saveDocument(QStringLiteral("0007"), QStringLiteral("本仓库"), true, Currency::fromInt(40), Currency());
    // T002 names no purchase, so the view steps on to T001, which names 0007, before the button is
    // pressed.
    list->FlatButton6Click();
    view->ToolButton2Click();
    view->SpeedButton1Click();
    auto* purchase = Forms::get<TLookJinHuoDan>();
    ASSERT_TRUE(purchase->isVisible());
    EXPECT_EQ(purchase->documentNumber(), "0007");
}

TEST_F(ReturnListTest, TheStockLedgerOpensAReturnAndTheOpenListKeepsItsRows) {
    const qint64 lot = addLot("P1", 10);
    postReturn(QStringLiteral("T001"), 10, {{lot, "P1", 1}});
    postReturn(QStringLiteral("T002"), 10, {{lot, "P1", 4}});
    list->open();
    // The list stands on T001 while the ledger opens T002. The view is filled through the list's
    // query, so afterwards the list must show both rows again and still be on record 1.
    list->ADOQuery1->setRecNo(1);
    auto* ledger = Forms::get<TKuCunChuRu>();
    ledger->open();
    // T002 has one line and so one ledger row, the one the button then opens.
    ledger->loadStatement(QStringLiteral("SELECT * FROM 库存明细账 WHERE 单号 = 'T002'"));
    ASSERT_EQ(ledger->recordCount(), 1);
    ledger->FlatButton1Click();
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->FlatPanel2->text(), "T002");
    // Four pieces tell T002's line from T001's single piece.
    EXPECT_EQ(view->MemTableEh1->number(0, QStringLiteral("shuliang")), Currency::fromInt(4));
    EXPECT_EQ(listed(), (QStringList{"T002", "T001"}));
    EXPECT_EQ(list->ADOQuery1->RecNo(), 1);
}

TEST_F(ReturnListTest, DeletingPutsStockAndRefundBackAfterRightQuestionAndBackup) {
    const qint64 apple = addLot("P1", 10), pear = addLot("P2", 10);
    // 1000 + 7 + 12 gives the 1019 below. The pears lose 1 to T001 and 3 to T002, so deleting T002
    // alone brings them from 6 to 9, not to 10.
    postReturn(QStringLiteral("T001"), 7, {{pear, "P2", 1}});
    postReturn(QStringLiteral("T002"), 12, {{apple, "P1", 2}, {pear, "P2", 3}});
    list->open();
    ASSERT_EQ(list->currentKey(), "T002");
    EXPECT_DOUBLE_EQ(cash(), 1019);

    // Deletion needs the sixteenth right, one place after the one for opening the list. The
    // refusal comes before any question.
    f->LoginQuanxian = QString(15, u'1') + u'0';
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    list->ToolButton5Click();
    f->LoginQuanxian.clear();
    // Answering No ends it there, with no backup message and the return still stored.
    prompt.answerQuestion(false, kQuestion + "T002");
    list->ToolButton5Click();
    EXPECT_EQ(count(QStringLiteral("采购退货表"), QStringLiteral("单号 = 'T002'")), 1);

    const LedgerInvariants ledgers(connection());
    // The order matters: first the question, then the backup, and the deletion only once the
    // backup message has been confirmed.
    prompt.answerQuestion(true, kQuestion + "T002").expectMessage(kBackedUp).expectMessage(QStringLiteral("操作完成!"));
    list->ToolButton5Click();
    EXPECT_TRUE(ledgers.kept(LedgerInvariants::DocumentRemoved));
    EXPECT_EQ(lotQuantity(apple), "10");
    EXPECT_EQ(lotQuantity(pear), "9");
    // 1019 - 12 = 1007; the 7 refunded by T001 stays.
    EXPECT_DOUBLE_EQ(cash(), 1007);
    // The inherited row joins the selected columns with "|", so no joining is needed in the SQL.
    EXPECT_EQ(row(QStringLiteral("SELECT 支出总额, 账户余额, 摘要 FROM 钱流明细账 WHERE 类别 = '销毁单'")),
              "12|1007|销毁采购退货单");
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '删除采购退货单记录,单号:T002'")), 1);
    // The list reloads itself after the deletion, without another open.
    EXPECT_EQ(listed(), QStringList{"T001"});
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("自动备份.mdb"))).isFile());
}
