// Barcodes of templates: EAN-13 and Code 128 rendered to an image and read back
// from their bars; every symbology keeps its quiet zones clear inside its framed
// box, in modules of whole pixels, and scans; invalid data draws an error mark;
// label sheets place copies across and down the page.
#include "platform/report/Report.h"
#include "platform/report/ReportPainter.h"
#include "support/BarcodeScan.h"
#include "support/PromptFixture.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Renders barcodes from small report templates and checks the pixels that come out. A template is
// loaded and prepared into pages of items, a page is drawn to an image, and one row of it becomes
// run widths, which the EAN-13 and Code 128 decoders here turn back into text. Further tests
// measure clear zones and module widths at four resolutions, with a scan where zbar can decode the
// type, expect a red mark instead of bars for bad data, and check where the copies of a label
// land. Each test builds its own Report.
QByteArray barcodeTemplate(const QString& barType, const QString& data) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7">
  <TfrxReportPage Name="Page1" PaperWidth="150" PaperHeight="60" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="T" Height="120" Top="0" Width="490">
      <TfrxBarCodeView Name="B" Left="20" Top="10" Width="440" Height="100" BarType="%1" Expression="'%2'" Font.Name="Arial" Font.Height="-11"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>)")
        .arg(barType, data)
        .toUtf8();
}

// Item and image are held by value, so they stay usable after the Report inside render() is gone;
// scale converts item units to image pixels.
struct Rendered {
    ReportItem item;
    QImage image;
    double scale = 0;
};

// Prepares a page with a single barcode and draws it at 300 dpi. The fatal ASSERT macros need a
// void function, so a wrong page or item count is recorded with ADD_FAILURE and an empty Rendered
// goes back.
Rendered render(const QString& barType, const QString& data) {
    Report r;
    EXPECT_TRUE(r.loadFromXml(barcodeTemplate(barType, data)));
    const ReportDocument& doc = r.prepare();
    Rendered out;
    if (doc.pages.size() != 1 || doc.pages[0].items.size() != 1) {
        ADD_FAILURE() << "one page with the barcode expected";
        return out;
    }
    out.item = doc.pages[0].items[0];
    // Item units are 96 to the inch: at 300 dpi one unit is 3.125 pixels, so the box 440 units
    // wide covers 1375 pixels.
    out.scale = 300.0 / 96.0;
    out.image = ReportPainter::renderPage(doc.pages[0], 300);
    return out;
}

// Widths of the dark and light runs along a row through the bars, in modules:
// the narrowest run is one module.
std::vector<int> readModules(const Rendered& r) {
    // A linear code shows the same bars all down its height, so a single row, 30% into the box, is
    // enough to read it.
    const int y = int((r.item.rect.top() + r.item.rect.height() * 0.3) * r.scale);
    std::vector<int> runs;
    bool dark = false;
    int length = 0;
    for (int x = 0; x < r.image.width(); ++x) {
        const bool d = qGray(r.image.pixel(x, y)) < 128;
        if (runs.empty() && length == 0 && !d)
            continue; // quiet zone before the first bar
        // A change of colour closes the current run. Runs therefore alternate, starting with a
        // bar, and bits() relies on even indexes being bars.
        if (length > 0 && d != dark) {
            runs.push_back(length);
            length = 0;
        }
        dark = d;
        ++length;
    }
    // Only a bar that touches the image's edge is still open here; the light run after the last
    // bar is the quiet zone and is dropped.
    if (dark && length > 0)
        runs.push_back(length);
    if (runs.empty())
        return {};
    // Both symbologies decoded here contain elements one module wide, so the narrowest run gives
    // the module. Rounding absorbs a stray pixel: with a module of 4, runs of 4, 9 and 12 become
    // 1, 2 and 3.
    const double module = *std::min_element(runs.begin(), runs.end());
    std::vector<int> modules;
    for (int w : runs)
        modules.push_back(int(std::lround(w / module)));
    return modules;
}

// Bars and spaces as a string of '1' and '0' modules.
std::string bits(const std::vector<int>& modules) {
    // Widths 1, 1, 1 become "101", and widths 3, 2, 1, 1 become "1110010"... each width repeats
    // its colour's character.
    std::string out;
    for (size_t i = 0; i < modules.size(); ++i)
        out += std::string(size_t(modules[i]), i % 2 == 0 ? '1' : '0');
    return out;
}

// Returns thirteen digits, or a text starting with "bad" that shows up in the failed comparison.
// The check digit is not recomputed; the caller compares it along with the others.
std::string decodeEan13(const std::string& b) {
    static const char* L[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                              "0110001", "0101111", "0111011", "0110111", "0001011"};
    static const char* G[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                              "0111001", "0000101", "0010001", "0001001", "0010111"};
    static const char* parity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                   "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    // The 95 modules are a guard of 3, six digits of 7, a middle guard of 5, six digits of 7 and a
    // guard of 3. Left digits thus start at 3 and right digits at 50.
    if (b.size() != 95 || b.substr(0, 3) != "101" || b.substr(45, 5) != "01010" || b.substr(92) != "101")
        return "bad guards: " + b;
    std::string digits, pattern;
    for (int i = 0; i < 6; ++i) {
        // Each left digit matches either its L or its G form. Which form was used is kept in
        // pattern, since that sequence carries the thirteenth digit.
        const std::string s = b.substr(size_t(3 + 7 * i), 7);
        int d = -1;
        for (int k = 0; k < 10; ++k) {
            if (s == L[k]) {
                d = k;
                pattern += 'L';
            } else if (s == G[k]) {
                d = k;
                pattern += 'G';
            }
        }
        if (d < 0)
            return "bad left digit";
        digits += char('0' + d);
    }
    for (int i = 0; i < 6; ++i) {
        std::string s = b.substr(size_t(50 + 7 * i), 7);
        for (char& c : s)
            c = c == '1' ? '0' : '1'; // R code = complement of L
        int d = -1;
        for (int k = 0; k < 10; ++k)
            if (s == L[k])
                d = k;
        if (d < 0)
            return "bad right digit";
        digits += char('0' + d);
    }
    // The leading digit has no bars of its own: for 6901234567892 the six left digits 901234 are
    // drawn as LGGGLL, entry 6 of parity, so '6' goes in front.
    for (int k = 0; k < 10; ++k)
        if (pattern == parity[k])
            return char('0' + k) + digits;
    return "bad parity";
}

// Code 128 by its element widths (bar, space, bar, space, bar, space).
std::string decodeCode128(const std::vector<int>& m) {
    // The index of an entry is the symbol's value; 103 to 105 are the start symbols for sets A, B
    // and C.
    static const char* widths[] = {
        "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
        "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
        "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
        "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
        "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
        "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
        "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
        "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
        "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
        "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
    // The shortest symbol has a start and a check of six elements each plus a stop of seven, 19 in
    // all; each data symbol adds six more.
    if (m.size() < 19 || (m.size() - 7) % 6 != 0)
        return "bad element count";
    std::string stop;
    for (size_t i = m.size() - 7; i < m.size(); ++i)
        stop += char('0' + m[i]);
    if (stop != "2331112")
        return "bad stop";
    std::vector<int> values;
    // The bound leaves out the seven stop elements: with 19 elements, s takes 0 and 6, the start
    // and the check.
    for (size_t s = 0; s + 7 < m.size(); s += 6) {
        std::string w;
        for (size_t i = s; i < s + 6; ++i)
            w += char('0' + m[i]);
        int v = -1;
        for (int k = 0; k < 106; ++k)
            if (w == widths[k])
                v = k;
        if (v < 0)
            return "bad symbol " + w;
        values.push_back(v);
    }
    // The start counts once and each following symbol times its position, the check itself left
    // out. P001 in set B gives 104 + 1*48 + 2*16 + 3*16 + 4*17 = 300, and 300 % 103 = 94 must be
    // the last value.
    int sum = values[0];
    for (size_t i = 1; i + 1 < values.size(); ++i)
        sum += int(i) * values[i];
    if (sum % 103 != values.back())
        return "bad check";
    std::string out;
    // The start symbol picks the first set, and switch symbols change it on the way. In set C a
    // value stands for two digits, so 20 gives "20"; in set B it is the character code less 32, so
    // 48 gives 'P'.
    char set = values[0] == 103 ? 'A' : values[0] == 104 ? 'B' : values[0] == 105 ? 'C' : '?';
    for (size_t i = 1; i + 1 < values.size(); ++i) {
        const int v = values[i];
        if (v == 99)
            set = 'C';
        else if (v == 100)
            set = 'B';
        else if (v == 101)
            set = 'A';
        else if (set == 'C')
            out += char('0' + v / 10), out += char('0' + v % 10);
        else if (set == 'B')
            out += char(v + 32);
        else
            out += char(v < 64 ? v + 32 : v - 64);
    }
    return out;
}

} // namespace

TEST(ReportBarcodeTest, Ean13ReadsBackFromItsBars) {
    // The two codes begin with 6 and 4, so two different parity patterns are read.
    for (const char* code : {"6901234567892", "4006381333931"}) {
        const Rendered r = render(QStringLiteral("bcCodeEAN13"), QString::fromLatin1(code));
        ASSERT_EQ(r.item.kind, ReportItem::Kind::Barcode);
        ASSERT_TRUE(r.item.barcode->error.isEmpty()) << r.item.barcode->error.toStdString();
        EXPECT_EQ(decodeEan13(bits(readModules(r))), code);
        EXPECT_EQ(r.item.barcode->humanText, QString::fromLatin1(code));
    }
    // Twelve digits: the check digit is added.
    const Rendered twelve = render(QStringLiteral("bcCodeEAN13"), QStringLiteral("690123456789"));
    // Digits in odd places add up to 26 and those in even places to 34, weighted by 3: 26 + 102 =
    // 128, and 2 more reach the next ten.
    EXPECT_EQ(decodeEan13(bits(readModules(twelve))), "6901234567892");
}

TEST(ReportBarcodeTest, Code128ReadsBackFromItsBars) {
    // The decoder follows switches between sets, so the encoder is free to choose how it packs the
    // text; only the text read back has to match.
    for (const char* data : {"ABC-123abc", "P001", "20240305001"}) {
        const Rendered r = render(QStringLiteral("bcCode128"), QString::fromLatin1(data));
        ASSERT_TRUE(r.item.barcode->error.isEmpty()) << r.item.barcode->error.toStdString();
        EXPECT_EQ(decodeCode128(readModules(r)), data);
    }
    // Code 39 is drawn too.
    const Rendered c39 = render(QStringLiteral("bcCode39"), QStringLiteral("ABC123"));
    EXPECT_TRUE(c39.item.barcode->error.isEmpty());
    // There is no Code 39 decoder here, so this checks only that bars exist; the quiet zone test
    // scans the same data.
    EXPECT_FALSE(c39.item.bars().empty());
}

namespace {

// The text under the bars is turned off, leaving bars as the dark pixels inside the frame. Type
// and data are filled in first, then width and height take the remaining places. Data goes in
// unescaped, so it must hold no quotes or XML markup.
QByteArray framedTemplate(const QString& barType, const QString& data, int width, int height) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7">
  <TfrxReportPage Name="Page1" PaperWidth="150" PaperHeight="100" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="T" Height="300" Top="0" Width="490">
      <TfrxBarCodeView Name="B" Left="20" Top="10" Width="%3" Height="%4" BarType="%1" Expression="'%2'" ShowText="False" Frame.Typ="15" Frame.Width="1"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>)")
        .arg(barType, data)
        .arg(width)
        .arg(height)
        .toUtf8();
}

// Mid-grey splits smoothed edge pixels between dark and light. The point must lie inside the
// image.
bool isDark(const QImage& img, int x, int y) {
    return qGray(img.pixel(x, y)) < 128;
}

} // namespace

TEST(ReportBarcodeTest, QuietZonesStayClearInsideTheFramedBox) {
    struct Case {
        const char* type;
        const char* data;
        int width, height;     // of the object's box
        int left, right, vert; // quiet zone in modules: left, right, above and below
        int modules;           // from the first to the last dark module across
        const char* read;      // what zbar reads; nullptr where zbar has no decoder
    };
    // The module counts leave out the quiet zones. P001 in Code 128 has a start, four characters
    // and a check of 11 modules each and a stop of 13, making 79. The last row needs 123 + 20
    // modules, but its box of 60 units is only 93.75 pixels wide at 150 dpi.
    const Case cases[] = {
        {"bcCode128", "P001", 440, 100, 10, 10, 0, 79, "P001"},
        {"bcCode128", "6901234567892", 440, 100, 10, 10, 0, 123, "6901234567892"},
        {"bcCodeEAN13", "6901234567892", 440, 100, 11, 7, 0, 95, "6901234567892"},
        {"bcCodeEAN8", "1234567", 440, 100, 7, 7, 0, 67, "12345670"},
        {"bcCodeUPC_A", "01234567890", 440, 100, 9, 9, 0, 95, "012345678905"},
        {"bcCodeUPC_E0", "0123456", 440, 100, 9, 7, 0, 51, "01234565"},
        {"bcCode39", "ABC123", 440, 100, 10, 10, 0, 103, "ABC123"},
        {"bcCode_2_5_interleaved", "123456", 440, 100, 10, 10, 0, 63, "123456"},
        {"bcCodeCodabar", "A123B", 440, 100, 10, 10, 0, 51, "A123B"},
        {"bcCode93", "ABC", 440, 100, 10, 10, 0, 64, "ABC"},
        {"bcCodeMSI", "1234", 440, 100, 12, 12, 0, 55, nullptr},
        {"bcCodeQR", "P001", 200, 160, 4, 4, 4, 21, "P001"},
        {"bcCodeDataMatrix", "P001", 200, 160, 1, 1, 1, 10, nullptr},
        {"bcCodePDF417", "P001", 440, 160, 2, 2, 2, 103, nullptr},
        // Too narrow for whole pixels at 150 dpi: the modules shrink, the zones stay.
        {"bcCode128", "6901234567892", 60, 100, 10, 10, 0, 123, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.data + " " + std::to_string(c.width));
        Report r;
        ASSERT_TRUE(
            r.loadFromXml(framedTemplate(QString::fromLatin1(c.type), QString::fromLatin1(c.data), c.width, c.height)));
        const ReportDocument& doc = r.prepare();
        ASSERT_EQ(doc.pages.size(), 1u);
        ASSERT_EQ(doc.pages[0].items.size(), 1u);
        const ReportItem& item = doc.pages[0].items[0];
        ASSERT_TRUE(item.barcode->error.isEmpty()) << item.barcode->error.toStdString();
        // The page is prepared once and only drawn again for each resolution, so the item's box
        // stays the same in units.
        for (const int dpi : {150, 203, 300, 600}) {
            SCOPED_TRACE(dpi);
            const QImage img = ReportPainter::renderPage(doc.pages[0], dpi);
            const double s = dpi / 96.0;
            // The frame's inner edges, and the dark pixels between them.
            const QRectF box(item.rect.topLeft() * s, item.rect.size() * s);
            // A frame line one unit wide is taken as centred on the box's edge, so half of it lies
            // inside.
            const double frame = s / 2;
            // One further pixel is left out on every side, so that smoothed pixels of the frame
            // are not taken for bars.
            const int x0 = int(std::ceil(box.left() + frame + 1)), x1 = int(std::floor(box.right() - frame - 1));
            const int y0 = int(std::ceil(box.top() + frame + 1)), y1 = int(std::floor(box.bottom() - frame - 1));
            // The extent starts inverted, with left at the far right; if no dark pixel turns up it
            // stays so, and the ASSERT_LT below fails.
            int left = x1, right = x0, top = y1, bottom = y0;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (isDark(img, x, y)) {
                        left = qMin(left, x);
                        right = qMax(right, x);
                        top = qMin(top, y);
                        bottom = qMax(bottom, y);
                    }
            ASSERT_LT(left, right);
            const int across = right - left + 1;
            const double module = double(across) / c.modules;
            // Each zone is clear, from the frame's line to the first dark module
            // (within a pixel where modules are smaller than one).
            const double slack = across >= c.modules ? 0.01 : 1;
            EXPECT_GE(left - (box.left() + frame), c.left * module - slack);
            // right is the last dark pixel itself, so the clear zone begins at right + 1; the same
            // holds for bottom.
            EXPECT_GE(box.right() - frame - (right + 1), c.right * module - slack);
            EXPECT_GE(top - (box.top() + frame), c.vert * module - slack);
            EXPECT_GE(box.bottom() - frame - (bottom + 1), c.vert * module - slack);
            if (across >= c.modules) {
                // Modules of whole pixels: every bar and space across is a multiple of one.
                ASSERT_EQ(across % c.modules, 0) << across;
                // An extent of 158 pixels for 79 modules, for instance, gives a step of 2, and
                // every run in the row must then be a multiple of 2.
                const int step = across / c.modules;
                const int y = (top + bottom) / 2;
                int run = 1;
                // The loop goes one past right to close the last run; x > right is tested first,
                // so that pixel is not read.
                for (int x = left + 1; x <= right + 1; ++x, ++run)
                    if (x > right || isDark(img, x, y) != isDark(img, x - 1, y)) {
                        EXPECT_EQ(run % step, 0) << "run of " << run << " at " << x;
                        // The loop's ++run makes this 1, counting the pixel at x as the first of
                        // the new run.
                        run = 0;
                    }
            }
            if (c.read) {
                // Exactly one code must be found. Where the data came without its check digit, the
                // expected text includes it: 1234567 reads as 12345670.
                const std::vector<ScannedCode> read = scanBarcodes(img);
                ASSERT_EQ(read.size(), 1u);
                EXPECT_EQ(read[0].data.toStdString(), c.read);
            }
        }
    }
}

TEST(ReportBarcodeTest, InvalidDataDrawsAnErrorMark) {
    struct Case {
        const char* type;
        const char* data;
    };
    const Case cases[] = {
        {"bcCodeEAN13", "6901234567890"}, // wrong check digit
        {"bcCodeEAN13", "ABC"},
        {"bcCodeEAN13", "69012345678901234"},
        {"bcCode128", "商品"}, // characters Code 128 cannot hold
        {"bcCodeNoSuchType", "123"},
    };
    for (const Case& c : cases) {
        // Bad data still yields an item on the page: it carries an error and the text as given,
        // but no bars.
        const Rendered r = render(QString::fromLatin1(c.type), QString::fromUtf8(c.data));
        EXPECT_FALSE(r.item.barcode->error.isEmpty()) << c.type << " " << c.data;
        EXPECT_TRUE(r.item.bars().empty());
        EXPECT_EQ(r.item.text, QString::fromUtf8(c.data));
        // The mark is drawn in red inside the barcode's box.
        bool red = false;
        for (int x = 0; x < r.image.width() && !red; ++x)
            for (int y = 0; y < r.image.height() && !red; ++y) {
                const QColor px = r.image.pixelColor(x, y);
                // White fails on its green and blue and black on its red, so only a strong red
                // passes; the search stops at the first such pixel.
                red = px.red() > 150 && px.green() < 80 && px.blue() < 80;
            }
        EXPECT_TRUE(red) << c.type << " " << c.data;
    }
}

TEST(ReportBarcodeTest, LabelSheetPlacesCopiesAcrossThenDown) {
    // Seven copies of one label, three across: rows of 3, 3 and 1; the page
    // holds two rows, so the third row goes to a second page.
    const QByteArray xml = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7">
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="60" LeftMargin="5" RightMargin="5" TopMargin="5" BottomMargin="5">
    <TfrxMasterData Name="MasterData1" Height="90" Top="0" Width="340" RowCount="7" Columns="3" ColumnWidth="110" ColumnGap="3">
      <TfrxMemoView Name="Name" Left="2" Top="2" Width="100" Height="20" Text="[品名]"/>
      <TfrxBarCodeView Name="Code" Left="2" Top="24" Width="100" Height="60" BarType="bcCode128" Expression="&lt;条码&gt;"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)")
                               .toUtf8();
    Report r;
    ASSERT_TRUE(r.loadFromXml(xml));
    // Set before prepare(), which fills the items: both the bracketed name in the memo and the
    // barcode's expression get their values here.
    r.setVariables([](const QString& n) -> std::optional<QString> {
        if (n == u"品名")
            return QStringLiteral("可乐");
        if (n == u"条码")
            return QStringLiteral("6901234567892");
        return std::nullopt;
    });
    const ReportDocument& doc = r.prepare();
    ASSERT_EQ(doc.pages.size(), 2u);
    std::vector<QPointF> places;
    for (const ReportPage& p : doc.pages)
        for (const ReportItem& i : p.items)
            if (i.name == QLatin1String("Name")) {
                EXPECT_EQ(i.text, QStringLiteral("可乐"));
                places.push_back(i.rect.topLeft());
            } else {
                EXPECT_TRUE(i.barcode->error.isEmpty());
                EXPECT_FALSE(i.bars().empty());
            }
    ASSERT_EQ(places.size(), 7u);
    // The page margin plus the memo's own offset of 2 in its label. Columns then step by 110 + 3 =
    // 113 and rows by the band's height of 90; the 50 mm between the margins are about 189 units,
    // room for two rows.
    const double left = 5 * UnitsPerMm + 2, top = 5 * UnitsPerMm + 2;
    const std::vector<QPointF> expected = {{left, top},      {left + 113, top},      {left + 226, top},
                                           {left, top + 90}, {left + 113, top + 90}, {left + 226, top + 90},
                                           {left, top}};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_NEAR(places[i].x(), expected[i].x(), 0.01) << i;
        EXPECT_NEAR(places[i].y(), expected[i].y(), 0.01) << i;
    }
    // Every label gives two items, a memo and a barcode: six labels on the first page, one on the
    // second.
    EXPECT_EQ(doc.pages[0].items.size(), 12u);
    EXPECT_EQ(doc.pages[1].items.size(), 2u);
}
