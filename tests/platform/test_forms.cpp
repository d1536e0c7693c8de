// The window registry and the window base: creation order, creation on demand,
// the show step of open() and the activation hook.
#include "platform/FlowLayout.h"
#include "platform/Forms.h"
#include "platform/TForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <string_view>

static void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace {
QStringList g_log; // constructions and destructions, in order

class CountingForm : public TForm {
public:
    explicit CountingForm(const char* name) : m_name(QString::fromLatin1(name)) { g_log << "new " + m_name; }
    ~CountingForm() override { g_log << "delete " + m_name; }
    void FormShow() override {
        ++shows;
        shownWhenShowRan = isVisible();
    }
    void FormActivate() override { ++activations; }
    void FormClose() override { ++closes; }
    int shows = 0, activations = 0, closes = 0;
    bool shownWhenShowRan = true;

private:
    QString m_name;
};

class FormA : public CountingForm {
public:
    FormA() : CountingForm("A") {}
};
class FormB : public CountingForm {
public:
    FormB() : CountingForm("B") {}
};
class FormC : public CountingForm {
public:
    FormC() : CountingForm("C") {}
};
// Only reads its list again on activation, also when a window of the program closes over it.
class ListReaderForm : public CountingForm {
public:
    ListReaderForm() : CountingForm("ListReader") { setActivatedByWindowsClosingOverIt(); }
};
// Reaches another window from its constructor, as windows do with the main window.
class FormNeedsA : public CountingForm {
public:
    FormNeedsA() : CountingForm("NeedsA"), a(Forms::get<FormA>()) {}
    FormA* a;
};

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Forms::reset();
        g_log.clear();
        Forms::add<FormA>(QStringLiteral("TFormA"));
        Forms::add<FormB>(QStringLiteral("TFormB"));
        Forms::add<FormC>(QStringLiteral("TFormC"));
    }
    void TearDown() override { Forms::reset(); }
};

void activate(QWidget* w) {
    QEvent e(QEvent::WindowActivate);
    QApplication::sendEvent(w, &e);
}

// Activation arrives through queued window-system events, late on a busy machine: serves
// them until w is the active window, or a generous while has passed.
bool becomesActive(QWidget* w) {
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 10000);
}
} // namespace

TEST_F(FormsTest, CreatesInTheCreationOrderThenTheRestAndDestroysInReverse) {
    Forms::setCreationOrder({QStringLiteral("TFormC"), QStringLiteral("TNotBuiltYet"), QStringLiteral("TFormA")});
    Forms::createAll();
    EXPECT_EQ(Forms::created(),
              QStringList({QStringLiteral("TFormC"), QStringLiteral("TFormA"), QStringLiteral("TFormB")}));
    EXPECT_EQ(g_log, QStringList({"new C", "new A", "new B"}));
    EXPECT_EQ(Forms::byName(QStringLiteral("TFormC")), Forms::get<FormC>());
    EXPECT_EQ(Forms::get<FormC>()->objectName(), QStringLiteral("TFormC"));

    Forms::createAll(); // nothing new
    EXPECT_EQ(g_log.size(), 3);

    Forms::destroyAll();
    EXPECT_EQ(g_log, QStringList({"new C", "new A", "new B", "delete B", "delete A", "delete C"}));
    EXPECT_TRUE(Forms::created().isEmpty());
}

TEST_F(FormsTest, CreatesLaterInTheCreationOrderAFewAtATurn) {
    Forms::setCreationOrder({QStringLiteral("TFormC"), QStringLiteral("TFormA")});
    Forms::createLater(0); // one window a turn
    EXPECT_TRUE(Forms::created().isEmpty());
    EXPECT_TRUE(Forms::creatingLater());
    // Reached before its turn: made at once, and not again in its turn.
    FormB* b = Forms::get<FormB>();
    std::vector<qsizetype> counts;
    QElapsedTimer wait;
    wait.start();
    while (Forms::creatingLater() && wait.elapsed() < 5000) {
        QApplication::processEvents();
        counts.push_back(Forms::created().size());
    }
    EXPECT_FALSE(Forms::creatingLater());
    EXPECT_EQ(g_log, QStringList({"new B", "new C", "new A"}));
    EXPECT_EQ(Forms::get<FormB>(), b);
    for (size_t i = 1; i < counts.size(); ++i)
        EXPECT_LE(counts[i] - counts[i - 1], 1) << "turn " << i;

    // Stopped by destroyAll(): nothing is made after it.
    Forms::destroyAll();
    g_log.clear();
    Forms::createLater(0);
    Forms::destroyAll();
    EXPECT_FALSE(Forms::creatingLater());
    QApplication::processEvents();
    EXPECT_TRUE(g_log.isEmpty());
}

TEST_F(FormsTest, CreatesARegisteredWindowOnDemand) {
    FormB* b = Forms::get<FormB>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Forms::created(), QStringList{QStringLiteral("TFormB")});
    EXPECT_EQ(Forms::get<FormB>(), b); // one instance for the run
    EXPECT_EQ(Forms::byName(QStringLiteral("TFormA")), Forms::get<FormA>());
    EXPECT_EQ(Forms::created(), QStringList({QStringLiteral("TFormB"), QStringLiteral("TFormA")}));
    EXPECT_EQ(Forms::byName(QStringLiteral("TUnknown")), nullptr);
    EXPECT_EQ(Forms::get<FormNeedsA>(), nullptr); // not registered

    // A window whose constructor reaches another gets it created first.
    Forms::add<FormNeedsA>(QStringLiteral("TFormNeedsA"));
    Forms::destroyAll();
    g_log.clear();
    Forms::setCreationOrder({QStringLiteral("TFormNeedsA")});
    Forms::createAll();
    EXPECT_EQ(Forms::get<FormNeedsA>()->a, Forms::get<FormA>());
    EXPECT_EQ(g_log, QStringList({"new NeedsA", "new A", "new B", "new C"}));
    EXPECT_EQ(Forms::created(), QStringList({QStringLiteral("TFormA"), QStringLiteral("TFormNeedsA"),
                                             QStringLiteral("TFormB"), QStringLiteral("TFormC")}));

    Forms::reset();
    EXPECT_EQ(Forms::get<FormA>(), nullptr); // registrations forgotten
    EXPECT_TRUE(Forms::created().isEmpty());
}

TEST_F(FormsTest, OpenRunsTheShowStepOnlyForAHiddenWindow) {
    FormA* a = Forms::get<FormA>();
    a->open();
    EXPECT_EQ(a->shows, 1);
    EXPECT_FALSE(a->shownWhenShowRan); // the show step runs before the window appears
    EXPECT_TRUE(a->isVisible());
    a->open();
    a->open();
    EXPECT_EQ(a->shows, 1);

    a->hide();
    a->open();
    EXPECT_EQ(a->shows, 2);

    a->runShowStep(); // visible: nothing
    EXPECT_EQ(a->shows, 2);
    a->hide();
    a->runShowStep();
    EXPECT_EQ(a->shows, 3);
    EXPECT_FALSE(a->isVisible());
}

// A window with a toolbar above its inputs, as the program's windows are built.
class ToolbarForm : public TForm {
public:
    ToolbarForm() {
        auto* layout = new QVBoxLayout(this);
        auto* bar = new QToolBar(this);
        layout->addWidget(bar);
        addToolButton(bar, "ToolButton1", "关  闭", [] {});
        addToolButton(bar, "ToolButton2", "保  存", [] {});
        for (const char* name : {"disabled", "hidden", "label", "code", "name"}) {
            auto* w = std::string_view(name) == "label" ? static_cast<QWidget*>(new QLabel(this)) : new QLineEdit(this);
            w->setObjectName(QString::fromLatin1(name));
            layout->addWidget(w);
        }
        findChild<QWidget*>("disabled")->setEnabled(false);
        findChild<QWidget*>("hidden")->hide();
        findChild<QLineEdit*>("code")->setText(QStringLiteral("001"));
    }
    void FormShow() override {
        if (!showFocus.isEmpty())
            findChild<QWidget*>(showFocus)->setFocus();
    }
    QString showFocus;
};

TEST(FormFirstFocus, StartsInTheFirstInputOutsideTheToolbarUnlessTheShowStepChose) {
    {
        ToolbarForm f;
        f.open();
        ASSERT_NE(f.focusWidget(), nullptr);
        EXPECT_EQ(f.focusWidget()->objectName(), "code");
        EXPECT_EQ(f.findChild<QLineEdit*>("code")->selectedText(), "001"); // typing replaces it
        // Tab still reaches the toolbar's buttons after the last input.
        f.findChild<QWidget*>("name")->setFocus();
        QTest::keyClick(f.findChild<QWidget*>("name"), Qt::Key_Tab);
        EXPECT_EQ(f.focusWidget()->objectName(), "ToolButton1");
        // Opened again, the window keeps where the operator left it.
        f.hide();
        f.open();
        EXPECT_EQ(f.focusWidget()->objectName(), "ToolButton1");
    }
    {
        ToolbarForm f;
        f.showFocus = QStringLiteral("name");
        f.open();
        EXPECT_EQ(f.focusWidget()->objectName(), "name");
    }
}

TEST_F(FormsTest, CloseRunsTheCloseStepAndSignals) {
    FormA* a = Forms::get<FormA>();
    int signalled = 0;
    QObject::connect(a, &TForm::closed, [&signalled] { ++signalled; });
    a->open();
    EXPECT_TRUE(a->close());
    EXPECT_EQ(a->closes, 1);
    EXPECT_EQ(signalled, 1);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(Forms::get<FormA>(), a); // closing hides; the window stays
}

TEST_F(FormsTest, ActivationFiresOnlyWhenComingFromAnotherWindow) {
    FormA* a = Forms::get<FormA>();
    FormB* b = Forms::get<FormB>();
    activate(a);
    const int aBefore = a->activations;

    activate(b);
    EXPECT_EQ(b->activations, 1);
    activate(a);
    EXPECT_EQ(a->activations, aBefore + 1);

    // Activated again with no other window of the program in between (back from
    // another program).
    activate(a);
    EXPECT_EQ(a->activations, aBefore + 1);

    // A message box of the window takes the activation and gives it back.
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("保存成功"), QMessageBox::Ok, a);
    activate(&box);
    activate(a);
    EXPECT_EQ(a->activations, aBefore + 1);
    EXPECT_EQ(b->activations, 1);
}

// A window of the program closing over another (a dialog or picker it opened) hands the
// activation back: a window that only reads a list again takes it as being brought forward, a
// window that reserves numbers on activation does not. Its own message box counts for neither.
TEST_F(FormsTest, AWindowClosingOverAListReaderBringsItForwardOnly) {
    Forms::add<ListReaderForm>(QStringLiteral("TListReader"));
    FormB* b = Forms::get<FormB>();
    b->setAttribute(Qt::WA_DontShowOnScreen); // shown and hidden without the window system's activation
    const struct {
        CountingForm* w;
        int counted;
    } cases[] = {{Forms::get<FormA>(), 0}, {Forms::get<ListReaderForm>(), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counted ? "list reader" : "document window");
        activate(c.w);
        const int before = c.w->activations;
        b->show();
        activate(b);
        b->close();
        activate(c.w);
        EXPECT_EQ(c.w->activations, before + c.counted);
        QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("保存成功"), QMessageBox::Ok,
                        c.w);
        activate(&box);
        activate(c.w);
        EXPECT_EQ(c.w->activations, before + c.counted);
    }
}

TEST_F(FormsTest, ActivationThroughTheWindowSystem) {
    FormA* a = Forms::get<FormA>();
    FormB* b = Forms::get<FormB>();
    a->open();
    if (!becomesActive(a))
        GTEST_SKIP() << "this window system does not activate windows";
    b->open();
    ASSERT_TRUE(becomesActive(b));
    EXPECT_EQ(b->activations, 1);
    const int aBefore = a->activations;
    a->open(); // visible: brought forward
    ASSERT_TRUE(becomesActive(a));
    EXPECT_EQ(a->activations, aBefore + 1);
    EXPECT_EQ(a->shows, 1);

    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("确定吗？"),
                    QMessageBox::Yes | QMessageBox::No, a);
    QWidget* activeInBox = nullptr;
    QTimer::singleShot(0, &box, [&box, &activeInBox] {
        becomesActive(&box);
        activeInBox = QApplication::activeWindow();
        box.done(QMessageBox::Yes);
    });
    box.exec();
    EXPECT_EQ(activeInBox, &box);
    a->activateWindow(); // what the window manager does when the box goes
    EXPECT_TRUE(becomesActive(a));
    EXPECT_EQ(a->activations, aBefore + 1);

    // A picker opened from a closes; the activation going back to a does not count.
    b->open();
    ASSERT_TRUE(becomesActive(b));
    b->close();
    a->activateWindow();
    ASSERT_TRUE(becomesActive(a));
    EXPECT_EQ(a->activations, aBefore + 1);
    // Brought forward again from b while b stays open: that counts.
    b->open();
    ASSERT_TRUE(becomesActive(b));
    a->open();
    ASSERT_TRUE(becomesActive(a));
    EXPECT_EQ(a->activations, aBefore + 2);
}

// The same through the window system: the window that closed hands the activation back after
// its hiding, and the list reader takes it as being brought forward.
TEST_F(FormsTest, AWindowClosingOverAListReaderThroughTheWindowSystem) {
    Forms::add<ListReaderForm>(QStringLiteral("TListReader"));
    auto* r = Forms::get<ListReaderForm>();
    FormB* b = Forms::get<FormB>();
    r->open();
    if (!becomesActive(r))
        GTEST_SKIP() << "this window system does not activate windows";
    b->open();
    ASSERT_TRUE(becomesActive(b));
    const int before = r->activations;
    b->close();
    r->activateWindow(); // what the window manager does when b goes
    ASSERT_TRUE(becomesActive(r));
    EXPECT_EQ(r->activations, before + 1);
}

// The focused field is drawn as focused from the opening on (as after a Tab), at every
// opening: Qt forgets the mark when a window is shown.
TEST_F(FormsTest, AnOpenedWindowDrawsItsFocus) {
    FormA* a = Forms::get<FormA>();
    FormB* b = Forms::get<FormB>();
    for (int opening = 0; opening < 2; ++opening) {
        b->open();
        a->open();
        if (!becomesActive(a))
            GTEST_SKIP() << "this window system does not activate windows";
        EXPECT_TRUE(a->testAttribute(Qt::WA_KeyboardFocusChange)) << "opening " << opening;
        a->hide();
        b->hide();
    }
}

TEST(FittedGeometry, TheWholeFrameLiesInsideTheAvailableArea) {
    const QMargins frame(1, 20, 1, 5); // a title bar and thin borders
    const QRect screen(0, 0, 1400, 1000);
    const QRect belowPanel(0, 30, 1400, 970); // a panel along the top
    struct Case {
        const char* what;
        QRect geometry, available;
        QSize minimum;
        bool placed;
        QRect fitted;
    };
    const Case cases[] = {
        {"placed 20 px past the bottom and 1 px past the right",
         {640, 555, 760, 460},
         screen,
         {},
         true,
         {639, 535, 760, 460}},
        {"placed and fitting: stays", {100, 200, 760, 460}, screen, {}, true, {100, 200, 760, 460}},
        {"placed partly off the top left", {-50, 5, 760, 460}, belowPanel, {}, true, {1, 50, 760, 460}},
        {"not yet placed: centred", {0, 0, 760, 460}, screen, {}, false, {320, 277, 760, 460}},
        {"taller than the area: shrunk", {0, 0, 900, 1200}, screen, {200, 300}, false, {250, 20, 900, 975}},
        {"cannot shrink enough: from the top left",
         {300, 300, 1500, 600},
         screen,
         {1500, 300},
         true,
         {1, 300, 1500, 600}},
    };
    for (const Case& c : cases) {
        const QRect got = TForm::fittedGeometry(c.geometry, frame, c.available, c.minimum, c.placed);
        EXPECT_EQ(got, c.fitted) << c.what;
        if (c.minimum.width() <= c.available.width()) {
            EXPECT_TRUE(c.available.contains(got.marginsAdded(frame))) << c.what;
        }
    }
}

TEST_F(FormsTest, OpenedWindowsLieInsideTheScreensAvailableArea) {
    auto* a = Forms::get<FormA>();
    const QRect available = a->screen()->availableGeometry();
    a->resize(available.width() + 300, available.height() + 300);
    a->open();
    EXPECT_TRUE(available.contains(a->geometry()));
    EXPECT_GT(a->geometry().top(), available.top()) << "room for the title bar";
    // Moved partly off the screen and closed, it opens inside again.
    a->close();
    a->move(available.right() - 10, available.bottom() - 10);
    a->open();
    EXPECT_TRUE(available.contains(a->geometry()));
}

namespace {
// A window with fields of every kind and a panel its own button shows (a bill of materials, a
// search pane).
class FieldsForm : public TForm {
public:
    FieldsForm() {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        date = new QDateEdit(this);
        combo = new QComboBox(this);
        combo->setEditable(true);
        layout->addWidget(edit);
        layout->addWidget(date);
        layout->addWidget(combo);
        panel = new QWidget(this);
        panel->setMinimumSize(600, 400);
        panel->hide();
        layout->addWidget(panel);
        resize(600, 300);
    }
    using TForm::setEscapeCloses;
    QLineEdit* edit;
    QDateEdit* date;
    QComboBox* combo;
    QWidget* panel;
};
} // namespace

TEST_F(FormsTest, AShownWindowThatGrowsStaysInsideTheAvailableArea) {
    Forms::add<FieldsForm>(QStringLiteral("TFieldsForm"));
    auto* w = Forms::get<FieldsForm>();
    w->open();
    const QRect available = w->screen()->availableGeometry();
    w->move(available.width() - w->frameGeometry().width(), available.bottom() - w->frameGeometry().height());
    ASSERT_TRUE(available.contains(w->frameGeometry()));
    w->panel->show(); // the layout grows the window to take the panel
    QCoreApplication::sendPostedEvents();
    EXPECT_GE(w->height(), 500);
    EXPECT_TRUE(available.contains(w->frameGeometry())) << w->frameGeometry().y() << "+" << w->frameGeometry().height();
    // A resize by the program, wider than the screen: shrunk to it.
    w->resize(available.width() + 200, w->height());
    EXPECT_TRUE(available.contains(w->frameGeometry())) << w->frameGeometry().x() << "+" << w->frameGeometry().width();
    // Made smaller, it stays where it is.
    w->panel->hide();
    w->resize(600, 300);
    const QPoint at = w->pos();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w->pos(), at);
}

TEST_F(FormsTest, EscClosesAWindowThatTakesItFromWhicheverFieldHasTheFocus) {
    Forms::add<FieldsForm>(QStringLiteral("TFieldsForm"));
    auto* w = Forms::get<FieldsForm>();
    const std::pair<const char*, QWidget*> fields[] = {
        {"line edit", w->edit}, {"date box", w->date}, {"drop-down", w->combo}, {"the window", w}};

    // A window that does not take Esc stays open.
    for (const auto& [what, field] : fields) {
        w->open();
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible()) << what;
    }
    w->setEscapeCloses();
    for (const auto& [what, field] : fields) {
        w->open();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible()) << what;
    }

    // The Esc that closed a message box of the window is released in the window: it stays.
    w->open();
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("保存成功"), QMessageBox::Ok, w);
    box.show();
    QTest::keyPress(&box, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
    QTest::keyRelease(w->edit, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    // The next Esc closes it.
    QTest::keyClick(w->edit, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(FormsTest, EnterOnAFocusedButtonPressesIt) {
    Forms::add<FieldsForm>(QStringLiteral("TFieldsForm"));
    auto* w = Forms::get<FieldsForm>();
    auto* button = new QPushButton(QStringLiteral("确定添加"), w);
    w->layout()->addWidget(button);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    w->open();
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks, 2);
    // Enter in a field leaves the button alone; so does a disabled button.
    w->edit->setFocus();
    QTest::keyClick(w->edit, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
    button->setFocus();
    button->setEnabled(false);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
}

TEST_F(FormsTest, TabLeavesADateBoxForTheNextField) {
    Forms::add<FieldsForm>(QStringLiteral("TFieldsForm"));
    auto* w = Forms::get<FieldsForm>();
    w->open();
    w->date->setFocus();
    QTest::keyClick(w->date, Qt::Key_Tab);
    EXPECT_EQ(w->focusWidget(), w->combo);
    w->date->setFocus();
    QTest::keyClick(w->date, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w->focusWidget(), w->edit);
}

namespace {
// A document-like window: a header grid whose last fields are made after the rest (as a
// derived window adds its own), an entry row, a line grid's table inside a container, and
// the buttons below.
class LaidOutForm : public TForm {
public:
    LaidOutForm() {
        auto* layout = new QVBoxLayout(this);
        auto* header = new QGridLayout;
        layout->addLayout(header);
        number = new QLineEdit(this);
        date = new QDateEdit(this);
        code = new QLineEdit(this);
        lines = new QWidget(this);
        auto* inner = new QVBoxLayout(lines);
        table = new QTableView(lines);
        inner->addWidget(table);
        layout->addWidget(lines);
        save = new QPushButton(QStringLiteral("确定添加"), this);
        layout->addWidget(save);
        paid = new QLineEdit(this); // made last, shown first in its row
        due = new QDateEdit(this);
        header->addWidget(new QLabel(QStringLiteral("已付金额："), this), 1, 0);
        header->addWidget(paid, 1, 1);
        header->addWidget(due, 0, 3);
        header->addWidget(number, 0, 1);
        header->addWidget(date, 0, 2);
        auto* entry = new QHBoxLayout;
        entry->addWidget(code);
        header->addLayout(entry, 2, 0, 1, 4);
    }
    using TForm::setTabChainInLayoutOrder;
    QLineEdit *number, *code, *paid;
    QDateEdit *date, *due;
    QWidget* lines;
    QTableView* table;
    QPushButton* save;
};
} // namespace

TEST_F(FormsTest, TheTabOrderCanFollowTheLayout) {
    Forms::add<LaidOutForm>(QStringLiteral("TLaidOutForm"));
    auto* w = Forms::get<LaidOutForm>();
    w->setTabChainInLayoutOrder();
    w->open();
    const std::vector<QWidget*> expected = {w->number, w->date, w->due, w->paid, w->code, w->table, w->save};
    w->number->setFocus();
    for (size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(w->focusWidget(), expected[i]) << i;
    }
}

TEST(FlowLayout, ARowGoesOnBelowWhenTheWidthRunsOutKeepingItsOrder) {
    QWidget host;
    auto* row = new FlowLayout(&host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    std::vector<QWidget*> items;
    for (int i = 0; i < 5; ++i) {
        auto* b = new QWidget(&host);
        b->setFixedSize(100, 30);
        row->addWidget(b);
        items.push_back(b);
    }
    auto lines = [&](int width) {
        host.resize(width, row->heightForWidth(width));
        row->setGeometry(host.rect());
        QStringList at;
        for (const QWidget* b : items)
            at << QStringLiteral("%1,%2").arg(b->x()).arg(b->y());
        return at.join(u' ');
    };
    EXPECT_EQ(lines(600), QStringLiteral("0,0 106,0 212,0 318,0 424,0"));
    EXPECT_EQ(row->heightForWidth(600), 30);
    EXPECT_EQ(lines(330), QStringLiteral("0,0 106,0 212,0 0,36 106,36"));
    EXPECT_EQ(row->heightForWidth(330), 66);
    EXPECT_EQ(lines(100), QStringLiteral("0,0 0,36 0,72 0,108 0,144"));
    EXPECT_EQ(row->minimumSize(), QSize(100, 30));
    EXPECT_EQ(row->sizeHint(), QSize(524, 30));
    // A hidden item takes no place.
    items[1]->hide();
    EXPECT_EQ(lines(330).section(u' ', 2), QStringLiteral("106,0 212,0 0,36"));
}
