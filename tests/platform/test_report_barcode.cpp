// Barcodes of templates: EAN-13 and Code 128 rendered to an image and read back
// from their bars; invalid data draws an error mark; label sheets place copies
// across and down the page.
#include "platform/report/Report.h"
#include "platform/report/ReportPainter.h"
#include "support/PromptFixture.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace report;

namespace {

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

struct Rendered {
    ReportItem item;
    QImage image;
    double scale = 0;
};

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
    out.scale = 300.0 / 96.0;
    out.image = ReportPainter::renderPage(doc.pages[0], 300);
    return out;
}

// Widths of the dark and light runs along a row through the bars, in modules:
// the narrowest run is one module.
std::vector<int> readModules(const Rendered& r) {
    const int y = int((r.item.rect.top() + r.item.rect.height() * 0.3) * r.scale);
    std::vector<int> runs;
    bool dark = false;
    int length = 0;
    for (int x = 0; x < r.image.width(); ++x) {
        const bool d = qGray(r.image.pixel(x, y)) < 128;
        if (runs.empty() && length == 0 && !d)
            continue; // quiet zone before the first bar
        if (length > 0 && d != dark) {
            runs.push_back(length);
            length = 0;
        }
        dark = d;
        ++length;
    }
    if (dark && length > 0)
        runs.push_back(length);
    if (runs.empty())
        return {};
    const double module = *std::min_element(runs.begin(), runs.end());
    std::vector<int> modules;
    for (int w : runs)
        modules.push_back(int(std::lround(w / module)));
    return modules;
}

// Bars and spaces as a string of '1' and '0' modules.
std::string bits(const std::vector<int>& modules) {
    std::string out;
    for (size_t i = 0; i < modules.size(); ++i)
        out += std::string(size_t(modules[i]), i % 2 == 0 ? '1' : '0');
    return out;
}

std::string decodeEan13(const std::string& b) {
    static const char* L[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                              "0110001", "0101111", "0111011", "0110111", "0001011"};
    static const char* G[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                              "0111001", "0000101", "0010001", "0001001", "0010111"};
    static const char* parity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                   "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    if (b.size() != 95 || b.substr(0, 3) != "101" || b.substr(45, 5) != "01010" || b.substr(92) != "101")
        return "bad guards: " + b;
    std::string digits, pattern;
    for (int i = 0; i < 6; ++i) {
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
    for (int k = 0; k < 10; ++k)
        if (pattern == parity[k])
            return char('0' + k) + digits;
    return "bad parity";
}

// Code 128 by its element widths (bar, space, bar, space, bar, space).
std::string decodeCode128(const std::vector<int>& m) {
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
    if (m.size() < 19 || (m.size() - 7) % 6 != 0)
        return "bad element count";
    std::string stop;
    for (size_t i = m.size() - 7; i < m.size(); ++i)
        stop += char('0' + m[i]);
    if (stop != "2331112")
        return "bad stop";
    std::vector<int> values;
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
    int sum = values[0];
    for (size_t i = 1; i + 1 < values.size(); ++i)
        sum += int(i) * values[i];
    if (sum % 103 != values.back())
        return "bad check";
    std::string out;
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
    for (const char* code : {"6901234567892", "4006381333931"}) {
        const Rendered r = render(QStringLiteral("bcCodeEAN13"), QString::fromLatin1(code));
        ASSERT_EQ(r.item.kind, ReportItem::Kind::Barcode);
        ASSERT_TRUE(r.item.barcodeError.isEmpty()) << r.item.barcodeError.toStdString();
        EXPECT_EQ(decodeEan13(bits(readModules(r))), code);
        EXPECT_EQ(r.item.humanText, QString::fromLatin1(code));
    }
    // Twelve digits: the check digit is added.
    const Rendered twelve = render(QStringLiteral("bcCodeEAN13"), QStringLiteral("690123456789"));
    EXPECT_EQ(decodeEan13(bits(readModules(twelve))), "6901234567892");
}

TEST(ReportBarcodeTest, Code128ReadsBackFromItsBars) {
    for (const char* data : {"ABC-123abc", "P001", "20240305001"}) {
        const Rendered r = render(QStringLiteral("bcCode128"), QString::fromLatin1(data));
        ASSERT_TRUE(r.item.barcodeError.isEmpty()) << r.item.barcodeError.toStdString();
        EXPECT_EQ(decodeCode128(readModules(r)), data);
    }
    // Code 39 is drawn too.
    const Rendered c39 = render(QStringLiteral("bcCode39"), QStringLiteral("ABC123"));
    EXPECT_TRUE(c39.item.barcodeError.isEmpty());
    EXPECT_FALSE(c39.item.bars.empty());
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
        const Rendered r = render(QString::fromLatin1(c.type), QString::fromUtf8(c.data));
        EXPECT_FALSE(r.item.barcodeError.isEmpty()) << c.type << " " << c.data;
        EXPECT_TRUE(r.item.bars.empty());
        EXPECT_EQ(r.item.text, QString::fromUtf8(c.data));
        // The mark is drawn in red inside the barcode's box.
        bool red = false;
        for (int x = 0; x < r.image.width() && !red; ++x)
            for (int y = 0; y < r.image.height() && !red; ++y) {
                const QColor px = r.image.pixelColor(x, y);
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
                EXPECT_TRUE(i.barcodeError.isEmpty());
                EXPECT_FALSE(i.bars.empty());
            }
    ASSERT_EQ(places.size(), 7u);
    const double left = 5 * UnitsPerMm + 2, top = 5 * UnitsPerMm + 2;
    const std::vector<QPointF> expected = {{left, top},      {left + 113, top},      {left + 226, top},
                                           {left, top + 90}, {left + 113, top + 90}, {left + 226, top + 90},
                                           {left, top}};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_NEAR(places[i].x(), expected[i].x(), 0.01) << i;
        EXPECT_NEAR(places[i].y(), expected[i].y(), 0.01) << i;
    }
    EXPECT_EQ(doc.pages[0].items.size(), 12u);
    EXPECT_EQ(doc.pages[1].items.size(), 2u);
}
