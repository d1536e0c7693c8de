#pragma once
// The pages of a printed grid: which rows each page holds, the column edges and row
// heights in device units, and the painting of one page. Laid out before printing,
// so the page count is known to every page's footer. Lines of text may stand under the
// page header of the first page, above the grid; a sheet without columns prints only the
// text (a page of text lines, such as a report of figures).
#include "platform/grid/GridSheet.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;
class QPaintDevice;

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

    // Lays the sheet out on pages of the given paint rectangle of device.
    GridPageLayout(const GridSheet& sheet, const Options& options, QPaintDevice* device, const QRectF& pageRect);

    int pageCount() const { return int(m_pages.size()); }
    const Page& page(int i) const { return m_pages[size_t(i)]; }
    const std::vector<double>& columnWidths() const { return m_widths; }
    double rowHeight(int row) const { return m_rowHeights[size_t(row)]; }

    // The page footer of page i (0-based) with its macros expanded.
    QString footerText(int i) const;
    // Paints page i with the painter's origin at the paint rectangle's corner.
    void paint(QPainter& painter, int i) const;

    // &[page], &[pages], &[date] (today, yyyy-MM-dd) and &[time].
    static QString expandMacros(const QString& text, int page, int pages);

private:
    double cellHeight(const std::vector<GridSheet::Cell>& cells, const QFont& font) const;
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
};
