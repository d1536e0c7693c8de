// The texts the purchase and the sale side's settlement and balance windows build from
// their designs: the caption, the refusal of an empty account, the export proposals and
// the log row of a balance adjustment.
#include "support/ProgramFixture.h"

#include "core/LoginState.h"
#include "core/TForm1.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "purchasing/TGYMoney.h"
#include "purchasing/TGongyingJZ.h"
#include "sales/TKHMoney.h"
#include "sales/TKehuJZ.h"

#include <QComboBox>
#include <functional>

namespace {

// Runs one script over the purchase and the sale window of a pair, so that both keep the same
// behaviour and differ in their texts alone. A case holds the SQL for party P1, a function that
// opens or fetches the concrete window, and the texts expected. The loops then work through the
// base types SettlementWindow and BalanceWindow. SetUp logs in first and keeps the main form in f,
// which the settlement cases need for their report file names.
class MirroredWindowsTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
    }
    TForm1* f = nullptr;
};

// Texts are plain UTF-8 strings and pass through QString::fromUtf8 before use. The side name
// serves just to mark the failing case in the trace.
struct SettlementCase {
    const char* side;
    const char* openDocument; // one open document of party P1
    // Returns the base type, so the loop reaches the shared buttons and boxes without knowing
    // which side it has.
    std::function<SettlementWindow*(TForm1&)> open;
    const char *caption, *noAccount, *detailExport;
};

TEST_F(MirroredWindowsTest, EachSettlementNamesItsSideInCaptionRefusalAndDetailExport) {
    const SettlementCase cases[] = {
        {"purchase",
         "INSERT INTO 采购明细表 (单号, 日期, 仓库, 商号, 商名, 本次总额, 欠款余额, 件数, 有效, 已清款) "
         "VALUES ('A', '2026-12-01', '总仓', 'P1', '甲', 30, 30, 1, 1, 0)",
         [](TForm1& m) {
             m.GongyingReportFile = QStringLiteral("供应商交易表.fr3");
             auto* w = Forms::get<TGongyingJZ>();
             w->openForSupplier(QStringLiteral("P1"), QStringLiteral("甲"));
             return w;
         },
         "供应商结帐 商名：甲", "付款账户不能为空!", "供应商结帐明细.doc"},
        {"sale",
         "INSERT INTO 销售记录表 (单号, 日期, 仓库, 客户编号, 客户名称, 实收总额, 欠款余额, 件数, 已过账, 已清款) "
         "VALUES ('S', '2026-12-01', '总仓', 'P1', '乙', 30, 30, 1, 1, 0)",
         [](TForm1& m) {
             m.KehuJiaoyiFile = QStringLiteral("客户交易表.fr3");
             auto* w = Forms::get<TKehuJZ>();
             w->openFor(QStringLiteral("P1"), QStringLiteral("乙"));
             return w;
         },
         "客户结帐 客户名称：乙", "收款账户不能为空!", "客户结帐明细.doc"},
    };
    for (const SettlementCase& c : cases) {
        SCOPED_TRACE(c.side);
        // The document has to be stored before the window opens, because the window's query is
        // expected to hold it right away. It is unpaid: 30 in total, 30 still owed.
        execute(QString::fromUtf8(c.openDocument));
        SettlementWindow* w = c.open(*f);
        ASSERT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        // Stops here if the document was not found, since the click below needs a row 0.
        ASSERT_EQ(w->ADOQuery1->RecordCount(), 1);
        w->DBGrideh1CellClick(0);
        // With a document chosen, the empty account is what the settlement has to refuse.
        w->FlatComboBox6->clear();
        prompt.expectMessage(QString::fromUtf8(c.noAccount));
        w->FlatButton6Click();
        // Shows that the refusal really appeared: a message that was never shown would still be
        // waiting in the queue.
        EXPECT_EQ(prompt.remaining(), 0);

        // An empty file name stands in for the user's answer. What matters is the name proposed,
        // which the prompt records anyway.
        prompt.answerSaveFile(QString());
        w->FlatButton2Click();
        ASSERT_FALSE(prompt.shown().empty());
        // Compares the end of the text, leaving open what stands before the file name. The balance
        // windows below are held to the whole text.
        EXPECT_TRUE(prompt.shown().back().text.endsWith(QString::fromUtf8(c.detailExport)))
            << prompt.shown().back().text.toStdString();
        w->close();
    }
}

// The done texts differ between the two sides, so they belong to the case and not to the loop.
struct BalanceCase {
    const char* side;
    const char* party; // party P1 with a balance of 0
    std::function<BalanceWindow*()> window;
    const char *caption, *exportName, *log, *done;
};

TEST_F(MirroredWindowsTest, EachBalanceWindowNamesItsSideInCaptionExportAndLog) {
    const BalanceCase cases[] = {
        {"supplier", "INSERT INTO 供应商表 (商号, 商名, 余额) VALUES ('P1', '甲', 0)",
         [] {
             // The party is handed over through fields before open(), as the caption is built from
             // them. The settlement windows take it as arguments instead.
             auto* w = Forms::get<TGYMoney>();
             w->Shanghao = QStringLiteral("P1");
             w->Shangming = QStringLiteral("甲");
             return w;
         },
         "供应商余额调整 商名：甲", "供应商余额调整清单", "供应商余额调整 商号：P1，支付金额：12",
         "操作完毕，请点击刷新数据。"},
        {"customer", "INSERT INTO 客户表 (客户编号, 客户名称, 余额) VALUES ('P1', '乙', 0)",
         [] {
             auto* w = Forms::get<TKHMoney>();
             w->KehuBianhao = QStringLiteral("P1");
             w->KehuMingcheng = QStringLiteral("乙");
             return w;
         },
         "客户余额调整 客户名称：乙", "客户余额调整清单", "客户余额调整 客户编号：P1，支付金额：12",
         "操作完毕，请点击刷新数据，新添加的记录才会出现。"},
    };
    for (const BalanceCase& c : cases) {
        SCOPED_TRACE(c.side);
        execute(QString::fromUtf8(c.party));
        BalanceWindow* w = c.window();
        w->open();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));

        prompt.answerSaveFileAs(QString(), 0);
        w->ToolButton2Click();
        ASSERT_FALSE(prompt.shown().empty());
        EXPECT_EQ(prompt.shown().back().text, QString::fromUtf8(c.exportName));

        // Entered as 12 and expected in the log as 12, with no decimals added.
        w->RzNumericEdit1->setText(QStringLiteral("12"));
        prompt.expectMessage(QString::fromUtf8(c.done));
        w->ToolButton4Click();
        EXPECT_EQ(prompt.remaining(), 0);
        // Matches the complete log text. It names the side, so the row from the supplier's pass
        // cannot satisfy the customer's.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 日志表 WHERE 操作 = :p1"), {QString::fromUtf8(c.log)}),
                  "1");
        w->close();
    }
}

} // namespace
