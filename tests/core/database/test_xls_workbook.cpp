// Reading Excel 97-2003 workbooks: every kind of cell record with its value (formula
// cells as their stored results), number formats that show dates and times, damaged
// and enciphered workbooks, a workbook too large for the compound file's header, and
// numbers as column titles.
#include "core/database/Biff8Workbook.h"
#include "core/database/XlsWorkbook.h"
#include "platform/grid/CompoundFile.h"
#include "platform/grid/XlsWriter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Record bytes by hand, for the records and layouts the writer never makes.
struct Bytes {
    QByteArray b;
    Bytes& u8(int v) {
        b.append(char(uint8_t(v)));
        return *this;
    }
    Bytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Bytes& u32(uint32_t v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
    Bytes& f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return u32(uint32_t(bits)).u32(uint32_t(bits >> 32));
    }
    Bytes& wide(const QString& s) {
        for (QChar c : s)
            u16(c.unicode());
        return *this;
    }
    Bytes& narrow(const char* s) {
        b.append(s);
        return *this;
    }
    Bytes& add(const Bytes& more) {
        b += more.b;
        return *this;
    }
    // A record: its id, its size, its bytes.
    Bytes& rec(int id, const Bytes& data = {}) { return u16(id).u16(int(data.b.size())).add(data); }
};

Bytes cell(int row, int col, int xf = 15) {
    return Bytes().u16(row).u16(col).u16(xf);
}
Bytes bof(int type) {
    return Bytes().rec(0x0809, Bytes().u16(0x0600).u16(type).u16(0).u16(0).u32(0).u32(6));
}
uint32_t rkInteger(int v) {
    return uint32_t(v) << 2 | 0x02;
}
uint32_t rkDouble(double v) { // the high half of a double whose low half is zero
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return uint32_t(bits >> 32);
}
// A FORMULA record with its result's eight bytes.
Bytes formula(int row, int col, const Bytes& result, int xf = 15) {
    return Bytes().rec(0x0006, cell(row, col, xf).add(result).u16(0).u32(0).u16(0));
}
Bytes tagged(int type, int value = 0) {
    return Bytes().u8(type).u8(0).u8(value).u8(0).u16(0).u16(0xFFFF);
}

struct SheetPart {
    QString name;
    int type; // 0 a worksheet, 2 a chart
    Bytes records;
};

// A workbook stream: the globals' records and one BOUNDSHEET per sheet, then each
// sheet's records between its BOF and EOF.
QByteArray stream(const Bytes& globals, const std::vector<SheetPart>& sheets) {
    qsizetype size = bof(5).b.size() + globals.b.size() + 4;
    for (const SheetPart& s : sheets)
        size += 12 + 2 * s.name.size();
    Bytes head = bof(5).add(globals), body;
    for (const SheetPart& s : sheets) {
        const uint32_t at = uint32_t(size + body.b.size());
        head.rec(0x0085, Bytes().u32(at).u8(0).u8(s.type).u8(int(s.name.size())).u8(1).wide(s.name));
        body.add(bof(0x0010)).add(s.records).rec(0x000A);
    }
    head.rec(0x000A);
    return head.b + body.b;
}

// The globals of the cell test: a Chinese date format, six cell formats, three shared
// strings (the second rich and split over a CONTINUE record, going on in 8-bit form).
Bytes globals(bool from1904) {
    Bytes g;
    g.rec(0x0022, Bytes().u16(from1904 ? 1 : 0));
    const QString chineseDate = QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    g.rec(0x041E, Bytes().u16(164).u16(int(chineseDate.size())).u8(1).wide(chineseDate));
    for (int format : {0, 164, 14, 22, 20, 2}) // cell formats 0-5
        g.rec(0x00E0, Bytes().u16(0).u16(format).add(Bytes().u32(0).u32(0).u32(0).u32(0)));
    g.rec(0x00FC, Bytes()
                      .u32(3)
                      .u32(3)
                      .u16(2)
                      .u8(1)
                      .wide(QStringLiteral("名称"))
                      .u16(4)
                      .u8(0x09) // UTF-16, one formatting run
                      .u16(1)
                      .wide(QStringLiteral("苹果")));
    g.rec(0x003C, Bytes().u8(0).narrow("ab").u16(0).u16(0).u16(1).u8(1).wide(QStringLiteral("后")));
    return g;
}

Bytes dataSheet() {
    Bytes s;
    s.rec(0x0200, Bytes().u32(0).u32(12).u16(0).u16(8).u16(0));
    s.rec(0x00FD, cell(0, 0).u32(0)).rec(0x00FD, cell(0, 1).u32(1)).rec(0x00FD, cell(0, 2).u32(2));
    s.rec(0x027E, cell(1, 0).u32(rkInteger(123)))
        .rec(0x027E, cell(1, 1).u32(rkDouble(2.5)))
        .rec(0x027E, cell(1, 2).u32(rkInteger(1234) | 0x01));
    s.rec(0x00BD,
          Bytes().u16(2).u16(0).u16(0).u32(rkInteger(7)).u16(0).u32(rkDouble(2.5)).u16(4).u32(rkDouble(0.75)).u16(2));
    s.rec(0x0203, cell(3, 0, 1).f64(45356))
        .rec(0x0203, cell(3, 1, 3).f64(45356.5))
        .rec(0x0203, cell(3, 2, 2).f64(61))
        .rec(0x0203, cell(3, 3, 5).f64(45356))
        .rec(0x0203, cell(3, 4, 2).f64(45356.25));
    s.rec(0x0204, cell(4, 0).u16(0).u8(0))
        .rec(0x0204, cell(4, 1).u16(3).u8(0).narrow("abc"))
        .rec(0x0204, cell(4, 2).u16(2).u8(1).wide(QStringLiteral("数量")))
        .rec(0x0205, cell(4, 3).u8(1).u8(0))
        .rec(0x0205, cell(4, 4).u8(0x07).u8(1));
    s.add(formula(5, 0, Bytes().f64(42.5)));
    s.add(formula(5, 1, tagged(0))).rec(0x04BC, Bytes().u32(0).u16(0)); // a shared formula before the text
    s.rec(0x0207, Bytes().u16(2).u8(1).wide(QStringLiteral("结果")));
    s.add(formula(5, 2, tagged(1, 0)))
        .add(formula(5, 3, tagged(2, 0x2A)))
        .add(formula(5, 4, tagged(3)))
        .add(formula(5, 5, Bytes().f64(45356), 1));
    s.add(formula(6, 0, tagged(0))).rec(0x0207, Bytes().u16(6).u8(1).wide(QStringLiteral("一二三")));
    s.rec(0x003C, Bytes().u8(0).narrow("abc"));
    s.add(bof(0x0020)).rec(0x0203, cell(7, 0).f64(999)).rec(0x000A); // a chart drawn on the sheet
    s.rec(0x0203, cell(8, 0).f64(1));
    return s;
}

} // namespace

TEST(Biff8Workbook, EveryCellRecordGivesItsValue) {
    for (bool from1904 : {false, true}) {
        SCOPED_TRACE(from1904 ? "1904" : "1900");
        const QDate day = from1904 ? QDate(1904, 1, 1).addDays(45356) : QDate(2024, 3, 5);
        const struct {
            int row, col;
            QVariant value;
        } cases[] = {
            {0, 0, QStringLiteral("名称")},
            {0, 1, QStringLiteral("苹果ab")},
            {0, 2, QStringLiteral("后")},
            {1, 0, qint64(123)},
            {1, 1, 2.5},
            {1, 2, 12.34},
            {2, 0, qint64(7)},
            {2, 1, 2.5},
            {2, 2, QTime(18, 0)},
            {3, 0, day},
            {3, 1, QDateTime(day, QTime(12, 0))},
            {3, 2, from1904 ? QVariant(QDate(1904, 3, 2)) : QVariant(QDate(1900, 3, 1))},
            {3, 3, 45356.0},
            {3, 4, QDateTime(day, QTime(6, 0))},
            {4, 0, QString()},
            {4, 1, QStringLiteral("abc")},
            {4, 2, QStringLiteral("数量")},
            {4, 3, true},
            {4, 4, QStringLiteral("#DIV/0!")},
            {5, 0, 42.5},
            {5, 1, QStringLiteral("结果")},
            {5, 2, false},
            {5, 3, QStringLiteral("#N/A")},
            {5, 4, QString()},
            {5, 5, day},
            {6, 0, QStringLiteral("一二三abc")},
            {8, 0, 1.0},
        };
        Biff8Workbook w;
        ASSERT_TRUE(w.load(
            stream(globals(from1904), {{QStringLiteral("图表"), 2, {}}, {QStringLiteral("数据"), 0, dataSheet()}})));
        EXPECT_EQ(w.sheetNames(), QStringList({QStringLiteral("数据")}));
        Biff8Workbook::Cells cells;
        ASSERT_TRUE(w.readSheet(0, cells));
        for (const auto& c : cases) {
            const QVariant got = cells.at(c.row, c.col);
            EXPECT_EQ(got.typeId(), c.value.typeId()) << c.row << "," << c.col;
            EXPECT_EQ(got, c.value) << c.row << "," << c.col << ": " << got.toString().toStdString();
        }
        EXPECT_EQ(cells.values.size(), qsizetype(std::size(cases))); // nothing from the chart's records
        // The extent of the cells held; the sheet's DIMENSIONS record (12 rows, 8 columns) does not count.
        EXPECT_EQ(cells.rows, 9);
        EXPECT_EQ(cells.columns, 6);
    }
}

TEST(Biff8Workbook, DamagedOrEncipheredWorkbooksAreNotRead) {
    const Bytes cells = Bytes().rec(0x00FD, cell(0, 0).u32(0));
    const QByteArray good = stream(globals(false), {{QStringLiteral("数据"), 0, cells}});
    const struct {
        const char* what;
        QByteArray stream;
        bool loads;
    } cases[] = {
        {"enciphered",
         stream(Bytes().rec(0x002F, Bytes().u16(0)).add(globals(false)), {{QStringLiteral("数据"), 0, cells}}), false},
        {"globals without their end", bof(5).add(globals(false)).b, false},
        {"a record cut short", good.left(good.size() - 7), true},
        {"a sheet without its end", good.left(good.size() - 4), true},
        {"a shared string that is not there",
         stream(globals(false), {{QStringLiteral("数据"), 0, Bytes().rec(0x00FD, cell(0, 0).u32(3))}}), true},
        {"no BIFF8", Bytes().rec(0x0809, Bytes().u16(0x0500).u16(5).u32(0)).b, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Biff8Workbook w;
        EXPECT_EQ(w.load(c.stream), c.loads);
        Biff8Workbook::Cells out;
        EXPECT_FALSE(w.readSheet(0, out));
    }
    Biff8Workbook w;
    ASSERT_TRUE(w.load(good));
    Biff8Workbook::Cells out;
    ASSERT_TRUE(w.readSheet(0, out));
    EXPECT_EQ(out.at(0, 0), QStringLiteral("名称"));
}

TEST(Biff8Workbook, NumberFormatsShowDatesAndTimes) {
    using Shown = Biff8Workbook::Shown;
    const struct {
        const char* format;
        Shown shown;
    } cases[] = {
        {"General", Shown::Number},
        {"0.00", Shown::Number},
        {"#,##0.00_);[Red](#,##0.00)", Shown::Number},
        {"0.00E+00", Shown::Number},
        {"0.00\" 天\"", Shown::Number}, // quoted letters do not count
        {"#,##0\\d", Shown::Number},    // nor escaped ones
        {"[$-804]yyyy\"年\"m\"月\"d\"日\"", Shown::Date},
        {"yyyy-mm-dd", Shown::Date},
        {"mmm-yy", Shown::Date},
        {"mm", Shown::Date}, // m alone counts months
        {"yyyy/m/d h:mm", Shown::DateTime},
        {"h:mm:ss", Shown::Time},
        {"mm:ss", Shown::Time}, // beside seconds, minutes
        {"[h]:mm", Shown::Time},
        {"h:mm AM/PM", Shown::Time},
        {"上午/下午h\"时\"mm\"分\"", Shown::Time},
        {"[Red][<=100]0;yyyy-mm-dd", Shown::Number}, // only the first section counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(Biff8Workbook::shownBy(QString::fromUtf8(c.format)), c.shown) << c.format;
}

// More than 109 allocation-table sectors: the file needs DIFAT sectors, and the
// workbook's first sheet lies before a large one.
TEST(XlsWorkbook, LargeWorkbookReadsBackWhole) {
    XlsWriter x;
    x.setSheetName(QStringLiteral("说明"));
    x.setText(0, 0, QStringLiteral("说明"));
    x.addSheet(QStringLiteral("商品"));
    const int rows = 60000, cols = 8;
    for (int c = 0; c < cols; ++c)
        x.setText(0, c, QStringLiteral("列%1").arg(c));
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < cols; ++c)
            x.setNumber(r, c, r * 10 + c + 0.5);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("大.xls"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(x.workbook());
    f.close();
    ASSERT_GT(QFileInfo(path).size(), 109LL * 128 * 512);

    XlsWorkbook w;
    ASSERT_TRUE(w.open(path));
    EXPECT_EQ(w.sheetNames(), QStringList({QStringLiteral("说明"), QStringLiteral("商品")}));
    XlsWorkbook::Sheet s;
    ASSERT_TRUE(w.readSheet(QStringLiteral("商品"), s));
    EXPECT_EQ(s.columns.size(), cols);
    EXPECT_EQ(s.columns.last(), QStringLiteral("列7"));
    ASSERT_EQ(s.rowCount, rows);
    for (int r : {1, 4095, 30000, rows})
        for (int c : {0, cols - 1})
            EXPECT_EQ(s.value(r - 1, c).toDouble(), r * 10 + c + 0.5) << r << "," << c;
}

// Numbers in the title row name their columns as the program writes numbers, whatever
// they hold: NaN, the infinities and numbers beyond any integer too.
TEST(XlsWorkbook, NumberTitlesNameTheirColumnsAsTheProgramWritesNumbers) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double title;
        const char* name;
    } cases[] = {
        {3, "3"},
        {2.5, "2.5"},
        {-7, "-7"},
        {1e20, "1E20"},
        {9223372036854775808.0, "9.22337203685478E18"},
        {-9223372036854775808.0, "-9.22337203685478E18"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {inf, "INF"},
        {-inf, "-INF"},
    };
    Bytes sheet;
    QStringList names;
    int col = 0;
    for (const auto& c : cases) {
        sheet.rec(0x0203, cell(0, col).f64(c.title)).rec(0x0203, cell(1, col).f64(1));
        names << QString::fromLatin1(c.name);
        ++col;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("标题.xls"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        CompoundFile::withStream(QStringLiteral("Workbook"), stream(Bytes(), {{QStringLiteral("数字"), 0, sheet}})));
    f.close();

    XlsWorkbook w;
    ASSERT_TRUE(w.open(path));
    XlsWorkbook::Sheet s;
    ASSERT_TRUE(w.readSheet(QStringLiteral("数字"), s));
    EXPECT_EQ(s.columns, names);
    EXPECT_EQ(s.rowCount, 1);
}
