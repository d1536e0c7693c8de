#pragma once
// The main window. It is the login state of the run (LoginState: connection,
// operator, settings, TEMPADO and the routines other windows call); its panels,
// menus, status bar and timers come with their own code.
#include "core/LoginState.h"
#include "core/ledgers/StockReminders.h"
#include "core/update/UpdateDownloads.h"
#include "platform/TForm.h"

#include <QHash>
#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QSystemTrayIcon;
class QTimer;
class QToolButton;

class TForm1 : public TForm, public LoginState, public UpdateDownloads::MainWindow {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    // The schema upgrade (menu "更新调整数据库"; the login window after an update;
    // the argument "doit").
    void N41Click();

    // --- Layout ---
    QMenuBar* MainMenu;
    QWidget* FlatPanel8;          // left strip
    QToolButton* FlatButton1;     // 进货管理
    QToolButton* FlatButton3;     // 销售管理
    QToolButton* FlatButton2;     // 库存管理
    QToolButton* FlatButton5;     // 财务管理
    QToolButton* FlatButton4;     // 系统设置
    QPushButton* SpeedButton3;    // update status
    QPushButton* SpeedButton2;    // 本月热销商品排名
    QPushButton* SpeedButton1;    // 库存不足商品[..]
    QLabel* RzStatusPane1;        // lunar date
    QStackedWidget* ModulePanels; // Panel11, Panel1, Panel12, Panel15, Panel2
    QWidget *Panel11, *Panel1, *Panel12, *Panel15, *Panel2;
    QLabel *Label1, *Label5, *Label2, *Label6, *Label4; // 销 售 信 息
    QLabel* FlatPanel5;                                 // 自定义下拉选项
    QStackedWidget* ListViews;
    QListWidget *ListView_Jinhuo, *ListView_Sales, *ListView_kucun, *ListView_Caiwu, *ListView_System;
    QStatusBar* StatusBar1;
    QLabel* StatusPanels[3]; // clock, welcome text, previous login
    QSystemTrayIcon* RzTrayIcon1;
    QMenu* MiniMenu;
    QTimer* Timer1;      // start-up steps, once, 2 s after the show
    QTimer* Timer2;      // status clock, every second from creation
    QTimer* Timer3;      // hourly low-stock refresh
    QTimer* TixingTimer; // reminder and getting-started windows, once, 1 s after the show

    // A command component (menu item, big or tool button, drop-down item) by name.
    QAction* menuItem(const QString& name) const;
    QAbstractButton* button(const QString& name) const;
    // Binds a command component to its handler and enables it; entries stay
    // disabled until their handler is bound.
    void bindCommand(const QString& name, std::function<void()> handler);

    // --- Commands of the menus, panels, status bar, tray and option-list views ---
    // (defined in TForm1Commands.cpp; bound by bindCommands())
    // Binds every command whose action is available (its window registered, its
    // handler provided); the others stay disabled.
    void bindCommands();
    // Runs the command of an entry of MainCommands: rights test, gate, action.
    void runCommand(const QString& entry) override;
    // A handler that another part of the program supplies for an entry of kind
    // Provided (the shifts, the opening-balance steps, the updates) or for the option
    // lists 商品类别 and 商品品名 (keyed by their window names TLeibie_Form and
    // TPinMing_Form). Register before the main window is created.
    static void provideCommand(const QString& entry, std::function<void(TForm1&)> handler);
    static void clearProvidedCommands(); // tests
    // 基本操作
    void N26Click();
    void N30Click();
    void N35Click();
    void N4Click();
    void N40Click();
    void N2Click();
    void N56Click();
    void N9Click();
    // 常用功能
    void N13Click();
    void N55Click();
    void N29Click();
    void N46Click();
    void N19Click();
    void N34Click();
    void N1Click();
    void N54Click();
    // 期初建账
    void N48Click();
    void N14Click();
    void N15Click();
    void N53Click();
    void N16Click();
    void N17Click();
    void N24Click();
    void N49Click();
    void N31Click();
    void N42Click();
    // 帮助信息 (N41Click, the schema upgrade, is declared above)
    void N20Click();
    void N47Click();
    void N39Click();
    void N23Click();
    void N21Click();
    void N37Click();
    void N401Click();
    void N36Click();
    void N51Click();
    void N33Click();
    void N59Click();
    // Purchasing panel
    void FlatButton6Click();
    void FlatButton23Click();
    void ToolButton1Click();
    void ToolButton15Click();
    void ToolButton17Click();
    void N44Click();
    void N45Click();
    void ToolButton28Click();
    void ToolButton20Click();
    void MenuItem4Click();
    void MenuItem10Click();
    void ToolButton2Click();
    // Inventory panel
    void FlatButton10Click();
    void FlatButton11Click();
    void FlatButton12Click();
    void ToolButton13Click();
    void MenuItem15Click();
    void MenuItem16Click();
    void MenuItem11Click();
    void MenuItem12Click();
    void ToolButton16Click();
    void ToolButton19Click();
    void ToolButton30Click();
    void ToolButton25Click();
    // Sales panel
    void FlatButton27Click();
    void FlatButton14Click();
    void FlatButton16Click();
    void FlatButton30Click();
    void ToolButton11Click();
    void MenuItem5Click();
    void MenuItem6Click();
    void ToolButton3Click();
    void ToolButton8Click();
    void ToolButton10Click();
    void ToolButton21Click();
    void ToolButton27Click();
    void ToolButton29Click();
    // Money panel
    void MenuItem13Click();
    void MenuItem14Click();
    void FlatButton20Click();
    void FlatButton7Click();
    void ToolButton46Click();
    void ToolButton7Click();
    void ToolButton34Click();
    void MenuItem17Click();
    void MenuItem18Click();
    void MenuItem21Click();
    void MenuItem22Click();
    void ToolButton31Click();
    // 凭证扫描's drop-down (rights ScanEntry and ScanDetails).
    void MenuItem1Click(); // a new scan: the scan list's 新增
    void MenuItem2Click(); // the scan list
    // System panel
    void FlatButton17Click();
    void FlatButton15Click();
    void ToolButton33Click();
    void ToolButton4Click();
    void ToolButton12Click();
    void ToolButton23Click();
    void ToolButton24Click();
    void ToolButton26Click();
    // Status bar and tray
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void MenuItem3Click();
    void N58Click();
    void MenuItem7Click();
    void MenuItem9Click();
    // Option-list views: the selected item's list in the option-list editor (right OptionListsAdmin).
    void ListView_JinhuoDblClick();
    void ListView_kucunDblClick();
    void ListView_SalesDblClick();
    void ListView_CaiwuDblClick();
    void ListView_SystemDblClick();
    void ListViewDblClick(QListWidget* view);
    // --- end of commands ---

    void FormShow() override;
    // The program ends with this window: every other shown window closes first, by its own
    // close; one that stays open (a cell's text or its own close refused) keeps the program on.
    bool FormCloseQuery() override;
    void FormClose() override;
    void FlatButton1Click();
    void FlatButton2Click();
    void FlatButton3Click();
    void FlatButton4Click();
    void FlatButton5Click();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void TixingTimerTimer();
    static QString GetWeek(const QDate& d);
    // Refreshes the low-stock button and the sales statistics (not on a file of an older layout).
    void UpdateKucunTixing() override;
    // Whether the open data file is of an older layout than the program reads (it lacks tables
    // or columns that "更新调整数据库" makes): found by the show step and after each upgrade.
    // Until it is current, the start's reads of the business tables do not run (the low-stock
    // count, the sales statistics, the cash register's pinyin codes, the reminder window, the
    // month-end snapshot); an upgrade that makes it current runs them but the reminder window.
    bool olderLayout() const { return m_olderLayout; }
    void UpdateLabel();

    // What the update entries need of the main window.
    QPushButton* updateStatusButton() override { return SpeedButton3; }
    bool autoUpdate() const override { return AutoUpdate; }
    void closeMainWindow() override { close(); }

private:
    void buildLayout();
    void showModule(int index);
    // Looks at the open file's layout (olderLayout()); the first time in the run that it is
    // older, says so and where the upgrade is.
    void checkLayout();
    void takeMonthEndSnapshot();
    QHash<QString, QAction*> m_actions;
    QHash<QString, QAbstractButton*> m_buttons;
    QButtonGroup* m_moduleButtons = nullptr;
    QString m_loginCaption;
    StockReminders::LowStockTally m_lowStock;
    bool m_olderLayout = false;
    bool m_olderLayoutTold = false;
    bool m_snapshotLeftOut = false; // the start-up timer left the month end's snapshot to the upgrade
};
