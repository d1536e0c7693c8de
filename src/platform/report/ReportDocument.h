#pragma once
// The prepared report: pages of positioned items, in report units (1/96 inch,
// the unit of the template's object positions). The painter, the RTF writer and
// the tests all read this model.
#include "platform/report/ReportPicture.h"

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace report {

// Report units per millimetre (96 per inch).
inline constexpr double UnitsPerMm = 96.0 / 25.4;

struct ReportFont {
    QString family = QStringLiteral("宋体");
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;
};

struct ReportFrame {
    enum Side { Left = 1, Right = 2, Top = 4, Bottom = 8, All = 15 };
    int sides = 0;
    double width = 1;
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;

    // The part of r inside the frame's lines (a line lies on the box's edge).
    QRectF inside(const QRectF& r) const {
        const double w = qMax(0.0, width);
        return r.adjusted(sides & Left ? w : 0, sides & Top ? w : 0, sides & Right ? -w : 0, sides & Bottom ? -w : 0);
    }
};

// A barcode as placed in a box of one size: the same data, symbology and box give the
// same shape, which every item showing it shares. Positions are relative to the box's
// top left corner.
struct ReportBarcode {
    // Why the data cannot be encoded; empty when it is, and bars hold the symbol.
    QString error;
    // The symbol and its quiet zones fill the box inside its frame: symbol is the area
    // of the bars, module the width of one module, bars the dark rectangles inside
    // symbol. The painter may narrow the modules to whole device pixels within symbol.
    std::vector<QRectF> bars;
    QRectF symbol;
    double module = 0;
    bool twoDimensional = false;
    QString humanText; // what prints under the bars
};

struct ReportItem {
    enum class Kind { Text, Line, Rect, Ellipse, Image, Barcode };
    Kind kind = Kind::Text;
    QString name; // object name in the template
    QRectF rect;  // on the page

    // Text: the resolved text, drawn inside rect less the gaps. A barcode's data.
    QString text;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    double gapX = 2, gapY = 1;

    // Frame (text, image, barcode) and fill (text, rectangle, ellipse).
    ReportFrame frame;
    QColor fill; // invalid: none

    // Line: from rect.topLeft() to rect.bottomRight(); pen from frame.
    QLineF line;

    // Image: the picture, shared by every item that shows it (null: only the frame).
    std::shared_ptr<const ReportPicture> picture;
    bool keepAspect = true;

    // Barcode: its shape in rect (never null for a barcode item).
    std::shared_ptr<const ReportBarcode> barcode;

    // A barcode's dark rectangles on the page.
    std::vector<QRectF> bars() const {
        std::vector<QRectF> out;
        if (barcode)
            for (const QRectF& b : barcode->bars)
                out.push_back(b.translated(rect.topLeft()));
        return out;
    }
};

struct ReportPage {
    QSizeF size; // whole sheet
    bool landscape = false;
    std::vector<ReportItem> items;

    // Texts of the text items, in the order placed.
    QStringList texts() const {
        QStringList out;
        for (const ReportItem& i : items)
            if (i.kind == ReportItem::Kind::Text)
                out << i.text;
        return out;
    }
};

struct ReportDocument {
    std::vector<ReportPage> pages;
    // The layout stopped at one of the renderer's bounds: the pages hold what came before.
    bool cut = false;
    // The user stopped the work: the pages are not to be shown.
    bool stopped = false;
    // The steps of work its layout took (ReportRenderer::MaxSteps), over every pass.
    qint64 steps = 0;
    bool isEmpty() const { return pages.empty(); }
};

} // namespace report
