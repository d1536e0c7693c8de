#pragma once
// Barcodes read back the way a scanner reads them, by zbar: from an image, or from
// the pages of a PDF file rasterised by pdftoppm as a printer would print them.
#include <QImage>
#include <QString>
#include <vector>

struct ScannedCode {
    QString type; // zbar's name of the symbology: "CODE-128", "EAN-13", "QR-Code" ...
    QString data;
};

// Every symbol zbar finds in the image, all symbologies on. zbar reports a symbol
// found more than once in one image (the same type and data) once.
std::vector<ScannedCode> scanBarcodes(const QImage& image);

// The pages of a PDF file as grey images at dpi dots per inch; empty when pdftoppm fails.
std::vector<QImage> rasterisePdf(const QString& pdf, int dpi);
