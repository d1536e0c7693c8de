/*
 * Turns a grid into an Excel, text, CSV, HTML or RTF file. exportGrid asks for a path and format,
 * writeFile takes a GridSheet from the grid, render picks the renderer, and the finished bytes are
 * saved in one go. Renderers work in memory and share the row walkers, which also drive the
 * progress display. An empty byte array stands for a failed render throughout, and error texts
 * travel back through an optional pointer to be shown once at the end.
 */
#include "platform/grid/GridExport.h"

#include "platform/Progress.h"
#include "platform/Prompt.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridSheet.h"
#include "platform/grid/XlsWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace GridExport {

namespace {

// The table's order is tied to the Format values: extension() takes the entry at the value minus
// one, and dialogFilter() lists the entries in the same order.
struct FormatInfo {
    const char* description;
    const char* extension;
};

// Description and expected extension of each filter, in index order.
const FormatInfo formats[] = {
    {"Excel表格(*.xls)", "xls"}, {"文本文件(*.txt)", "txt"}, {"CSV文件(*.csv)", "csv"},
    {"网页文件(*.htm)", "htm"},  {"RTF文档(*.rtf)", "rtf"},
};

// The sheet's rows, the progress dialog counting them.
template <typename Fn> void eachRow(const GridSheet& sheet, Fn fn) {
    Progress::step(QStringLiteral("写入文件"), qint64(sheet.rows.size()), QStringLiteral("行"));
    qint64 done = 0;
    for (const auto& row : sheet.rows) {
        // Reports the rows finished before this one, so three rows report 0, 1 and 2.
        Progress::advance(done++);
        fn(row);
    }
}

// The sheet's lines as cells: titles, rows, footer.
template <typename Fn> void eachLine(const GridSheet& sheet, Fn fn) {
    std::vector<GridSheet::Cell> titles;
    for (const QString& t : sheet.titles)
        titles.push_back({t});
    // The second argument tells the kind of line: 0 titles, 1 a row, 2 the footer. The RTF
    // renderer styles titles by it; the others ignore it.
    fn(titles, 0);
    eachRow(sheet, [&](const std::vector<GridSheet::Cell>& row) { fn(row, 1); });
    if (sheet.hasFooter)
        fn(sheet.footer, 2);
}

// Keeps a cell from breaking the tab-separated layout. The CR LF pair is replaced first so that
// "a\r\nb" becomes "a b" with one space rather than two.
QString oneLine(QString s) {
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : s)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return s;
}

QByteArray renderTxt(const GridSheet& sheet) {
    QString out;
    eachLine(sheet, [&](const std::vector<GridSheet::Cell>& cells, int) {
        QStringList parts;
        for (const auto& c : cells)
            parts << oneLine(c.text);
        out += parts.join(QLatin1Char('\t')) + QLatin1String("\r\n");
    });
    return out.toUtf8();
}

// Quotes a field only when it holds a comma, a quote or a line break, or has white space at either
// end that a reader might trim. Quotes inside are doubled: 5" pipe, long becomes "5"" pipe, long".
// The empty test protects front() and back().
QString csvField(const QString& s) {
    const bool quote = s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n')) ||
                       s.contains(QLatin1Char('\r')) || (!s.isEmpty() && (s.front().isSpace() || s.back().isSpace()));
    if (!quote)
        return s;
    QString q = s;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// UTF-8 with a byte order mark, which spreadsheet programs need to read it as UTF-8.
QByteArray renderCsv(const GridSheet& sheet) {
    QString out;
    eachLine(sheet, [&](const std::vector<GridSheet::Cell>& cells, int) {
        QStringList parts;
        for (const auto& c : cells)
            parts << csvField(c.text);
        out += parts.join(QLatin1Char(',')) + QLatin1String("\r\n");
    });
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

// Right is tested before centre, and whatever is neither, such as justified or unset, counts as
// left.
QString alignName(Qt::Alignment a) {
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

QString htmRow(const GridSheet& sheet, const std::vector<GridSheet::Cell>& cells, bool title) {
    QString out = QStringLiteral("<tr>");
    for (size_t i = 0; i < cells.size(); ++i) {
        // Escaping has to come before the line breaks are put in, or the <br> tags would be
        // escaped too.
        const QString text = cells[i].text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
        // Titles use no alignment entry. For other cells the sheet needs one per column, though a
        // number goes right whatever its column says. Both values are filled in by a single arg
        // call, so a "%1" inside the cell's text stays as typed.
        if (title)
            out += QStringLiteral("<th>%1</th>").arg(text);
        else
            out += QStringLiteral("<td align=\"%1\">%2</td>")
                       .arg(cells[i].number ? QStringLiteral("right") : alignName(sheet.aligns[i]), text);
    }
    return out + QStringLiteral("</tr>\n");
}

QByteArray renderHtm(const GridSheet& sheet, const QString& title) {
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                                 "<style>table{border-collapse:collapse}th,td{border:1px solid #808080;padding:2px 4px}"
                                 "th{background:#e0e0e0}tfoot td{background:#f0f0f0}</style>\n</head>\n<body>\n"
                                 "<table>\n")
                      .arg(title.toHtmlEscaped());
    // Titles and footer are written separately here instead of through eachLine, since each group
    // needs its own enclosing table section.
    std::vector<GridSheet::Cell> titles;
    for (const QString& t : sheet.titles)
        titles.push_back({t});
    out += QStringLiteral("<thead>\n") + htmRow(sheet, titles, true) + QStringLiteral("</thead>\n<tbody>\n");
    eachRow(sheet, [&](const std::vector<GridSheet::Cell>& row) { out += htmRow(sheet, row, false); });
    out += QStringLiteral("</tbody>\n");
    if (sheet.hasFooter)
        out += QStringLiteral("<tfoot>\n") + htmRow(sheet, sheet.footer, false) + QStringLiteral("</tfoot>\n");
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

// RTF is 7-bit: other characters as \uN? (N a signed 16-bit code unit).
QString rtfText(const QString& s) {
    QString out;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\line ");
        else if (c == QLatin1Char('\r'))
            continue;
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\tab ");
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(int(short(u)));
    }
    return out;
}

QByteArray renderRtf(const GridSheet& sheet) {
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1"
                                 "{\\fonttbl{\\f0\\fnil\\fcharset134 \\u23435?\\u20307?;}}\n"
                                 "\\paperw11906\\paperh16838\\margl720\\margr720\\fs18\n");
    // Column edges in twips (15 per screen pixel).
    QString rowDef = QStringLiteral("\\trowd\\trgaph60\\trleft0");
    // \cellx takes the right edge measured from the start of the row, not a width, so the edges
    // add up. Widths 100 and 5 give 1500 and then 1620, the second column being widened to the
    // minimum of 8 pixels.
    int edge = 0;
    for (int w : sheet.widths) {
        edge += qMax(w, 8) * 15;
        rowDef += QStringLiteral("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                                 "\\clbrdrr\\brdrs\\brdrw10\\cellx%1")
                      .arg(edge);
    }
    eachLine(sheet, [&](const std::vector<GridSheet::Cell>& cells, int kind) {
        // The column definition is repeated ahead of every line, as each RTF row carries its own.
        out += rowDef + QLatin1Char('\n');
        for (size_t i = 0; i < cells.size(); ++i) {
            // Titles are centred, numbers go right, and other cells follow their column.
            const Qt::Alignment a = kind == 0 ? Qt::AlignHCenter : cells[i].number ? Qt::AlignRight : sheet.aligns[i];
            const QString q = (a & Qt::AlignRight)     ? QStringLiteral("\\qr")
                              : (a & Qt::AlignHCenter) ? QStringLiteral("\\qc")
                                                       : QStringLiteral("\\ql");
            out += QStringLiteral("\\pard\\intbl%1%2 %3%4\\cell\n")
                       .arg(q, kind == 0 ? QStringLiteral("\\b") : QString(), rtfText(cells[i].text),
                            kind == 0 ? QStringLiteral("\\b0") : QString());
        }
        out += QStringLiteral("\\row\n");
    });
    out += QStringLiteral("\\pard\\par\n}\n");
    // Nothing is lost in this conversion, because rtfText has already turned every character above
    // 0x7F into an escape.
    return out.toLatin1();
}

QByteArray renderXls(const GridSheet& sheet, QString* error) {
    // Titles and footer take up rows too: 10 rows with a footer need 12 lines. The size is checked
    // before any cell is written, and a sheet too large gives empty bytes with the reason in
    // error.
    const qsizetype lines = 1 + qsizetype(sheet.rows.size()) + (sheet.hasFooter ? 1 : 0);
    if (lines > XlsWriter::MaxRows || sheet.columnCount() > XlsWriter::MaxColumns) {
        if (error)
            *error = QStringLiteral("Excel表格最多%1行、%2列，本表有%3行、%4列。")
                         .arg(XlsWriter::MaxRows)
                         .arg(XlsWriter::MaxColumns)
                         .arg(lines)
                         .arg(sheet.columnCount());
        return {};
    }
    XlsWriter xls;
    for (int c = 0; c < sheet.columnCount(); ++c)
        xls.setColumnWidth(c, sheet.widths[size_t(c)]);
    int row = 0;
    eachLine(sheet, [&](const std::vector<GridSheet::Cell>& cells, int) {
        for (int c = 0; c < int(cells.size()); ++c) {
            // Numbers go in by value, not as their displayed text, so the spreadsheet can
            // calculate with them.
            if (cells[size_t(c)].number)
                xls.setNumber(row, c, cells[size_t(c)].value);
            else
                xls.setText(row, c, cells[size_t(c)].text);
        }
        ++row;
    });
    return xls.workbook();
}

} // namespace

QString dialogFilter() {
    QStringList filters;
    for (const FormatInfo& f : formats)
        filters << QString::fromUtf8(f.description);
    return filters.join(QLatin1String(";;"));
}

QString extension(Format format) {
    // The format must be one of the five listed; exportGrid checks the dialog's index before it
    // gets here.
    return QString::fromLatin1(formats[int(format) - 1].extension);
}

// The title is used by the HTML page alone, and error is set by the Excel renderer alone.
QByteArray render(const GridSheet& sheet, Format format, const QString& title, QString* error) {
    switch (format) {
    case Format::Xls:
        return renderXls(sheet, error);
    case Format::Txt:
        return renderTxt(sheet);
    case Format::Csv:
        return renderCsv(sheet);
    case Format::Htm:
        return renderHtm(sheet, title);
    case Format::Rtf:
        return renderRtf(sheet);
    }
    return {};
}

bool writeFile(const DBGridEh& grid, Format format, const QString& path, QString* error) {
    // The file name without its last extension becomes the title: "sales.2.htm" gives "sales.2".
    const QByteArray bytes = render(GridSheet::fromGrid(grid), format, QFileInfo(path).completeBaseName(), error);
    // The text formats write at least a title line even for an empty grid, so empty bytes mean
    // that rendering failed.
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed or short
    // write leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

// Returns true once the file is written. Giving no path, or a path that does not fit the format,
// ends it without a message; a failed write shows its error.
bool exportGrid(const DBGridEh& grid, const QString& proposedName) {
    int index = int(Format::Xls);
    QString path = Prompt::current().saveFileAs(QStringLiteral("另存为"), proposedName, dialogFilter(), index);
    if (path.isEmpty())
        return false;
    // The index is used to look into the formats table, so a value outside it must stop here.
    if (index < int(Format::Xls) || index > int(Format::Rtf))
        return false;
    const Format format = Format(index);
    // A name typed without an extension takes the chosen filter's, as the dialog's default extension does.
    if (QFileInfo(path).suffix().isEmpty() && !path.endsWith(QLatin1Char('.')))
        path += QLatin1Char('.') + extension(format);
    // The name must agree with the chosen format, in either letter case: "a.CSV" passes for CSV
    // and "a.txt" does not. A name ending in a dot got no extension above and stops here as well.
    if (QFileInfo(path).suffix().compare(extension(format), Qt::CaseInsensitive) != 0)
        return false;
    QString error;
    bool written = false;
    {
        // The inner block ends the progress display before the closing message is shown.
        Progress shown(QStringLiteral("导出表格"));
        written = writeFile(grid, format, path, &error);
    }
    if (!written) {
        Prompt::current().message(error, {}, Prompt::Icon::Error);
        return false;
    }
    Prompt::current().message(QStringLiteral("导出操作完毕"));
    return true;
}

} // namespace GridExport
