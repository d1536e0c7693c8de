// The buttons of the purchase and sale views that edit their posted document, clicked as a
// user clicks them: 锁定 locks the view again, 关  闭 closes it, 保存修改 saves only while the
// view is unlocked (an edit whose total is no number is refused and said).
#include "core/TForm1.h"
#include "core/frames/ViewWindow.h"
#include "platform/Forms.h"
#include "support/ProgramFixture.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

class ViewEditButtons : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
    }
    static void click(ViewWindow& w, const char* name) {
        auto* b = w.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        b->click();
    }
};

const struct {
    const char* window;
    const char* posted; // the caption of the posted document's flag
} kViews[] = {{"TLookJinHuoDan", "有效进货单"}, {"TLookDingDan", "有效订单"}};

} // namespace

TEST_F(ViewEditButtons, LockCloseAndSaveDoWhatTheirCaptionsSay) {
    for (const auto& c : kViews) {
        SCOPED_TRACE(c.window);
        auto* w = dynamic_cast<ViewWindow*>(Forms::byName(QString::fromLatin1(c.window)));
        ASSERT_TRUE(w);
        auto* posted = w->findChild<QCheckBox*>(QStringLiteral("RzCheckBox1"));
        ASSERT_TRUE(posted);
        EXPECT_EQ(posted->text(), QString::fromUtf8(c.posted));
        EXPECT_FALSE(posted->isEnabled());
        w->open();

        // Locked, 保存修改 does nothing and says nothing.
        ASSERT_TRUE(w->isLocked());
        click(*w, "FlatButton2");
        EXPECT_TRUE(prompt.shown().empty());

        // Unlocked, it builds the edit, whose empty total is refused.
        w->setLocked(false);
        prompt.expectMessage(QStringLiteral("金额必须是数字!"));
        click(*w, "FlatButton2");
        EXPECT_EQ(prompt.remaining(), 0);
        EXPECT_FALSE(w->isLocked());

        click(*w, "Button1");
        EXPECT_TRUE(w->isLocked());
        EXPECT_TRUE(w->isVisible());
        click(*w, "FlatButton1");
        EXPECT_FALSE(w->isVisible());
        prompt.clear();
    }
}
