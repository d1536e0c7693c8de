#pragma once
// The main window. It holds the login state that every window reads (connection,
// operator, settings), the shared scratch query TEMPADO and the routines other
// windows call. Its panels, menus, status bar and timers come with their own code.
#include "platform/TForm.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QHash>
#include <functional>
#include <memory>

class DBGridEh;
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

class TForm1 : public TForm {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    // --- Login state ---
    QString ConnStr; // the database's full path (the password never stays in the login state)
    QString DbFile;  // the database path as first set: "data\data.mdb", relative to the program folder
    QString LoginName;
    QString LoginPwdMd5;
    QString LoginBumen;
    QString LoginZhiwei;
    QString LoginQuanxian;
    QString LastLoginTime;
    bool JianzhangDone = false;

    // --- Settings, in the order they are loaded ---
    double KucunMaxDefault = 0; // 存货提醒上限 (login)
    double KucunMinDefault = 0; // 存货提醒下限 (login)
    QString MemberDiscount;     // 会员打折 (login)
    QString MinDiscount;        // 最低打折 (login)
    QString CompanyName;
    QString CompanyAddr;
    QString CompanyMemo;
    double DanjiaRate = 0;
    double PifajiaRate = 0;
    double HuiyuanjiaRate = 0;
    QString PosCangku;
    int BackupDays = 0;
    QString AutoPrintTicket;
    QString TicketPort;
    QString TicketTop1, TicketTop2, TicketTop3;
    QString TicketBottom1, TicketBottom2, TicketBottom3;
    int MoneyLowLimit = 0;
    QString CompanyTel;
    QString SalesFile, BaojiaFile, JinhuoFile, JinhuoYuebaoFile, PandianFile, ShouzhiFile, TiaomaFile, TuihuoFile,
        SalesReportFile, KehuJiaoyiFile, GongyingReportFile, DiaoboFile;
    bool PlainTicketPrint = false;
    bool AutoFixDanjia = false;
    bool MergeStock = false;
    QString BianhaoDigits;
    QString DingdanPriceCol, QiankuanPriceCol, PosPriceCol;
    bool TruncSaleTotal = false;
    QString DinghuoFile, BiaoqianFile, JinhuoTuiFile, CaizhuangFile, PosFile;
    bool PosEditPaid = false;
    bool ShowProfit = false;
    bool TrayIcon = false;
    int BianhaoBase = 0;
    bool HideLowStock = false;
    bool ShowAllPinming = false;
    bool ZeroPriceZengsong = false;
    bool DanhaoWithDate = false;
    bool PosDirectEdit = false;
    QString PosAccount;
    QString DanhaoLength;
    bool ItemZhekou = false;
    bool AutoUpdate = false;
    bool PosNoPrint = false;
    bool PosShowDanjia = false;
    bool PosShowZhekou = false;
    bool PosShowTiaoma = false;
    bool PosAutoSearch = false;
    bool MemberDiffZhekou = false;
    bool SameCodePrompt = false;
    bool AutoOpenQianxiang = false;
    bool AutoPrintSale = false;
    QString DefaultTicheng;

    // The shared scratch query of the whole program.
    db::Query* TEMPADO;

    // The database connection of the process; opened by the login window.
    db::Connection& connection() { return *m_conn; }

    // Loads the settings rows the main window reads at its show (all but the four
    // the login window reads).
    void LoadSettings();

    // Writes one operation-log row for the operator; a blank text writes nothing.
    void AddLog(const QString& text);

    // Quick search of a list window's query, free statements, grid export.
    bool likesearch(db::Query* q, const QString& table, const QString& text, const QString& c1,
                    const QString& c2 = {}, const QString& c3 = {}, const QString& c4 = {}, const QString& c5 = {},
                    const QString& c6 = {});
    void OpenData(db::Query* q, const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {});
    bool ExportGrid(const DBGridEh& grid, const QString& proposedName);

    // The schema upgrade (menu "更新调整数据库"; the login window after an update;
    // the argument "doit").
    void N41Click();

    // --- Layout ---
    QMenuBar* MainMenu;
    QWidget* FlatPanel8;                  // left strip
    QToolButton* FlatButton1;             // 进货管理
    QToolButton* FlatButton3;             // 销售管理
    QToolButton* FlatButton2;             // 库存管理
    QToolButton* FlatButton5;             // 财务管理
    QToolButton* FlatButton4;             // 系统设置
    QPushButton* SpeedButton3;            // update status
    QPushButton* SpeedButton2;            // 本月热销商品排名
    QPushButton* SpeedButton1;            // 库存不足商品[..]
    QLabel* RzStatusPane1;                // lunar date
    QStackedWidget* ModulePanels;         // Panel11, Panel1, Panel12, Panel15, Panel2
    QWidget* Panel11, *Panel1, *Panel12, *Panel15, *Panel2;
    QLabel* Label1, *Label5, *Label2, *Label6, *Label4; // 销 售 信 息
    QLabel* FlatPanel5;                   // 自定义下拉选项
    QStackedWidget* ListViews;
    QListWidget* ListView_Jinhuo, *ListView_Sales, *ListView_kucun, *ListView_Caiwu, *ListView_System;
    QStatusBar* StatusBar1;
    QLabel* StatusPanels[3];              // clock, welcome text, previous login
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
    void runCommand(const QString& entry);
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
    void ToolButton18Click();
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
    // Option-list views: the selected item's list in the option-list editor (right 97).
    void ListView_JinhuoDblClick();
    void ListView_kucunDblClick();
    void ListView_SalesDblClick();
    void ListView_CaiwuDblClick();
    void ListView_SystemDblClick();
    void ListViewDblClick(QListWidget* view);
    // --- end of commands ---

    void FormShow() override;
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
    // Refreshes the low-stock button and the sales statistics.
    void UpdateKucunTixing();
    void UpdateLabel();

private:
    void buildLayout();
    void showModule(int index);
    std::unique_ptr<db::Connection> m_conn;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QAbstractButton*> m_buttons;
    QButtonGroup* m_moduleButtons = nullptr;
    QString m_loginCaption;
};
