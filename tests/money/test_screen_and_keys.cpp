// Every window on the smallest screen a shop uses (the tests' screen, 1024x768), and the Esc
// key of the windows that close on it.
#include "core/TForm1.h"
#include "core/frames/ListWindow.h"
#include "platform/Forms.h"
#include "purchasing/TLeibie_Form.h"
#include "purchasing/TSelectoneForm.h"
#include "support/ProgramFixture.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

namespace {

class SmallScreen : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // 200 granted rights, so that no window is held back by a missing one.
        openAsLoggedIn().LoginQuanxian = QString(200, u'1');
        // Forms::created() lists the windows that exist, so all must be created before the tests
        // loop over it.
        Forms::createAll();
    }
    // The fields a user can put the focus in: boxes, drop-downs, date and number boxes, grids,
    // text panes, buttons and ticks (a drop-down's or a number box's own line edit counts as
    // the box).
    static std::vector<QWidget*> fields(TForm* w) {
        std::vector<QWidget*> out;
        for (QWidget* c : w->findChildren<QWidget*>()) {
            // The parent decides: the line edit inside a drop-down or number box is left out
            // because the box itself is already in the list.
            const bool part =
                qobject_cast<QComboBox*>(c->parentWidget()) || qobject_cast<QAbstractSpinBox*>(c->parentWidget());
            const bool field = qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c) ||
                               qobject_cast<QAbstractSpinBox*>(c) || qobject_cast<QAbstractScrollArea*>(c) ||
                               qobject_cast<QAbstractButton*>(c);
            // isVisibleTo leaves out what is hidden inside the window, such as a field on a page
            // not shown. The focus test wants the click bit: StrongFocus contains it, TabFocus
            // alone does not.
            if (field && !part && c->isVisibleTo(w) && c->isEnabled() && (c->focusPolicy() & Qt::ClickFocus))
                out.push_back(c);
        }
        return out;
    }
};

} // namespace

TEST_F(SmallScreen, EveryWindowFitsTheAvailableAreaWithItsFrame) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The limits below mean something only at this size, so another screen ends the test.
    ASSERT_EQ(available.size(), QSize(1024, 768));
    const QMargins frame(4, 30, 4, 8); // a title bar and borders of a usual window manager
    for (const QString& name : Forms::created()) {
        TForm* w = Forms::byName(name);
        // Takes the larger of layout minimum and set minimum, separately for width and height,
        // then adds the frame: 8 across and 38 down. The window itself may therefore need at most
        // 1016 by 730.
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize()).grownBy(frame);
        EXPECT_LE(least.width(), available.width()) << name.toStdString();
        EXPECT_LE(least.height(), available.height()) << name.toStdString();
    }
}

TEST_F(SmallScreen, TheListWindowsSearchBoxTakesABarcodeOrAName) {
    int lists = 0;
    for (const QString& name : Forms::created()) {
        auto* list = dynamic_cast<ListWindow*>(Forms::byName(name));
        if (!list)
            continue;
        ++lists;
        list->open();
        // Delivers pending layout events, so the width measured next is the settled one.
        QCoreApplication::sendPostedEvents();
        const QLineEdit* box = list->searchBox()->lineEdit();
        for (const QString& typed : {QStringLiteral("6901234567892"), QStringLiteral("可口可乐 500ml")})
            EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(typed) + 8)
                << name.toStdString() << ' ' << typed.toStdString();
        list->close();
    }
    // Guards the loop: if the cast stopped matching, no box would be measured and the test would
    // pass for nothing.
    EXPECT_GT(lists, 15);
}

TEST_F(SmallScreen, EscClosesTheWindowsThatTakeItFromAnyOfTheirFields) {
    const char* const windows[] = {"TTiXingorm", "TTypeForm",      "TJinhuoPayMoney", "TBackMoney",   "TGYMoney",
                                   "TKHMoney",   "TSelectoneForm", "TBeginForm",      "TLeibie_Form", "TPinMing_Form"};
    // What their callers set.
    Forms::get<TLeibie_Form>()->SqlText = QStringLiteral("SELECT 类别名, 类别码 FROM 类别表");
    // Set once, before the loop, and still good for each of the repeated opens below.
    Forms::get<TSelectoneForm>()->Lookup = {QStringLiteral("条码"), QStringLiteral("69"), QStringLiteral("本仓库")};
    for (const char* name : windows) {
        TForm* w = Forms::byName(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        w->open();
        ASSERT_TRUE(w->isVisible()) << name;
        const std::vector<QWidget*> inputs = fields(w);
        // With no fields found the inner loop would check nothing and pass.
        EXPECT_FALSE(inputs.empty()) << name;
        for (QWidget* field : inputs) {
            // Esc on the field before has closed the window, so it is opened again for each one.
            // The key goes to the field itself and has to reach the window from there.
            w->open();
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Escape);
            EXPECT_FALSE(w->isVisible()) << name << ' ' << field->metaObject()->className() << ' '
                                         << field->objectName().toStdString();
        }
        // Matters when a check above failed and left the window open over the next one.
        w->close();
    }
    // Opening and leaving these windows so often must not raise a single message or question.
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join(u'\n').toStdString();
}
