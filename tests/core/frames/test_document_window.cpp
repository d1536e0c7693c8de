// The document window's frames on a small transfer-like window: the save frame's order
// (a failed check asks nothing, No writes nothing, a failed posting of any kind shows its
// message and keeps the lines and the number), the occasions of number reservation, the
// table-driven line check, and loading a saved document's lines for a view.
#include "core/TForm1.h"
#include "core/frames/DocumentWindow.h"
#include "core/frames/LineChecks.h"
#include "core/frames/SavedLines.h"
#include "platform/Clock.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGridEh.h"
#include "support/ProgramFixture.h"

#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <functional>
#include <memory>

namespace {

// A document window on 调拨表 whose steps are set by the test; every step it runs is logged.
class SmallDocument : public DocumentWindow {
public:
    explicit SmallDocument(int reserveOn = OnShow | OnActivation | OnDateLeft, bool refreshWithPosting = false)
        : DocumentWindow({QStringLiteral("调拨表"), QStringLiteral("small"), {}, reserveOn, refreshWithPosting}) {
        number = new QLineEdit(this);
        date = new QDateEdit(this);
        code = new QLineEdit(this);
        grid = new DBGridEh(this);
        bindHeader(number, date, grid);
    }

    QLineEdit* number;
    QDateEdit* date;
    QLineEdit* code; // the field typed into first
    DBGridEh* grid;
    bool showSucceeds = true;
    bool checkPasses = true;
    enum class Failure { None, Database, Computation } failure = Failure::None;
    QStringList steps;
    QString lowStockAtCompletion;       // the main window's low-stock caption when afterPosting ran
    std::function<void()> atCompletion; // run by afterPosting, once the document is saved

protected:
    bool showDocument() override {
        steps << QStringLiteral("show");
        date->setDate(Clock::today());
        return showSucceeds;
    }
    bool checkDocument() override {
        steps << QStringLiteral("check");
        if (!checkPasses)
            Prompt::current().message(QStringLiteral("目标仓库不能为空!"));
        return checkPasses;
    }
    QWidget* firstField() const override { return code; }
    QString postingQuestion() const override { return QStringLiteral("确定保存调拨单吗？"); }
    void postDocument() override {
        steps << QStringLiteral("post");
        db::Query& q = *main().TEMPADO;
        db::Transaction t(q.connection());
        q.ExecSQL(QStringLiteral("UPDATE 调拨表 SET 目标仓库 = '二仓' WHERE 单号 = :n"), {{"n", documentNumber()}});
        q.ExecSQL(QStringLiteral("INSERT INTO 调拨明细表 (单号, 数量) VALUES (:n, :q)"),
                  {{"n", documentNumber()}, {"q", MemTableEh1->get(0, QStringLiteral("shuliang"))}});
        if (failure == Failure::Database)
            throw db::Error(QStringLiteral("写入失败"));
        if (failure == Failure::Computation)
            (void)(Currency::fromInt(1) / Currency());
        t.commit();
    }
    void afterPosting() override {
        steps << QStringLiteral("done");
        if (atCompletion)
            atCompletion();
        lowStockAtCompletion = static_cast<TForm1&>(main()).SpeedButton1->text();
        DocumentWindow::afterPosting();
    }
    void resetDocumentFields() override { steps << QStringLiteral("reset"); }
};

class DocumentWindowTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        f->DanhaoLength = QStringLiteral("4");
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    }
    void TearDown() override {
        w.reset();
        ProgramFixture::TearDown();
    }
    SmallDocument& make(int reserveOn = DocumentWindow::OnShow | DocumentWindow::OnActivation |
                                        DocumentWindow::OnDateLeft,
                        bool refreshWithPosting = false) {
        w = std::make_unique<SmallDocument>(reserveOn, refreshWithPosting);
        return *w;
    }
    void addLine(double qty) {
        const int r = w->MemTableEh1->append();
        w->MemTableEh1->set(r, QStringLiteral("商品编号"), QStringLiteral("P1"));
        w->MemTableEh1->set(r, QStringLiteral("shuliang"), qty);
        w->MemTableEh1->post(r);
    }
    // 单号@日期 of every placeholder, and what the posting writes.
    QString placeholders() {
        return scalar(QStringLiteral("SELECT group_concat(单号 || '@' || 日期) FROM 调拨表 WHERE 目标仓库 IS NULL"));
    }
    QString written() {
        return QStringLiteral("%1|%2")
            .arg(count(QStringLiteral("调拨表"), QStringLiteral("目标仓库 IS NOT NULL")))
            .arg(count(QStringLiteral("调拨明细表")));
    }
    TForm1* f = nullptr;
    std::unique_ptr<SmallDocument> w;
};

} // namespace

TEST_F(DocumentWindowTest, SaveFrameStopsBeforeWritingAndKeepsTheDocument) {
    struct Case {
        const char* name;
        bool checkPasses;
        bool yes;
        SmallDocument::Failure failure;
        const char* message; // after the question; empty: none
        const char* steps;
    };
    using F = SmallDocument::Failure;
    const Case cases[] = {
        {"a failed check asks nothing", false, false, F::None, "", "check"},
        {"No at the question", true, false, F::None, "", "check"},
        {"a database error", true, true, F::Database, "写入失败", "check,post"},
        {"a computation error", true, true, F::Computation, "操作失败，本单未保存：Currency division by zero",
         "check,post"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDocument& d = make();
        d.FormShow();
        addLine(3);
        d.checkPasses = c.checkPasses;
        d.failure = c.failure;
        d.steps.clear();
        if (!c.checkPasses)
            prompt.expectMessage(QStringLiteral("目标仓库不能为空!"));
        else
            prompt.answerQuestion(c.yes, QStringLiteral("确定保存调拨单吗？"));
        if (*c.message)
            prompt.expectMessage(QString::fromUtf8(c.message));
        f->SpeedButton1->setText(QString());

        EXPECT_FALSE(d.saveDocument());
        EXPECT_EQ(prompt.remaining(), 0);
        EXPECT_EQ(d.steps.join(u','), QString::fromUtf8(c.steps));
        EXPECT_EQ(written(), "0|0") << "nothing written";
        EXPECT_EQ(d.MemTableEh1->rowCount(), 1) << "the lines stay";
        EXPECT_EQ(d.documentNumber(), "0001");
        EXPECT_EQ(placeholders(), "0001@2024-03-05") << "the number stays reserved";
        EXPECT_TRUE(f->SpeedButton1->text().isEmpty()) << "no low-stock refresh";
        d.FormClose();
    }
}

TEST_F(DocumentWindowTest, SaveFramePostsThenCompletesClearsAndRefreshes) {
    for (bool refreshWithPosting : {false, true}) {
        SCOPED_TRACE(refreshWithPosting);
        execute(QStringLiteral("DELETE FROM 调拨表"));
        execute(QStringLiteral("DELETE FROM 调拨明细表"));
        SmallDocument& d = make(DocumentWindow::OnShow, refreshWithPosting);
        d.FormShow();
        addLine(3);
        d.steps.clear();
        f->SpeedButton1->setText(QString());
        prompt.answerQuestion(true, QStringLiteral("确定保存调拨单吗？")).expectMessage(QStringLiteral("操作完成!"));
        EXPECT_TRUE(d.saveDocument());
        EXPECT_EQ(d.steps.join(u','), "check,post,done,reset");
        EXPECT_EQ(written(), "1|1");
        EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 调拨明细表")), "3");
        EXPECT_EQ(d.MemTableEh1->rowCount(), 0);
        EXPECT_EQ(d.documentNumber(), "0002");
        EXPECT_EQ(placeholders(), "0002@2024-03-05");
        EXPECT_FALSE(f->SpeedButton1->text().isEmpty()) << "refreshed at the end";
        EXPECT_EQ(d.lowStockAtCompletion.isEmpty(), !refreshWithPosting)
            << "refreshed before the completion only when the design says so";
    }
}

TEST_F(DocumentWindowTest, NumberReservationOnTheOccasionsTheDesignNames) {
    using D = DocumentWindow;
    struct Case {
        int reserveOn;
        const char* afterShow;
        const char* afterActivation; // after the placeholder was taken by a save elsewhere
        const char* afterDateLeft;   // the date set to 2024-03-01, with the date prefix on
    };
    const Case cases[] = {
        {D::OnShow | D::OnActivation | D::OnDateLeft, "0001@2024-03-05", "0001@2024-03-05", "2403010001@2024-03-01"},
        {D::OnShow | D::OnActivation, "0001@2024-03-05", "0001@2024-03-05", "0001@2024-03-05"},
        {D::OnShow, "0001@2024-03-05", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reserveOn);
        execute(QStringLiteral("DELETE FROM 调拨表"));
        f->DanhaoWithDate = false;
        SmallDocument& d = make(c.reserveOn);
        d.FormShow();
        EXPECT_EQ(placeholders(), QString::fromUtf8(c.afterShow));
        execute(QStringLiteral("DELETE FROM 调拨表"));
        d.FormActivate();
        EXPECT_EQ(placeholders(), QString::fromUtf8(c.afterActivation));
        f->DanhaoWithDate = true;
        d.date->setDate(QDate(2024, 3, 1));
        d.dateBoxLeft();
        EXPECT_EQ(placeholders(), QString::fromUtf8(c.afterDateLeft));
        d.FormClose();
        EXPECT_EQ(placeholders(), QString());
        EXPECT_EQ(d.documentNumber(), QString()) << "a released number is not shown";
    }
    // A show step that failed reserves nothing, and the window shows no number.
    SmallDocument& d = make();
    d.showSucceeds = false;
    d.FormShow();
    EXPECT_EQ(placeholders(), QString());
    EXPECT_EQ(d.documentNumber(), QString());
}

// A file that refuses writes (read-only here; the posting windows meet a full disk and a busy
// file as well): a reservation that fails says so once and leaves the window without a number
// and its number box empty, and the window's own tries after it say nothing; the save reserves after its checks and
// before its question, a failure there being its one message; once the file takes writes, the
// save reserves, asks and posts. The next number failing after a save says the document was
// saved; a reservation that succeeded makes the next failure speak again.
TEST_F(DocumentWindowTest, AFailedReservationIsSaidOnceAndTheSaveReservesFirst) {
    const QString readOnly = QStringLiteral("数据文件无法写入（只读）：") +
                             QDir::toNativeSeparators(QFileInfo(dataFile(QStringLiteral("data.mdb"))).absolutePath()) +
                             QStringLiteral(" [attempt to write a readonly database]");
    const auto refuse = [this](bool on) {
        connection().exec(QStringLiteral("PRAGMA query_only = %1").arg(on ? 1 : 0));
    };
    SmallDocument& d = make();
    refuse(true);
    prompt.expectMessage(QStringLiteral("未能取得单号：") + readOnly);
    d.FormShow();
    d.FormActivate();
    d.dateBoxLeft();
    d.clearForNextDocument();
    EXPECT_EQ(prompt.remaining(), 0);
    EXPECT_EQ(d.documentNumber(), QString());

    addLine(3);
    d.steps.clear();
    prompt.expectMessage(readOnly);
    EXPECT_FALSE(d.saveDocument());
    EXPECT_EQ(d.steps.join(u','), "check") << "no question, no posting";
    EXPECT_EQ(d.MemTableEh1->rowCount(), 1);
    refuse(false);
    EXPECT_EQ(written(), "0|0");
    EXPECT_EQ(placeholders(), QString());

    prompt.answerQuestion(true, QStringLiteral("确定保存调拨单吗？")).expectMessage(QStringLiteral("操作完成!"));
    EXPECT_TRUE(d.saveDocument());
    EXPECT_EQ(scalar(QStringLiteral("SELECT 单号 FROM 调拨表 WHERE 目标仓库 IS NOT NULL")), "0001");
    EXPECT_EQ(placeholders(), "0002@2024-03-05");

    // Saved, then the next number fails: the document is saved, and the window holds no number.
    addLine(2);
    d.atCompletion = [&] { refuse(true); };
    prompt.answerQuestion(true, QStringLiteral("确定保存调拨单吗？"))
        .expectMessage(QStringLiteral("操作完成!"))
        .expectMessage(QStringLiteral("本单已保存，但下一单的单号未能取得：") + readOnly);
    EXPECT_TRUE(d.saveDocument());
    EXPECT_EQ(d.documentNumber(), QString()) << "not the saved 0002";
    d.atCompletion = nullptr;
    d.FormActivate();
    EXPECT_EQ(prompt.remaining(), 0);
    refuse(false);
    EXPECT_EQ(written(), "2|2");
    // A reservation that succeeds, then one that fails: said again.
    d.FormActivate();
    EXPECT_EQ(placeholders(), "0003@2024-03-05");
    refuse(true);
    prompt.expectMessage(QStringLiteral("未能取得单号：") + readOnly);
    d.dateBoxLeft();
    refuse(false);
    EXPECT_EQ(placeholders(), "0003@2024-03-05") << "the failed reservation took nothing back";
    EXPECT_EQ(d.documentNumber(), QString()) << "but the window no longer holds 0003";
    d.FormClose();
}

TEST_F(DocumentWindowTest, LineChecksWarnThenStopAtTheFirstBlankRequiredField) {
    SmallDocument& d = make();
    LineTable& t = *d.MemTableEh1;
    auto line = [&t](const char* code, const char* price, const char* cost, const char* qty) {
        const int r = t.append();
        t.set(r, QStringLiteral("商品编号"), QString::fromUtf8(code));
        t.set(r, QStringLiteral("danjia"), QString::fromUtf8(price));
        t.set(r, QStringLiteral("jinjia"), QString::fromUtf8(cost));
        t.set(r, QStringLiteral("shuliang"), QString::fromUtf8(qty));
    };
    const LineChecks::Rules rules{QStringLiteral("danjia"),
                                  QStringLiteral("jinjia"),
                                  {{QStringLiteral("商品编号"), QStringLiteral("商品编号不能为空，请选择商品。")},
                                   {QStringLiteral("shuliang"), QStringLiteral("数量不能为空！")},
                                   {QStringLiteral("danjia"), QStringLiteral("销售单价不能为空！")}}};
    struct Case {
        std::vector<std::array<const char*, 4>> lines;
        QStringList warnings;
        QString stop;
    };
    const QString loss1 = QStringLiteral("提醒：P1 是亏本销售。");
    const std::vector<Case> cases = {
        {{{"P1", "9", "5", "1"}, {"P2", "5", "5", "1"}}, {}, {}},
        {{{"P1", "4", "5", "1"}}, {loss1}, {}},
        // A blank price counts as 0 against the cost, and stops after its warning.
        {{{"P1", "", "5", "1"}}, {loss1}, QStringLiteral("销售单价不能为空！")},
        // The fields in the rule's order; the lines after the stop are not looked at.
        {{{"P1", "4", "5", "1"}, {"  ", "9", "5", ""}, {"P1", "4", "5", "1"}},
         {loss1},
         QStringLiteral("商品编号不能为空，请选择商品。")},
        {{{"P1", "9", "5", ""}}, {}, QStringLiteral("数量不能为空！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop.toStdString());
        t.clear();
        for (const auto& l : c.lines)
            line(l[0], l[1], l[2], l[3]);
        const LineChecks::Result r = LineChecks::check(t, rules);
        EXPECT_EQ(r.warnings, c.warnings);
        EXPECT_EQ(r.stop, c.stop);
    }
    prompt.expectMessage(loss1).expectMessage(QStringLiteral("数量不能为空！"));
    EXPECT_FALSE(LineChecks::show({{loss1}, QStringLiteral("数量不能为空！")}));
    EXPECT_TRUE(LineChecks::show({}));
}

TEST_F(DocumentWindowTest, SavedLinesLoadInTheOrderWritten) {
    execute(QStringLiteral(
        "INSERT INTO 调拨明细表 (单号, 商品编号, 品名, 商品ID, 数量) VALUES ('0007', 'P1', '苹果', 11, 2), "
        "('0008', 'P9', '别的', 19, 9), ('0007', 'P2', '梨', 12, 3.5), ('0007', 'P3', '桃', 13, 1)"));
    SmallDocument& d = make();
    LineTable& t = *d.MemTableEh1;
    t.append();
    const std::vector<SavedLines::Column> columns = {{QStringLiteral("ID"), QStringLiteral("商品ID")},
                                                     {QStringLiteral("商品编号"), QStringLiteral("商品编号")},
                                                     {QStringLiteral("pinming"), QStringLiteral("品名")},
                                                     {QStringLiteral("shuliang"), QStringLiteral("数量")}};
    const DocumentTable& transfer = *findDocumentTable(u"调拨表");
    EXPECT_EQ(SavedLines::load(*f->TEMPADO, transfer, QStringLiteral("0007"), t, columns), 3);
    QStringList shown;
    for (int r = 0; r < t.rowCount(); ++r)
        shown << t.text(r, QStringLiteral("ID")) + u'|' + t.text(r, QStringLiteral("商品编号")) + u'|' +
                     t.text(r, QStringLiteral("pinming")) + u'|' + t.text(r, QStringLiteral("shuliang"));
    EXPECT_EQ(shown, (QStringList{"11|P1|苹果|2", "12|P2|梨|3.5", "13|P3|桃|1"}));
    EXPECT_EQ(t.currentRow(), 0);
    EXPECT_EQ(SavedLines::load(*f->TEMPADO, transfer, QStringLiteral("0009"), t, columns), 0);
    EXPECT_EQ(t.rowCount(), 0) << "emptied first";
}

TEST_F(DocumentWindowTest, TheWindowStartsInItsFirstFieldNeverInTheNumberBox) {
    SmallDocument& d = make();
    d.open();
    EXPECT_EQ(d.focusWidget(), d.code);
    // Also when the show step failed (the window shows all the same), and when the user
    // had gone on to another box before it was closed.
    d.date->setFocus();
    d.close();
    d.showSucceeds = false;
    d.open();
    EXPECT_EQ(d.focusWidget(), d.code);
    // Tab never lands in the read-only number box.
    EXPECT_FALSE(d.number->focusPolicy() & Qt::TabFocus);
    // Cleared for the next document (after a save, or "清空列表"), it is back there.
    d.date->setFocus();
    d.clearForNextDocument();
    EXPECT_EQ(d.focusWidget(), d.code);
}
