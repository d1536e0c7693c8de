#pragma once
// Texts of a report measured as the painter lays them out: the height a stretching memo
// needs and the lines it holds, laid out once for each distinct text, font and width, the
// lines a memo of fixed size can draw at most, and the runs a text is shaped and drawn in.
// The layout is QPainter's own (lines on whole pixels, the font's leading between them) on
// a 96 dpi device, the report's unit.
#include "platform/report/ReportDocument.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace report {

class TextMeasure {
public:
    struct Block {
        double height = 0; // of the lines laid out
        int lines = 0;
    };

    TextMeasure() = default;
    TextMeasure(const TextMeasure&) = delete; // it keeps a place in its own fonts
    TextMeasure& operator=(const TextMeasure&) = delete;

    // Lays text out in lines of the given width (wrapped at words, or only at its line
    // breaks), stopping at the first line that reaches limit: what lies below it no page
    // shows. An empty text has no lines.
    Block measure(const QString& text, const ReportFont& f, double width, bool wrap, double limit);

    // The lines a text draws at most in a box of fixed size (inner: the box less its gaps):
    // the painter lays lines out until the box is full, each holding a character at least.
    int boxLines(const QString& text, const ReportFont& f, const QRectF& inner);

    // The runs a text is laid out in: Qt shapes and draws each piece of one script, one
    // direction and one face of its font on its own, so that what laying a text out costs
    // follows its runs, not its characters. A run ends where the script changes (marks,
    // digits and punctuation go with their neighbours), where the direction does (letters
    // written right to left, digits among them, the controls of direction), and where the
    // face does: the font's own, a fallback it names, or, for a character neither holds,
    // one the system picks (there any other such character may start a run). Found from
    // the characters alone, before any shaping; an empty text has none. The characters that
    // follow the first of a cluster (combining marks, joiners) count too, MarksPerRun of them
    // as a run: Qt shapes each onto its character, and laying out one costs up to about a
    // quarter of what a run does. Counted on the text as it is laid out (its clusters bounded).
    qsizetype runs(const QString& text, const ReportFont& f);
    static constexpr qsizetype MarksPerRun = 4;

    // A text as a report lays it out: its clusters bounded and the runs it is laid out in,
    // found once for a long text (one on every row, or a band laid out again on a new page).
    struct LaidOut {
        QString text;
        qsizetype runs = 0;
    };
    LaidOut layOutText(const QString& text, const ReportFont& f);

    // Characters a cluster (a character with the marks, joiners and the like that Qt lays out
    // with it) may hold: shaping a cluster takes time that grows with the square of its length,
    // and Unicode's stream-safe texts have no more than 30 combining marks after a character
    // (no written language comes near it).
    static constexpr qsizetype MaxClusterLength = 31;
    // The text with each longer cluster cut to its first MaxClusterLength characters, the rest
    // of it dropped; the text itself when none is longer.
    static QString boundedClusters(const QString& text);

    // The 96 dpi device texts are measured on.
    static const QPaintDevice& device();

    // The fonts it has looked up so far (each distinct family, size and style), and the distinct
    // families among them: each is looked up again when the pages are painted.
    struct Lookups {
        qint64 fonts = 0;
        qint64 families = 0;
    };
    const Lookups& lookups() const { return m_lookups; }

private:
    // The characters of text that follow the first of their cluster (a line feed after a carriage
    // return aside: the painter breaks the line there), each cluster taken as bounded; *bounded,
    // when given, becomes the text with its clusters bounded.
    static qsizetype clusterMarks(const QString& text, QString* bounded);

    // Whether a text surely lies in inner on one line: no line break, no wider than its
    // characters at the font's widest, no taller than the box.
    static bool fitsOneLine(const QString& text, const QFontMetricsF& fm, const QRectF& inner);

    // The characters one face of a font holds, looked up once each.
    class Face {
    public:
        explicit Face(const QRawFont& raw) : m_raw(raw) {}
        bool holds(char32_t c);

    private:
        QRawFont m_raw;
        std::vector<quint8> m_bmp; // 0 not looked up, 1 held, 2 not
        QHash<char32_t, bool> m_other;
    };
    // The faces of a font in the order Qt tries them for a character.
    std::vector<Face*> facesOf(const QFont& font);

    struct Font {
        QFont font;
        QFontMetricsF metrics;
        std::vector<Face*> faces; // found on the first count of runs
        bool facesKnown = false;
        QHash<QString, LaidOut> longTexts; // laid out once each
    };
    static constexpr qsizetype LongText = 256;
    // The runs of a text; *alone: whether each of its characters stands alone, no marks among them.
    static qsizetype countRuns(const QString& text, const Font& font, bool* alone);
    LaidOut layOut(const QString& text, Font& font);
    Font& fontOf(const ReportFont& f);
    Block layOut(const QString& text, const Font& font, double width, bool wrap, double limit) const;

    using FontKey = std::tuple<QString, double, bool, bool, bool, bool>;
    std::map<FontKey, Font> m_fonts;
    QSet<QString> m_families; // in lower case, as Qt matches them
    Lookups m_lookups;
    std::map<FontKey, Font>::iterator m_last = m_fonts.end(); // the font last asked for
    // By the face a family resolves to, so that families that are not installed share it.
    std::map<std::pair<QString, QString>, std::unique_ptr<Face>> m_faces;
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
