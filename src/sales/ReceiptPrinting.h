#pragma once
// Sale receipts: the raw receipt text sent to the receipt printer's port (code page 936
// bytes, control sequences raw, lines ended by CR LF), the cash-drawer pulse, and the
// cash register's receipt through the receipt template (data set "SalesMainDB").
//
// The port goes through the port layer (core/routines/CashDrawer.h): the port name is
// looked up in the port map and only a character device or a FIFO is written; a regular
// file given as the port is never written. A port error never touches the posted sale:
// the functions return the message for the caller to show.
#include "core/routines/CashDrawer.h"
#include "platform/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class LineTable;
class QPrinter;
class LoginState;

namespace report {
class Report;
class ReportDataSet;
} // namespace report

namespace ReceiptPrinting {

// Which window's receipt: they share the item lines and differ at the start, in the line
// after the header lines, in the amount lines and at the end.
enum class Kind {
    CashRegister, // ESC @, FS &; "单号："; paid, change and print time; no paper cut
    SaleView,     // ESC @ + CR LF; "日期:" + date + "  单号："; 实收总额 " 元" and print time; paper cut
    CashSale,     // ESC @ + CR LF; "单号："; 实收总额 without " 元", no print time; paper cut
};

struct Line {
    QString name;      // 品名 (pinming)
    QString guige;     // 规格
    QString unit;      // 单位 (danwei)
    Currency quantity; // shuliang
    Currency price;    // 实价 (shijia)
    Currency total;    // 小计 (xiaoji)
};
// The lines of a line table: pinming, guige, danwei, shuliang, shijia and xiaoji (实价 ×
// 数量 when the table has no xiaoji field).
std::vector<Line> linesFrom(const LineTable& table);

struct Receipt {
    Kind kind = Kind::CashRegister;
    std::array<QString, 3> top;    // TicketTop1..3 (an empty one prints an empty line)
    std::array<QString, 3> bottom; // TicketBottom1..3
    QString number;                // 单号
    QString date;                  // sale date text (sale view)
    QString payment;               // the payment box text (cash register)
    QString change;                // the change box text (cash register)
    QString received;              // the sale's 实收总额 as text (sale view, cash sale)
    QDateTime printedAt;           // 打印时间; invalid: the clock's now
    std::vector<Line> lines;
};
// A receipt of the kind with the header and footer lines of the settings.
Receipt receiptFromSettings(const LoginState& settings, Kind kind = Kind::CashRegister);

// The receipt's bytes, exactly as they go to the port.
QByteArray receiptBytes(const Receipt& r);
// The second line of an item, without CR LF: the indent (2 blanks for a 规格 of 8 bytes or
// more, else 5), 规格 filled to 8 bytes, unit to 3, quantity to 2, price to 5, each followed
// by a blank, then the total. Bytes counted in code page 936; nothing is cut.
QByteArray itemLine(const Line& line);

// Sends the receipt to the port. Empty on success; otherwise the message to show:
// cash register: "打印小票出错，错误号：1" (the port name maps to no device), "…错误号：2"
// (the port cannot be opened or is not a device, or writing stopped within the control
// sequences and the first header line), "…错误号：3" (writing stopped within the second
// header line), or the port layer's text of a later write failure; sale view and cash
// sale: "打印出错，无法打印小票!" when the port cannot be opened, nothing for a write failure.
QString PrintPiao(const Receipt& r, const QString& port, const Routines::PortMap& map);
// The same with the port map of the local settings file.
QString PrintPiao(const Receipt& r, const QString& port);

// The drawer pulse's bytes: 1B 70 00 3C FF CR LF, 1B 70 00 11 08 CR LF.
QByteArray drawerPulse();
// Sends the drawer pulse to the port (OpenQianxiang). Empty on success, else the port
// layer's message.
QString openDrawer(const QString& port, const Routines::PortMap& map);
QString openDrawer(const QString& port);

// --- The cash sale's page receipt on an ordinary printer (PlainTicketPrint on) ---

// The receipt's lines from the header lines to the footer lines, as the raw receipt has
// them but with two blanks between a 规格 of 8 bytes or more and the unit, then "时间：" and
// the print time after the footer lines, and three lines of one blank.
QStringList pageReceiptLines(const Receipt& r);
// Prints the lines as text at once, without a dialog, on printer or else on the default
// printer: a blank page header in 宋体 11 points, left margin 0.3 mm, top margin 0. No
// printer prints nothing and says nothing. False when nothing was printed.
bool printPageReceipt(const QStringList& lines, QPrinter* printer = nullptr);

// --- The cash register's receipt through the receipt template (PrintPiao22) ---

struct TemplateReceipt {
    QString number;                           // 单号
    QString date;                             // 日期: the window's date text
    QString operatorName;                     // 操作员: LoginName
    QString warehouse;                        // 发货仓库: PosCangku
    QString payment;                          // 本次总额, 实收总额: the payment box text
    QString change;                           // 找零: the change box text
    QString discount;                         // 折扣: the discount box text
    QString customerName;                     // 购买单位
    QString customerAddress, customerContact; // 客户地址, 联系方式
    Currency received;                        // the sale's 实收总额: 优惠 and 大写金额 come from it
    QString companyName, companyAddr, companyTel, companyMemo; // 公司名称, 公司地址, 公司电话, 公司备注
};
// A template receipt with the company fields and LoginName of the settings.
TemplateReceipt templateReceiptFromSettings(const LoginState& settings);

// The answer to a template variable, nullopt for a name it does not know. 应付总额 is
// Σ danjia × shuliang over the lines, computed at each ask; 优惠 is the received total
// minus 应付总额; 大写金额 is MaxtoMin(received total).
std::optional<QString> templateVariable(const TemplateReceipt& r, const report::ReportDataSet& lines,
                                        const QString& name);
// Gives the report the lines (as "SalesMainDB") and the variables. lines and r must live
// while the report is prepared.
void setUpTemplate(report::Report& report, const TemplateReceipt& r, const report::ReportDataSet& lines);
// Loads the receipt template posFile (PosFile) of the data folder and prints it without a
// print dialog on the printer the template names (or on printer when given). A missing
// template prints nothing and says nothing. False when nothing was printed.
bool PrintPiao22(const TemplateReceipt& r, const report::ReportDataSet& lines, const QString& posFile,
                 QPrinter* printer = nullptr);

} // namespace ReceiptPrinting
