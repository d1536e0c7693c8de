/*
 * Has zint encode a text and converts the rectangles of its vector plot into modules. encode()
 * leaves with a message at the first failure and sets ok only as its last step, so bars, sizes and
 * text are complete just when ok is true.
 */
#include "platform/report/Barcode.h"

#include "platform/report/ReportValue.h"

#include <zint.h>

#include <map>
#include <memory>

namespace report {

int Barcode::symbology(const QString& barType) {
    static const std::map<QString, int> types = {
        {QStringLiteral("bccodeean13"), BARCODE_EANX},
        {QStringLiteral("bccodeean8"), BARCODE_EANX},
        {QStringLiteral("bccode128"), BARCODE_CODE128},
        {QStringLiteral("bccode128a"), BARCODE_CODE128},
        {QStringLiteral("bccode128b"), BARCODE_CODE128},
        {QStringLiteral("bccode128c"), BARCODE_CODE128},
        {QStringLiteral("bccodeean128"), BARCODE_CODE128},
        {QStringLiteral("bccodeean128a"), BARCODE_CODE128},
        {QStringLiteral("bccodeean128b"), BARCODE_CODE128},
        {QStringLiteral("bccodeean128c"), BARCODE_CODE128},
        {QStringLiteral("bccode39"), BARCODE_CODE39},
        {QStringLiteral("bccode39extended"), BARCODE_EXCODE39},
        {QStringLiteral("bccode93"), BARCODE_CODE93},
        {QStringLiteral("bccode93extended"), BARCODE_CODE93},
        {QStringLiteral("bccode_2_5_interleaved"), BARCODE_C25INTER},
        {QStringLiteral("bccode_2_5_industrial"), BARCODE_C25IND},
        {QStringLiteral("bccode_2_5_matrix"), BARCODE_C25STANDARD},
        {QStringLiteral("bccodecodabar"), BARCODE_CODABAR},
        {QStringLiteral("bccodemsi"), BARCODE_MSI_PLESSEY},
        {QStringLiteral("bccodeupc_a"), BARCODE_UPCA},
        {QStringLiteral("bccodeupc_e0"), BARCODE_UPCE},
        {QStringLiteral("bccodeupc_e1"), BARCODE_UPCE},
        {QStringLiteral("bccodeqr"), BARCODE_QRCODE},
        {QStringLiteral("bccodepdf417"), BARCODE_PDF417},
        {QStringLiteral("bccodedatamatrix"), BARCODE_DATAMATRIX},
    };
    // The keys are in lower case, so the type is trimmed and lowered first: " bcCode39 " finds
    // bccode39. Zint's symbology numbers start above 0, which leaves 0 free for an unknown type.
    const auto it = types.find(value::lowerCase(barType.trimmed()));
    return it == types.end() ? 0 : it->second;
}

Barcode::Symbol Barcode::encode(const QString& barType, const QString& data) {
    Symbol out;
    const int type = symbology(barType);
    if (type == 0) {
        out.error = QStringLiteral("不支持的条码类型 %1").arg(barType);
        return out;
    }
    if (data.isEmpty()) {
        out.error = QStringLiteral("条码内容为空");
        return out;
    }
    // Owned here, so that each of the early returns below releases the symbol.
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> sym(ZBarcode_Create(), ZBarcode_Delete);
    if (!sym) {
        out.error = QStringLiteral("条码库不可用");
        return out;
    }
    sym->symbology = type;
    // Makes zint read the input as UTF-8, matching the toUtf8() below.
    sym->input_mode = UNICODE_MODE;
    sym->show_hrt = 0; // the text is drawn by the report, in the object's font
    sym->output_options |= BARCODE_NO_QUIET_ZONES;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), 0);
    // Zint's warnings lie below ZINT_ERROR and still come with a symbol, so only codes from there
    // on count as failures.
    const qint64 modules = rc >= ZINT_ERROR ? 0 : qint64(qMax(0, sym->width)) * qMax(1, sym->rows);
    // Set before the failure check, so a failed attempt has its cost counted too. For 12 bytes and
    // 100 modules in one row it is 1 + 12 + 33 + 5 = 51.
    out.steps = 1 + bytes.size() + modules / 3 + modules * modules / 2000;
    if (rc >= ZINT_ERROR || !sym->vector || sym->width <= 0) {
        out.error = QString::fromUtf8(sym->errtxt);
        return out;
    }
    // zint's vector units per module.
    const double unit = sym->vector->width / sym->width;
    for (const zint_vector_rect* r = sym->vector->rectangles; r; r = r->next) {
        // 7 is zint's number for black, so such areas count as bars together with the ones that
        // have no colour number.
        if (r->colour > 0 && r->colour != 7) // coloured or white areas are not bars
            continue;
        out.bars.emplace_back(r->x / unit, r->y / unit, r->width / unit, r->height / unit);
    }
    if (out.bars.empty()) {
        out.error = QStringLiteral("条码无内容");
        return out;
    }
    // Kept as plain numbers because the second plot below replaces the vector they come from.
    const double width = sym->vector->width, height = sym->vector->height;
    out.size = QSizeF(width / unit, height / unit);

    // The quiet zones are zint's own figures for the symbology: plotted again with
    // them, the symbol moves in by the left and top zones and grows by all four.
    const double x0 = sym->vector->rectangles->x, y0 = sym->vector->rectangles->y;
    sym->output_options = (sym->output_options & ~BARCODE_NO_QUIET_ZONES) | BARCODE_QUIET_ZONES;
    // If this second plot fails, the symbol still counts as encoded and its quiet zone stays at
    // zero.
    if (ZBarcode_Buffer_Vector(sym.get(), 0) < ZINT_ERROR && sym->vector && sym->vector->rectangles) {
        // With 2 units per module, a first bar moving from 0 to 20 gives a left zone of 10. If the
        // width grows by 40 units, that is 20 modules, which leaves 10 for the right one.
        const double left = (sym->vector->rectangles->x - x0) / unit, top = (sym->vector->rectangles->y - y0) / unit;
        out.quietZone = QMarginsF(left, top, (sym->vector->width - width) / unit - left,
                                  (sym->vector->height - height) / unit - top);
    }
    out.twoDimensional = type == BARCODE_QRCODE || type == BARCODE_PDF417 || type == BARCODE_DATAMATRIX;
    out.humanText = QString::fromUtf8(reinterpret_cast<const char*>(sym->text));
    // Some symbologies leave zint's text empty; the data itself is then printed under the bars.
    // Two-dimensional codes stay without a text.
    if (out.humanText.isEmpty() && !out.twoDimensional)
        out.humanText = data;
    out.ok = true;
    return out;
}

} // namespace report
