// The grid export: every format holds every row (titles, rows as sorted, footer)
// with Chinese text intact, read back by an independent reader; the dialog's
// filter decides the format and a name with another extension writes nothing.
#include "platform/NumberFormat.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridExport.h"
#include "platform/grid/TableRowSource.h"
#include "support/ProgressRecorder.h"
#include "support/PromptFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <freexl.h>

// GoogleTest finds this overload by argument lookup, since QString lives in the global namespace.
// A failed comparison then prints the text as quoted UTF-8, which keeps the Chinese readable.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using GridExport::Format;
using Table = std::vector<QStringList>;

// Reads an .xls with FreeXL; numbers come back as their shortest text, and
// numberCells counts the cells stored as numbers.
Table readXls(const QString& path, int* numberCells = nullptr) {
    // Starts null because the handle is passed to freexl_close even when opening fails. A failed
    // open ends in a recorded failure and an empty table, so callers must check the row count
    // before indexing.
    const void* h = nullptr;
    Table out;
    const QByteArray file = QFile::encodeName(path);
    if (freexl_open(file.constData(), &h) != FREEXL_OK) {
        freexl_close(h);
        ADD_FAILURE() << "FreeXL cannot open " << path.toStdString();
        return out;
    }
    unsigned int biff = 0;
    freexl_get_info(h, FREEXL_BIFF_VERSION, &biff);
    EXPECT_EQ(biff, unsigned(FREEXL_BIFF_VER_8));
    EXPECT_EQ(freexl_select_active_worksheet(h, 0), FREEXL_OK);
    unsigned int rows = 0;
    unsigned short cols = 0;
    EXPECT_EQ(freexl_worksheet_dimensions(h, &rows, &cols), FREEXL_OK);
    int numbers = 0;
    for (unsigned r = 0; r < rows; ++r) {
        QStringList line;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            EXPECT_EQ(freexl_get_cell_value(h, r, c, &v), FREEXL_OK);
            // Cells of other kinds, empty ones included, become a null QString, which compares
            // equal to the "" used in the expected table. A number stored as text would still read
            // the same here, and the separate count is what tells the two apart.
            switch (v.type) {
            case FREEXL_CELL_INT:
                line << QString::number(v.value.int_value);
                ++numbers;
                break;
            case FREEXL_CELL_DOUBLE:
                line << formatNumber(v.value.double_value);
                ++numbers;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                line << QString::fromUtf8(v.value.text_value);
                break;
            default:
                line << QString();
            }
        }
        out.push_back(line);
    }
    freexl_close(h);
    if (numberCells)
        *numberCells = numbers;
    return out;
}

// The byte order mark is checked both ways: CSV must have it, while the text and HTML readers
// insist on its absence. It is cut off before decoding because it is not part of the first field.
QString readUtf8(const QString& path, bool expectBom) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray b = f.readAll();
    EXPECT_EQ(b.startsWith("\xEF\xBB\xBF"), expectBom);
    if (expectBom)
        b.remove(0, 3);
    return QString::fromUtf8(b);
}

Table readTxt(const QString& path) {
    Table out;
    QStringList lines = readUtf8(path, false).split(QStringLiteral("\r\n"));
    // Each line ends with CRLF, the last one too, so splitting "a\r\nb\r\n" gives "a", "b" and an
    // empty piece. That piece is checked and dropped, or it would count as an extra row.
    EXPECT_TRUE(lines.last().isEmpty());
    lines.removeLast();
    for (const QString& l : lines)
        out.push_back(l.split(QLatin1Char('\t')));
    return out;
}

// RFC 4180 fields: quoted fields may hold commas, quotes (doubled) and line breaks.
Table readCsv(const QString& path) {
    const QString text = readUtf8(path, true);
    Table out;
    QStringList row;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The doubled quote has to be tested before the single one, otherwise the first of the
            // pair would close the field. The input "a""b" thus yields a"b, with the index
            // stepping over the second quote.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                field += c, ++i;
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field, field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            // A row ends only at a full CRLF outside quotes. A lone CR or LF there falls through
            // to the last branch and stays in the field, so a wrong line ending shows up as a
            // mismatch with the expected rows.
            row << field, field.clear();
            out.push_back(row), row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // The last CRLF empties both the field and the row, so anything left over means the file
    // stopped in the middle of a line.
    EXPECT_TRUE(row.isEmpty() && field.isEmpty()) << "the last line ends with CRLF";
    return out;
}

// The HTML page through Qt's own HTML reader: the cells of its table.
Table readHtm(const QString& path) {
    QTextDocument doc;
    doc.setHtml(readUtf8(path, false));
    Table out;
    QTextCursor cursor(&doc);
    // The cursor starts outside any table and steps block by block until it stands in one.
    // movePosition returns false at the end of the document, which ends the loop when there is no
    // table.
    while (!cursor.currentTable() && cursor.movePosition(QTextCursor::NextBlock)) {
    }
    QTextTable* table = cursor.currentTable();
    if (!table) {
        ADD_FAILURE() << "no table";
        return out;
    }
    for (int r = 0; r < table->rows(); ++r) {
        QStringList line;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // Selecting from the first to the last position of the cell takes in all its text. Qt
            // reports a line break inside a block as U+2028, which is turned back into the newline
            // the source data holds.
            QTextCursor a = cell.firstCursorPosition();
            a.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            line << a.selectedText().replace(QChar(0x2028), QLatin1Char('\n'));
        }
        out.push_back(line);
    }
    return out;
}

// A small RTF reader: control words \cell and \row end cells and rows, \uN? is one
// UTF-16 unit (the ? its stand-in), \line a line break; the font table is skipped.
Table readRtf(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    for (char ch : b)
        EXPECT_LT(uchar(ch), 0x80) << "RTF is 7-bit";
    Table out;
    QStringList row;
    QString cell;
    // skipDepth is -1 while text is being read, otherwise the brace depth of the group being
    // skipped. With {\rtf1{\fonttbl{\f0 X;}} it becomes 2; the inner group closes at depth 3 and
    // leaves it alone, and the brace closing depth 2 clears it.
    int depth = 0, skipDepth = -1;
    bool inTable = false;
    for (int i = 0; i < b.size(); ++i) {
        const char c = b[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // Compared before the decrement, while depth still counts the group that this brace
            // closes.
            if (depth == skipDepth)
                skipDepth = -1;
            --depth;
        } else if (c == '\\') {
            const char n = i + 1 < b.size() ? b[i + 1] : 0;
            if (n == '\\' || n == '{' || n == '}') {
                if (skipDepth < 0 && inTable)
                    cell += QLatin1Char(n);
                ++i;
                continue;
            }
            // A control word is a run of letters, an optional signed number and at most one space
            // that belongs to the word. That space is swallowed here so it does not end up in the
            // cell text.
            int j = i + 1;
            while (j < b.size() && isalpha(uchar(b[j])))
                ++j;
            const QByteArray word = b.mid(i + 1, j - i - 1);
            int k = j;
            if (k < b.size() && (b[k] == '-' || isdigit(uchar(b[k]))))
                for (++k; k < b.size() && isdigit(uchar(b[k]));)
                    ++k;
            const int arg = b.mid(j, k - j).toInt();
            if (k < b.size() && b[k] == ' ')
                ++k;
            // Set to the last character of the control word, because the loop's own increment
            // moves on to the next one.
            i = k - 1;
            if (word == "fonttbl")
                skipDepth = depth;
            else if (skipDepth >= 0)
                continue;
            else if (word == "intbl")
                inTable = true;
            else if (word == "u") {
                cell += QChar(ushort(short(arg)));
                ++i; // the stand-in character
            } else if (word == "line")
                cell += QLatin1Char('\n');
            else if (word == "cell")
                row << cell, cell.clear();
            else if (word == "row")
                out.push_back(row), row.clear(), inTable = false;
        } else if (c != '\n' && c != '\r' && skipDepth < 0 && inTable) {
            // Raw line breaks in RTF source are not text, so they are skipped; a break inside a
            // cell comes only from \line. Text outside a table row is ignored as well.
            cell += QLatin1Char(c);
        }
    }
    return out;
}

// Holds a small grid whose rows are added out of order and the table every format should give back
// for it. The data covers quotes, a comma, a line break, braces, a backslash, HTML marks, an empty
// number and a negative one.
class ExportTest : public PromptFixture {
protected:
    void SetUp() override {
        PromptFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Values follow the field order of the row source. In the check box column -1 is expected
        // as 是 and 0 as 否.
        rows.appendRow({QStringLiteral("JH-003"), QStringLiteral("红富士苹果"), 12, 1234.5678, -1});
        rows.appendRow({QStringLiteral("JH-001"), QStringLiteral("“特价”,含逗号\"引号\""), 2.5, 0.1, 0});
        rows.appendRow({QStringLiteral("JH-002"), QStringLiteral("多行\n备注{括号}\\斜杠<b>&"), QVariant(), -3, 0});
        grid.setDataSource(&rows);
        std::vector<GridColumn> columns;
        for (const char* f : {"单号", "品名", "数量", "金额", "有效", "备注"}) {
            GridColumn c;
            c.fieldName = QString::fromUtf8(f);
            columns.push_back(c);
        }
        // Only this column gets its own title; the others are expected to show their field names.
        columns[2].title = QStringLiteral("数量(件)");
        columns[4].checkBox = true;
        columns[5].visible = false; // hidden columns are not exported
        grid.setColumns(columns);
        grid.setFooterText(0, QStringLiteral("合计："));
        // The empty 数量 of JH-002 adds nothing, so the sum is 2.5 + 12 = 14.5. For 金额 it is 0.1 - 3
        // + 1234.5678 = 1231.6678.
        grid.setFooterSum(2);
        grid.setFooterSum(3);
        grid.sortByColumn(0, Qt::AscendingOrder); // rows go out as shown
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Declared before the grid, which is given a pointer to it. Members are destroyed in reverse
    // order, so the row source outlives the grid.
    TableRowSource rows{{QStringLiteral("单号"), QStringLiteral("品名"), QStringLiteral("数量"), QStringLiteral("金额"),
                         QStringLiteral("有效"), QStringLiteral("备注")}};
    DBGridEh grid;
    QTemporaryDir dir;
    const Table expected = {
        {"单号", "品名", "数量(件)", "金额", "有效"},
        {"JH-001", "“特价”,含逗号\"引号\"", "2.5", "0.1", "否"},
        {"JH-002", "多行\n备注{括号}\\斜杠<b>&", "", "-3", "否"},
        {"JH-003", "红富士苹果", "12", "1234.5678", "是"},
        {"合计：", "", "14.5", "1231.6678", ""},
    };
};

// Runs the whole dialog path once per format: the answer is queued, the grid exported, the
// progress checked, and the file read back and compared cell by cell.
TEST_F(ExportTest, EveryFormatHoldsEveryRowWithChineseIntact) {
    struct Case {
        Format format;
        QString file;
        std::function<Table(const QString&)> read;
    };
    Table txtExpected = expected; // a text line cannot hold a line break
    // Row 0 holds the titles, so row 2 is JH-002, the one whose name has a line break; the text
    // format is expected to put a space there.
    txtExpected[2][1].replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The upper-case .TXT shows that the extension matches its filter regardless of case. readXls
    // needs a lambda because its default argument is not part of its function type, and
    // std::function passes just the path.
    const std::vector<Case> cases = {
        {Format::Xls, QStringLiteral("进货单明细.xls"), [](const QString& p) { return readXls(p); }},
        {Format::Txt, QStringLiteral("进货单明细.TXT"), readTxt},
        {Format::Csv, QStringLiteral("进货单明细.csv"), readCsv},
        {Format::Htm, QStringLiteral("进货单明细.htm"), readHtm},
        {Format::Rtf, QStringLiteral("进货单明细.rtf"), readRtf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The answer and the expected message must be queued before the export starts, as the
        // export asks for them while it runs.
        prompt.answerSaveFileAs(path(c.file), int(c.format)).expectMessage(QStringLiteral("导出操作完毕"));
        {
            // The export shows its progress while it reads the grid and writes the file.
            ProgressRecorder recorder;
            EXPECT_TRUE(GridExport::exportGrid(grid, QStringLiteral("进货单明细")));
            EXPECT_TRUE(recorder.allShown());
            EXPECT_EQ(recorder.operations(), QStringList{QStringLiteral("导出表格")});
            EXPECT_TRUE(recorder.stepTexts().contains(QStringLiteral("读取表格")));
            EXPECT_EQ(recorder.stepTexts().last(), QStringLiteral("写入文件"));
            EXPECT_EQ(prompt.shownDuringProgress(), QStringList());
        }
        const Table got = c.read(path(c.file));
        const Table& want = c.format == Format::Txt ? txtExpected : expected;
        // Stops the test on a wrong row count, because the loop below indexes both tables by the
        // same row number.
        ASSERT_EQ(got.size(), want.size());
        for (size_t r = 0; r < want.size(); ++r)
            EXPECT_EQ(got[r], want[r]) << "row " << r;
    }
    // The workbook keeps numbers as numbers: 数量 twice, 金额 three times, two sums.
    int numbers = 0;
    // Reads again the workbook written in the loop, which stays in the temporary directory until
    // the fixture goes. The check box texts and the empty 数量 cell do not count as numbers.
    readXls(path(QStringLiteral("进货单明细.xls")), &numbers);
    EXPECT_EQ(numbers, 2 + 3 + 2);
    // The dialog offered the five formats.
    EXPECT_EQ(GridExport::dialogFilter(), QStringLiteral("Excel表格(*.xls);;文本文件(*.txt);;CSV文件(*.csv);;"
                                                         "网页文件(*.htm);;RTF文档(*.rtf)"));
}

TEST_F(ExportTest, CancelOrAnotherExtensionWritesNothingAndSaysNothing) {
    // An empty file name stands for a cancelled dialog.
    prompt.answerSaveFileAs(QString(), int(Format::Xls));
    EXPECT_FALSE(GridExport::exportGrid(grid, QStringLiteral("进货单明细")));
    // The text filter with a name ending in .xls, and the other way round.
    prompt.answerSaveFileAs(path(QStringLiteral("a.xls")), int(Format::Txt));
    EXPECT_FALSE(GridExport::exportGrid(grid, QStringLiteral("进货单明细")));
    prompt.answerSaveFileAs(path(QStringLiteral("b.txt")), int(Format::Xls));
    EXPECT_FALSE(GridExport::exportGrid(grid, QStringLiteral("进货单明细")));
    // Only the last extension counts: this name contains .csv but ends in .htm, so it does not
    // match the CSV filter.
    prompt.answerSaveFileAs(path(QStringLiteral("c.csv.htm")), int(Format::Csv));
    EXPECT_FALSE(GridExport::exportGrid(grid, QStringLiteral("进货单明细")));
    // Looks at the whole directory instead of the given names, so a file written under a corrected
    // name would be noticed too.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_F(ExportTest, NameWithoutExtensionTakesTheFiltersAndUnwritableFileIsReported) {
    prompt.answerSaveFileAs(path(QStringLiteral("员工资料")), int(Format::Csv))
        .expectMessage(QStringLiteral("导出操作完毕"));
    EXPECT_TRUE(GridExport::exportGrid(grid, QStringLiteral("员工资料")));
    // The file is looked up with .csv added, although the dialog's answer had no extension. The
    // row count is enough here, as the cells are compared in the test of all formats.
    EXPECT_EQ(readCsv(path(QStringLiteral("员工资料.csv"))).size(), expected.size());

    // The parent directory does not exist, so the file cannot be created. The name and the filter
    // agree, which lets the export get as far as writing.
    const QString bad = path(QStringLiteral("没有此目录/x.xls"));
    prompt.answerSaveFileAs(bad, int(Format::Xls)).expectMessage();
    EXPECT_FALSE(GridExport::exportGrid(grid, QStringLiteral("x")));
    // Message 0 is the success of the first export and message 1 the failure. The size is asserted
    // first because the next line indexes the list.
    ASSERT_EQ(prompt.messages().size(), 2);
    EXPECT_TRUE(prompt.messages()[1].startsWith(QStringLiteral("无法写入文件"))) << prompt.messages()[1].toStdString();
    EXPECT_FALSE(QFile::exists(bad));
}

// A large sheet: the shared strings run over many records with texts cut at record
// ends, the workbook is past the mini stream and its allocation table past the
// header's 109 sectors.
TEST(ExportXls, LargeWorkbookReadsBackWhole) {
    TableRowSource rows({QStringLiteral("编号"), QStringLiteral("品名"), QStringLiteral("金额")});
    const int n = 60000;
    // The row number in both texts makes all 120000 strings distinct, so sharing equal strings
    // cannot shrink the table. Multiples of 0.25 are exact in binary, so the amounts come back
    // unchanged.
    for (int i = 0; i < n; ++i)
        rows.appendRow({QStringLiteral("第%1号商品编码甲乙丙丁戊己庚辛").arg(i),
                        QStringLiteral("品名%1：红富士苹果礼盒装（大）").arg(i), i * 0.25});
    DBGridEh grid;
    grid.setDataSource(&rows);
    grid.createColumnsFromSource();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.xls"));
    QString error;
    ASSERT_TRUE(GridExport::writeFile(grid, Format::Xls, file, &error)) << error.toStdString();
    // The header lists 109 allocation sectors, each with 128 four-byte entries for sectors of 512
    // bytes, which covers 7143424 bytes. A larger file needs more allocation sectors than the
    // header can list.
    EXPECT_GT(QFileInfo(file).size(), 109LL * 128 * 512) << "needs DIFAT sectors";
    const Table got = readXls(file);
    ASSERT_EQ(int(got.size()), n + 1);
    // Samples the start, the middle and the last row. The added 1 skips the title row, which is
    // also why the table has n + 1 rows; no footer is set up here.
    for (int i : {0, 1, 4095, 20000, n - 1}) {
        EXPECT_EQ(got[size_t(i) + 1][0], QStringLiteral("第%1号商品编码甲乙丙丁戊己庚辛").arg(i));
        EXPECT_EQ(got[size_t(i) + 1][1], QStringLiteral("品名%1：红富士苹果礼盒装（大）").arg(i));
        EXPECT_EQ(got[size_t(i) + 1][2], formatNumber(i * 0.25));
    }
}

TEST(ExportXls, MoreRowsThanASheetHoldsIsRefused) {
    TableRowSource rows({QStringLiteral("编号")});
    // The data alone would fill a sheet exactly; the title row makes it 65537, one too many. This
    // pins the limit and checks that titles are counted in it.
    for (int i = 0; i < 65536; ++i)
        rows.appendRow({i});
    DBGridEh grid;
    grid.setDataSource(&rows);
    grid.createColumnsFromSource();
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(GridExport::writeFile(grid, Format::Xls, dir.filePath(QStringLiteral("x.xls")), &error));
    EXPECT_EQ(error, QStringLiteral("Excel表格最多65536行、256列，本表有65537行、1列。"));
    // The refusal must leave no file behind, not even an empty or partial one.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.xls"))));
}

} // namespace
