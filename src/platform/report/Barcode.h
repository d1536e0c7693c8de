#pragma once
// Barcodes of templates, encoded by zint: the bars of a symbol as rectangles in
// modules (one unit per module), with the quiet zones its symbology needs, ready
// to be scaled into the object's box.
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <vector>

namespace report {

class Barcode {
public:
    struct Symbol {
        bool ok = false;
        QString error;            // why the data cannot be encoded
        std::vector<QRectF> bars; // dark rectangles, in modules
        QSizeF size;              // extent of the symbol, in modules
        QMarginsF quietZone;      // the clear margins the symbology needs around it, in modules
        QString humanText;        // the text printed under the bars (with check digits)
        bool twoDimensional = false;
        // What encoding it took, in steps of a report's layout (some 0.3 µs each): zint's
        // time grows with the data and the modules, and with their square for large symbols
        // (a QR code of 7,000 digits and 31,329 modules: some 0.1 s).
        qint64 steps = 0;
    };

    // The zint symbology of a template bar type ("bcCodeEAN13", "bcCode128",
    // "bcCode39" ...); 0 when we do not support the type.
    static int symbology(const QString& barType);
    // Encodes data; a failure (unsupported type, data the code cannot hold, wrong
    // check digit) gives ok false and the reason.
    static Symbol encode(const QString& barType, const QString& data);
};

} // namespace report
