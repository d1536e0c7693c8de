// The end of the opening-balance phase and the return to it: the rows the completion
// writes with an empty and with a non-empty stock ledger, its rights and state refusals,
// a failure that changes nothing, the return, the main window's gates changing at once,
// and the menu entries being there.
#include "core/TForm1.h"
#include "money/OpeningBalances.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "support/LedgerInvariants.h"
#include "support/ProgramFixture.h"

#include <QAction>
#include <QDateTime>

namespace {

// These texts are compared with what the program shows, character for character, including
// full-width punctuation and the line break, so a changed wording in the program has to be changed
// here too.
const QString kAsk = QStringLiteral(
    "注意：期初建账完成后，将不能再打开期初建账窗体，\n以后可以更方便的逐个录入，现在确定已建账完成吗？");
const QString kSnapshot = QStringLiteral("提醒：是否保存一次期初库存数据(以便以后进行库存对比)？可在[结存记录]中查看");
const QString kDone = QStringLiteral("恭喜！软件已建账完成!,您可以开始第一笔业务了。");
const QString kReturn =
    QStringLiteral("确定把系统重置为期初建账状态吗，请不要在里面随便添加数据，可能导致乱帐！此操作只是"
                   "做个标记，数据不会丢失。");

// Holds two accounts, three stock lots and two products whose gaps are chosen so that each
// filled-in default shows up in an expected value. Changing a seeded number means changing the
// expected rows in the tests below.
class OpeningCompletion : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn(QStringLiteral("王五"));
        // The limits 50 and 2 and the rate 0.05 differ from the seeded values, so wherever they
        // turn up in a result they were filled in by the completion.
        f->KucunMaxDefault = 50;
        f->KucunMinDefault = 2;
        f->DefaultTicheng = QStringLiteral("0.05");
        // The fixed day appears as 2024-03-05 in the money rows and the snapshot. It also makes a
        // second snapshot in the same test fall on the same day.
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        // Account 1 is already in the database. With the one inserted next there are two, of 1000
        // and 0, so a zero balance is covered as well.
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 1000 WHERE 编号 = 1"));
        execute(QStringLiteral("INSERT INTO 现金银行表 (帐号名称, 金额) VALUES ('银行', 0)"));
        // Three lots; the second has no wholesale, member price, limits or discount.
        execute(QStringLiteral(
            "INSERT INTO 库存表 (仓库, 商品编号, 品名, 规格, 单位, 商品类别, 助记码, 条码, 品牌, 备注, 数量, 进价, "
            "单价, "
            "批发价, 会员价, 默认折扣, 库存上限, 库存下限) VALUES "
            "('本仓库', 'P1', '苹果', '大', '个', '水果', 'PG', '6901', '甲', '注', 10, 5, 8, 7, 7.5, 0.9, 30, 3), "
            "('本仓库', 'P2', '梨', NULL, '斤', '水果', 'LI', '6902', NULL, NULL, 4.5, 2, 3.5, NULL, NULL, NULL, "
            "NULL, NULL), "
            "('二仓', 'P1', '苹果', '大', '个', '水果', 'PG', '6901', '甲', NULL, 0, 5, 8, 7, 7.5, 1, 50, NULL)"));
        // P2 has an upper limit of 40 but no lower one. That shows the limits are replaced as a
        // pair: 40 and empty become 50 and 2, not 40 and 2.
        execute(
            QStringLiteral("INSERT INTO 商品表 (商品编号, 品名, 单价, 批发价, 会员价, 默认折扣, 库存上限, 库存下限) "
                           "VALUES ('P1', '苹果', 8, 7, 7.5, 1, 30, 3), ('P2', '梨', 3.5, NULL, NULL, NULL, 40, "
                           "NULL)"));
    }
    // Reads the stored flag, 是 when completed and 否 when not. The tests check it beside
    // JianzhangDone, because the database and the running window must agree.
    QString flag() { return scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE ID = 32")); }
    // The inner query sorts before group_concat joins, so the entries come in the order they were
    // written. With no entries the result is NULL, which compares equal to an empty string here.
    QString log() {
        return scalar(QStringLiteral("SELECT group_concat(操作, ';') FROM (SELECT 操作 FROM 日志表 WHERE 操作员 = "
                                     "'王五' ORDER BY 编号)"));
    }
    // Bars separate the columns and an empty column leaves nothing between them, so P2||||40| is a
    // row with only its upper limit set.
    QStringList prices(const char* table) {
        return rows(QStringLiteral("SELECT 商品编号, 批发价, 会员价, 默认折扣, 库存上限, 库存下限 FROM %1 ORDER BY ID")
                        .arg(QString::fromUtf8(table)));
    }
    // Runs the completion answering the snapshot question with snapshot.
    void completeWith(bool snapshot) {
        // The replies are queued before the click because the dialogs run inside N31Click. Their
        // order is the order of the program: the question, the snapshot, the final message.
        prompt.answerQuestion(true, kAsk).answerQuestion(snapshot, kSnapshot).expectMessage(kDone);
        f->N31Click();
    }
    TForm1* f = nullptr;
};

} // namespace

TEST_F(OpeningCompletion, WithAnEmptyLedgerBooksEveryAccountAndLotAndTakesTheSnapshot) {
    // Built before the completion and asked after it. OpeningRecorded is passed because opening
    // rows are written in this test; the test with an existing movement calls kept() without it.
    const LedgerInvariants ledgers(connection());
    completeWith(true);
    EXPECT_TRUE(ledgers.kept(LedgerInvariants::OpeningRecorded));
    // The front entry is the first dialog shown, which is the completion question.
    EXPECT_EQ(prompt.shown().front().title, QStringLiteral("提示"));
    EXPECT_TRUE(f->JianzhangDone);
    EXPECT_EQ(flag(), QStringLiteral("是"));
    // One money row per account, balances unchanged.
    EXPECT_EQ(rows(QStringLiteral("SELECT 类别, 单号, 摘要, 收入总额, 支出总额, 账户余额, 操作账户, 制单, 日期 FROM "
                                  "钱流明细账 ORDER BY 编号")),
              QStringList({"调整单|0|期初资金设定|1000|0|1000|现金|王五|2024-03-05",
                           "调整单|0|期初资金设定|0|0|0|银行|王五|2024-03-05"}));
    // The opening row books 1000 as income although the account already holds it, so the balance
    // must stay 1000 and not become 2000.
    EXPECT_EQ(rows(QStringLiteral("SELECT 金额 FROM 现金银行表 ORDER BY 编号")), QStringList({"1000", "0"}));
    // One stock row per lot, the lots unchanged.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT 分类, 商品ID, 商品编号, 商品品名, 商品规格, 商品单位, 商品类别, 助记码, 条码, "
                            "商品品牌, 商品备注, 仓库, 操作数量, 操作员, 单号, 摘要 FROM 库存明细账 ORDER BY 编号")),
        QStringList({"入库|1|P1|苹果|大|个|水果|PG|6901|甲|注|本仓库|10|王五||期初库存",
                     "入库|2|P2|梨||斤|水果|LI|6902|||本仓库|4.5|王五||期初库存",
                     "入库|3|P1|苹果|大|个|水果|PG|6901|甲||二仓|0|王五||期初库存"}));
    // The same holds for stock: the opening row of 10 describes the lot and is not added to it.
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量 FROM 库存表 ORDER BY ID")), QStringList({"10", "4.5", "0"}));
    // Empty prices come from 单价; both limits when either is empty; discount 1.
    EXPECT_EQ(prices("库存表"), QStringList({"P1|7|7.5|0.9|30|3", "P2|3.5|3.5|1|50|2", "P1|7|7.5|1|50|2"}));
    // P2 takes 3.5 from its unit price for both the wholesale and the member price, and its limit
    // of 40 gives way to the default pair.
    EXPECT_EQ(prices("商品表"), QStringList({"P1|7|7.5|1|30|3", "P2|3.5|3.5|1|50|2"}));
    // An empty commission rate, which a sale refuses, from 默认提成率.
    EXPECT_EQ(rows(QStringLiteral("SELECT 提成率 FROM 库存表 UNION ALL SELECT 提成率 FROM 商品表")),
              QStringList({"0.05", "0.05", "0.05", "0.05", "0.05"}));
    // The snapshot, taken silently; the log line.
    EXPECT_EQ(row(QStringLiteral("SELECT 结存日期, 结存金额, 商品数 FROM 结存表")),
              QStringLiteral("2024-03-05|1000|3"));
    // One detail row for each lot, the lot with quantity 0 included.
    EXPECT_EQ(count(QStringLiteral("结存明细表")), 3);
    EXPECT_EQ(log(), QStringLiteral("期初建账完成"));
}

TEST_F(OpeningCompletion, WithStockMovementsInTheLedgerOnlyTheDefaultsAndTheFlagAreSet) {
    // A single movement is enough to make the ledger count as non-empty. It goes in before the
    // invariants object is built, so it belongs to the starting state.
    execute(QStringLiteral("INSERT INTO 库存明细账 (分类, 商品编号, 操作数量) VALUES ('出库', 'P1', -1)"));
    const LedgerInvariants ledgers(connection());
    completeWith(false);
    EXPECT_TRUE(ledgers.kept());
    EXPECT_TRUE(f->JianzhangDone);
    EXPECT_EQ(flag(), QStringLiteral("是"));
    // The one row is the movement inserted above.
    EXPECT_EQ(count(QStringLiteral("库存明细账")), 1);
    // The money ledger was empty, yet it gets no opening rows either: the stock ledger decides for
    // both.
    EXPECT_EQ(count(QStringLiteral("钱流明细账")), 0);
    EXPECT_EQ(prices("商品表").last(), QStringLiteral("P2|3.5|3.5|1|50|2"));
    // No to the snapshot: none taken, the rest as usual.
    EXPECT_EQ(count(QStringLiteral("结存表")), 0);
    EXPECT_EQ(log(), QStringLiteral("期初建账完成"));
}

TEST_F(OpeningCompletion, RightsStateAndTheQuestionRefuseBeforeAnythingIsWritten) {
    // Checks the flag, both ledgers and the P2 product. Its gaps would be filled by the defaults
    // step, so their staying empty shows that this step did not run either.
    const auto untouched = [this] {
        EXPECT_EQ(flag(), QStringLiteral("否"));
        EXPECT_EQ(count(QStringLiteral("钱流明细账")) + count(QStringLiteral("库存明细账")), 0);
        EXPECT_EQ(prices("商品表").last(), QStringLiteral("P2||||40|"));
    };
    QString rights(100, u'1');
    // Index 95 is position 96, counted from one. The same right guards both the completion and the
    // return, hence two refusals.
    rights[95] = u'0';
    f->LoginQuanxian = rights;
    prompt.expectMessage(QStringLiteral("您没有权限!")).expectMessage(QStringLiteral("您没有权限!"));
    f->N31Click();
    f->N42Click();
    untouched();

    // A rights string that ends before position 96 allows both.
    f->LoginQuanxian = QStringLiteral("0000");
    prompt.answerQuestion(false, kAsk);
    f->N31Click();
    untouched();
    EXPECT_FALSE(f->JianzhangDone);
    // With the phase still open the return has nothing to undo, so it only informs and does not
    // ask its question.
    prompt.expectMessage(QStringLiteral("建账尚未完成！您已经可以进行期初数据录入操作"));
    f->N42Click();

    // Two accounts of one name would take each other's balance: refused before the question.
    execute(QStringLiteral("INSERT INTO 现金银行表 (帐号名称, 金额) VALUES ('银行', 300)"));
    prompt.expectMessage(
        QStringLiteral("有多个帐号名称为[银行]的现金银行帐号，请先在[期初现金银行]中改为不同的名称。"));
    f->N31Click();
    untouched();
    // Only the duplicate account holds 300. It has to go before the completion below can succeed.
    execute(QStringLiteral("DELETE FROM 现金银行表 WHERE 金额 = 300"));

    completeWith(false);
    prompt.expectMessage(QStringLiteral("建账已经完成，无法再更改!"));
    f->N31Click();
    // Two rows, one for each account; a completion that ran again would have made four.
    EXPECT_EQ(count(QStringLiteral("钱流明细账")), 2);
}

TEST_F(OpeningCompletion, AFailureMidwayChangesNothing) {
    // Lots 1 and 2 are accepted and the third insert aborts, so the failure comes after rows have
    // already been written and the checks below prove that they were rolled back.
    execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 库存明细账 WHEN NEW.商品ID = 3 "
                           "BEGIN SELECT RAISE(ABORT, '库存明细账写入失败'); END"));
    // No snapshot question and no success message are queued, because the failure ends the run
    // before either. The text raised by the trigger is what the user sees.
    prompt.answerQuestion(true, kAsk).expectMessage(QStringLiteral("库存明细账写入失败"));
    f->N31Click();
    EXPECT_FALSE(f->JianzhangDone);
    EXPECT_EQ(flag(), QStringLiteral("否"));
    EXPECT_EQ(
        count(QStringLiteral("钱流明细账")) + count(QStringLiteral("库存明细账")) + count(QStringLiteral("结存表")), 0);
    // The second lot has all five columns empty again, so the defaults are undone together with
    // the ledger rows.
    EXPECT_EQ(prices("库存表").at(1), QStringLiteral("P2|||||"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 金额 FROM 现金银行表 ORDER BY 编号")), QStringList({"1000", "0"}));
    EXPECT_EQ(log(), QString());
}

TEST_F(OpeningCompletion, ReturnChangesOnlyTheFlagAndTheGatesFollowAtOnce) {
    // An empty rights string ends before every position that is checked, so no right stands in the
    // way and only the completion state decides.
    f->LoginQuanxian.clear();
    const QString saleGate = QStringLiteral("期初建账尚未完成，无法开始销售!");
    const QString openingGate = QStringLiteral("建账已经完成，无法再更改!");
    // The message belongs to the sale button alone; N14Click opens the supplier window without
    // one.
    prompt.expectMessage(saleGate);
    f->FlatButton27Click();
    f->N14Click();
    EXPECT_TRUE(Forms::byName(QStringLiteral("TQCGongying"))->isVisible());
    // Closed so that the later check for an invisible window really tests the refusal.
    Forms::byName(QStringLiteral("TQCGongying"))->close();

    completeWith(true);
    prompt.expectMessage(openingGate);
    f->N14Click();
    f->FlatButton27Click(); // passes the gate; the sale window is not there yet
    EXPECT_FALSE(Forms::byName(QStringLiteral("TQCGongying"))->isVisible());

    // Answering no must leave the phase completed.
    prompt.answerQuestion(false, kReturn);
    f->N42Click();
    EXPECT_TRUE(f->JianzhangDone);
    prompt.answerQuestion(true, kReturn).expectMessage(QStringLiteral("系统重返期初建账状态成功。"));
    f->N42Click();
    // The last entry is the success message, so the question is the one before it.
    EXPECT_EQ(prompt.shown().at(prompt.shown().size() - 2).title, QStringLiteral("提示"));
    EXPECT_FALSE(f->JianzhangDone);
    EXPECT_EQ(flag(), QStringLiteral("否"));
    // Two account rows, three lot rows and one snapshot are still there: the return deletes
    // nothing.
    EXPECT_EQ(count(QStringLiteral("钱流明细账")), 2);
    EXPECT_EQ(count(QStringLiteral("库存明细账")), 3);
    EXPECT_EQ(count(QStringLiteral("结存表")), 1);
    EXPECT_EQ(log(), QStringLiteral("期初建账完成;返回期初建账状态"));
    prompt.expectMessage(saleGate);
    f->FlatButton27Click();
    f->N14Click();
    EXPECT_TRUE(Forms::byName(QStringLiteral("TQCGongying"))->isVisible());

    // A second completion after the return finds the ledger written: no second opening rows.
    Forms::byName(QStringLiteral("TQCGongying"))->close();
    // The clock still stands on the day of the first snapshot, so a second one is refused, but the
    // completion carries on to its final message.
    prompt.answerQuestion(true, kAsk)
        .answerQuestion(true, kSnapshot)
        .expectMessage(QStringLiteral("结存列表中已存在今天的记录，请先删除今天的结存记录。"))
        .expectMessage(kDone);
    f->N31Click();
    EXPECT_EQ(count(QStringLiteral("钱流明细账")), 2);
    EXPECT_EQ(count(QStringLiteral("库存明细账")), 3);
}

TEST_F(OpeningCompletion, TheMenuEntriesAreReachable) {
    for (const char* name : {"N14", "N15", "N53", "N16", "N17", "N24", "N31", "N42"}) {
        QAction* a = f->menuItem(QString::fromLatin1(name));
        // Stops the test before a missing entry is dereferenced in the next line.
        ASSERT_TRUE(a) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
    }
    const struct {
        const char* entry;
        const char* window;
        const char* caption;
    } editors[] = {
        {"N14", "TQCGongying", "期初建账-供应商资料录入"},    {"N15", "TQCKuCun", "期初建账-期初库存数据录入"},
        {"N53", "TQCShangPing", "期初建账-期初商品资料录入"}, {"N16", "TQCKeHu", "期初建账-期初客户数据录入"},
        {"N17", "TQCMoneyATM", "期初建账-银行资金信息录入"},  {"N24", "TQCGuDing", "期初建账-固定资产数据录入"},
    };
    // Right 59 guards five of them; the fixed assets have no right of their own.
    QString rights(100, u'1');
    // Index 58 is position 59, counted from one.
    rights[58] = u'0';
    f->LoginQuanxian = rights;
    // One refusal for each guarded editor. The sixth, N24, must open without a message.
    for (int i = 0; i < 5; ++i)
        prompt.expectMessage(QStringLiteral("您没有权限!"));
    for (const auto& e : editors) {
        SCOPED_TRACE(e.entry);
        f->menuItem(QString::fromLatin1(e.entry))->trigger();
        TForm* w = Forms::byName(QString::fromLatin1(e.window));
        // Visible only for N24. The refused windows can still be looked up by name, so their
        // titles are checked too.
        EXPECT_EQ(w->isVisible(), QLatin1String(e.entry) == QLatin1String("N24"));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(e.caption));
    }
}
