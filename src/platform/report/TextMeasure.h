#pragma once
// Texts of a report measured as the painter lays them out: the height a stretching memo
// needs and the lines it holds, laid out once for each distinct text, font and width, and
// the lines a memo of fixed size can draw at most. The layout is QPainter's own (lines on
// whole pixels, the font's leading between them) on a 96 dpi device, the report's unit.
#include "platform/report/ReportDocument.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <map>
#include <tuple>

namespace report {

class TextMeasure {
public:
    struct Block {
        double height = 0; // of the lines laid out
        int lines = 0;
    };

    // Lays text out in lines of the given width (wrapped at words, or only at its line
    // breaks), stopping at the first line that reaches limit: what lies below it no page
    // shows. An empty text has no lines.
    Block measure(const QString& text, const ReportFont& f, double width, bool wrap, double limit);

    // The lines a text draws at most in a box of fixed size (inner: the box less its gaps):
    // the painter lays lines out until the box is full, each holding a character at least.
    int boxLines(const QString& text, const ReportFont& f, const QRectF& inner);

    // The 96 dpi device texts are measured on.
    static const QPaintDevice& device();

private:
    // Whether a text surely lies in inner on one line: no line break, no wider than its
    // characters at the font's widest, no taller than the box.
    static bool fitsOneLine(const QString& text, const QFontMetricsF& fm, const QRectF& inner);

    struct Font {
        QFont font;
        QFontMetricsF metrics;
    };
    const Font& fontOf(const ReportFont& f);
    Block layOut(const QString& text, const Font& font, double width, bool wrap, double limit) const;

    using FontKey = std::tuple<QString, double, bool, bool, bool, bool>;
    std::map<FontKey, Font> m_fonts;
    struct Key {
        QString text;
        const Font* font;
        double width;
        bool wrap;
        double limit;
        bool operator==(const Key& o) const {
            return font == o.font && width == o.width && wrap == o.wrap && limit == o.limit && text == o.text;
        }
    };
    friend size_t qHash(const Key& k, size_t seed) {
        return qHashMulti(seed, k.text, quintptr(k.font), k.width, k.wrap, k.limit);
    }
    QHash<Key, Block> m_blocks;
};

} // namespace report
