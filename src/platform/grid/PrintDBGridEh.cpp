#include "platform/grid/PrintDBGridEh.h"

#include "platform/Prompt.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridSheet.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

PrintDBGridEh::PrintDBGridEh(DBGridEh* grid, QObject* parent) : QObject(parent), m_grid(grid) {
    m_options.headerFont.setPointSize(12);
    m_options.footerFont.setPointSize(9);
    m_options.cellFont.setPointSize(9);
    m_options.textFont.setPointSize(12);
}

QString PrintDBGridEh::listPageFooter() {
    return QStringLiteral("第 &[page] 页  共 &[pages] 页          &[date]");
}

namespace {

// The title in 黑体 at points, fitted to the page width.
void setTitle(GridPageLayout::Options& o, const QString& title, int points) {
    o.header = title;
    QFont font(QStringLiteral("黑体"));
    font.setPointSize(points);
    o.headerFont = font;
    o.fitToPageWidth = true;
}

} // namespace

void PrintDBGridEh::setListPreviewSettings(const QString& title) {
    setTitle(m_options, title, 14);
    m_options.rowAutoStretch = true;
    m_options.footer = listPageFooter();
}

void PrintDBGridEh::setWindowPreviewSettings(const QString& caption) {
    setTitle(m_options, caption, 18);
    m_options.rowAutoStretch = false;
}

GridPageLayout::Options PrintDBGridEh::options() const {
    GridPageLayout::Options o = m_options;
    if (m_grid) {
        QFont cell = m_grid->font();
        cell.setPointSizeF(m_options.cellFont.pointSizeF());
        o.cellFont = cell;
    }
    return o;
}

void PrintDBGridEh::setUp(QPrinter& printer) const {
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    if (printer.docName().isEmpty())
        printer.setDocName(m_options.header.trimmed());
}

int PrintDBGridEh::printTo(QPrinter& printer) const {
    if (!m_grid && m_options.text.isEmpty())
        return 0;
    const GridSheet sheet = m_grid ? GridSheet::fromGrid(*m_grid) : GridSheet();
    const QRectF rect = printer.pageLayout().paintRectPixels(printer.resolution());
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const GridPageLayout layout(sheet, options(), &printer, QRectF(0, 0, rect.width(), rect.height()));
    for (int i = 0; i < layout.pageCount(); ++i) {
        if (i > 0)
            printer.newPage();
        layout.paint(painter, i);
    }
    painter.end();
    return layout.pageCount();
}

void PrintDBGridEh::Preview() {
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer);
    QWidget* owner = m_grid ? m_grid->window() : qobject_cast<QWidget*>(parent());
    QPrintPreviewDialog dialog(&printer, owner ? owner->window() : nullptr);
    dialog.setWindowTitle(QStringLiteral("预览"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { printTo(*p); });
    // Maximised, as the template previews: its whole toolbar (the print button at its end)
    // shows on a small screen.
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    Prompt::current().exec(dialog, QStringLiteral("预览"));
}

bool PrintDBGridEh::Print() {
    if (QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinters().isEmpty()) {
        Prompt::current().message(QStringLiteral("没有可用的打印机。"), {}, Prompt::Icon::Warning);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer);
    if (printTo(printer) == 0) {
        Prompt::current().message(QStringLiteral("打印失败。"), {}, Prompt::Icon::Warning);
        return false;
    }
    return true;
}
