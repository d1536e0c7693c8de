#pragma once
// Writes prepared pages as an RTF document: every text item becomes a frame at its
// place on the page, with its font, alignment and borders; lines, pictures and
// barcodes are left out. Chinese text is written as \uN escapes.
#include "platform/report/ReportDocument.h"

#include <QByteArray>

namespace report {

class RtfWriter {
public:
    static QByteArray toRtf(const ReportDocument& doc);
    // Writes the file; false when it cannot be written.
    static bool write(const ReportDocument& doc, const QString& path);
};

} // namespace report
