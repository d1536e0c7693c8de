// Two programs on one database file: the cash register here, and another program (the
// helper dbholder, a process of its own) that holds the file for writing or keeps a read
// open. A sale waits for the other program and is saved once; past the busy limit it is
// not saved and says so; a step after the commit that finds the file busy says so itself
// and the sale stays saved.
#include "CashRegisterFixture.h"

#include "core/LocalSettings.h"
#include "platform/db/Connection.h"
#include "support/InterleavedPrompt.h"
#include "support/LedgerInvariants.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

class TwoProgramsTest : public CashRegisterFixture {
protected:
    void SetUp() override {
        CashRegisterFixture::SetUp();
        apple = addLot("P1", "苹果", "6901", "PG", "10", "8");
        showRegister();
        other.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/dbholder"));
        other.setArguments({dataFile(QStringLiteral("data.mdb"))});
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        other.start();
        ASSERT_TRUE(other.waitForStarted());
        other.write(LocalSettings::load().databasePassword().toUtf8() + '\n');
    }
    void TearDown() override {
        other.closeWriteChannel();
        EXPECT_TRUE(other.waitForFinished(10000));
        EXPECT_EQ(other.exitCode(), 0);
        CashRegisterFixture::TearDown();
    }

    // The other program takes the file ("write" or "read") for ms; returns once it holds it.
    void otherHolds(const char* kind, int ms) {
        other.write(QByteArray(kind) + ' ' + QByteArray::number(ms) + '\n');
        EXPECT_EQ(answer(), "held");
    }
    // The other program takes the file until otherReleases(): for a step that is to give up
    // at its busy limit however slowly the machine runs.
    void otherHoldsUntilReleased(const char* kind) {
        other.write(QByteArray(kind) + '\n');
        heldUntilReleased = true;
        EXPECT_EQ(answer(), "held");
    }
    // Waits until the other program has let go of the file (told to, when it holds it until then).
    void otherReleases() {
        if (heldUntilReleased)
            other.write("release\n");
        heldUntilReleased = false;
        EXPECT_EQ(answer(), "released");
    }
    QByteArray answer() {
        while (!other.canReadLine())
            if (!other.waitForReadyRead(10000))
                return "no answer";
        return other.readLine().trimmed();
    }

    int savedSales() { return count(QStringLiteral("销售记录表"), QStringLiteral("仓库 IS NOT NULL")); }
    QString stock() { return scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :p1"), {apple}); }
    // Scans one apple and confirms the sale; the question is answered Yes.
    bool sellOneApple() {
        scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
        prompt.answerQuestion(true, QStringLiteral("实收金额：8\n确认无误吗？"));
        return w->saveDocument();
    }

    QProcess other;
    bool heldUntilReleased = false;
    qint64 apple = 0;
};

TEST_F(TwoProgramsTest, ASaleWaitsForTheOtherProgramAndIsSavedOnce) {
    connection().setBusyLimit(5000);
    // Another writer: the sale's transaction begins once the other's has ended. Another
    // reader: the sale's commit waits until the read is over.
    int sold = 0;
    for (const char* kind : {"write", "read"}) {
        SCOPED_TRACE(kind);
        const QString number = w->RzEdit1->text();
        const LedgerInvariants ledgers(connection());
        otherHolds(kind, 400);
        EXPECT_TRUE(sellOneApple());
        otherReleases();
        ++sold;
        EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join(u'\n').toStdString();
        EXPECT_EQ(savedSales(), sold);
        EXPECT_EQ(count(QStringLiteral("销售记录明细表"), QStringLiteral("单号 = '%1'").arg(number)), 1);
        EXPECT_EQ(stock(), QString::number(10 - sold));
        EXPECT_TRUE(ledgers.kept());
        EXPECT_EQ(t().rowCount(), 0) << "cleared for the next sale";
        EXPECT_NE(w->RzEdit1->text(), number);
    }
}

TEST_F(TwoProgramsTest, PastTheLimitTheSaleIsNotSavedAndSaysSo) {
    connection().setBusyLimit(300);
    for (const char* kind : {"write", "read"}) {
        SCOPED_TRACE(kind);
        const QString number = w->RzEdit1->text();
        const LedgerInvariants ledgers(connection());
        otherHoldsUntilReleased(kind);
        scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
        prompt.answerQuestion(true, QStringLiteral("实收金额：8\n确认无误吗？"))
            .expectMessage(QStringLiteral("数据库正忙，本单未保存，请稍后重试。"));
        EXPECT_FALSE(w->saveDocument());
        otherReleases();
        EXPECT_EQ(savedSales(), 0);
        EXPECT_EQ(count(QStringLiteral("销售记录明细表")), 0);
        EXPECT_EQ(count(QStringLiteral("钱流明细账")), 0);
        EXPECT_EQ(stock(), QStringLiteral("10"));
        EXPECT_TRUE(ledgers.kept());
        // The sale is still on the screen under its number, to be confirmed again.
        EXPECT_EQ(lines(), QStringLiteral("P1 x 1 @ 8"));
        EXPECT_EQ(w->RzEdit1->text(), number);
        w->FlatButton1Click();
    }
    // The file free again: the same confirmation saves it, once.
    EXPECT_TRUE(sellOneApple());
    EXPECT_EQ(savedSales(), 1);
    EXPECT_EQ(stock(), QStringLiteral("9"));
}

TEST_F(TwoProgramsTest, AFailureAfterTheCommitIsItsOwnMessageAndTheSaleStaysSaved) {
    connection().setBusyLimit(300);
    f->PosNoPrint = false;
    f->AutoPrintTicket = QStringLiteral("否");
    const QString number = w->RzEdit1->text();
    // The other program takes the file between the sale's commit and the next number: while
    // the receipt question is open.
    const QString receiptQuestion = QStringLiteral("操作完毕，是否打印小票吗？");
    InterleavedPrompt hooked(prompt, receiptQuestion, [this] { otherHoldsUntilReleased("write"); });
    Prompt::install(&hooked);
    scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
    prompt.answerQuestion(true, QStringLiteral("实收金额：8\n确认无误吗？"))
        .answerQuestion(false, receiptQuestion)
        .expectMessage(QStringLiteral("本单已保存，但下一单的单号未能取得：数据库正忙，请稍后重试。"));
    const bool saved = w->saveDocument();
    Prompt::install(&prompt);
    otherReleases();

    EXPECT_TRUE(saved);
    EXPECT_EQ(row(QStringLiteral("SELECT 仓库, 实收总额 FROM 销售记录表 WHERE 单号 = :p1"), {number}),
              QStringLiteral("本仓库|8"));
    EXPECT_EQ(stock(), QStringLiteral("9"));
    EXPECT_EQ(t().rowCount(), 0) << "the saved sale is off the screen: nobody enters it again";

    // The window brought forward while the file is still busy tries again without a word (it
    // has said so) and holds no number: its number box shows none, not the sale just saved.
    otherHoldsUntilReleased("write");
    w->FormActivate();
    otherReleases();
    EXPECT_EQ(w->RzEdit1->text(), QString());

    // The file free again, the next sale takes its number as it is confirmed: no clearing
    // needed, and never the number of the sale saved before.
    f->PosNoPrint = true;
    EXPECT_TRUE(sellOneApple());
    EXPECT_EQ(savedSales(), 2);
    EXPECT_EQ(count(QStringLiteral("销售记录表"), QStringLiteral("单号 = '%1'").arg(number)), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT 单号) FROM 销售记录表 WHERE 仓库 IS NOT NULL")), "2");
}

} // namespace
