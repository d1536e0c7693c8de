// The delivered templates (data/*.fr3): each loads from the data folder, asks only
// for the variables its window answers, reads only the fields its window's data
// set offers, and prints a sample document of its kind.
#include "platform/ProgramFolder.h"
#include "platform/report/MemoryDataSet.h"
#include "platform/report/Report.h"
#include "support/BarcodeScan.h"
#include "support/DeliveredTemplates.h"
#include "support/PromptFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

using namespace report;

namespace {

QString sourceFolder() {
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../.."));
}

using delivered::Kind;
using delivered::kinds;
using delivered::sampleLines;
using delivered::words;

class ReportTemplatesTest : public PromptFixture {
protected:
    void SetUp() override {
        PromptFixture::SetUp();
        m_folder = ProgramFolder::path();
        ProgramFolder::set(sourceFolder());
    }
    void TearDown() override {
        ProgramFolder::set(m_folder);
        PromptFixture::TearDown();
    }

private:
    QString m_folder;
};

// Product codes as the label windows print them: makers' EAN-13 and EAN-8 codes, the
// codes the new-product window proposes (a category code of up to five letters or
// digits before a product code of three digits or more), a shop's own short code and
// a long one of twenty digits. Each label's code scans from the printed PDF read at a
// label printer's 203 dpi and office printers' 300 and 600 dpi, and at 150 dpi but on
// the template named, whose modules for the code are too narrow for 150 dpi (twenty
// digits on 条码模板: 0.28 mm, 1.66 pixels of 150 dpi, read on half its labels).
struct SampleBarcode {
    const char* code;
    const char* not150; // the template whose labels need more than 150 dpi for the code
};
const SampleBarcode SampleBarcodes[] = {
    {"6901234567892", nullptr}, {"69012348", nullptr},
    {"96385074", nullptr},      {"SP001", nullptr},
    {"yl1501", nullptr},        {"YLJSC01501", nullptr},
    {"P-00012", nullptr},       {"69012345678901234567", "条码模板.fr3"},
};
void PrintTo(const SampleBarcode& b, std::ostream* out) {
    *out << b.code;
}

bool holdsBarcode(const ReportTemplate& t) {
    for (const TemplatePage& p : t.pages) {
        for (const TemplateObject& o : p.objects)
            if (o.type == TemplateObject::Type::Barcode)
                return true;
        for (const TemplateBand& b : p.bands)
            for (const TemplateObject& o : b.objects)
                if (o.type == TemplateObject::Type::Barcode)
                    return true;
    }
    return false;
}

// Where an item puts ink: a text's box when it has text or a fill, the lines of
// a frame or an outline, a line, a picture's or a barcode's box.
std::vector<QRectF> marks(const ReportItem& i) {
    std::vector<QRectF> out;
    const double w = qMax(1.0, i.frame.width) / 2;
    auto edges = [&](int sides) {
        const QRectF r = i.rect;
        if (sides & ReportFrame::Left)
            out.emplace_back(r.left() - w, r.top() - w, 2 * w, r.height() + 2 * w);
        if (sides & ReportFrame::Right)
            out.emplace_back(r.right() - w, r.top() - w, 2 * w, r.height() + 2 * w);
        if (sides & ReportFrame::Top)
            out.emplace_back(r.left() - w, r.top() - w, r.width() + 2 * w, 2 * w);
        if (sides & ReportFrame::Bottom)
            out.emplace_back(r.left() - w, r.bottom() - w, r.width() + 2 * w, 2 * w);
    };
    switch (i.kind) {
    case ReportItem::Kind::Text:
        if (!i.text.isEmpty() || i.fill.isValid())
            out.push_back(i.rect);
        edges(i.frame.sides);
        break;
    case ReportItem::Kind::Line:
        out.push_back(QRectF(i.line.p1(), i.line.p2()).normalized().adjusted(-w, -w, w, w));
        break;
    case ReportItem::Kind::Rect:
    case ReportItem::Kind::Ellipse:
        if (i.fill.isValid())
            out.push_back(i.rect);
        edges(i.frame.sides);
        break;
    case ReportItem::Kind::Image:
    case ReportItem::Kind::Barcode:
        out.push_back(i.rect);
        break;
    }
    return out;
}

// A barcode with its surroundings on the sheet: its box grown on each side halfway
// to the next barcode, at most 10 mm, so that the label's frame and texts are in
// the picture and no other code is.
QRectF surroundings(const ReportPage& page, const ReportItem& code) {
    const double most = 10 * UnitsPerMm;
    double left = most, right = most, up = most, down = most;
    const QRectF c = code.rect;
    for (const ReportItem& o : page.items) {
        if (&o == &code || o.kind != ReportItem::Kind::Barcode)
            continue;
        const QRectF r = o.rect;
        if (r.top() < c.bottom() && r.bottom() > c.top()) {
            if (r.right() <= c.left())
                left = qMin(left, (c.left() - r.right()) / 2);
            else if (r.left() >= c.right())
                right = qMin(right, (r.left() - c.right()) / 2);
        }
        if (r.left() < c.right() && r.right() > c.left()) {
            if (r.bottom() <= c.top())
                up = qMin(up, (c.top() - r.bottom()) / 2);
            else if (r.top() >= c.bottom())
                down = qMin(down, (r.top() - c.bottom()) / 2);
        }
    }
    return c.adjusted(-left, -up, right, down).intersected(QRectF(QPointF(0, 0), page.size));
}

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(ReportTemplatesTest, DataFolderHoldsOneTemplatePerTemplateSetting) {
    QStringList delivered = QDir(sourceFolder() + QStringLiteral("/data")).entryList({QStringLiteral("*.fr3")});
    QStringList expected;
    for (const Kind& k : kinds())
        expected << QString::fromUtf8(k.file);
    delivered.sort();
    expected.sort();
    EXPECT_EQ(delivered, expected);
}

TEST_F(ReportTemplatesTest, EachTemplatePrintsASampleDocumentOfItsKind) {
    QTemporaryDir dir;
    for (const Kind& k : kinds()) {
        const QString file = QString::fromUtf8(k.file);
        SCOPED_TRACE(k.file);
        Report r;
        ASSERT_TRUE(r.loadFromData(file)) << r.errorString().toStdString();
        ASSERT_TRUE(r.hasTemplate());

        // Only fields of the window's data set.
        QFile f(ProgramFolder::file(QStringLiteral("data/") + file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(f.readAll());
        const QStringList fields = words(k.fields);
        static const QRegularExpression fieldRef(QStringLiteral("SalesMainDB\\.&quot;(.*?)&quot;"));
        for (auto it = fieldRef.globalMatch(xml); it.hasNext();) {
            const QString name = it.next().captured(1);
            EXPECT_TRUE(fields.contains(name, Qt::CaseInsensitive)) << "field " << name.toStdString();
        }

        const MemoryDataSet lines = sampleLines(k);
        const bool hasLines = !fields.isEmpty();
        if (hasLines)
            r.addDataSet(lines);
        const QStringList allowed = k.variables.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        std::set<QString> asked;
        r.setVariables([&](const QString& name) -> std::optional<QString> {
            asked.insert(name);
            if (!allowed.contains(name))
                return std::nullopt;
            if (name == u"条码")
                return QStringLiteral("6901234567892");
            return QStringLiteral("值") + name;
        });
        const ReportDocument& doc = r.prepare();
        ASSERT_FALSE(doc.isEmpty());
        for (const QString& name : asked)
            EXPECT_TRUE(allowed.contains(name)) << "variable " << name.toStdString();
        EXPECT_FALSE(asked.empty());

        QStringList texts;
        for (const ReportPage& p : doc.pages) {
            texts << p.texts();
            for (const ReportItem& i : p.items) {
                if (i.kind == ReportItem::Kind::Barcode) {
                    EXPECT_TRUE(i.barcode->error.isEmpty()) << i.barcode->error.toStdString();
                }
            }
        }
        const QString all = texts.join(QLatin1Char('\n'));
        EXPECT_FALSE(all.contains(QLatin1Char('['))) << all.toStdString(); // every expression resolved
        for (const QString& name : asked) {
            if (name != u"条码") {
                EXPECT_TRUE(all.contains(QStringLiteral("值") + name))
                    << "variable not printed: " << name.toStdString();
            }
        }
        if (hasLines) {
            for (const QString& product : delivered::productNames()) {
                EXPECT_TRUE(all.contains(product)) << product.toStdString();
            }
        }
        if (k.groupKey) {
            EXPECT_TRUE(all.contains(QStringLiteral("DH000001")));
            EXPECT_TRUE(all.contains(QStringLiteral("DH000002")));
        }

        // Printed (to a PDF file standing in for the printer), the text is there.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = dir.filePath(file + QStringLiteral(".pdf"));
        printer.setOutputFileName(pdf);
        ASSERT_TRUE(r.print(printer));
        const QString printed = pdfText(pdf);
        const QString expectedText = hasLines ? delivered::productNames()[0] : QStringLiteral("值品名");
        EXPECT_TRUE(printed.contains(expectedText)) << printed.toStdString();
    }
}

// One code on the sheets, read at one resolution (dots per inch), per test.
class LabelScanTest : public ReportTemplatesTest, public testing::WithParamInterface<std::tuple<int, SampleBarcode>> {};

TEST_P(LabelScanTest, EveryLabelsCodeScansFromThePrintedSheet) {
    const auto& [dpi, sample] = GetParam();
    const char* const code = sample.code;
    QTemporaryDir dir;
    QStringList withBarcodes;
    for (const Kind& k : kinds()) {
        const QString file = QString::fromUtf8(k.file);
        Report r;
        ASSERT_TRUE(r.loadFromData(file)) << r.errorString().toStdString();
        if (!holdsBarcode(r.reportTemplate()))
            continue;
        withBarcodes << file;
        SCOPED_TRACE(k.file);
        const MemoryDataSet lines = sampleLines(k);
        if (!words(k.fields).isEmpty())
            r.addDataSet(lines);
        r.setVariables([&](const QString& name) -> std::optional<QString> {
            if (name == u"条码")
                return QString::fromLatin1(code);
            return QStringLiteral("值") + name;
        });
        const ReportDocument& doc = r.prepare();
        ASSERT_FALSE(doc.isEmpty());

        // Nothing else on the sheet comes into a barcode's box, which holds its quiet zones.
        int codes = 0;
        for (const ReportPage& page : doc.pages)
            for (const ReportItem& b : page.items) {
                if (b.kind != ReportItem::Kind::Barcode)
                    continue;
                ++codes;
                ASSERT_TRUE(b.barcode->error.isEmpty()) << b.barcode->error.toStdString();
                for (const ReportItem& o : page.items)
                    if (&o != &b)
                        for (const QRectF& m : marks(o)) {
                            const QRectF overlap = m.intersected(b.rect);
                            EXPECT_FALSE(overlap.width() > 0.01 && overlap.height() > 0.01)
                                << o.name.toStdString() << " on " << b.name.toStdString();
                        }
            }
        ASSERT_GT(codes, 0);

        if (dpi == 150 && sample.not150 && file == QString::fromUtf8(sample.not150))
            continue;

        // Printed to PDF as the program prints, then read as a printer of dpi
        // prints it: each label's code, on its own, scans.
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        ASSERT_TRUE(r.savePdf(pdf));
        const std::vector<QImage> sheets = rasterisePdf(pdf, dpi);
        ASSERT_EQ(sheets.size(), doc.pages.size());
        const double px = dpi / 96.0;
        int unread = 0;
        for (size_t n = 0; n < sheets.size(); ++n)
            for (const ReportItem& b : doc.pages[n].items) {
                if (b.kind != ReportItem::Kind::Barcode)
                    continue;
                const QRectF around = surroundings(doc.pages[n], b);
                const QImage label = sheets[n].copy(QRectF(around.topLeft() * px, around.size() * px).toRect());
                const std::vector<ScannedCode> read = scanBarcodes(label);
                if (read.size() != 1 || read[0].data != QString::fromLatin1(code))
                    ++unread;
            }
        EXPECT_EQ(unread, 0) << "of " << codes << " codes";
    }
    EXPECT_TRUE(withBarcodes.contains(QStringLiteral("商品标签.fr3")));
    EXPECT_TRUE(withBarcodes.contains(QStringLiteral("条码模板.fr3")));
}

INSTANTIATE_TEST_SUITE_P(Sheets, LabelScanTest,
                         testing::Combine(testing::Values(150, 203, 300, 600), testing::ValuesIn(SampleBarcodes)),
                         [](const testing::TestParamInfo<LabelScanTest::ParamType>& i) {
                             std::string name =
                                 std::to_string(std::get<0>(i.param)) + "dpi_" + std::get<1>(i.param).code;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });
