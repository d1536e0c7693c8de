#pragma once
// The login state that every window reads: the connection, the operator and the
// settings, the shared scratch query TEMPADO, the operation log and the grid routines.
// The main window TForm1 derives from it, so Form1->LoginName reads as the design
// names it; frames, ledgers and postings include this header, never the main window's.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <memory>
#include <utility>
#include <vector>

class DBGridEh;

class LoginState {
public:
    LoginState();
    virtual ~LoginState();
    LoginState(const LoginState&) = delete;
    LoginState& operator=(const LoginState&) = delete;

    // The login state of the run: the main window TForm1 of the window registry
    // (nullptr when it is not registered).
    static LoginState* current();

    // --- Operator ---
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

    // Writes one operation-log row for the operator on TEMPADO (OperationLog::write); a
    // blank text writes nothing.
    void AddLog(const QString& text);

    // Quick search of a list window's query, free statements, grid export.
    bool likesearch(db::Query* q, const QString& table, const QString& text, const QString& c1, const QString& c2 = {},
                    const QString& c3 = {}, const QString& c4 = {}, const QString& c5 = {}, const QString& c6 = {});
    void OpenData(db::Query* q, const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {});
    bool ExportGrid(const DBGridEh& grid, const QString& proposedName);

    // The two main-window calls that documents and lists make: the refresh of the
    // low-stock count and sales statistics, and the command of a main-window entry.
    virtual void UpdateKucunTixing() = 0;
    virtual void runCommand(const QString& entry) = 0;

protected:
    std::unique_ptr<db::Connection> m_conn;
};
