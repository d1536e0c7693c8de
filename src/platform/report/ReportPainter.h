#pragma once
// Paints prepared pages with QPainter: on a printer (print, preview, PDF) or an image.
#include "platform/report/ReportDocument.h"

#include <QFont>

class QPainter;
class QPrinter;

namespace report {

class ReportWatch;

class ReportPainter {
public:
    // The Qt font of a report font. Chinese text falls back to WenQuanYi Zen Hei
    // when the template's font lacks the glyphs (or is not installed).
    static QFont font(const ReportFont& f);

    // Paints one page with its top left corner at the device origin; scale is device
    // pixels per report unit. With wholePixels, barcode modules are whole device
    // pixels where they are that large; without, as wide as their box gives. watch, when
    // given, counts each item as a step: once it says stop the page ends there (false).
    static bool paintPage(QPainter& p, const ReportPage& page, double scale, bool wholePixels = true,
                          ReportWatch* watch = nullptr);
    // Paints every page on the printer, one sheet per page, each in its own size.
    // False when the printer cannot be opened.
    static bool print(const ReportDocument& doc, QPrinter& printer);
    // The same, counting each item painted as a step of watch: once it says stop the painting
    // ends there. Returns the pages begun (all of them unless stopped), -1 when the printer
    // cannot be opened.
    static int print(const ReportDocument& doc, QPrinter& printer, ReportWatch& watch);
    // Sets the printer's sheet to the page's size and orientation, without margins.
    static void setupPrinter(QPrinter& printer, const ReportPage& page);
    // One page as an image, at dpi dots per inch (white background).
    static QImage renderPage(const ReportPage& page, double dpi = 96);
    // The whole document as a PDF file, written beside it into a hidden ".<name>.part" (held by a
    // lock while it is written) and put in its place only once every byte of it is known to be
    // on disk: read back whole as the PDF engine wrote it (which says nothing of a write that
    // failed: a full disk, a file too large) and synced. A file not written, or stopped by
    // watch, leaves whatever was there before and no part. The parts of exports killed midway
    // that no running export holds are removed from the folder first.
    static bool writePdf(const ReportDocument& doc, const QString& path, ReportWatch* watch = nullptr);
    // The same on printer as a print dialog set it up for a print to a file (its colour mode and
    // the like); its output file name is path again afterwards.
    static bool writePdf(const ReportDocument& doc, QPrinter& printer, const QString& path,
                         ReportWatch* watch = nullptr);
};

} // namespace report
