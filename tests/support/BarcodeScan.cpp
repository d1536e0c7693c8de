/*
 * Turns pictures into barcode readings and PDF files into pictures, so that one function's pages
 * can be handed to the other. An image goes to zbar as packed grey bytes, and a PDF goes through
 * pdftoppm into a temporary folder. Failures come back as an empty list, not as an error.
 */
#include "support/BarcodeScan.h"

#include <QByteArray>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <zbar.h>

using namespace zbar; // its C interface, which the C++ header puts in a namespace

std::vector<ScannedCode> scanBarcodes(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // zbar takes the rows packed, one byte a pixel.
    QByteArray y800;
    y800.reserve(qsizetype(grey.width()) * grey.height());
    // QImage pads its scan lines to a multiple of 4 bytes, so the rows are copied one at a time: a
    // row 101 pixels wide occupies 104 bytes and gives 101.
    for (int row = 0; row < grey.height(); ++row)
        y800.append(reinterpret_cast<const char*>(grey.constScanLine(row)), grey.width());

    const std::unique_ptr<zbar_image_scanner_t, void (*)(zbar_image_scanner_t*)> scanner(zbar_image_scanner_create(),
                                                                                         zbar_image_scanner_destroy);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    const std::unique_ptr<zbar_image_t, void (*)(zbar_image_t*)> img(zbar_image_create(), zbar_image_destroy);
    zbar_image_set_format(img.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(img.get(), unsigned(grey.width()), unsigned(grey.height()));
    // With no cleanup handler zbar leaves the bytes to us; y800 is declared before img and so
    // outlives it.
    zbar_image_set_data(img.get(), y800.constData(), (unsigned long)y800.size(), nullptr);
    std::vector<ScannedCode> out;
    if (zbar_scan_image(scanner.get(), img.get()) <= 0)
        return out;
    for (const zbar_symbol_t* sym = zbar_image_first_symbol(img.get()); sym; sym = zbar_symbol_next(sym))
        out.push_back({QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(sym))),
                       QString::fromUtf8(zbar_symbol_get_data(sym), int(zbar_symbol_get_data_length(sym)))});
    return out;
}

std::vector<QImage> rasterisePdf(const QString& pdf, int dpi) {
    // The folder goes with this object on return; by then each QImage has read its file.
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), pdf,
                                         dir.filePath(QStringLiteral("page"))});
    std::vector<QImage> pages;
    // A program that cannot start ends here too, as waitForFinished then returns false.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return pages;
    // A sheet at 600 dpi is larger than Qt reads by default.
    QImageReader::setAllocationLimit(0);
    // pdftoppm numbers the pages with as many digits as the last one needs.
    for (const QString& f : QDir(dir.path()).entryList({QStringLiteral("page-*.pgm")}, QDir::Files, QDir::Name))
        pages.emplace_back(dir.filePath(f));
    return pages;
}
