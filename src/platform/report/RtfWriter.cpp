/*
 * Turns prepared report pages into one RTF byte string and saves it. The body is built first, page
 * by page: the text items are picked, put in reading order and written as paragraphs at fixed
 * places, and each font or colour they use is entered in a shared table that hands back its
 * number. The two tables stand ahead of the body in the output but are written after it is built,
 * since only then are they complete.
 */
#include "platform/report/RtfWriter.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <map>

namespace report {

namespace {

// Twips (1/1440 inch) of report units (1/96 inch).
int twips(double units) {
    // 1440 / 96 = 15 twips to a unit, rounded to the nearest: 10.5 units are 157.5 twips, written
    // as 158.
    return int(std::lround(units * 15.0));
}

// Plain text as RTF: control characters escaped, everything beyond ASCII as \uN?.
QByteArray escape(const QString& text) {
    QByteArray out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        // Left as they are, these three would be read as RTF syntax, and a brace in a text would
        // open or close a group.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n')
            out += "\\line ";
        else if (u == '\t')
            out += "\\tab ";
        else if (u == '\r')
            continue;
        else if (u < 0x20)
            continue;
        else if (u < 0x80)
            out += char(u);
        else
            out += "\\u" + QByteArray::number(int(short(u))) + '?';
    }
    return out;
}

// Font names as Word knows them; other names are written as they stand.
QString rtfFontName(const QString& family) {
    static const std::map<QString, QString> names = {
        {QStringLiteral("宋体"), QStringLiteral("SimSun")},
        {QStringLiteral("新宋体"), QStringLiteral("NSimSun")},
        {QStringLiteral("黑体"), QStringLiteral("SimHei")},
        {QStringLiteral("楷体"), QStringLiteral("KaiTi")},
        {QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi_GB2312")},
        {QStringLiteral("仿宋"), QStringLiteral("FangSong")},
        {QStringLiteral("仿宋_GB2312"), QStringLiteral("FangSong_GB2312")},
        {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei")},
    };
    const auto it = names.find(family);
    return it == names.end() ? family : it->second;
}

// Hands out the numbers that \f, \cf and \brdrcf refer to. A number follows from the entry's place
// in its vector, so entries are only added at the end: moving or removing one would make the
// numbers already written into the body point elsewhere.
class Tables {
public:
    int font(const QString& family) {
        const auto it = std::find(m_fonts.begin(), m_fonts.end(), family);
        if (it != m_fonts.end())
            return int(it - m_fonts.begin());
        m_fonts.push_back(family);
        return int(m_fonts.size()) - 1;
    }
    // 1-based: 0 is the automatic colour.
    int color(const QColor& c) {
        // An invalid colour counts as black. The mask takes off the alpha, so colours that differ
        // in transparency alone share an entry.
        const QRgb rgb = (c.isValid() ? c : QColor(Qt::black)).rgb() & 0xFFFFFF;
        const auto it = std::find(m_colors.begin(), m_colors.end(), rgb);
        if (it != m_colors.end())
            return int(it - m_colors.begin()) + 1;
        m_colors.push_back(rgb);
        return int(m_colors.size());
    }
    QByteArray header() const {
        QByteArray out = "{\\fonttbl";
        for (size_t i = 0; i < m_fonts.size(); ++i)
            out += "{\\f" + QByteArray::number(qulonglong(i)) + "\\fnil\\fcharset134 " +
                   escape(rtfFontName(m_fonts[i])) + ";}";
        // The first ';' closes an empty entry, the automatic colour 0, which is why color() counts
        // from 1.
        out += "}\n{\\colortbl;";
        for (QRgb c : m_colors)
            out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue" +
                   QByteArray::number(qBlue(c)) + ';';
        out += "}\n";
        return out;
    }

private:
    std::vector<QString> m_fonts;
    std::vector<QRgb> m_colors;
};

// The width is held between 1 and 75 twips: 2 units give 30, a width of 0 still gives 1, and 6
// units (90) are cut to 75.
QByteArray border(const char* side, const ReportFrame& f, Tables& t) {
    return QByteArray("\\brdr") + side + "\\brdrs\\brdrw" + QByteArray::number(qBound(1, twips(f.width), 75)) +
           "\\brdrcf" + QByteArray::number(t.color(f.color));
}

} // namespace

QByteArray RtfWriter::toRtf(const ReportDocument& doc) {
    Tables tables;
    // Entered ahead of the texts, so that font 0, which \deff0 names, is 宋体 and exists even in a
    // document without texts.
    tables.font(QStringLiteral("宋体"));
    tables.color(Qt::black);
    QByteArray body;
    for (size_t n = 0; n < doc.pages.size(); ++n) {
        const ReportPage& page = doc.pages[n];
        // Pointers into page.items, which stays unchanged meanwhile. An empty text is kept if it
        // has a border to draw.
        std::vector<const ReportItem*> texts;
        for (const ReportItem& i : page.items)
            if (i.kind == ReportItem::Kind::Text && (!i.text.isEmpty() || i.frame.sides != 0))
                texts.push_back(&i);
        // Reading order: top to bottom, left to right.
        std::stable_sort(texts.begin(), texts.end(), [](const ReportItem* a, const ReportItem* b) {
            if (std::abs(a->rect.top() - b->rect.top()) > 0.5)
                return a->rect.top() < b->rect.top();
            return a->rect.left() < b->rect.left();
        });
        // Each page is a section of its own, as paper size and orientation belong to the section.
        // \sect ends the one before, so the first page goes without it; \sectd clears what that
        // section had set.
        if (n > 0)
            body += "\\sect\\sectd";
        body += "\\pgwsxn" + QByteArray::number(twips(page.size.width())) + "\\pghsxn" +
                QByteArray::number(twips(page.size.height()));
        if (page.size.width() > page.size.height())
            body += "\\lndscpsxn";
        body += '\n';
        for (const ReportItem* i : texts) {
            // \pard and \plain drop the paragraph and character settings of the item before, or
            // its borders and bold type would carry over. \pvpg and \phpg make the position count
            // from the page's edges.
            QByteArray p = "\\pard\\plain\\pvpg\\phpg";
            p += "\\posx" + QByteArray::number(twips(i->rect.left()));
            p += "\\posy" + QByteArray::number(twips(i->rect.top()));
            p += "\\absw" + QByteArray::number(qMax(1, twips(i->rect.width())));
            // A negative \absh is an exact height, a positive one a minimum: 20 units become
            // \absh-300. At least 1 is written, because 0 would mean a height that follows the
            // text.
            p += "\\absh-" + QByteArray::number(qMax(1, twips(i->rect.height())));
            p += "\\dxfrtext0\\dfrmtxtx" + QByteArray::number(twips(i->gapX)) + "\\dfrmtxty" +
                 QByteArray::number(twips(i->gapY));
            if (i->frame.sides & ReportFrame::Top)
                p += border("t", i->frame, tables);
            if (i->frame.sides & ReportFrame::Bottom)
                p += border("b", i->frame, tables);
            if (i->frame.sides & ReportFrame::Left)
                p += border("l", i->frame, tables);
            if (i->frame.sides & ReportFrame::Right)
                p += border("r", i->frame, tables);
            // The first flag that matches wins; an item with none of the three is set to the left.
            if (i->alignment & Qt::AlignHCenter)
                p += "\\qc";
            else if (i->alignment & Qt::AlignRight)
                p += "\\qr";
            else if (i->alignment & Qt::AlignJustify)
                p += "\\qj";
            else
                p += "\\ql";
            p += "\\f" + QByteArray::number(tables.font(i->font.family));
            // \fs counts half points, so 10.5 pt is written as 21.
            p += "\\fs" + QByteArray::number(int(std::lround(i->font.pointSize * 2)));
            p += "\\cf" + QByteArray::number(tables.color(i->font.color));
            if (i->font.bold)
                p += "\\b";
            if (i->font.italic)
                p += "\\i";
            if (i->font.underline)
                p += "\\ul";
            if (i->font.strikeOut)
                p += "\\strike";
            // The space ends the last control word and is not part of the text. Without it a text
            // such as 2024 after \cf1 would be read as \cf12024.
            p += ' ';
            p += escape(i->text);
            p += "\\par\n";
            body += p;
        }
        // An ordinary paragraph that anchors the page's frames.
        body += "\\pard\\plain\\par\n";
    }

    // The first page gives the document its paper size; without pages it is A4 upright.
    const ReportPage* first = doc.pages.empty() ? nullptr : &doc.pages.front();
    const double w = first ? first->size.width() : 210 * UnitsPerMm;
    const double h = first ? first->size.height() : 297 * UnitsPerMm;
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n";
    out += tables.header();
    out += "\\paperw" + QByteArray::number(twips(w)) + "\\paperh" + QByteArray::number(twips(h));
    if (w > h)
        out += "\\landscape";
    out += "\\margl0\\margr0\\margt0\\margb0\n";
    out += body;
    out += "}\n";
    return out;
}

bool RtfWriter::write(const ReportDocument& doc, const QString& path) {
    // Committed only once every byte is written: the file takes its name whole or not at all (a
    // write that stops short, as on a disk that fills, is no error to QSaveFile, which would
    // commit what it holds).
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Built after the file is open, so that a path that cannot be written fails before this work
    // is done.
    const QByteArray rtf = toRtf(doc);
    if (f.write(rtf) != rtf.size() || !f.flush())
        return false; // what was written goes with f
    return f.commit();
}

} // namespace report
