#pragma once
// The pages of a printed grid: which rows each page holds, the column edges and row
// heights in device units, and the painting of one page. Laid out before printing,
// so the page count is known to every page's footer. Lines of text may stand under the
// page header of the first page, above the grid; a sheet without columns prints only the
// text (a page of text lines, such as a report of figures). The layout reads each row once
// and keeps only its height; a page's rows are read again as it is painted.
#include "platform/grid/GridSheet.h"

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;
class QPaintDevice;

namespace report {
class ReportWatch;
}

class GridPageLayout {
public:
    struct Options {
        QString header; // page header, centred (the title)
        QFont headerFont;
        QString footer; // page footer, centred; macros expanded per page
        QFont footerFont;
        QFont cellFont;
        bool fitToPageWidth = false;
        bool rowAutoStretch = false;
        QStringList text; // lines under the header of the first page
        QFont textFont;
    };
    struct Page {
        int firstRow = 0;
        int rowCount = 0;
        bool footerRow = false; // the grid's footer row ends this page
    };

    // The pages of rows a layout may have; the rows after them are left out and the layout is
    // cut. A preview holds every page it records in memory, some 0.12 MB a page of a list's
    // dozen columns, and takes some 4 ms to lay a page out and record it: at the bound some
    // 230 MB and 8 s (the first 54,000 rows of a sales list, its dates on two lines).
    static constexpr int MaxPages = 2000;
    // The bound of the layouts made from now on (MaxPages unless set; a test sets a small
    // one). Returns the one it replaces.
    static int setMaxPages(int pages);

    // Lays the sheet out on pages of the given paint rectangle of device. watch (not owned;
    // none: every row) counts each row as a step: once it says stop the layout ends there, cut
    // past its time, and holding no page at the user's stop. A layout cut ends with the last
    // row it holds, without the footer row (its sums are those of every row).
    GridPageLayout(const GridSheet& sheet, const Options& options, QPaintDevice* device, const QRectF& pageRect,
                   report::ReportWatch* watch = nullptr);

    int pageCount() const { return int(m_pages.size()); }
    const Page& page(int i) const { return m_pages[size_t(i)]; }
    const std::vector<double>& columnWidths() const { return m_widths; }
    double rowHeight(int row) const { return m_rowHeights[size_t(row)]; }
    const QRectF& pageRect() const { return m_rect; }
    // Rows were left out: past MaxPages or the watch's time.
    bool isCut() const { return m_cut; }
    // The watch said stop at the user's stop: the layout holds no page.
    bool isStopped() const { return m_stopped; }

    // The page footer of page i (0-based) with its macros expanded.
    QString footerText(int i) const;
    // Paints page i with the painter's origin at the paint rectangle's corner. watch (not
    // owned) counts each row painted as a step: once it says stop the page ends there (false).
    bool paint(QPainter& painter, int i, report::ReportWatch* watch = nullptr) const;

    // &[page], &[pages], &[date] (today, yyyy-MM-dd) and &[time].
    static QString expandMacros(const QString& text, int page, int pages);

private:
    // The height of a row: one line, or with rows stretched the lines of its longest text;
    // known: the heights of each column's texts measured so far.
    double cellHeight(const std::vector<GridSheet::Cell>& cells, const QFont& font,
                      std::vector<QHash<QString, double>>* known = nullptr) const;
    // The texts a column keeps the heights of, at most.
    static constexpr qsizetype KnownTexts = 4096;
    void paintRow(QPainter& p, const std::vector<GridSheet::Cell>& cells, double y, double h, int kind) const;

    GridSheet m_sheet;
    Options m_options;
    QPaintDevice* m_device;
    QRectF m_rect;
    double m_pad = 0;
    double m_headerHeight = 0, m_footerHeight = 0, m_titleHeight = 0, m_sumHeight = 0, m_textHeight = 0;
    std::vector<double> m_widths;
    std::vector<double> m_rowHeights;
    std::vector<Page> m_pages;
    bool m_cut = false;
    bool m_stopped = false;
};
