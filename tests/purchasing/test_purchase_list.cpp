// The purchase document list: deletion with and without reversal, the later posting,
// the paid-state switches, the backup that must come first, and placeholders.
#include "PurchaseFixture.h"

#include "core/ledgers/MoneyMovement.h"
#include "platform/Forms.h"
#include "platform/db/Transaction.h"
#include "purchasing/PurchasePosting.h"
#include "purchasing/TJinHuoManger.h"
#include "support/InterleavedPrompt.h"
#include "support/LedgerInvariants.h"

#include <QDir>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kDone = QStringLiteral("操作完成，请稍候3-5秒再刷新，如果需要全部删除，请在[基础设置]中清空。");
const QString kBackedUp = QStringLiteral("已备份数据库,确定后开始操作。");
// Asked for posted and unposted documents alike, right after the first confirmation.
const QString kRestore = QStringLiteral("是否恢复该单影响的库存数量和资金？");
// Asked for posted documents only, as the last question before the backup message. A script that
// expects it for an unposted document does not fit the dialogue.
const QString kForce = QStringLiteral("已生效进货单不建议删除，是否强制删除？");

class PurchaseListTest : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        w = Forms::get<TJinHuoManger>();
    }
    // Positions the list's cursor on one document, as other windows do.
    void select(const QString& number) { positionOn(*w->ADOQuery1, number); }
    // Writes a stock row directly, without any posting behind it. Its ID is read back as MAX(ID),
    // which holds as long as nothing else inserts in between.
    qint64 addLot(const QString& code, const QString& warehouse, int quantity) {
        execute(QStringLiteral("INSERT INTO 库存表 (商品编号, 仓库, 数量) VALUES (:p1, :p2, :p3)"),
                {code, warehouse, quantity});
        return scalar(QStringLiteral("SELECT MAX(ID) FROM 库存表")).toLongLong();
    }
    TJinHuoManger* w = nullptr;
};

// The state of the stock when a posted document is deleted: its own lot still there, its lot gone
// but others of the product in the same warehouse, or stock left in another warehouse only.
enum class Lot { Present, GoneWithFallback, None };

struct DeleteCase {
    bool posted;
    bool restore;
    Lot lot;
    bool negative; // 本次总额 -40, paid -30
};

} // namespace

TEST_F(PurchaseListTest, DeletionWithAndWithoutReversal) {
    // The loops give 2 x 2 x 3 x 2 = 24 cases. For unposted documents the lot state changes
    // nothing, since the stock is prepared only when posted is set.
    std::vector<DeleteCase> cases;
    for (bool posted : {true, false})
        for (bool restore : {true, false})
            for (Lot lot : {Lot::Present, Lot::GoneWithFallback, Lot::None})
                for (bool negative : {false, true})
                    cases.push_back({posted, restore, lot, negative});
    int n = 0;
    for (const DeleteCase& c : cases) {
        ++n;
        const QString number = QStringLiteral("D%1").arg(n, 3, 10, QChar(u'0'));
        // Each case has its own number and warehouse, so lots left over from earlier cases cannot
        // serve as a fallback for this one.
        const QString wh = QStringLiteral("W%1").arg(n);
        SCOPED_TRACE(number.toStdString());
        const Currency total = Currency::fromInt(c.negative ? -40 : 40);
        const Currency paid = Currency::fromInt(c.negative ? -30 : 30);
        saveDocument(number, wh, c.posted, total, paid);
        // The lots whose quantities are watched, with what they must hold afterwards.
        std::vector<std::pair<qint64, int>> watched;
        // The line's lot ID has to be read now, because the deletion removes the line that holds
        // it.
        const qint64 lot =
            scalar(QStringLiteral("SELECT 商品ID FROM 采购明细记录表 WHERE 单号 = :p1"), {number}).toLongLong();
        // Stock and money go back only if the document was posted and the user agreed to the
        // reversal; either one missing leaves both as they are.
        const bool takes = c.posted && c.restore;
        if (c.posted) {
            if (c.lot == Lot::Present) {
                // The document's 4 pieces come out of its own lot, 4 - 4 = 0, even though the
                // second lot of 9 in the same warehouse is larger and stays untouched.
                watched.push_back({lot, takes ? 0 : 4});
                watched.push_back({addLot("P1", wh, 9), 9});
            } else {
                execute(QStringLiteral("DELETE FROM 库存表 WHERE ID = :p1"), {lot});
                if (c.lot == Lot::GoneWithFallback) {
                    watched.push_back({addLot("P1", wh, 2), 2});
                    // With its own lot gone, the 4 pieces come from the lot of 7, leaving 3. The
                    // lot of 2, which could not cover them, keeps its quantity.
                    watched.push_back({addLot("P1", wh, 7), takes ? 3 : 7});
                } else {
                    // A lot of the same product in another warehouse is no substitute: it keeps
                    // its 5, and the deletion still goes through.
                    watched.push_back({addLot("P1", QStringLiteral("X") + wh, 5), 5});
                }
            }
        }
        // Read after saving, which has already moved the paid amount, so the comparison below sees
        // the deletion's effect alone.
        const double before = cash();
        const LedgerInvariants ledgers(connection());
        select(number);
        prompt.answerQuestion(true, QStringLiteral("真的要删除这张进货单吗?进货单号：") + number);
        prompt.answerQuestion(c.restore, kRestore);
        // The backup message is tied to the force question: deleting an unposted document goes
        // straight from the restore question to the closing message.
        if (c.posted)
            prompt.answerQuestion(true, kForce).expectMessage(kBackedUp);
        prompt.expectMessage(kDone);
        w->ToolButton5Click();

        for (const auto& [id, quantity] : watched)
            EXPECT_EQ(lotQuantity(id), QString::number(quantity)) << "lot " << id;
        // The paid amount comes back with its sign, so paid 30 raises the cash by 30 and paid -30
        // lowers it by 30. For an unposted document nothing returns, even if the restore question
        // was answered yes.
        EXPECT_DOUBLE_EQ(cash(), before + (takes ? paid.toDouble() : 0));
        // A negative paid amount is booked as a positive 支出总额, not as a negative 收入总额. Without
        // reversal a posted document still leaves a 0|0 row as a trace; an unposted one leaves no
        // row, which reads as an empty text.
        const QString destroyed =
            c.posted ? (takes ? (c.negative ? QStringLiteral("0|30|销毁进货单") : QStringLiteral("30|0|销毁进货单"))
                              : QStringLiteral("0|0|销毁进货单"))
                     : QString();
        EXPECT_EQ(
            row(QStringLiteral("SELECT 收入总额, 支出总额, 摘要 FROM 钱流明细账 WHERE 类别 = '销毁单' AND 单号 = :p1"),
                {number}),
            destroyed);
        if (c.posted) {
            // The balance written in the row must equal the account itself, including the 0|0 rows
            // where nothing moved.
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT 账户余额 FROM 钱流明细账 WHERE 类别 = '销毁单' AND 单号 = :p1"), {number})
                    .toDouble(),
                cash());
            EXPECT_EQ(
                row(QStringLiteral("SELECT 操作账户, 制单, 日期 FROM 钱流明细账 WHERE 类别 = '销毁单' AND 单号 = :p1"),
                    {number}),
                QStringLiteral("现金|") + f->LoginName + QStringLiteral("|2024-03-05"));
        }
        const QString where = QStringLiteral("单号 = '%1'").arg(number);
        EXPECT_EQ(count(QStringLiteral("采购明细表"), where), 0);
        EXPECT_EQ(count(QStringLiteral("采购明细记录表"), where), 0);
        // The posted document's own money row goes away and the 销毁单 row takes its place. An
        // unposted document's row stays, because no 销毁单 row is written and its money is not
        // returned.
        EXPECT_EQ(count(QStringLiteral("钱流明细账"), where + QStringLiteral(" AND 类别 = '进货单'")),
                  c.posted ? 0 : 1);
        EXPECT_EQ(count(QStringLiteral("库存明细账"), where), 0);
        EXPECT_EQ(count(QStringLiteral("采购挂账记录表"), QStringLiteral("进货单号 = '%1'").arg(number)), 0);
        EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '删除进货单,单号:%1'").arg(number)), 1);
        // The button must be usable again after each deletion, since the list stays open for the
        // next one.
        EXPECT_TRUE(w->ToolButton5->isEnabled());
        EXPECT_TRUE(ledgers.kept(LedgerInvariants::DocumentRemoved));
    }
}

// Amounts read before the questions would be out of date here. The account starts at 1000, falls
// to 970 at saving and to 960 by the payment below, and must end at 1000; returning only the first
// 30 would give 990.
TEST_F(PurchaseListTest, TheDeletionPutsBackWhatIsPaidWhenItRuns) {
    saveDocument(QStringLiteral("0001"), QStringLiteral("二仓"), true, Currency::fromInt(40), Currency::fromInt(30));
    // While the force question is open, the last 10 owed are paid from the cash account.
    InterleavedPrompt interleaved(prompt, kForce, [this] {
        // The payment commits in its own transaction while the question is still open, so the
        // deletion that continues afterwards finds it in the database.
        db::Transaction t(&connection());
        db::Query q(&connection());
        Money::move(q, {QStringLiteral("现金"),
                        {},
                        Currency::fromInt(10),
                        QStringLiteral("付款单"),
                        QStringLiteral("0001"),
                        {},
                        QStringLiteral("2024-03-05"),
                        f->LoginName});
        // The header has to agree with the money just moved: the debt of 40 - 30 = 10 is gone and
        // the document is marked fully paid, where -1 stands for a set flag.
        execute(QStringLiteral("UPDATE 采购明细表 SET 欠款余额 = 0, 已清款 = -1 WHERE 单号 = '0001'"));
        t.commit();
    });
    Prompt* scripted = Prompt::install(&interleaved);
    const double before = cash();
    const LedgerInvariants ledgers(connection());
    select(QStringLiteral("0001"));
    prompt.answerQuestion(true).answerQuestion(true, kRestore).answerQuestion(true, kForce);
    prompt.expectMessage(kBackedUp).expectMessage(kDone);
    w->ToolButton5Click();
    // The interleaved prompt is a local object, so the scripted one has to be put back before the
    // test ends and the local one is destroyed.
    Prompt::install(scripted);
    // All 40 paid go back, the later 10 included.
    EXPECT_DOUBLE_EQ(cash(), before - 10 + 40);
    EXPECT_EQ(row(QStringLiteral("SELECT 收入总额, 账户余额 FROM 钱流明细账 WHERE 类别 = '销毁单'")), "40|1000");
    EXPECT_TRUE(ledgers.kept(LedgerInvariants::DocumentRemoved));
}

TEST_F(PurchaseListTest, ANumberGivenAgainHasNoOldLines) {
    saveDocument(QStringLiteral("0007"), QStringLiteral("二仓"), false, Currency::fromInt(50), Currency(), {{"P2", 5}});
    const LedgerInvariants ledgers(connection());
    select(QStringLiteral("0007"));
    // No force question and no backup message are scripted, because the document is not posted.
    prompt.answerQuestion(true).answerQuestion(false, kRestore).expectMessage(kDone);
    w->ToolButton5Click();

    saveDocument(QStringLiteral("0007"), QStringLiteral("二仓"), false, Currency::fromInt(20), Currency(), {{"P3", 2}});
    select(QStringLiteral("0007"));
    prompt.answerQuestion(true, QStringLiteral("确定所选进货单设为生效吗?")).expectMessage(QStringLiteral("操作完毕!"));
    w->FlatButton5Click();
    // The text covers the whole stock table. Had the line of 5 P2 outlived the deletion, posting
    // the reused number would have added P2:5 here.
    EXPECT_EQ(row(QStringLiteral("SELECT group_concat(商品编号 || ':' || CAST(数量 AS INTEGER)) FROM 库存表")),
              QStringLiteral("P3:2"));
    EXPECT_EQ(count(QStringLiteral("库存明细账"), QStringLiteral("单号 = '0007'")), 1);
    // The ledgers were noted before the deletion, so the check has to allow for a removed document
    // although one with the same number exists again.
    EXPECT_TRUE(ledgers.kept(LedgerInvariants::DocumentRemoved));
}

TEST_F(PurchaseListTest, LaterPostingPressedTwicePostsOnce) {
    saveDocument(QStringLiteral("0001"), QStringLiteral("二仓"), false, Currency::fromInt(70), Currency::fromInt(70),
                 {{"P1", 4}, {"P2", 3}});
    // No select() here: loading the list must leave its single document ready to be posted.
    w->FormShow();
    ASSERT_EQ(w->recordCount(), 1);
    const LedgerInvariants ledgers(connection());
    prompt.answerQuestion(true, QStringLiteral("确定所选进货单设为生效吗?")).expectMessage(QStringLiteral("操作完毕!"));
    w->FlatButton5Click();
    // The second press is refused with a message and no question, so the counts below still
    // describe one posting.
    prompt.expectMessage(QStringLiteral("该订单已是有效状态！"));
    w->FlatButton5Click();
    // One 入库 row for each of the two lines; a second posting would make it 4.
    EXPECT_EQ(count(QStringLiteral("库存明细账"), QStringLiteral("单号 = '0001' AND 分类 = '入库'")), 2);
    EXPECT_EQ(count(QStringLiteral("采购挂账记录表"), QStringLiteral("进货单号 = '0001'")), 1);
    // Total and paid are both 70, so nothing is owed and the document carries the paid mark as
    // well as the posted one.
    EXPECT_EQ(row(QStringLiteral("SELECT 有效, 已清款 FROM 采购明细表 WHERE 单号 = '0001'")), QStringLiteral("-1|-1"));
    EXPECT_TRUE(w->ADOQuery1->asFlag(QStringLiteral("有效"))); // the row shows the posting without a reload
    EXPECT_DOUBLE_EQ(cash(), 930);                             // the money left at saving only
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(PurchaseListTest, PaidSwitchesWithTheirRefusals) {
    const QString toPaid =
        QStringLiteral("注意：此操作不会对现金或银行产生影响，只是更改状态，确定要所选进货单改为已清款吗?");
    const QString toUnpaid =
        QStringLiteral("注意：此操作不会对现金或银行产生影响，只是更改状态，确定要所选进货单改为未清款吗?");
    const QString zero = QStringLiteral("是否将欠款余额改为零？");
    const QString done = QStringLiteral("操作完毕,数据缓冲3-5秒才会刷新。");
    saveDocument(QStringLiteral("0001"), QStringLiteral("二仓"), true, Currency::fromInt(40), Currency::fromInt(30));
    saveDocument(QStringLiteral("0002"), QStringLiteral("二仓"), true, Currency::fromInt(40), Currency::fromInt(30));
    // Reads as "flag|debt", with -1 for fully paid and 0 for open; the texts compared below depend
    // on this column order.
    const QString header = QStringLiteral("SELECT 已清款, 欠款余额 FROM 采购明细表 WHERE 单号 = :p1");
    const QString payments =
        QStringLiteral("SELECT group_concat(CAST(欠款余额 AS INTEGER)) FROM 采购挂账记录表 WHERE 进货单号 = :p1");
    const LedgerInvariants ledgers(connection());

    select(QStringLiteral("0001"));
    // The state is compared before anything is asked, so switching to the state the document
    // already has yields a message and no question.
    prompt.expectMessage(QStringLiteral("该订单已是未清款状态！"));
    w->FlatButton9Click();
    prompt.answerQuestion(false, toPaid);
    w->FlatButton2Click();
    EXPECT_EQ(row(header, {QStringLiteral("0001")}), QStringLiteral("0|10"));

    // Standing past the last row after a walk: the row shown still takes the new state.
    w->ADOQuery1->Next();
    ASSERT_TRUE(w->ADOQuery1->Eof());
    prompt.answerQuestion(true, toPaid).answerQuestion(true, zero).expectMessage(done);
    w->FlatButton2Click();
    EXPECT_EQ(row(header, {QStringLiteral("0001")}), QStringLiteral("-1|0"));
    EXPECT_TRUE(w->ADOQuery1->asFlag(QStringLiteral("已清款")));
    EXPECT_EQ(w->ADOQuery1->asCurrency(QStringLiteral("欠款余额")), Currency());
    // Setting the debt to zero has to reach the payment row as well as the header, otherwise the
    // two would show different balances.
    EXPECT_EQ(scalar(payments, {QStringLiteral("0001")}), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '进货单改为已清款状态，单号：0001'")), 1);
    prompt.expectMessage(QStringLiteral("该订单已是已清款状态！"));
    w->FlatButton2Click();

    select(QStringLiteral("0002"));
    // Answering no to the zero question still sets the mark but keeps the 10 owed in both places,
    // so a document can be marked paid and show a debt.
    prompt.answerQuestion(true, toPaid).answerQuestion(false, zero).expectMessage(done);
    w->FlatButton2Click();
    EXPECT_EQ(row(header, {QStringLiteral("0002")}), QStringLiteral("-1|10"));
    EXPECT_EQ(scalar(payments, {QStringLiteral("0002")}), QStringLiteral("10"));
    // Going back to unpaid asks one question and leaves the debt alone: the 10 was kept and is
    // still there. A debt set to zero earlier is not part of this case.
    prompt.answerQuestion(true, toUnpaid).expectMessage(done);
    w->FlatButton9Click();
    EXPECT_EQ(row(header, {QStringLiteral("0002")}), QStringLiteral("0|10"));
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '进货单改为未清款状态，单号：0002'")), 1);
    EXPECT_TRUE(ledgers.kept()) << "no money moves";
}

TEST_F(PurchaseListTest, DeletionRefusedWithoutTheManagerRight) {
    saveDocument(QStringLiteral("0001"), QStringLiteral("二仓"), true, Currency::fromInt(40), Currency::fromInt(30));
    const LedgerInvariants ledgers(connection());
    select(QStringLiteral("0001"));
    // Changed only after the document is saved and selected. The refusal comes before any
    // question, which is why no answer is scripted.
    f->LoginQuanxian = QStringLiteral("110");
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    w->ToolButton5Click();
    EXPECT_EQ(count(QStringLiteral("采购明细表"), QStringLiteral("单号 = '0001'")), 1);
    EXPECT_EQ(count(QStringLiteral("采购明细记录表"), QStringLiteral("单号 = '0001'")), 1);
    EXPECT_EQ(count(QStringLiteral("钱流明细账"), QStringLiteral("类别 = '销毁单'")), 0);
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(PurchaseListTest, AFailedBackupStopsTheDeletion) {
    saveDocument(QStringLiteral("0001"), QStringLiteral("二仓"), true, Currency::fromInt(40), Currency::fromInt(30));
    ASSERT_TRUE(QDir().mkpath(dataFile(QStringLiteral("自动备份.mdb")))); // a folder where the copy must go
    const double before = cash();
    const LedgerInvariants ledgers(connection());
    select(QStringLiteral("0001"));
    // The backup is tried after all three questions, so the user has agreed to everything and the
    // failure must still leave the document, its stock and the money as they were.
    prompt.answerQuestion(true).answerQuestion(true, kRestore).answerQuestion(true, kForce);
    prompt.expectMessage(QStringLiteral("备份数据库失败，删除已取消。"));
    w->ToolButton5Click();
    EXPECT_EQ(count(QStringLiteral("采购明细表"), QStringLiteral("单号 = '0001'")), 1);
    EXPECT_EQ(count(QStringLiteral("采购明细记录表"), QStringLiteral("单号 = '0001'")), 1);
    // The 4 pieces from the posting are still in stock, so the reversal did not begin before the
    // backup.
    EXPECT_EQ(row(QStringLiteral("SELECT SUM(数量) FROM 库存表")), QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(cash(), before);
    EXPECT_EQ(count(QStringLiteral("钱流明细账"), QStringLiteral("类别 = '销毁单'")), 0);
    // A failed attempt must give the button back too, or the user could not try again once the
    // copy can be written.
    EXPECT_TRUE(w->ToolButton5->isEnabled());
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(PurchaseListTest, PlaceholdersAreNeitherListedNorActedOn) {
    placeholder(QStringLiteral("0009"));
    saveDocument(QStringLiteral("0001"), QStringLiteral("二仓"), false, Currency::fromInt(40), Currency());
    w->FormShow();
    EXPECT_EQ(w->recordCount(), 1);
    EXPECT_TRUE(w->FlatButton1->isEnabled());
    // The list does not show the placeholder, but another window can still move the cursor to its
    // number; each button has to check for it on its own.
    select(QStringLiteral("0009"));
    w->FlatButton1Click(); // nothing to view
    EXPECT_FALSE(Forms::byName(QStringLiteral("TLookJinHuoDan"))->isVisible());
    w->FlatButton5Click(); // nothing to post: no question
    w->ToolButton5Click(); // nothing to delete
    EXPECT_EQ(count(QStringLiteral("采购明细表"), QStringLiteral("单号 = '0009'")), 1);
    // Counts the whole table: neither the placeholder nor the unposted 0001 may have entered
    // stock.
    EXPECT_EQ(count(QStringLiteral("库存明细账")), 0);
}
