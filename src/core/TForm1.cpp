/*
 * Builds the main window from the tables in MainWindowLayout and runs the program's start-up steps
 * behind it. The constructor creates the widgets and stopped timers, registering command
 * components by object name in m_actions and m_buttons, where bindCommand later finds them,
 * attaches a handler and enables them. FormShow needs a finished login: it gives the window's
 * query the process connection, checks the file's layout, loads the settings and starts the
 * one-shot timers that carry the remaining steps. The flag m_olderLayout, set by checkLayout,
 * holds back steps that an older data file cannot serve; N41Click upgrades the file and then runs
 * what was left out. FormClose releases document numbers before asking the program to end.
 */
#include "core/TForm1.h"

#include "core/LocalSettings.h"
#include "core/MainWindowLayout.h"
#include "core/TSysSetForm.h"
#include "core/database/Schema.h"
#include "core/database/SchemaUpgrade.h"
#include "core/frames/ListWindow.h"
#include "core/frames/PinyinCodes.h"
#include "core/ledgers/DocumentNumbers.h"
#include "core/ledgers/MonthEndSnapshot.h"
#include "core/ledgers/StockReminders.h"
#include "core/routines/LunarDate.h"
#include "core/update/UpdateDownloads.h"
#include "platform/AppExit.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompt.h"
#include "platform/Reachability.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {
// For texts shown to the user, which the layout tables keep as UTF-8; object names are plain ASCII
// and go through fromLatin1 instead.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// The size is raised relative to the label's own font, so a heading follows the application's font
// setting.
QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    l->setFont(f);
    return l;
}
} // namespace

// The timers are created here but, apart from Timer2, left stopped: their handlers work on the
// database, which has no connection in this window until FormShow.
TForm1::TForm1() {
    setObjectName(QStringLiteral("Form1"));
    // As a child of the window the query is destroyed together with it.
    TEMPADO->setParent(this);
    buildLayout();

    // The interval is in milliseconds and the timer is returned stopped. With single set it fires
    // once per start; otherwise it repeats.
    auto makeTimer = [this](const char* name, int interval, bool single, void (TForm1::*handler)()) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(interval);
        t->setSingleShot(single);
        connect(t, &QTimer::timeout, this, handler);
        return t;
    };
    Timer2 = makeTimer("Timer2", 1000, false, &TForm1::Timer2Timer);
    TixingTimer = makeTimer("TixingTimer", 1000, true, &TForm1::TixingTimerTimer);
    Timer1 = makeTimer("Timer1", 2000, true, &TForm1::Timer1Timer);
    // 3600000 ms is one hour. Timer1Timer starts it, and only when the network is reachable.
    Timer3 = makeTimer("Timer3", 3600000, false, &TForm1::Timer3Timer);
    Timer2->start(); // the status clock runs from creation, also while the login window shows
    // Must follow buildLayout, because bindCommand looks the components up in the maps that
    // buildLayout fills.
    bindCommands();
}

// Command components are created disabled and stay so until bindCommand gives them a handler, so a
// command without one shows greyed instead of doing nothing on a click. Buttons that carry a menu
// are the exception: they are enabled at once, since opening the menu is their whole job.
void TForm1::buildLayout() {
    resize(1024, 700);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Menus.
    MainMenu = new QMenuBar(this);
    outer->setMenuBar(MainMenu);
    // Shared by the main menu, the buttons' menus and the tray menu, so their entries all end up
    // in m_actions under one set of names. Names must be unique across them: a second insert under
    // the same name replaces the first, whose action could then no longer be found and would stay
    // disabled. An item with an empty name is a separator.
    auto addItems = [this](QMenu* menu, const std::vector<MainWindowLayout::Item>& items) {
        for (const MainWindowLayout::Item& item : items) {
            if (!*item.name) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(u8(item.caption));
            a->setObjectName(QString::fromLatin1(item.name));
            if (item.shortcut)
                a->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
            a->setEnabled(false);
            m_actions.insert(a->objectName(), a);
        }
    };
    for (const MainWindowLayout::Menu& m : MainWindowLayout::menus())
        addItems(MainMenu->addMenu(u8(m.title)), m.items);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(4, 4, 4, 4);
    outer->addLayout(body, 1);

    // Left strip: the module buttons, acting as radio buttons, then the status buttons.
    FlatPanel8 = new QFrame(this);
    FlatPanel8->setObjectName(QStringLiteral("FlatPanel8"));
    auto* strip = new QVBoxLayout(FlatPanel8);
    strip->addWidget(new QLabel(QStringLiteral("业 务 流 程  >>"), FlatPanel8));
    m_moduleButtons = new QButtonGroup(this);
    m_moduleButtons->setExclusive(true);
    ModulePanels = new QStackedWidget(this);
    ListViews = new QStackedWidget(this);
    // The three arrays run parallel to MainWindowLayout::modules(): the module at position n sets
    // entry n of each. The position is not the number in the name: position 2 is FlatButton2, but
    // position 1 is FlatButton3. Reordering the table means reordering these arrays and the
    // handler list below, and the table may hold no more than five modules.
    QToolButton** switchButtons[] = {&FlatButton1, &FlatButton3, &FlatButton2, &FlatButton5, &FlatButton4};
    QWidget** panels[] = {&Panel11, &Panel1, &Panel12, &Panel15, &Panel2};
    QListWidget** views[] = {&ListView_Jinhuo, &ListView_Sales, &ListView_kucun, &ListView_Caiwu, &ListView_System};
    int index = 0;
    for (const MainWindowLayout::Module& mod : MainWindowLayout::modules()) {
        auto* b = new QToolButton(FlatPanel8);
        b->setObjectName(QString::fromLatin1(mod.switchButton));
        b->setText(u8(mod.switchCaption));
        b->setToolTip(u8(mod.switchHint));
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(120, 40);
        // The button's id is the module's position, which is also its page number in ModulePanels
        // and ListViews; showModule relies on the three being equal.
        m_moduleButtons->addButton(b, index);
        strip->addWidget(b);
        *switchButtons[index] = b;

        // The module panel: heading, big buttons, toolbar.
        auto* panel = new QFrame(ModulePanels);
        panel->setObjectName(QString::fromLatin1(mod.panel));
        auto* pl = new QVBoxLayout(panel);
        pl->addWidget(heading(u8(mod.heading), panel));
        auto* toolbar = new QToolBar(panel);
        for (const MainWindowLayout::Item& item : mod.toolButtons) {
            auto* tb = new QToolButton(toolbar);
            tb->setObjectName(QString::fromLatin1(item.name));
            tb->setText(u8(item.caption));
            tb->setEnabled(false);
            if (!item.menu.empty()) {
                auto* menu = new QMenu(tb);
                addItems(menu, item.menu);
                tb->setMenu(menu);
                tb->setPopupMode(QToolButton::InstantPopup);
                tb->setEnabled(true); // the drop-down opens; its entries carry the commands
            }
            toolbar->addWidget(tb);
            m_buttons.insert(tb->objectName(), tb);
        }
        pl->addWidget(toolbar);
        auto* big = new QHBoxLayout;
        for (const MainWindowLayout::Item& item : mod.bigButtons) {
            auto* bb = new QPushButton(u8(item.caption), panel);
            bb->setObjectName(QString::fromLatin1(item.name));
            bb->setMinimumSize(120, 90);
            bb->setEnabled(false);
            if (!item.menu.empty()) {
                // A right-click menu; the button itself has no click action.
                auto* menu = new QMenu(bb);
                addItems(menu, item.menu);
                bb->setContextMenuPolicy(Qt::CustomContextMenu);
                // The point arrives in the button's own coordinates, while popup expects screen
                // coordinates.
                connect(bb, &QWidget::customContextMenuRequested, bb,
                        [bb, menu](const QPoint& p) { menu->popup(bb->mapToGlobal(p)); });
                bb->setEnabled(true);
            }
            big->addWidget(bb);
            m_buttons.insert(bb->objectName(), bb);
        }
        big->addStretch();
        pl->addLayout(big);
        pl->addStretch();
        ModulePanels->addWidget(panel);
        *panels[index] = panel;

        auto* view = new QListWidget(ListViews);
        view->setObjectName(QString::fromLatin1(mod.listView));
        for (const auto& [caption, list] : mod.listItems) {
            auto* it = new QListWidgetItem(u8(caption), view);
            // The caption is what the user sees; the user role keeps the list's name for lookups.
            // A null list means the two are the same text.
            it->setData(Qt::UserRole, u8(list ? list : caption));
        }
        ListViews->addWidget(view);
        *views[index] = view;
        ++index;
    }
    // idClicked reports clicks but not setChecked, so showModule can check a button without being
    // called again from here. The handlers stand in the same order as switchButtons, as the id
    // indexes them.
    connect(m_moduleButtons, &QButtonGroup::idClicked, this, [this](int id) {
        void (TForm1::*handlers[])() = {&TForm1::FlatButton1Click, &TForm1::FlatButton3Click, &TForm1::FlatButton2Click,
                                        &TForm1::FlatButton5Click, &TForm1::FlatButton4Click};
        (this->*handlers[id])();
    });
    strip->addStretch();
    auto statusButton = [this, strip](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, FlatPanel8);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("tag", 0);
        b->setEnabled(false);
        strip->addWidget(b);
        m_buttons.insert(b->objectName(), b);
        return b;
    };
    SpeedButton3 = statusButton("SpeedButton3", QStringLiteral("没有启动自动更新"));
    SpeedButton2 = statusButton("SpeedButton2", QStringLiteral("本月热销商品排名"));
    SpeedButton1 = statusButton("SpeedButton1", QStringLiteral("库存不足商品[00]"));
    RzStatusPane1 = new QLabel(FlatPanel8);
    RzStatusPane1->setObjectName(QStringLiteral("RzStatusPane1"));
    strip->addWidget(RzStatusPane1);
    body->addWidget(FlatPanel8);
    body->addWidget(ModulePanels, 1);

    // Right column: sales statistics, then the option-list views.
    auto* right = new QVBoxLayout;
    auto* stats = new QGroupBox(QStringLiteral("销 售 信 息"), this);
    auto* sl = new QVBoxLayout(stats);
    // Top to bottom order of the labels, which differs from their numbers; UpdateLabel passes them
    // in this same order.
    QLabel** labels[] = {&Label1, &Label5, &Label2, &Label6, &Label4};
    const char* labelNames[] = {"Label1", "Label5", "Label2", "Label6", "Label4"};
    for (int i = 0; i < 5; ++i) {
        *labels[i] = new QLabel(stats);
        (*labels[i])->setObjectName(QString::fromLatin1(labelNames[i]));
        sl->addWidget(*labels[i]);
    }
    right->addWidget(stats);
    FlatPanel5 = new QLabel(QStringLiteral("自定义下拉选项"), this);
    FlatPanel5->setObjectName(QStringLiteral("FlatPanel5"));
    right->addWidget(FlatPanel5);
    right->addWidget(ListViews, 1);
    body->addLayout(right);

    // Status bar: clock, welcome text, previous login time.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar1);
        // Room on both sides: the last text ends clear of the window's edge.
        StatusPanels[i]->setContentsMargins(4, 0, 4, 0);
        // Only the middle panel stretches, so the clock and the login time keep their natural
        // width at the two ends.
        StatusBar1->addWidget(StatusPanels[i], i == 1 ? 1 : 0);
    }
    outer->addWidget(StatusBar1);

    // Tray icon, off until the setting turns it on.
    RzTrayIcon1 = new QSystemTrayIcon(this);
    RzTrayIcon1->setObjectName(QStringLiteral("RzTrayIcon1"));
    MiniMenu = new QMenu(this);
    MiniMenu->setObjectName(QStringLiteral("MiniMenu"));
    addItems(MiniMenu, MainWindowLayout::trayMenu());
    RzTrayIcon1->setContextMenu(MiniMenu);

    // Commands of this window that need no other window.
    bindCommand(QStringLiteral("N33"), [] {});
    bindCommand(QStringLiteral("MenuItem9"), [] {});
    bindCommand(QStringLiteral("N41"), [this] { N41Click(); });
    bindCommand(QStringLiteral("N56"), [this] { showMinimized(); });
    bindCommand(QStringLiteral("N58"), [this] { showMinimized(); });
    // Restoring comes first: raising or activating a window that is still minimized would not
    // bring it back on the screen.
    bindCommand(QStringLiteral("MenuItem3"), [this] {
        showNormal();
        raise();
        activateWindow();
    });
    bindCommand(QStringLiteral("MenuItem7"), [this] { close(); });
}

// Finds entries of the button menus and the tray menu too; null for an unknown name.
QAction* TForm1::menuItem(const QString& name) const {
    return m_actions.value(name);
}

// Covers tool buttons, big buttons and the status buttons; null for an unknown name. The module
// switch buttons are not registered here, as they belong to m_moduleButtons.
QAbstractButton* TForm1::button(const QString& name) const {
    return m_buttons.value(name);
}

// Actions are searched before buttons, so a name present in both maps binds the action alone.
// Binding a name twice adds a second handler rather than replacing the first, and both then run on
// one click. An unknown name is only logged, leaving the rest of the bindings to go on.
void TForm1::bindCommand(const QString& name, std::function<void()> handler) {
    if (QAction* a = m_actions.value(name)) {
        connect(a, &QAction::triggered, this, [handler] { handler(); });
        a->setEnabled(true);
    } else if (QAbstractButton* b = m_buttons.value(name)) {
        connect(b, &QAbstractButton::clicked, this, [handler] { handler(); });
        b->setEnabled(true);
    } else {
        qWarning("TForm1: no command component %s", qPrintable(name));
    }
}

// Turns both stacks to the same page. The button is checked explicitly because FormShow gets here
// without a click; the group is exclusive, so the previous button is released by itself.
void TForm1::showModule(int index) {
    ModulePanels->setCurrentIndex(index);
    ListViews->setCurrentIndex(index);
    FlatPanel5->raise();
    if (QAbstractButton* b = m_moduleButtons->button(index))
        b->setChecked(true);
}

void TForm1::FlatButton1Click() {
    showModule(0);
}
void TForm1::FlatButton3Click() {
    showModule(1);
}
void TForm1::FlatButton2Click() {
    showModule(2);
}
void TForm1::FlatButton5Click() {
    showModule(3);
}
void TForm1::FlatButton4Click() {
    showModule(4);
}

// Qt counts Monday as 1 through Sunday as 7, so the remainder by 7 moves Sunday to the front: 7
// gives index 0, 星期日, and Wednesday, 3, gives 星期三. An invalid date has day 0 and also reads 星期日.
QString TForm1::GetWeek(const QDate& d) {
    static const char* const names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    return QString::fromUtf8(names[d.dayOfWeek() % 7]);
}

TForm1::~TForm1() = default;

void TForm1::Timer2Timer() {
    const QDateTime now = Clock::now();
    // The date-and-time text omits a zero time (the canonical form).
    StatusPanels[0]->setText(QStringLiteral(" ") + Clock::canonical(now) + QStringLiteral("  ") + GetWeek(now.date()));
}

// A failed upgrade is shown but does not end the method: the layout check below decides whether
// the file is usable now. If the file was current before, the start left nothing out and there is
// nothing to catch up on.
void TForm1::N41Click() {
    try {
        SchemaUpgrade::run(*this);
    } catch (const std::exception& e) {
        Prompt::current().message(QString::fromUtf8(e.what()), {}, Prompt::Icon::Error);
    }
    if (!m_olderLayout)
        return;
    // Brought up to date: what the start left out runs now.
    try {
        checkLayout();
        if (m_olderLayout)
            return;
        PinyinCodes::instance().readAhead(PosCangku);
        UpdateKucunTixing();
        // The flag is cleared as it is read, so a later run of this command does not take the
        // snapshot again. It is still false when Timer1Timer has not run yet; that timer then
        // finds the layout current and takes the snapshot itself.
        if (std::exchange(m_snapshotLeftOut, false))
            takeMonthEndSnapshot();
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

// Compares the file with the expected schema anew on each call, so m_olderLayout can go back to
// false after an upgrade. The warning appears once in the window's lifetime: a check after an
// unsuccessful upgrade does not repeat it.
void TForm1::checkLayout() {
    m_olderLayout = !Schema::lacking(connection()).isEmpty();
    if (!m_olderLayout || m_olderLayoutTold)
        return;
    m_olderLayoutTold = true;
    Prompt::current().message(
        QStringLiteral("数据文件是旧版本的格式，请先在“帮助信息”菜单中运行“更新调整数据库”，升级后再使用。"), {},
        Prompt::Icon::Warning);
}

// Runs after login, as it uses the connection and the operator's name, department and last login
// time. A database error below cuts short the steps inside the try block, while the title, timers
// and first module are still set up.
void TForm1::FormShow() {
    // The queries of this window run on the process connection opened at login.
    TEMPADO->setConnection(m_conn.get());
    RzStatusPane1->setText(QStringLiteral("农历") + LunarDateText(Clock::today()));
    StatusPanels[1]->setText(QStringLiteral("欢迎 ") + LoginBumen + QLatin1Char(' ') + LoginName + QLatin1Char(' ') +
                             LoginZhiwei + QStringLiteral(" 登陆本系统"));
    StatusPanels[2]->setText(QStringLiteral("您上次登陆时间是：") + LastLoginTime);
    m_loginCaption = windowTitle();
    try {
        // First of the three, because the pinyin step and the catch block both depend on the
        // m_olderLayout it sets.
        checkLayout();
        AddLog(QStringLiteral("登录系统"));
        LoadSettings();
        // The cash register's pinyin codes are read from the event loop, before its first Enter.
        if (!m_olderLayout)
            PinyinCodes::instance().readAhead(PosCangku);
    } catch (const db::Error& e) {
        // On a file of an older layout the message about it stands for what fails.
        if (!m_olderLayout)
            Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
    setWindowTitle(CompanyName + QStringLiteral(" - ") + m_loginCaption);
    Reachability::setForced(Reachability::parseForced(LocalSettings::load().internetOnline));
    // Counted from here, the reminder windows are due after one second and the update, snapshot
    // and backup steps after two, so the main window can appear before them.
    TixingTimer->start();
    Timer1->start();
    FlatButton1Click();
    UpdateKucunTixing();
    if (TrayIcon && QSystemTrayIcon::isSystemTrayAvailable())
        RzTrayIcon1->show();
}

// The settings window's check boxes decide which windows open. The first one is also held back on
// an older layout, the second is not. A name that Forms does not know is passed over.
void TForm1::TixingTimerTimer() {
    TixingTimer->stop();
    TSysSetForm* settings = Forms::get<TSysSetForm>();
    if (settings->RzCheckBox4->isChecked() && !m_olderLayout)
        if (TForm* w = Forms::byName(QStringLiteral("TTiXingorm")))
            w->open();
    if (settings->RzCheckBox5->isChecked())
        if (TForm* w = Forms::byName(QStringLiteral("TBeginForm")))
            w->open();
}

// The steps share one try block, so their order matters: an error in the snapshot skips the
// start-up backups, but Timer3 is already running by then.
void TForm1::Timer1Timer() {
    Timer1->stop();
    try {
        // A downloaded update waiting, and the automatic update step.
        UpdateDownloads::Timer1UpdateSteps(*this);
        const bool online = Reachability::isConnected();
        if (online)
            Timer3->start();
        // The month end's snapshot; on a file of an older layout it waits for the upgrade.
        m_snapshotLeftOut = m_olderLayout;
        if (!m_olderLayout)
            takeMonthEndSnapshot();
        Forms::get<TSysSetForm>()->startupBackups();
    } catch (const db::Error& e) {
        // A database error ends the remaining start-up steps; the program goes on.
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

// A database error is not handled here; N41Click and Timer1Timer, which call this, both catch it
// and show it.
void TForm1::takeMonthEndSnapshot() {
    // An open snapshot list shows the month end's snapshot at once.
    MonthEndSnapshot::run(*TEMPADO, [] { ListWindow::refreshIfOpen(QStringLiteral("TJieCunForm")); });
}

void TForm1::Timer3Timer() {
    UpdateKucunTixing();
}

// m_lowStock carries the previous count from call to call, which is what lets a repeated call look
// at changed products alone. After a failed count the sales labels are not refreshed and keep
// their last texts.
void TForm1::UpdateKucunTixing() {
    if (m_olderLayout) // the file lacks the columns counted; the show step said so
        return;
    // Counted again only for the products whose lots changed since the last time.
    if (StockReminders::showLowStock(*TEMPADO, SpeedButton1, &m_lowStock)) // false: a database error was shown
        UpdateLabel();
}

// The labels are passed by position, in the order they stand in the window; sorting them by number
// would put figures on the wrong lines.
void TForm1::UpdateLabel() {
    StockReminders::showSalesLabels(*TEMPADO, Clock::today(), Label1, Label5, Label2, Label6, Label4);
}

bool TForm1::FormCloseQuery() {
    return closeOtherWindows();
}

// Only numbers under the current LoginName are released, so other operators' open documents keep
// theirs. A table without an entry in the document tables is skipped.
void TForm1::FormClose() {
    // Release the operator's unfilled document numbers of the six header tables.
    for (const char16_t* table :
         {u"采购明细表", u"采购退货表", u"销售记录表", u"退货明细记录", u"调拨表", u"盘点记录表"})
        if (const DocumentTable* t = findDocumentTable(table))
            ClearEmptyDan(*TEMPADO, DanhaoRequest::forTable(*t, LoginName));
    // Comes last, since the releases above still need the window's query and its connection.
    AppExit::request(0);
}
