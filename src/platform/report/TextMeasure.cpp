#include "platform/report/TextMeasure.h"

#include "platform/report/ReportPainter.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace report {

const QPaintDevice& TextMeasure::device() {
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return img;
}

TextMeasure::Font& TextMeasure::fontOf(const ReportFont& f) {
    FontKey key{f.family, f.pointSize, f.bold, f.italic, f.underline, f.strikeOut};
    if (m_last != m_fonts.end() && m_last->first == key) // texts of a band come in a few fonts
        return m_last->second;
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        ++m_lookups.fonts;
        if (const QString family = f.family.toLower(); !m_families.contains(family)) {
            m_families.insert(family);
            ++m_lookups.families;
        }
        const QFont font(ReportPainter::font(f), &device());
        it = m_fonts.emplace(std::move(key), Font{font, QFontMetricsF(font, &device()), {}, false, {}}).first;
    }
    m_last = it;
    return it->second;
}

bool TextMeasure::fitsOneLine(const QString& text, const QFontMetricsF& fm, const QRectF& inner) {
    if (text.size() > 256 || fm.height() > inner.height())
        return false;
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c.isSurrogate())
            return false;
    return double(text.size()) * fm.maxWidth() <= inner.width();
}

TextMeasure::Block TextMeasure::layOut(const QString& text, const Font& font, double width, bool wrap,
                                       double limit) const {
    // As QPainter formats a text: a carriage return or a tab is a space, a line feed
    // breaks the line; lines are placed on whole pixels with the font's leading between.
    QString lines = text;
    for (QChar& c : lines)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
        else if (c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
    QTextLayout layout(lines, font.font, &device());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    const double lineWidth = wrap ? qMax(0.0, width) : double(0x01000000);
    const double leading = font.metrics.leading();
    Block b;
    double height = -leading;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        ++b.lines;
        if (height >= limit)
            break;
    }
    layout.endLayout();
    b.height = height;
    return b;
}

TextMeasure::Block TextMeasure::measure(const QString& text, const ReportFont& f, double width, bool wrap,
                                        double limit) {
    if (text.isEmpty())
        return {};
    const Font& font = fontOf(f);
    const Key key{text, &font, width, wrap, limit};
    if (const auto it = m_blocks.constFind(key); it != m_blocks.cend())
        return *it;
    const Block b = layOut(text, font, width, wrap, limit);
    m_blocks.insert(key, b);
    return b;
}

int TextMeasure::boxLines(const QString& text, const ReportFont& f, const QRectF& inner) {
    if (text.isEmpty())
        return 0;
    const Font& font = fontOf(f);
    if (fitsOneLine(text, font.metrics, inner))
        return 1;
    // The painter stops at the first line that reaches the box's foot; no line is lower
    // than the font's own, nor closer to the next than its leading.
    const QFontMetricsF& fm = font.metrics;
    const double line = qMax(1.0, fm.ascent() + fm.descent() + qMin(0.0, fm.leading()));
    const double fit = qMax(1.0, std::ceil(qBound(0.0, inner.height() / line, 1e9)));
    return int(qMin(double(text.size()) + 1, fit));
}

bool TextMeasure::Face::holds(char32_t c) {
    if (c < 0x10000) {
        if (m_bmp.empty())
            m_bmp.assign(0x10000, 0);
        quint8& known = m_bmp[c];
        if (known == 0)
            known = m_raw.supportsCharacter(c) ? 1 : 2;
        return known == 1;
    }
    if (const auto it = m_other.constFind(c); it != m_other.cend())
        return *it;
    const bool held = m_raw.supportsCharacter(c);
    if (m_other.size() < 4096) // the rest of the planes are rare: looked up each time
        m_other.insert(c, held);
    return held;
}

std::vector<TextMeasure::Face*> TextMeasure::facesOf(const QFont& font) {
    // Qt draws a character in the font's first face that holds it: the face its families
    // resolve to (the first one installed), then each other family installed, in order.
    std::vector<Face*> out;
    auto add = [&](QFont probe) {
        probe.setPointSizeF(12); // what a face holds does not change with its size
        const QFontInfo info(probe);
        if (info.family().isEmpty()) // no face to be found: Qt draws boxes
            return;
        std::unique_ptr<Face>& face = m_faces[{info.family(), info.styleName()}];
        if (!face)
            face = std::make_unique<Face>(QRawFont::fromFont(probe));
        if (std::find(out.begin(), out.end(), face.get()) == out.end())
            out.push_back(face.get());
    };
    add(font);
    for (const QString& family : font.families())
        if (QFontDatabase::hasFamily(family)) {
            QFont one(font);
            one.setFamilies({family});
            add(one);
        }
    return out;
}

namespace {

// A character that follows no other in a cluster and that only a line feed follows: Latin and
// the other letters below the combining marks, Chinese characters, kana, CJK punctuation and
// fullwidth forms. A text of them alone has clusters of one character (and carriage returns
// with their line feeds).
bool standsAlone(char32_t c) {
    return c < 0x300 || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3000 && c <= 0x3029) || (c >= 0x3030 && c <= 0x3098) ||
           (c >= 0x309B && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF01 && c <= 0xFF9D);
}

} // namespace

qsizetype TextMeasure::clusterMarks(const QString& text, QString* bounded) {
    if (bounded)
        *bounded = text;
    qsizetype marks = 0;
    bool cut = false;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype start = 0, end = clusters.toNextBoundary(); end > start;
         start = end, end = clusters.toNextBoundary()) {
        // The cluster's characters up to the bound, and where they end.
        qsizetype characters = 0, kept = start;
        while (kept < end && characters < MaxClusterLength) {
            kept += text[kept].isHighSurrogate() && kept + 1 < end ? 2 : 1;
            ++characters;
        }
        if (!(characters == 2 && text[start] == QLatin1Char('\r') && text[start + 1] == QLatin1Char('\n')))
            marks += characters - 1;
        if (!bounded)
            continue;
        if (kept < end && !cut) {
            cut = true;
            *bounded = text.left(kept);
        } else if (cut)
            *bounded += QStringView(text).mid(start, kept - start);
    }
    return marks;
}

QString TextMeasure::boundedClusters(const QString& text) {
    if (text.size() <= MaxClusterLength ||
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return standsAlone(c.unicode()); }))
        return text;
    QString bounded;
    clusterMarks(text, &bounded);
    return bounded;
}

qsizetype TextMeasure::runs(const QString& text, const ReportFont& f) {
    return layOutText(text, f).runs;
}

TextMeasure::LaidOut TextMeasure::layOutText(const QString& text, const ReportFont& f) {
    if (text.size() <= 1)
        return {text, text.size()};
    Font& font = fontOf(f);
    if (!font.facesKnown) {
        font.faces = facesOf(font.font);
        font.facesKnown = true;
    }
    if (text.size() < LongText)
        return layOut(text, font);
    if (const auto it = font.longTexts.constFind(text); it != font.longTexts.cend())
        return *it;
    const LaidOut out = layOut(text, font);
    font.longTexts.insert(text, out);
    return out;
}

TextMeasure::LaidOut TextMeasure::layOut(const QString& text, Font& font) {
    bool alone = true;
    const qsizetype runs = countRuns(text, font, &alone);
    if (alone)
        return {text, runs};
    LaidOut out;
    const qsizetype marks = clusterMarks(text, &out.text);
    out.runs = (out.text.size() == text.size() ? runs : countRuns(out.text, font, &alone)) + marks / MarksPerRun;
    return out;
}

qsizetype TextMeasure::countRuns(const QString& text, const Font& font, bool* alone) {
    enum class Direction { None, Left, Right, Number };
    const qint64 faces = qint64(font.faces.size());
    qsizetype runs = 1;
    QChar::Script script = QChar::Script_Common;
    Direction direction = Direction::None;
    bool afterRight = false; // the last strong letter was written right to left
    qint64 face = -1;        // the index of the face, or past them by the character
    *alone = true;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        bool change = false;
        // Of the ASCII characters only the letters have a script (Latin) and a direction
        // (left to right), and digits are numbers; the common Chinese characters are Han,
        // written left to right: known without the tables.
        const bool ascii = c < 0x80;
        const bool letter = ascii && ((c | 0x20) >= u'a' && (c | 0x20) <= u'z');
        const bool han = c >= 0x4E00 && c <= 0x9FFF;
        *alone = *alone && (ascii || han || standsAlone(c));
        const QChar::Script s = ascii ? (letter ? QChar::Script_Latin : QChar::Script_Common)
                                : han ? QChar::Script_Han
                                      : QChar::script(c);
        if (s != QChar::Script_Common && s != QChar::Script_Inherited) {
            change = script != QChar::Script_Common && s != script;
            script = s;
        }
        Direction d = Direction::None;
        const QChar::Direction dir = han                      ? QChar::DirL
                                     : !ascii                 ? QChar::direction(c)
                                     : letter                 ? QChar::DirL
                                     : c >= u'0' && c <= u'9' ? QChar::DirEN
                                                              : QChar::DirON;
        switch (dir) {
        case QChar::DirL:
            d = Direction::Left;
            afterRight = false;
            break;
        case QChar::DirR:
        case QChar::DirAL:
            d = Direction::Right;
            afterRight = true;
            break;
        case QChar::DirAN: // a level of their own, among letters of either direction
            d = Direction::Number;
            break;
        case QChar::DirEN:
            d = afterRight ? Direction::Number : Direction::Left;
            break;
        case QChar::DirLRE:
        case QChar::DirRLE:
        case QChar::DirLRO:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            change = true;
            break;
        default: // neutrals go with their neighbours
            break;
        }
        if (d != Direction::None) {
            change = change || (direction != Direction::None && d != direction);
            direction = d;
        }
        // Line breaks and what the painter makes spaces stay with the font's own face.
        if (c != u'\n' && c != u'\r' && c != u'\t' && c != QChar::LineSeparator && c != QChar::ParagraphSeparator) {
            qint64 k = 0;
            while (k < faces && !font.faces[size_t(k)]->holds(c))
                ++k;
            if (k == faces)
                k += c;
            change = change || (face >= 0 && k != face);
            face = k;
        }
        if (change)
            ++runs;
    }
    return runs;
}

} // namespace report
