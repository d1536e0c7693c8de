#pragma once
// The main window. It holds the login state that every window reads (connection,
// operator, settings), the shared scratch query TEMPADO and the routines other
// windows call. Its panels, menus, status bar and timers come with their own code.
#include "platform/TForm.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <memory>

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

    // The schema upgrade (menu "更新调整数据库"; the login window after an update;
    // the argument "doit").
    void N41Click();

    void FormShow() override;
    void FormClose() override;

private:
    std::unique_ptr<db::Connection> m_conn;
};
