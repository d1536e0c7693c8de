#include "platform/report/TextMeasure.h"

#include "platform/report/ReportPainter.h"

#include <QImage>
#include <QTextLayout>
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

const TextMeasure::Font& TextMeasure::fontOf(const ReportFont& f) {
    const FontKey key{f.family, f.pointSize, f.bold, f.italic, f.underline, f.strikeOut};
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        const QFont font(ReportPainter::font(f), &device());
        it = m_fonts.emplace(key, Font{font, QFontMetricsF(font, &device())}).first;
    }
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

} // namespace report
