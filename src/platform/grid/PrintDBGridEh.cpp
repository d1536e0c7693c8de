/*
 * Turns a grid, or lines of text alone, into pages and paints them on a printer or into a preview.
 * Layout and painting are separate steps: layOutForUser builds the pages for the printer's page
 * rectangle and paintPages draws them, so one layout serves several paintings while that rectangle
 * stays the same. setUp has to come before the layout, because its margins decide the rectangle. A
 * stop is passed on apart from a failure, so that Print() shows its failure message only when the
 * user did not stop it.
 */
#include "platform/grid/PrintDBGridEh.h"

#include "platform/Progress.h"
#include "platform/Prompt.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridSheet.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/ReportWatch.h"

#include <QFile>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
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

// paintRectPixels gives the area inside the margins together with its offset from the paper's
// edge. The painter's origin already lies at that corner, so only the size is kept: at 1200 dots
// per inch a 10 mm margin is about 472 pixels, which would otherwise be added a second time.
QRectF pageRectOf(const QPrinter& printer) {
    const QRectF rect = printer.pageLayout().paintRectPixels(printer.resolution());
    return QRectF(0, 0, rect.width(), rect.height());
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

// Cells take family and style from the grid's font but their size from m_options (9 points from
// the constructor), so a larger font on the screen does not make the print larger.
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

std::unique_ptr<GridPageLayout> PrintDBGridEh::layOut(QPrinter& printer, report::ReportWatch* watch) const {
    const GridSheet sheet = m_grid ? GridSheet::columnsOf(*m_grid) : GridSheet();
    return std::make_unique<GridPageLayout>(sheet, options(), &printer, pageRectOf(printer), watch);
}

std::unique_ptr<GridPageLayout> PrintDBGridEh::layOutForUser(QPrinter& printer) const {
    Progress shown(QStringLiteral("准备打印"), Progress::Stop::Stoppable);
    report::ReportWatch watch;
    std::unique_ptr<GridPageLayout> layout = layOut(printer, &watch);
    if (layout->isStopped())
        return nullptr;
    return layout;
}

int PrintDBGridEh::paintPages(const GridPageLayout& layout, QPrinter& printer, report::ReportWatch& watch) {
    QPainter painter;
    if (!painter.begin(&printer))
        return -1;
    int begun = 0;
    for (int i = 0; i < layout.pageCount(); ++i) {
        // The first page is open as soon as the painter begins, so three pages need two newPage
        // calls; one more before page 0 would put a blank sheet in front.
        if (i > 0 && !printer.newPage())
            break;
        // Counted before painting, so a page stopped halfway is included.
        ++begun;
        Progress::advance(i);
        if (!layout.paint(painter, i, &watch))
            break;
    }
    // The pages a preview records are dropped with it, and its engine takes no abort.
    if (watch.stopped() && painter.paintEngine()->type() != QPaintEngine::Picture)
        printer.abort();
    // The painter is ended after a stop too; when ending fails the result is -1, however many
    // pages were begun.
    return painter.end() ? begun : -1;
}

bool PrintDBGridEh::printStoppable(const GridPageLayout& layout, QPrinter& printer, bool& stopped) {
    Progress shown(QStringLiteral("打印表格"), Progress::Stop::Stoppable);
    Progress::step(QStringLiteral("打印"), layout.pageCount(), QStringLiteral("页"));
    report::ReportWatch watch(report::ReportWatch::Bound::UntilStopped);
    const int begun = paintPages(layout, printer, watch);
    stopped = watch.stopped();
    if (!stopped)
        return begun > 0;
    // paintPages has ended its painter by now, so nothing is writing to the file any more when it
    // is removed.
    if (!printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
    return false;
}

void PrintDBGridEh::tellCut(int pages) {
    Prompt::current().message(report::ReportWatch::cutMessage(pages), {}, Prompt::Icon::Warning);
}

// Without content this returns 0 with stopped false, the same answer as for a failed print.
int PrintDBGridEh::printTo(QPrinter& printer, bool* stopped) const {
    bool wasStopped = false;
    int printed = 0;
    if (hasContent()) {
        if (const std::unique_ptr<GridPageLayout> layout = layOutForUser(printer)) {
            if (layout->isCut())
                tellCut(layout->pageCount());
            if (printStoppable(*layout, printer, wasStopped))
                printed = layout->pageCount();
        } else {
            // layOutForUser returns null only for a stop, so no layout here means stopped and not
            // failed.
            wasStopped = true;
        }
    }
    if (stopped)
        *stopped = wasStopped;
    return printed;
}

// The first layout is made before the dialog exists, so a stop there shows no window. Without
// content the layout stays null and the paint handler draws nothing. The handler captures these
// locals by reference, so they must outlive the dialog's exec, which they do because it runs to
// its end inside this function.
void PrintDBGridEh::Preview() {
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer);
    std::unique_ptr<GridPageLayout> layout;
    if (hasContent() && !(layout = layOutForUser(printer)))
        return;
    QWidget* owner = m_grid ? m_grid->window() : qobject_cast<QWidget*>(parent());
    report::PreviewWindow dialog(&printer, owner ? owner->window() : nullptr);
    dialog.setWindowTitle(QStringLiteral("预览"));
    bool stopped = false;
    // Once open, a recording's stop closes the preview and its cut is told from within it; the
    // first recording's are Preview()'s own.
    bool opened = false;
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* p) {
        if (!layout)
            return;
        // The same signal serves the preview and its print button. A preview records pages as
        // pictures while a print has the printer's real engine, so the engine type tells which of
        // the two is asked for.
        const bool recording = p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Picture;
        // Pages of another size (the orientation or the paper changed, in the preview or in its
        // print dialog) are laid out again.
        bool cutAgain = false;
        // Turning A4 with 10 mm margins from portrait to landscape changes the area from 190 x 277
        // mm to 277 x 190 mm, so the old column fit and page breaks no longer hold.
        if (layout->pageRect() != pageRectOf(*p)) {
            std::unique_ptr<GridPageLayout> again = layOutForUser(*p);
            // The layout at hand is replaced only once the new one is complete, so a print stopped
            // here leaves the preview's pages as they were.
            if (!again) {
                // Stopped: a print prints nothing, a preview closes.
                if (recording) {
                    stopped = true;
                    // The dialog is still busy with its paint request, so the reject is queued to
                    // run after that returns. Before exec there is no open dialog to close, and
                    // Preview() returns on the stopped flag instead.
                    if (opened)
                        QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
                }
                return;
            }
            layout = std::move(again);
            cutAgain = layout->isCut();
        }
        if (!recording) {
            if (cutAgain)
                tellCut(layout->pageCount());
            bool printStopped = false;
            printStoppable(*layout, *p, printStopped);
            return;
        }
        {
            Progress shown(QStringLiteral("显示预览"), Progress::Stop::Stoppable);
            Progress::step(QStringLiteral("绘制页面"), layout->pageCount(), QStringLiteral("页"));
            report::ReportWatch watch(report::ReportWatch::Bound::UntilStopped);
            paintPages(*layout, *p, watch);
            stopped = watch.stopped();
        }
        // Once the preview holds the new pages: the stop closes it, a cut says so.
        if (!opened)
            return;
        if (stopped)
            QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
        else if (cutAgain)
            QMetaObject::invokeMethod(
                &dialog, [pages = layout->pageCount()] { tellCut(pages); }, Qt::QueuedConnection);
    });
    // Makes the first recording while opened is still false, so the handler only sets stopped, and
    // the lines below act on it before the window is shown.
    dialog.paintPages();
    if (stopped)
        return;
    if (layout && layout->isCut())
        tellCut(layout->pageCount());
    // Maximised, as the template previews: its whole toolbar (the print button at its end)
    // shows on a small screen.
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    opened = true;
    Prompt::current().exec(dialog, QStringLiteral("预览"));
}

bool PrintDBGridEh::Print() {
    // Tested before anything is laid out, since reading a long grid would be wasted without a
    // printer.
    if (QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinters().isEmpty()) {
        Prompt::current().message(QStringLiteral("没有可用的打印机。"), {}, Prompt::Icon::Warning);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer);
    bool stopped = false;
    if (printTo(printer, &stopped) == 0) {
        if (!stopped)
            Prompt::current().message(QStringLiteral("打印失败。"), {}, Prompt::Icon::Warning);
        return false;
    }
    return true;
}
