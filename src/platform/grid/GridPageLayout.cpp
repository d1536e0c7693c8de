/*
 * Breaks a sheet's rows into printed pages and paints one page at a time. The constructor does the
 * measuring: column widths first, then the heights of the fixed bands, then a single pass over the
 * rows that fills each page until the next row no longer fits. paint() adds up those stored
 * heights and reads the page's rows again, so the rows must not change between layout and
 * painting. Both sides use the same widths, padding and wrap flags, which keeps the drawing in
 * step with the measuring.
 */
#include "platform/grid/GridPageLayout.h"

#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/report/ReportWatch.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace {
// Shared by all layouts and read while the constructor runs, so a change does not touch layouts
// already made.
int g_maxPages = GridPageLayout::MaxPages;

std::vector<GridSheet::Cell> titleCells(const GridSheet& sheet) {
    std::vector<GridSheet::Cell> cells;
    for (const QString& t : sheet.titles)
        cells.push_back({t});
    return cells;
}
} // namespace

GridPageLayout::GridPageLayout(const GridSheet& sheet, const Options& options, QPaintDevice* device,
                               const QRectF& pageRect, report::ReportWatch* watch)
    : m_sheet(sheet), m_options(options), m_device(device), m_rect(pageRect) {
    const double dpi = device->logicalDpiX();
    m_pad = dpi / 25.4 * 0.8; // 0.8 mm inside each cell

    // Column widths: screen pixels at 96 per inch, fitted to the page's width when
    // asked; a grid wider than the page is always narrowed so no column is lost.
    double total = 0;
    // Widths under 8 pixels count as 8 here and in the loop below; the two must agree, or the
    // factor would not bring the columns to the page's width.
    for (int w : sheet.widths)
        total += std::max(w, 8) * dpi / 96.0;
    double factor = 1;
    // At 600 dpi, columns of 96 and 192 pixels take 600 + 1200 = 1800 units; on a page 900 wide
    // the factor is 0.5 and they become 300 and 600. With fitToPageWidth a narrow grid is widened
    // in the same way.
    if (total > 0 && (options.fitToPageWidth || total > pageRect.width()))
        factor = pageRect.width() / total;
    for (int w : sheet.widths)
        m_widths.push_back(std::max(w, 8) * dpi / 96.0 * factor);

    const QFontMetricsF headerFm(options.headerFont, device);
    const QFontMetricsF footerFm(options.footerFont, device);
    m_headerHeight = options.header.isEmpty() ? 0 : headerFm.height() * 1.6;
    m_footerHeight = options.footer.isEmpty() ? 0 : footerFm.height() * 1.6;
    QFont bold = options.cellFont;
    bold.setBold(true);
    // Measured in bold because paint() draws the titles in bold. cellHeight() reads m_pad and
    // m_widths, so both must be filled before this call.
    m_titleHeight = sheet.columnCount() > 0 ? cellHeight(titleCells(sheet), bold) : 0;
    m_textHeight = options.text.size() * QFontMetricsF(options.textFont, device).lineSpacing() * 1.4;
    m_sumHeight = sheet.hasFooter ? cellHeight(sheet.footer, options.cellFont) : 0;

    // The room for rows on each page, titles taken off because every page repeats them. The floor
    // of 1 keeps it positive on a very small page.
    const double area = std::max(pageRect.height() - m_headerHeight - m_footerHeight - m_titleHeight, 1.0);
    const int rows = sheet.rowCount();
    std::vector<bool> numeric(size_t(sheet.columnCount()), false);
    // The texts of a column repeat (dates, names, flags): each is measured once.
    std::vector<QHash<QString, double>> known(size_t(sheet.columnCount()));
    Progress::step(QStringLiteral("排版"), rows, QStringLiteral("行"));
    Page current;
    double used = m_textHeight; // the text takes its room on the first page
    int r = 0;
    for (; r < rows; ++r) {
        if (watch && !watch->step())
            break;
        Progress::advance(r);
        const std::vector<GridSheet::Cell> cells = sheet.row(r);
        for (size_t c = 0; c < cells.size() && c < numeric.size(); ++c)
            numeric[c] = numeric[c] || cells[c].number;
        // A row taller than a page is held to the page's room, since a row is never split over two
        // pages.
        const double h = std::min(cellHeight(cells, options.cellFont, &known), area);
        // A page takes its first row without this test; otherwise a row that does not fit would
        // push an empty page.
        if (current.rowCount > 0 && used + h > area) {
            m_pages.push_back(current);
            current = Page{r, 0, false};
            used = 0;
            // Tested only when a further row needs a page, so rows that exactly fill the last
            // allowed page are not cut.
            if (pageCount() >= g_maxPages)
                break;
        }
        if (current.rowCount == 0)
            current.firstRow = r;
        m_rowHeights.push_back(h);
        ++current.rowCount;
        used += h;
    }
    // A user's stop discards everything laid out so far; when the watch ends the loop for another
    // reason, the rows already placed stay and the layout counts as cut.
    if (watch && watch->stopped()) {
        m_stopped = true;
        m_pages.clear();
        m_rowHeights.clear();
        return;
    }
    // Either break leaves r at the first row that was not placed.
    m_cut = r < rows;
    // Done on the layout's own copy of the sheet, and only now, because the alignment depends on
    // whether the rows read held a number.
    m_sheet.alignUnaligned(numeric);
    if (sheet.hasFooter && !m_cut) {
        if (current.rowCount > 0 && used + m_sumHeight > area) {
            m_pages.push_back(current);
            // A page with no rows, for the footer row alone when the last page has no room for it.
            current = Page{rows, 0, false};
        }
        current.footerRow = true;
    }
    // An empty sheet still gets one page, so that its header, text and titles are printed.
    if (current.rowCount > 0 || current.footerRow || m_pages.empty())
        m_pages.push_back(current);
}

int GridPageLayout::setMaxPages(int pages) {
    return std::exchange(g_maxPages, pages);
}

double GridPageLayout::cellHeight(const std::vector<GridSheet::Cell>& cells, const QFont& font,
                                  std::vector<QHash<QString, double>>* known) const {
    const QFontMetricsF fm(font, m_device);
    double h = fm.height();
    if (m_options.rowAutoStretch)
        for (size_t c = 0; c < cells.size() && c < m_widths.size(); ++c) {
            const QString& text = cells[c].text;
            if (text.isEmpty())
                continue;
            // The key is the text alone, so one cache serves a single font and a single set of
            // widths; the title and footer rows are measured without it.
            QHash<QString, double>* heights = known && c < known->size() ? &(*known)[c] : nullptr;
            if (heights)
                if (const auto it = heights->constFind(text); it != heights->constEnd()) {
                    h = std::max(h, *it);
                    continue;
                }
            // A column narrower than its padding would give a negative width to wrap in.
            const double w = std::max(m_widths[c] - 2 * m_pad, 1.0);
            const double th =
                fm.boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap | Qt::TextWrapAnywhere, text).height();
            if (heights) {
                // A full cache is emptied whole; this costs repeated measuring but changes no
                // height.
                if (heights->size() >= KnownTexts)
                    heights->clear();
                heights->insert(text, th);
            }
            h = std::max(h, th);
        }
    return h + 2 * m_pad;
}

QString GridPageLayout::expandMacros(const QString& text, int page, int pages) {
    QString out = text;
    out.replace(QLatin1String("&[pages]"), QString::number(pages));
    out.replace(QLatin1String("&[page]"), QString::number(page));
    // Read once, so date and time belong to the same moment even around midnight. It is the moment
    // of the call, so painting a page again may show a later time.
    const QDateTime now = Clock::now();
    out.replace(QLatin1String("&[date]"), now.date().toString(QStringLiteral("yyyy-MM-dd")));
    out.replace(QLatin1String("&[time]"), now.time().toString(QStringLiteral("HH:mm:ss")));
    return out;
}

QString GridPageLayout::footerText(int i) const {
    return expandMacros(m_options.footer, i + 1, pageCount());
}

void GridPageLayout::paintRow(QPainter& p, const std::vector<GridSheet::Cell>& cells, double y, double h,
                              int kind) const {
    double x = 0;
    for (size_t c = 0; c < m_widths.size(); ++c) {
        const QRectF cell(x, y, m_widths[c], h);
        // kind is 0 for the titles, 1 for a data row and 2 for the footer row. The fill comes
        // before the border, which it would otherwise cover.
        if (kind != 1)
            p.fillRect(cell, QColor(kind == 0 ? 0xE0E0E0 : 0xF0F0F0));
        p.drawRect(cell);
        if (c < cells.size() && !cells[c].text.isEmpty()) {
            Qt::Alignment a = kind == 0 ? Qt::AlignHCenter : m_sheet.aligns[c];
            // A sum stands at the right even where the column's own alignment differs.
            if (kind == 2 && cells[c].number)
                a = Qt::AlignRight;
            const int flags =
                int(a | Qt::AlignVCenter) | (m_options.rowAutoStretch ? Qt::TextWordWrap | Qt::TextWrapAnywhere : 0);
            p.drawText(cell.adjusted(m_pad, m_pad, -m_pad, -m_pad), flags, cells[c].text);
        }
        x += m_widths[c];
    }
}

bool GridPageLayout::paint(QPainter& p, int i, report::ReportWatch* watch) const {
    const Page& pg = m_pages[size_t(i)];
    const double width = m_rect.width();
    p.save();
    QPen pen(Qt::black);
    pen.setWidthF(m_device->logicalDpiX() / 254.0); // 0.1 mm lines
    p.setPen(pen);
    if (!m_options.header.isEmpty()) {
        p.setFont(m_options.headerFont);
        p.drawText(QRectF(0, 0, width, m_headerHeight), Qt::AlignCenter, m_options.header);
    }
    double y = m_headerHeight;
    QFont bold = m_options.cellFont;
    bold.setBold(true);
    if (i == 0 && !m_options.text.isEmpty()) {
        p.setFont(m_options.textFont);
        // Shares out the measured height evenly, so the grid starts exactly where the layout
        // assumed.
        const double line = m_textHeight / m_options.text.size();
        for (const QString& t : m_options.text) {
            p.drawText(QRectF(0, y, width, line), Qt::AlignLeft | Qt::AlignVCenter, t);
            y += line;
        }
    }
    if (m_sheet.columnCount() > 0) {
        p.setFont(bold);
        paintRow(p, titleCells(m_sheet), y, m_titleHeight, 0);
        y += m_titleHeight;
    }
    p.setFont(m_options.cellFont);
    bool whole = true;
    for (int r = pg.firstRow; r < pg.firstRow + pg.rowCount; ++r) {
        if (watch && !watch->step()) {
            whole = false;
            break;
        }
        // Pages follow each other from row 0 without gaps, so the sheet's row number is also the
        // index of its height.
        paintRow(p, m_sheet.row(r), y, m_rowHeights[size_t(r)], 1);
        y += m_rowHeights[size_t(r)];
    }
    if (pg.footerRow)
        paintRow(p, m_sheet.footer, y, m_sumHeight, 2);
    if (!m_options.footer.isEmpty()) {
        p.setFont(m_options.footerFont);
        // Placed from the bottom of the page, so it does not move when the page holds few rows.
        p.drawText(QRectF(0, m_rect.height() - m_footerHeight, width, m_footerHeight), Qt::AlignCenter, footerText(i));
    }
    p.restore();
    return whole;
}
