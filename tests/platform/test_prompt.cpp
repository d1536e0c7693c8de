// The scripted prompt: steps answered in order, calls that do not match the next
// step recorded as unexpected and answered negatively without using the step.
#include "platform/Prompt.h"
#include "platform/QtPrompt.h"
#include "platform/ScriptedPrompt.h"
#include "support/PromptFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using Kind = ScriptedPrompt::Kind;

// Nine steps of eight kinds are queued, then met by nine calls in the same order. The two plain
// questions differ in whether a text is expected, and the second accepts whatever it is asked.
TEST(ScriptedPrompt, AnswersMatchingStepsInOrderAndRecordsWhatWasShown) {
    ScriptedPrompt p;
    p.expectMessage(QStringLiteral("保存成功"))
        .answerQuestion(true, QStringLiteral("确定删除吗？"))
        .answerQuestion(false)
        .answerQuestionCancel(Prompt::Answer::No)
        .answerInput(QStringLiteral("12"), QStringLiteral("数量"))
        .answerOpenFile(QStringLiteral("/tmp/a.xls"), QStringLiteral("打开"))
        .answerSaveFile(QStringLiteral("/tmp/b.csv"))
        .answerChooseFolder(QStringLiteral("/tmp"), QStringLiteral("选择文件夹"))
        .answerExec(QDialog::Accepted, QStringLiteral("预览"));

    p.message(QStringLiteral("保存成功"), QStringLiteral("提示"), Prompt::Icon::Information);
    EXPECT_TRUE(p.question(QStringLiteral("确定删除吗？"), {}, Prompt::Icon::Question));
    EXPECT_FALSE(p.question(QStringLiteral("任意问题"), {}, Prompt::Icon::Question));
    EXPECT_EQ(p.questionCancel(QStringLiteral("保存修改吗？"), {}, Prompt::Icon::Question), Prompt::Answer::No);
    // An input step is matched on the label, the second argument, not on the title. The scripted
    // "12" comes back and the default "1" is ignored.
    EXPECT_EQ(p.input(QStringLiteral("输入"), QStringLiteral("数量"), QStringLiteral("1")), QStringLiteral("12"));
    // File and folder steps are matched on the dialog's title; the start folder and the filter
    // play no part in the match.
    EXPECT_EQ(p.openFile(QStringLiteral("打开"), QStringLiteral("/home"), QStringLiteral("*.xls")),
              QStringLiteral("/tmp/a.xls"));
    EXPECT_EQ(p.saveFile(QStringLiteral("导出"), QStringLiteral("/tmp/x.csv"), {}), QStringLiteral("/tmp/b.csv"));
    EXPECT_EQ(p.chooseFolder(QStringLiteral("选择文件夹"), QStringLiteral("/")), QStringLiteral("/tmp"));
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // The name passed beside the dialog is what the step is matched on. The window title differs
    // from it and is only recorded, as shown()[8] checks below.
    EXPECT_EQ(p.exec(dialog, QStringLiteral("预览")), int(QDialog::Accepted));
    // The scripted result is returned without the dialog being left on screen, so no event loop
    // has to be driven to close it.
    EXPECT_FALSE(dialog.isVisible());

    EXPECT_TRUE(p.unexpected().isEmpty()) << p.unexpected().join('\n').toStdString();
    EXPECT_EQ(p.remaining(), 0);
    // Fatal on a mismatch, because the checks below index up to shown()[8].
    ASSERT_EQ(p.shown().size(), 9u);
    EXPECT_EQ(p.shown()[0].kind, Kind::Message);
    EXPECT_EQ(p.shown()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(p.shown()[4].kind, Kind::Input);
    EXPECT_EQ(p.shown()[4].text, QStringLiteral("数量"));
    // A save call records its title and, as its text, the suggested path, not the scripted path it
    // returned.
    EXPECT_EQ(p.shown()[6].title, QStringLiteral("导出"));
    EXPECT_EQ(p.shown()[6].text, QStringLiteral("/tmp/x.csv"));
    EXPECT_EQ(p.shown()[8].kind, Kind::Exec);
    EXPECT_EQ(p.shown()[8].title, QStringLiteral("打印预览"));
    // Of the nine calls only the message is listed here; question texts are found through shown().
    EXPECT_EQ(p.messages(), QStringList{QStringLiteral("保存成功")});
}

TEST(ScriptedPrompt, UnexpectedCallsAreRecordedAnsweredNegativelyAndLeaveTheStep) {
    ScriptedPrompt p;
    p.expectMessage(QStringLiteral("保存成功"));

    // Wrong kind.
    EXPECT_FALSE(p.question(QStringLiteral("确定删除吗？"), {}, Prompt::Icon::Question));
    // Wrong text.
    p.message(QStringLiteral("保存失败"), {}, Prompt::Icon::None);
    // Two calls have failed to match by now, one by kind and one by text, and neither used up the
    // step.
    EXPECT_EQ(p.remaining(), 1);
    // The step is still there for the call that matches it.
    p.message(QStringLiteral("保存成功"), {}, Prompt::Icon::None);
    EXPECT_EQ(p.remaining(), 0);
    // Nothing left.
    EXPECT_EQ(p.questionCancel(QStringLiteral("继续吗？"), {}, Prompt::Icon::Question), Prompt::Answer::Cancel);

    // Each entry names the kind and text of the call, then the kind and text of the step that was
    // waiting, or says that no step was left. Entries keep the order of the calls.
    EXPECT_EQ(p.unexpected(),
              QStringList({QStringLiteral("unexpected question: 确定删除吗？; next step: message: 保存成功"),
                           QStringLiteral("unexpected message: 保存失败; next step: message: 保存成功"),
                           QStringLiteral("unexpected question with cancel: 继续吗？; no step left")}));
    // Every call is shown, matched or not.
    EXPECT_EQ(p.messages(), QStringList({QStringLiteral("保存失败"), QStringLiteral("保存成功")}));
    EXPECT_EQ(p.shown().size(), 4u);

    // By now the only step has been used, so what is checked is that both records, the unexpected
    // calls and the shown ones, are emptied.
    p.clear();
    EXPECT_TRUE(p.unexpected().isEmpty());
    EXPECT_TRUE(p.shown().empty());
}

// The negative answer depends on the call: no value for an input, an empty path for a file, 0 for
// a dialog. Each refused call is followed by the one that fits, which shows that the step waited
// for it.
TEST(ScriptedPrompt, UnexpectedDialogsAreCancelled) {
    ScriptedPrompt p;
    p.answerInput(QStringLiteral("x"), QStringLiteral("单价"))
        .answerOpenFile(QStringLiteral("/tmp/a"), QStringLiteral("导入"))
        .answerExec(1, QStringLiteral("打印"));

    EXPECT_EQ(p.input(QStringLiteral("输入"), QStringLiteral("数量"), {}), std::nullopt);
    EXPECT_EQ(p.remaining(), 3);
    EXPECT_EQ(p.input(QStringLiteral("输入"), QStringLiteral("单价"), {}), QStringLiteral("x"));
    EXPECT_EQ(p.openFile(QStringLiteral("打开"), {}, {}), QString());
    // The text fits the waiting step but the kind does not: a save call cannot use an open file
    // step, even under the same title.
    EXPECT_EQ(p.saveFile(QStringLiteral("导入"), {}, {}), QString());
    EXPECT_EQ(p.openFile(QStringLiteral("导入"), {}, {}), QStringLiteral("/tmp/a"));
    QDialog d;
    EXPECT_EQ(p.exec(d, QStringLiteral("预览")), 0);
    EXPECT_EQ(p.exec(d, QStringLiteral("打印")), 1);
    EXPECT_EQ(p.remaining(), 0);
    EXPECT_EQ(p.unexpected(), QStringList({QStringLiteral("unexpected input: 数量; next step: input: 单价"),
                                           QStringLiteral("unexpected open file: 打开; next step: open file: 导入"),
                                           QStringLiteral("unexpected save file: 导入; next step: open file: 导入"),
                                           QStringLiteral("unexpected dialog: 预览; next step: dialog: 打印")}));
}

TEST(ScriptedPrompt, AnEmptyExpectedTextAcceptsAnyTextAndAnInputMayBeCancelled) {
    ScriptedPrompt p;
    p.answerInput(std::nullopt).answerQuestionCancel(Prompt::Answer::Yes);
    // A scripted cancel gives no value rather than the default. An unmatched input would give the
    // same result, so the check on unexpected() below is what tells the two apart.
    EXPECT_EQ(p.input({}, QStringLiteral("任意"), QStringLiteral("默认")), std::nullopt);
    EXPECT_EQ(p.questionCancel(QStringLiteral("随便"), {}, Prompt::Icon::Question), Prompt::Answer::Yes);
    EXPECT_TRUE(p.unexpected().isEmpty());
}

TEST(ScriptedPrompt, AnOkCancelQuestionIsAStepOfItsOwnKind) {
    ScriptedPrompt p;
    p.answerOkCancel(true, QStringLiteral("确定操作吗?")).answerOkCancel(false).answerQuestion(true);

    EXPECT_TRUE(p.okCancel(QStringLiteral("确定操作吗?"), QStringLiteral("提示"), Prompt::Icon::Question));
    EXPECT_FALSE(p.okCancel(QStringLiteral("继续吗?"), {}, Prompt::Icon::Question));
    // A Yes/No step does not answer an OK/Cancel question, nor the other way round.
    EXPECT_FALSE(p.okCancel(QStringLiteral("删除吗?"), {}, Prompt::Icon::Question));
    EXPECT_TRUE(p.question(QStringLiteral("删除吗?"), {}, Prompt::Icon::Question));
    EXPECT_FALSE(p.question(QStringLiteral("再删除吗?"), {}, Prompt::Icon::Question));

    // Refused calls count too: three OK/Cancel questions and two Yes/No ones, which puts the first
    // Yes/No question at index 3.
    ASSERT_EQ(p.shown().size(), 5u);
    EXPECT_EQ(p.shown()[0].kind, Kind::OkCancel);
    EXPECT_EQ(p.shown()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(p.shown()[0].text, QStringLiteral("确定操作吗?"));
    EXPECT_EQ(p.shown()[3].kind, Kind::Question);
    // A step queued without a text is described as "(any)".
    EXPECT_EQ(p.unexpected(),
              QStringList({QStringLiteral("unexpected OK/Cancel question: 删除吗?; next step: question: (any)"),
                           QStringLiteral("unexpected question: 再删除吗?; no step left")}));
}

namespace {
// Runs act once a message box is up: poll looks for it from the box's own event loop.
void whenABoxShows(QTimer& poll, std::function<void(QMessageBox&)> act) {
    // Call this before the prompt, since the prompt blocks until its box closes. The connection
    // owns act but refers to poll, and whatever act captures by reference must also outlive the
    // wait.
    QObject::connect(&poll, &QTimer::timeout, [&poll, act = std::move(act)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before act runs, so that events handled while the box closes cannot bring a
        // second call for the same box.
        poll.stop();
        act(*box);
    });
    poll.start(5);
}
} // namespace

// The Qt boxes: which buttons each question shows and which one answers it.
TEST(QtPrompt, OkCancelShowsOkAndCancelAndQuestionShowsYesAndNo) {
    using Buttons = QMessageBox::StandardButtons;
    // One row per box: how to ask, the exact set of buttons expected, the one to press and the
    // answer it must give.
    struct Case {
        const char* name;
        std::function<bool(QtPrompt&)> ask;
        Buttons buttons;
        QMessageBox::StandardButton click;
        bool answer;
    } cases[] = {
        {"ok", [](QtPrompt& q) { return q.okCancel(QStringLiteral("确定操作吗?"), QStringLiteral("提示"), {}); },
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, true},
        {"cancel", [](QtPrompt& q) { return q.okCancel(QStringLiteral("确定操作吗?"), QStringLiteral("提示"), {}); },
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, false},
        {"yes", [](QtPrompt& q) { return q.question(QStringLiteral("删除吗?"), QStringLiteral("提示"), {}); },
         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, true},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so a box that never came up leaves these empty and cannot pass on
        // the values of the row before.
        Buttons seen;
        QString text, title;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            // Copied out while the box is up, because the checks run only after the question has
            // returned.
            seen = box->standardButtons();
            text = box->text();
            title = box->windowTitle();
            // If the expected button is missing, the box is rejected instead, so the question
            // still returns and the button check below fails rather than the test hanging.
            box->button(c.click) ? box->button(c.click)->click() : box->reject();
        });
        poll.start(5);
        QtPrompt q;
        // Blocks in the box's own event loop, which is where the poll above fires and presses the
        // button.
        EXPECT_EQ(c.ask(q), c.answer) << c.name;
        EXPECT_EQ(seen, c.buttons) << c.name;
        EXPECT_EQ(title, QStringLiteral("提示")) << c.name;
        EXPECT_FALSE(text.isEmpty()) << c.name;
    }
}

TEST(QtPrompt, AShortMessageIsAsWideAsItsTitle) {
    int width = 0, titleWidth = 0;
    QTimer poll;
    whenABoxShows(poll, [&](QMessageBox& box) {
        width = box.width();
        QFont bold = box.font();
        bold.setBold(true);
        // A title bar holds the window's icon and three buttons beside the title.
        titleWidth = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 4 * QFontMetrics(bold).height();
        box.accept();
    });
    QtPrompt q;
    // The text is a single character, so the text alone cannot make the box wide enough for this
    // long title.
    q.message(QStringLiteral("好"), QStringLiteral("小店进销存系统的一个很长很长很长很长很长很长很长很长的标题"), {});
    // Guards the next check: had the poll never met a box, both widths would still be 0 and 0 >= 0
    // would pass.
    EXPECT_GT(titleWidth, 0);
    EXPECT_GE(width, titleWidth);
}

// What the answer starts may hold the event loop: the window the box covered is drawn
// again, without the box, before the answer returns.
TEST(QtPrompt, TheWindowUnderABoxIsDrawnAgainAsTheBoxCloses) {
    QWidget under;
    // Large enough for the box to lie over it; the overlap is checked once the box is up.
    under.setGeometry(0, 0, 1200, 900);
    under.show();
    // Waits until the window is really on screen, as a window not yet exposed would not be
    // painted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&under));
    under.activateWindow();
    struct Paints : QObject {
        // Turns null when the box is destroyed, so a later paint does not follow a dead pointer.
        QPointer<QWidget> box; // while it lives
        bool shown = false;
        int count = 0;
        bool withBox = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                ++count;
                // Stays true once set: a single paint with the box still visible is enough to fail
                // the test.
                withBox = withBox || (box && box->isVisible());
            }
            // The event is only observed and goes on to the window, which paints as usual.
            return false;
        }
    } paints;
    under.installEventFilter(&paints);
    QTimer poll;
    whenABoxShows(poll, [&](QMessageBox& box) {
        ASSERT_TRUE(box.frameGeometry().intersects(under.geometry()));
        paints.box = &box;
        paints.shown = true;
        // Paints made while the box was opening are discarded; only those from the click onwards
        // count.
        paints.count = 0;
        box.button(QMessageBox::Ok)->click();
    });
    QtPrompt q;
    EXPECT_TRUE(q.okCancel(QStringLiteral("确定操作吗?"), QStringLiteral("提示"), {}));
    ASSERT_TRUE(paints.shown);
    // No events are processed between the answer and this check, so the counted paint happened
    // before okCancel returned.
    EXPECT_GT(paints.count, 0);
    EXPECT_FALSE(paints.withBox);
    under.removeEventFilter(&paints);
}

TEST(Prompt, InstallReturnsThePreviousPromptAndFallsBackToQt) {
    // Takes out whatever was installed and keeps it, to be put back at the end.
    Prompt* original = Prompt::install(nullptr);
    EXPECT_NE(dynamic_cast<QtPrompt*>(&Prompt::current()), nullptr);

    ScriptedPrompt a, b;
    // Null although current() has just given a Qt prompt: the fallback is not reported as an
    // installed one.
    EXPECT_EQ(Prompt::install(&a), nullptr);
    EXPECT_EQ(&Prompt::current(), &a);
    EXPECT_EQ(Prompt::install(&b), &a);
    // Given a step of its own that must stay unused, since b has replaced it by the time the
    // message is shown.
    a.expectMessage(QStringLiteral("x"));
    b.expectMessage(QStringLiteral("库存不足"));
    showMessage(QStringLiteral("库存不足"));
    EXPECT_EQ(b.messages(), QStringList{QStringLiteral("库存不足")});
    EXPECT_TRUE(a.messages().isEmpty());

    // Both scripted prompts are locals, so they have to be uninstalled before the test returns or
    // the installed pointer would dangle.
    Prompt::install(original);
}

class PromptFixtureTest : public PromptFixture {};

// Nothing is installed in the test body: the message reaches prompt only because the fixture has
// already put it in place.
TEST_F(PromptFixtureTest, ShowMessageGoesThroughTheInstalledPrompt) {
    prompt.expectMessage(QStringLiteral("操作完成!"));
    showMessage(QStringLiteral("操作完成!"));
    EXPECT_EQ(prompt.messages(), QStringList{QStringLiteral("操作完成!")});
}
