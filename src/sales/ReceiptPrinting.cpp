/*
 * Turns a sale into a paper receipt by three routes: raw bytes sent to a port, text lines drawn on
 * a page, and a report template. For the first two, receiptFromSettings supplies header and footer
 * and linesFrom the items; receiptBytes or pageReceiptLines then lays them out for PrintPiao or
 * printPageReceipt. PrintPiao22 instead loads a template and answers its variables through
 * templateVariable. Port functions return a message text, page and template printing a bool.
 */
#include "sales/ReceiptPrinting.h"

#include "core/LocalSettings.h"
#include "core/LoginState.h"
#include "core/frames/LineFields.h"
#include "core/frames/LineTable.h"
#include "core/routines/MoneyWords.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataSet.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace ReceiptPrinting {
namespace {

const QByteArray crlf("\r\n");

void line(QByteArray& out, const QString& text) {
    out += Gbk::encode(text);
    out += crlf;
}

// Fills with blanks on the right to at least width bytes; never cuts.
QByteArray padded(const QString& text, int width) {
    // Width counts GBK bytes, not characters, and a Chinese character takes two: 瓶 padded to 3
    // gets one blank, while a 4-byte text stays whole and shifts the columns after it.
    QByteArray b = Gbk::encode(text);
    if (b.size() < width)
        b.append(QByteArray(width - b.size(), ' '));
    return b;
}

// Null values and text that cannot be parsed count as zero. A value already held as Currency is
// returned unchanged, without the detour through double at the end.
Currency asCurrency(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    if (v.metaType().id() == QMetaType::QString)
        return Currency::parse(v.toString()).value_or(Currency());
    return Currency::fromDouble(v.toDouble());
}

QString printTime(const Receipt& r) {
    const QDateTime t = r.printedAt.isValid() ? r.printedAt : Clock::now();
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString cashierMessage(int stage) {
    return QStringLiteral("打印小票出错，错误号：") + QString::number(stage);
}

Routines::PortMap localPortMap() {
    return LocalSettings::load().portMap();
}

} // namespace

std::vector<Line> linesFrom(const LineTable& t) {
    std::vector<Line> lines;
    const bool hasTotal = t.hasField(QStringLiteral("xiaoji"));
    for (int row = 0; row < t.rowCount(); ++row) {
        Line l;
        l.name = t.text(row, LineFields::pinming);
        l.guige = t.text(row, LineFields::guige);
        l.unit = t.text(row, LineFields::danwei);
        l.quantity = t.number(row, LineFields::shuliang).value_or(Currency());
        l.price = t.number(row, LineFields::shijia).value_or(Currency());
        // Without a xiaoji field the total is worked out: price 2.50 times quantity 3 gives 7.50.
        // Where the field exists its value is used, even if it differs from that product.
        l.total = hasTotal ? asCurrency(t.get(row, QStringLiteral("xiaoji"))) : l.price * l.quantity;
        lines.push_back(std::move(l));
    }
    return lines;
}

Receipt receiptFromSettings(const LoginState& f, Kind kind) {
    Receipt r;
    r.kind = kind;
    r.top = {f.TicketTop1, f.TicketTop2, f.TicketTop3};
    r.bottom = {f.TicketBottom1, f.TicketBottom2, f.TicketBottom3};
    return r;
}

namespace {
// The item line; a 规格 of 8 bytes or more is followed by longGap blanks, a shorter one by one.
QByteArray itemBytes(const Line& l, int longGap) {
    const QByteArray guige = Gbk::encode(l.guige);
    const bool longSpec = guige.size() >= 8;
    // A short 规格 is indented by 5 and a long one by 2. For "500ml" that makes 5 blanks, 8 padded
    // bytes and 1 blank, 14 in all; for exactly 8 bytes and a longGap of 1 it is 2 + 8 + 1 = 11.
    QByteArray out(longSpec ? 2 : 5, ' ');
    out += padded(l.guige, 8) + QByteArray(longSpec ? longGap : 1, ' ');
    out += padded(l.unit, 3) + ' ';
    out += padded(l.quantity.toString(), 2) + ' ';
    out += padded(l.price.toString(), 5) + ' ';
    out += Gbk::encode(l.total.toString());
    return out;
}
} // namespace

QByteArray itemLine(const Line& l) {
    return itemBytes(l, 1);
}

QByteArray receiptBytes(const Receipt& r) {
    QByteArray out;
    // The cash register's prefix has no line break, so its first header line starts at byte 4.
    // PrintPiao relies on that offset to tell how far a write got.
    if (r.kind == Kind::CashRegister)
        out += QByteArray("\x1B\x40\x1C\x26", 4); // reset, Chinese character mode
    else
        out += QByteArray("\x1B\x40", 2) + crlf;
    for (const QString& t : r.top)
        line(out, t);
    if (r.kind == Kind::SaleView)
        line(out, QStringLiteral("日期:") + r.date + QStringLiteral("  单号：") + r.number);
    else
        line(out, QStringLiteral("单号：") + r.number);
    const QString rule(31, u'-');
    line(out, rule);
    line(out, QStringLiteral("品名      规格 单位 数量 单价 小计"));
    for (const Line& l : r.lines) {
        line(out, l.name);
        out += itemLine(l) + crlf;
    }
    line(out, rule);
    switch (r.kind) {
    case Kind::CashRegister:
        line(out, QStringLiteral("付款金额：") + r.payment + QStringLiteral(" 元"));
        line(out, QStringLiteral("应找总额：") + r.change + QStringLiteral(" 元"));
        line(out, QStringLiteral("打印时间：") + printTime(r));
        break;
    case Kind::SaleView:
        line(out, QStringLiteral("实收总额：") + r.received + QStringLiteral(" 元"));
        line(out, QStringLiteral("打印时间：") + printTime(r));
        break;
    case Kind::CashSale:
        line(out, QStringLiteral("实收总额：") + r.received);
        break;
    }
    for (const QString& b : r.bottom)
        line(out, b);
    for (int i = 0; i < 4; ++i)
        line(out, QStringLiteral("  "));
    // The length 4 is given because the sequence ends in a zero byte; built from the bare literal,
    // the array would stop before it.
    if (r.kind != Kind::CashRegister)
        out += QByteArray("\x1D\x56\x42\x00", 4) + crlf; // paper cut
    return out;
}

QString PrintPiao(const Receipt& r, const QString& port, const Routines::PortMap& map) {
    try {
        Routines::writePort(port, map, receiptBytes(r));
    } catch (const Routines::PortError& e) {
        using Stage = Routines::PortError::Stage;
        if (r.kind == Kind::CashRegister) {
            if (e.stage() == Stage::Name)
                return cashierMessage(1);
            // Where a write stopped: within the control sequences and the first header
            // line, within the second header line, or later.
            const qsizetype firstLineEnd = 4 + Gbk::encode(r.top[0]).size() + crlf.size();
            const qsizetype secondLineEnd = firstLineEnd + Gbk::encode(r.top[1]).size() + crlf.size();
            // With a first header line of 10 bytes, firstLineEnd is 4 + 10 + 2 = 16: a write that
            // stopped at 15 gives error 2, one that stopped at 16 gives error 3 while the second
            // line is unfinished.
            if (e.stage() == Stage::Open || e.written() < firstLineEnd)
                return cashierMessage(2);
            if (e.written() < secondLineEnd)
                return cashierMessage(3);
            return e.message();
        }
        if (e.stage() != Stage::Write)
            return QStringLiteral("打印出错，无法打印小票!");
    }
    return {};
}

QString PrintPiao(const Receipt& r, const QString& port) {
    return PrintPiao(r, port, localPortMap());
}

QByteArray drawerPulse() {
    // Two seven-byte sequences, each ended by CR LF. Both contain a zero byte, so the length 14
    // must be stated and kept in step with the literal.
    return QByteArray("\x1B\x70\x00\x3C\xFF\r\n\x1B\x70\x00\x11\x08\r\n", 14);
}

QString openDrawer(const QString& port, const Routines::PortMap& map) {
    try {
        Routines::OpenQianxiang(port, map);
    } catch (const Routines::PortError& e) {
        return e.message();
    }
    return {};
}

QString openDrawer(const QString& port) {
    return openDrawer(port, localPortMap());
}

QStringList pageReceiptLines(const Receipt& r) {
    QStringList out(r.top.begin(), r.top.end());
    out << QStringLiteral("单号：") + r.number;
    const QString rule(31, u'-');
    out << rule << QStringLiteral("品名      规格 单位 数量 单价 小计");
    // The item is laid out in GBK bytes and then decoded, so its padding follows the same widths
    // as itemLine; a long 规格 gets two blanks after it instead of one.
    for (const Line& l : r.lines)
        out << l.name << Gbk::decode(itemBytes(l, 2));
    out << rule << QStringLiteral("实收总额：") + r.received;
    out << QStringList(r.bottom.begin(), r.bottom.end());
    out << QStringLiteral("时间：") + printTime(r);
    for (int i = 0; i < 3; ++i)
        out << QStringLiteral(" ");
    return out;
}

bool printPageReceipt(const QStringList& lines, QPrinter* printer) {
    std::unique_ptr<QPrinter> own;
    // Without a printer from the caller the default one is used, and having none gives false
    // before anything is drawn. own is declared before the painter, so the painter is destroyed
    // first.
    if (!printer) {
        if (QPrinterInfo::defaultPrinter().isNull())
            return false;
        own = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        printer = own.get();
    }
    printer->setPageMargins(QMarginsF(0.3, 0, 0, 0), QPageLayout::Millimeter);
    QPainter p;
    if (!p.begin(printer))
        return false;
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(11);
    p.setFont(font);
    // Measured against the printer, because the drawing coordinates are in its resolution; screen
    // metrics would give the wrong line height.
    const QFontMetrics metrics(font, printer);
    const int width = p.viewport().width();
    int y = metrics.ascent();
    // The page header: a single blank, centred.
    p.drawText(QRect(0, 0, width, metrics.height()), Qt::AlignHCenter, QStringLiteral(" "));
    y += metrics.height();
    for (const QString& text : lines) {
        // y is a baseline, so the descent must fit below it: with a page height of 1000 and a
        // descent of 10, baseline 990 still fits and 991 starts a new page. The blank header is
        // not repeated there.
        if (y + metrics.descent() > p.viewport().height()) {
            printer->newPage();
            y = metrics.ascent();
        }
        p.drawText(0, y, text);
        y += metrics.height();
    }
    return p.end();
}

TemplateReceipt templateReceiptFromSettings(const LoginState& f) {
    TemplateReceipt r;
    r.operatorName = f.LoginName;
    r.warehouse = f.PosCangku;
    r.companyName = f.CompanyName;
    r.companyAddr = f.CompanyAddr;
    r.companyTel = f.CompanyTel;
    r.companyMemo = f.CompanyMemo;
    return r;
}

// A name not known here gives nullopt, which differs from a known variable whose text is empty.
std::optional<QString> templateVariable(const TemplateReceipt& r, const report::ReportDataSet& lines,
                                        const QString& name) {
    // Sums danjia times shuliang over the lines and stays zero if either column is missing. Lines
    // of 10 × 2 and 5 × 3 give 35.
    auto listTotal = [&lines] {
        const int price = lines.fieldIndex(LineFields::danjia);
        const int quantity = lines.fieldIndex(LineFields::shuliang);
        Currency sum;
        if (price < 0 || quantity < 0)
            return sum;
        for (int row = 0; row < lines.rowCount(); ++row)
            sum += asCurrency(lines.value(row, price)) * asCurrency(lines.value(row, quantity));
        return sum;
    };
    if (name == u"单号")
        return r.number;
    if (name == u"日期")
        return r.date;
    if (name == u"操作员")
        return r.operatorName;
    if (name == u"发货仓库")
        return r.warehouse;
    if (name == u"应付总额")
        return listTotal().toString();
    if (name == u"本次总额" || name == u"实收总额")
        return r.payment;
    // The amount received minus the list total, so a reduction is negative: 95 received on a list
    // of 100 gives -5.
    if (name == u"优惠")
        return (r.received - listTotal()).toString();
    if (name == u"找零")
        return r.change;
    if (name == u"折扣")
        return r.discount;
    if (name == u"购买单位")
        return r.customerName;
    if (name == u"客户地址")
        return r.customerAddress;
    if (name == u"联系方式")
        return r.customerContact;
    if (name == u"大写金额")
        return Routines::MaxtoMin(r.received);
    if (name == u"公司名称")
        return r.companyName;
    if (name == u"公司地址")
        return r.companyAddr;
    if (name == u"公司电话")
        return r.companyTel;
    if (name == u"公司备注")
        return r.companyMemo;
    return std::nullopt;
}

void setUpTemplate(report::Report& report, const TemplateReceipt& r, const report::ReportDataSet& lines) {
    report.addDataSet(lines);
    // The callback holds references to r and lines, so both must live as long as the report may
    // ask for variables.
    report.setVariables([&r, &lines](const QString& name) { return templateVariable(r, lines, name); });
}

bool PrintPiao22(const TemplateReceipt& r, const report::ReportDataSet& lines, const QString& posFile,
                 QPrinter* printer) {
    report::Report report;
    report.loadFromData(posFile);
    // A damaged template does not count as missing: it goes on to print(), whose result is
    // returned.
    if (!report.hasTemplate() && !report.isDamaged())
        return false; // a missing template prints nothing, without a message
    setUpTemplate(report, r, lines);
    return printer ? report.print(*printer) : report.print(report::Report::PrintDialog::Never);
}

} // namespace ReceiptPrinting
