// The eight view windows on the shared toolbar: each shows its tools in its order, with
// their names, captions and enabled states, and its print tools print, preview and export
// its own template under its own export word.
#include "core/LoginState.h"
#include "core/TForm1.h"
#include "platform/Forms.h"
#include "platform/report/Report.h"
#include "support/ProgramFixture.h"

#include <QFile>
#include <QToolBar>
#include <QToolButton>

namespace {

struct ViewCase {
    const char* window;
    // The toolbar as shown: "name caption" per tool, "-" after a disabled one, "|" a separator.
    const char* tools;
    QString LoginState::*templateFile;
    const char* exportWord; // nullptr: the view offers no export
    const char* print;
    const char* preview;
    const char* exportTool;
};

const ViewCase kViews[] = {
    {"TLookJinHuoDan",
     "ToolButton1 上  页, ToolButton2 下  页, |, ToolButton6 退  货, ToolButton8 编  辑, ToolButton10 删除行 -, |, "
     "ToolButton3 打  印, ToolButton5 预  览, ToolButton9 导  出",
     &LoginState::JinhuoFile, "进货单", "ToolButton3", "ToolButton5", "ToolButton9"},
    {"TLookDingDan",
     "ToolButton1 上  页, ToolButton2 下  页, |, ToolButton6 退  货, ToolButton8 编  辑, ToolButton10 删除行 -, |, "
     "ToolButton3 打  印, ToolButton5 预  览, ToolButton9 导  出, ToolButton7 打印小票",
     &LoginState::SalesFile, "销售单", "ToolButton3", "ToolButton5", "ToolButton9"},
    {"TJinHuoTui_Look",
     "ToolButton1 上  页, ToolButton2 下  页, |, ToolButton8 退  货 -, ToolButton6 编  辑 -, |, "
     "ToolButton3 打  印, ToolButton5 预  览, ToolButton9 导  出",
     &LoginState::JinhuoTuiFile, "采购退货单", "ToolButton3", "ToolButton5", "ToolButton9"},
    {"TLookTuiHuoDan",
     "ToolButton1 上  页, ToolButton2 下  页, |, ToolButton3 新增 -, ToolButton4 删除 -, |, "
     "ToolButton5 打  印, ToolButton6 预   览, ToolButton7 导  出",
     &LoginState::TuihuoFile, "退货单", "ToolButton5", "ToolButton6", "ToolButton7"},
    {"TLook_Pandian",
     "ToolButton1 上  页, ToolButton2 下  页, |, ToolButton6 新增 -, ToolButton7 删除 -, |, "
     "ToolButton3 打  印, ToolButton5 预  览, ToolButton9 导  出",
     &LoginState::PandianFile, "盘点单", "ToolButton3", "ToolButton5", "ToolButton9"},
    {"TDiaobo_Look",
     "ToolButton1 上  页, ToolButton2 下  页, |, ToolButton6 撤 销 -, ToolButton7 新增 -, |, "
     "ToolButton3 打  印, ToolButton5 预  览",
     &LoginState::DiaoboFile, nullptr, "ToolButton3", "ToolButton5", nullptr},
    {"TCaiZhuang_LOOK",
     "ToolButton1 上  页, ToolButton2 下  页, |, ToolButton8 编  辑 -, ToolButton10 删除行 -, |, "
     "ToolButton3 打  印, ToolButton5 预  览, ToolButton9 导  出",
     &LoginState::CaizhuangFile, "拆装单", "ToolButton3", "ToolButton5", "ToolButton9"},
    {"TLook_shouzhi",
     "ToolButton1 上  页, ToolButton2 下  页, |, ToolButton6 新增 -, ToolButton7 删除 -, |, "
     "ToolButton3 打  印, ToolButton5 预  览, ToolButton9 导  出",
     &LoginState::ShouzhiFile, "收支单", "ToolButton3", "ToolButton5", "ToolButton9"},
};

QString toolbarOf(TForm& w) {
    QStringList out;
    const QList<QToolBar*> bars = w.findChildren<QToolBar*>();
    if (bars.size() != 1)
        return QStringLiteral("%1 toolbars").arg(bars.size());
    for (QAction* a : bars.front()->actions()) {
        if (a->isSeparator()) {
            out << QStringLiteral("|");
            continue;
        }
        auto* b = qobject_cast<QToolButton*>(bars.front()->widgetForAction(a));
        if (!b) {
            out << QStringLiteral("?");
            continue;
        }
        out << b->objectName() + u' ' + b->text() + (b->isEnabled() ? QString() : QStringLiteral(" -"));
    }
    return out.join(QStringLiteral(", "));
}

class ViewToolbars : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
    }
    TForm& view(const ViewCase& c) {
        TForm* w = Forms::byName(QString::fromLatin1(c.window));
        EXPECT_TRUE(w) << c.window;
        return *w;
    }
    // The prompt emptied after checking that it showed nothing unexpected.
    void settle() {
        EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join(u'\n').toStdString();
        EXPECT_EQ(prompt.remaining(), 0);
        prompt.clear();
    }
    void click(TForm& w, const char* name) {
        auto* b = w.findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        b->click();
    }
    TForm1* f = nullptr;
};

} // namespace

TEST_F(ViewToolbars, EachViewShowsItsToolsInItsOrder) {
    for (const ViewCase& c : kViews)
        EXPECT_EQ(toolbarOf(view(c)), QString::fromUtf8(c.tools)) << c.window;
}

TEST_F(ViewToolbars, PrintToolsUseTheViewsOwnTemplateInTheirMode) {
    QFile damaged(dataFile(QStringLiteral("损坏.fr3")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a template");
    damaged.close();
    LoginState& state = *f;
    for (const ViewCase& c : kViews) {
        SCOPED_TRACE(c.window);
        TForm& w = view(c);
        // A template that is not there: an empty report. Printing it shows nothing; the
        // preview opens; the export proposes the view's word and its (empty) number.
        state.*c.templateFile = QStringLiteral("无此模板.fr3");
        click(w, c.print);
        EXPECT_TRUE(prompt.shown().empty());
        prompt.answerExec(0, QStringLiteral("预览"));
        click(w, c.preview);
        if (c.exportTool) {
            prompt.answerSaveFile(QString());
            click(w, c.exportTool);
            ASSERT_FALSE(prompt.shown().empty());
            EXPECT_EQ(prompt.shown().back().text, QString::fromUtf8(c.exportWord) + QStringLiteral(".doc"));
        }
        settle();
        // The view's own template is the one loaded: each tool reports it damaged.
        state.*c.templateFile = QStringLiteral("损坏.fr3");
        const QString message = report::Report::damagedMessage(QStringLiteral("损坏.fr3"));
        for (const char* tool : {c.print, c.preview, c.exportTool})
            if (tool) {
                prompt.expectMessage(message);
                click(w, tool);
            }
        settle();
        state.*c.templateFile = QString();
    }
}
