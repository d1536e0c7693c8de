// Damaged and hostile templates (the files of data/report/): numbers beyond the integer
// range, aggregates inside aggregates, unbounded format widths, variables that name each
// other, expressions nested without end, endless pages of many rows, barcodes, wrapped
// texts and texts that change script at every character on every row, bands whose links
// come back to them, pictures beyond their bound or lying about it, pictures on many
// rows, at 16 bits a channel or linked to files that are none, elements of very many
// attributes each give a defined result, within bounded time and memory.
#include "platform/report/MemoryDataSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/TextMeasure.h"
#include "support/DeepPng.h"
#include "support/MemosTemplate.h"
#include "support/OneLineTemplate.h"
#include "support/ProgressiveJpeg.h"
#include "support/PromptFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace report;

namespace {

QString dataFile(const char* name) {
    return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/data/report/") +
           QString::fromUtf8(name);
}

// A template the program delivers (data/ of the source tree).
QString deliveredTemplate(const char* name) {
    return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/../../data/") +
           QString::fromUtf8(name);
}

QStringList texts(const ReportDocument& doc) {
    QStringList out;
    for (const ReportPage& p : doc.pages)
        out << p.texts();
    return out;
}

// A template of the given bands on one page.
QByteArray bandsTemplate(const QString& bands) {
    return QStringLiteral("<TfrxReport><TfrxReportPage>%1</TfrxReportPage></TfrxReport>").arg(bands).toUtf8();
}

// A picture's property data in a template: the graphic's class name, then its bytes.
QString propdata(const QByteArray& className, const QByteArray& graphic) {
    return QString::fromLatin1((QByteArray(1, char(className.size())) + className + graphic).toHex().toUpper());
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray png(int width, int height, QColor color = Qt::white) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return png(image);
}

// A GIF whose logical screen is screen, holding one image of one pixel at its corner.
QByteArray gif(QSize screen) {
    QByteArray g("GIF89a");
    auto word = [&](int v) {
        g += char(v & 0xFF);
        g += char(v >> 8 & 0xFF);
    };
    word(screen.width());
    word(screen.height());
    g += QByteArray("\x80\0\0\0\0\0\xFF\xFF\xFF", 9); // a global colour table of two
    g += ',';
    for (int v : {0, 0, 1, 1})
        word(v);
    g += QByteArray("\0\x02\x02\x44\x01\0;", 8); // the pixel's codes, the end
    return g;
}

// A band of pictures on rows of its own: RowCount rows of the given pictures side by side.
QByteArray picturesTemplate(const QStringList& propdatas, int rows) {
    QString objects;
    for (qsizetype i = 0; i < propdatas.size(); ++i)
        objects +=
            QStringLiteral(R"(<TfrxPictureView Name="P%1" Left="%2" Width="10" Height="10" Picture.Propdata="%3"/>)")
                .arg(i)
                .arg(i * 10)
                .arg(propdatas[i]);
    return bandsTemplate(QStringLiteral(R"(<TfrxMasterData Name="M" Height="10" RowCount="%1">%2</TfrxMasterData>)")
                             .arg(rows)
                             .arg(objects));
}

// A device that keeps what pages hand it for their pictures: the pixmaps drawn, by their
// cache keys, and the images drawn. Qt's print preview converts each image drawn into a
// pixmap of its own and keeps that with its page; a pixmap drawn it keeps by reference.
class PictureRecorder : public QPaintDevice {
public:
    std::vector<qint64> pixmaps;
    int images = 0;

    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 100000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 100000 * 254 / 960;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 96; // dots per inch
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(PictureRecorder& device) : QPaintEngine(AllFeatures), m_device(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap& pm, const QRectF&) override {
            m_device.pixmaps.push_back(pm.cacheKey());
        }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
            ++m_device.images;
        }
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem&) override {}
        Type type() const override { return User; }

    private:
        PictureRecorder& m_device;
    };
    mutable Engine m_engine{*const_cast<PictureRecorder*>(this)};
};

// The picture items of a document, in the order placed.
std::vector<const ReportItem*> pictureItems(const ReportDocument& doc) {
    std::vector<const ReportItem*> out;
    for (const ReportPage& p : doc.pages)
        for (const ReportItem& i : p.items)
            if (i.kind == ReportItem::Kind::Image && i.picture)
                out.push_back(&i);
    return out;
}

// The bytes this process has read so far, as Linux counts them (/proc/self/io).
qint64 bytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (io.open(QIODevice::ReadOnly))
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("rchar:"))
                return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Opens a FIFO for writing if the test still runs after a while, so that a reader waiting in
// opening it goes on (and the test fails, saying so) instead of hanging; a reader that never
// opened it leaves nothing to open.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString& path) : m_path(QFile::encodeName(path)), m_thread([this] { watch(); }) {}
    ~FifoWatchdog() { stop(); }
    void stop() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_woken.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool fired() const { return m_fired; }

private:
    void watch() {
        std::unique_lock lock(m_mutex);
        while (!m_woken.wait_for(lock, std::chrono::seconds(10), [this] { return m_done; }))
            if (const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK); fd >= 0) {
                m_fired = true;
                ::close(fd);
            }
    }
    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_woken;
    bool m_done = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

// Bounds the process's address space to what it holds now and `more` while it lives, so that a
// read without end ends in std::bad_alloc there rather than at the machine's memory.
class AddressSpaceBound {
public:
    explicit AddressSpaceBound(qint64 more) {
        ::getrlimit(RLIMIT_AS, &m_before);
        QFile status(QStringLiteral("/proc/self/status"));
        qint64 held = 0;
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:"))
                    held = line.mid(7).trimmed().split(' ').value(0).toLongLong() << 10;
        rlimit bound = m_before;
        bound.rlim_cur = rlim_t(held + more);
        if (held > 0 && bound.rlim_cur < m_before.rlim_max)
            ::setrlimit(RLIMIT_AS, &bound);
    }
    ~AddressSpaceBound() { ::setrlimit(RLIMIT_AS, &m_before); }

private:
    rlimit m_before{};
};

// Template variables that make a text of 65,536 letters: name1 holds the sixteen given, and each
// of name2 to name7 joins four of the one before.
QString variablesOf64k(const QString& name, const QString& sixteen) {
    QString out = QStringLiteral(R"(<item Name="%1" Value="'%2'"/>)").arg(name + QLatin1Char('1'), sixteen);
    for (int i = 2; i <= 7; ++i)
        out += QStringLiteral(R"(<item Name="%1%2" Value="%3"/>)")
                   .arg(name)
                   .arg(i)
                   .arg(QStringLiteral("&lt;%1%2&gt;")
                            .arg(name)
                            .arg(i - 1)
                            .repeated(4)
                            .replace(QStringLiteral("&gt;&lt;"), QStringLiteral("&gt; + &lt;")));
    return out;
}

class ReportHostileTest : public PromptFixture {
protected:
    void SetUp() override {
        PromptFixture::SetUp();
        for (double quantity : {1.0, 2.0, 3.0})
            lines.addRow({quantity});
        report.addDataSet(lines);
        report.setVariables([](const QString& name) -> std::optional<QString> {
            if (name == u"单号")
                return QStringLiteral("XS000001");
            return std::nullopt;
        });
    }
    void load(const char* file) {
        ASSERT_TRUE(QFileInfo::exists(dataFile(file))) << file;
        ASSERT_TRUE(report.loadFromFile(dataFile(file))) << file;
    }

    MemoryDataSet lines{{QStringLiteral("数量")}};
    Report report;
};

} // namespace

// What each file prints: an operand or argument beyond the 64-bit range has no result
// (prints empty, as 7 mod 0 does) and never a wrong integer; a width or precision beyond
// the bound likewise (a display format keeps the plain text); an aggregate inside
// another's arguments does not parse and prints as written; variables that name each
// other many times print their value at once, a text grown too long has no result, and
// a variable that comes back to itself is empty there.
TEST_F(ReportHostileTest, EachTemplatePrintsItsDefinedTexts) {
    struct Case {
        const char* file;
        QStringList texts;
    };
    const Case cases[] = {
        {"div_mod_beyond_range.fr3", {"", "", "", "", "0", "-3", "-1", "-7", ""}},
        {"integer_arguments_beyond_range.fr3", {"", "", "bcd", "", "-7", "", "-3"}},
        {"format_width_beyond_bound.fr3", {"", "", "", "   42", "2.00  |", "7"}},
        {"nested_aggregates.fr3",
         {"1", "2", "3", R"([COUNT(SUM(<SalesMainDB."数量">))])", "[AVG(1, COUNT())]", "[SUM(1, 2, COUNT())]", "6 3",
          "3"}},
        {"variables_naming_each_other.fr3", {"21870000000 24300"}},
        {"variables_joining_texts.fr3", {"|2000"}},
        {"variable_naming_itself.fr3", {"1|2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        load(c.file);
        EXPECT_EQ(texts(report.prepare()), c.texts);
    }
}

// Numbers of the file beyond an int, or no numbers at all, are bounded before they are
// converted: counts to their caps, sizes to the largest sheet, reals to a million.
TEST_F(ReportHostileTest, NumbersOfTheFileAreBoundedBeforeTheyAreConverted) {
    load("attributes_beyond_int.fr3");
    const ReportTemplate& t = report.reportTemplate();
    EXPECT_EQ(t.copies, 99);
    ASSERT_EQ(t.pages.size(), 1u);
    const TemplatePage& page = t.pages[0];
    EXPECT_EQ(page.paperWidth, 210); // 1e400 is no number: A4 stays
    EXPECT_EQ(page.paperHeight, 10); // -1e50: the smallest sheet
    EXPECT_EQ(page.leftMargin, 10);  // nan: the default
    EXPECT_EQ(page.topMargin, 1e6);  // inf
    ASSERT_EQ(page.bands.size(), 2u);
    EXPECT_EQ(page.bands[0].rowCount, 100000);
    EXPECT_EQ(page.bands[0].columns, 50);
    EXPECT_EQ(page.bands[1].rowCount, 0);
    EXPECT_EQ(page.bands[1].columns, 1);
    EXPECT_EQ(page.bands[1].height, 1e6);
}

// An endless page of 100,000 rows breaks where the largest sheet ends: every page holds
// on a preview and a printer, starts with its page header, and the rows run on in order.
TEST_F(ReportHostileTest, AnEndlessPageBreaksAtTheLargestSheet) {
    load("endless_page_100000_rows.fr3");
    const ReportDocument& doc = report.prepare();
    ASSERT_GT(doc.pages.size(), 1u);
    const double largest = TemplatePage::MaxPaperMm * UnitsPerMm;
    int row = 0;
    bool inOrder = true;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        const ReportPage& page = doc.pages[p];
        EXPECT_LE(page.size.height(), largest + 0.01) << "page " << p + 1;
        if (p + 1 < doc.pages.size()) { // full pages end within a row of the sheet's foot
            EXPECT_GT(page.size.height(), largest - 10 - 0.01) << "page " << p + 1;
        }
        const QStringList t = page.texts();
        ASSERT_FALSE(t.isEmpty());
        EXPECT_EQ(t.front(), QStringLiteral("第%1页").arg(p + 1));
        for (qsizetype i = 1; i < t.size(); ++i)
            inOrder = inOrder && t[i] == QString::number(++row);
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(row, 100000);

    // A receipt of a few rows stays one page as tall as what it holds.
    ASSERT_TRUE(report.loadFromXml(QStringLiteral(R"(<TfrxReport>
  <TfrxReportPage PaperWidth="80" PaperHeight="100" EndlessHeight="True">
    <TfrxMasterData Name="MasterData1" Height="10" Width="280" RowCount="3">
      <TfrxMemoView Name="Row" Width="280" Height="10" Text="[Line#]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)")
                                       .toUtf8()));
    const ReportDocument& receipt = report.prepare();
    ASSERT_EQ(receipt.pages.size(), 1u);
    EXPECT_NEAR(receipt.pages[0].size.height(), 20 * UnitsPerMm + 30, 0.01);
    EXPECT_EQ(receipt.pages[0].texts(), QStringList({"1", "2", "3"}));
}

// A page and a report hold a bounded number of objects and characters of text: rows of
// no height go on to a new page when a page is full of objects, rows of long texts when it
// is full of text, and the report stops within a row of its bounds, its rows in order.
TEST_F(ReportHostileTest, PagesAndReportsHoldBoundedObjectsAndText) {
    struct Case {
        const char* file;
        int itemsPerRow;
        int textPerRow; // at most
    };
    const Case cases[] = {
        {"rows_of_no_height_100000.fr3", 20, 20 * 6},
        {"long_texts_4000_rows.fr3", 1, 4096 + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        load(c.file);
        const ReportDocument& doc = report.prepare();
        ASSERT_GT(doc.pages.size(), 1u);
        qsizetype items = 0, text = 0;
        int rows = 0;
        bool inOrder = true;
        for (const ReportPage& page : doc.pages) {
            qsizetype pageText = 0;
            for (const ReportItem& i : page.items) {
                pageText += i.text.size();
                if (items++ % c.itemsPerRow == 0)
                    ++rows;
                inOrder = inOrder && i.text.section(QLatin1Char(' '), 0, 0) == QString::number(rows);
            }
            EXPECT_LE(page.items.size(), size_t(ReportRenderer::MaxPageItems));
            EXPECT_LE(pageText, ReportRenderer::MaxPageText);
            text += pageText;
        }
        EXPECT_TRUE(inOrder);
        EXPECT_LE(items, ReportRenderer::MaxItems);
        EXPECT_LE(text, ReportRenderer::MaxText);
        EXPECT_TRUE(items > ReportRenderer::MaxItems - c.itemsPerRow || text > ReportRenderer::MaxText - c.textPerRow)
            << items << " items, " << text << " characters";
    }
}

// No page holds more objects than a page may, whatever holds them: bands of many objects go to
// pages of their own, a row of columns ends where the page is full, the rows leave room for the
// page footer, and objects that no page can hold (one band of them, a band and its child, the
// page's own) cut the report before them, its pages till then shown with the message of a
// report cut.
TEST_F(ReportHostileTest, APageHoldsNoMoreObjectsThanItMay) {
    const int max = ReportRenderer::MaxPageItems;
    struct Case {
        const char* what;
        QByteArray xml;
        bool cut;
        int memos; // placed, when not cut
        int pages;
    };
    const QByteArray rows3 = "TfrxMasterData Height=\"1\" RowCount=\"3\"";
    // More objects than a page holds, all hidden, then ten shown: only the shown ones count.
    QByteArray hiddenFirst = "<TfrxReport><TfrxReportPage><" + rows3 + ">";
    for (int i = 0; i <= max; ++i)
        hiddenFirst += R"(<TfrxMemoView Visible="False" Width="40" Height="16" Text="h"/>)";
    for (int i = 0; i < 10; ++i)
        hiddenFirst += R"(<TfrxMemoView Left="8" Top="2" Width="40" Height="16" Text="a"/>)";
    hiddenFirst += "</TfrxMasterData></TfrxReportPage></TfrxReport>";
    const Case cases[] = {
        {"a report title of more than a page holds",
         memosTemplate({{"TfrxReportTitle Height=\"20\"", max + 1}, {rows3, 10}}), true, 0, 1},
        {"a title and its child, more together",
         memosTemplate({{"TfrxReportTitle Height=\"20\" Child=\"C\"", max / 2 + 1},
                        {"TfrxChild Name=\"C\" Top=\"30\" Height=\"20\"", max / 2}}),
         true, 0, 1},
        {"the page's own objects", memosTemplate({{{}, max + 1}, {rows3, 10}}), true, 0, 1},
        {"a band of nearly a page's on each row", memosTemplate({{rows3, max - 1}}), false, 3 * (max - 1), 3},
        {"three columns of 8,000 on 4 rows",
         memosTemplate({{"TfrxMasterData Height=\"1\" RowCount=\"4\" Columns=\"3\" ColumnWidth=\"50\"", 8000}}), false,
         4 * 8000, 2},
        {"rows of 6,000 above a page footer of 5,000",
         memosTemplate({{"TfrxMasterData Height=\"1\" RowCount=\"4\"", 6000},
                        {"TfrxPageFooter Top=\"100\" Height=\"20\"", 5000}}),
         false, 4 * 6000 + 2 * 5000, 2},
        {"a band of more hidden objects than a page holds", hiddenFirst, false, 3 * 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(report.loadFromXml(c.xml, QStringLiteral("wide.fr3")));
        const ReportDocument& doc = report.prepare();
        EXPECT_EQ(doc.cut, c.cut);
        EXPECT_EQ(doc.pages.size(), size_t(c.pages));
        size_t memos = 0;
        for (const ReportPage& page : doc.pages) {
            EXPECT_LE(page.items.size(), size_t(max));
            memos += page.items.size();
        }
        if (!c.cut) {
            EXPECT_EQ(memos, size_t(c.memos));
        }
    }
    ASSERT_TRUE(report.loadFromXml(cases[0].xml, QStringLiteral("wide.fr3")));
    prompt.expectMessage(QStringLiteral("报表内容太多，只列出了前1页。请缩小查询范围后再试。"));
    prompt.answerExec(0, QStringLiteral("预览"));
    report.preview();
    EXPECT_TRUE(report.document().cut);
}

// Bands and expressions that place nothing still take their steps: forty empty groups
// that change on each of 100,000 rows stop the layout once it has taken its steps (some
// 120 a row), the rows printed till then in order.
TEST_F(ReportHostileTest, ALayoutStopsAfterItsSteps) {
    load("empty_groups_100000_rows.fr3");
    const QStringList t = texts(report.prepare());
    EXPECT_LT(t.size(), 100000);
    EXPECT_GT(t.size(), ReportRenderer::MaxSteps / 200);
    bool inOrder = true;
    for (qsizetype i = 0; i < t.size(); ++i)
        inOrder = inOrder && t[i] == QString::number(i + 1);
    EXPECT_TRUE(inOrder);
}

// Expressions nested beyond any layout's (brackets, signs, operators in a row) do not
// parse and print as written, instead of running the stack out while they are read,
// evaluated or freed.
TEST_F(ReportHostileTest, ExpressionsNestedWithoutEndPrintAsWritten) {
    const int n = 100000;
    const QString inputs[] = {
        QStringLiteral("[%1 1%2]").arg(QString(n, QLatin1Char('(')), QString(n, QLatin1Char(')'))),
        QStringLiteral("[%1 1]").arg(QString(n, QLatin1Char('-'))),
        QStringLiteral("[1%1]").arg(QStringLiteral(" + 1").repeated(n)),
        QStringLiteral("[IIF(1, %1 2%2]").arg(QStringLiteral("IIF(1, ").repeated(n), QString(n + 1, QLatin1Char(')'))),
    };
    for (const QString& text : inputs) {
        ASSERT_TRUE(report.loadFromXml(oneLineTemplate(text), QStringLiteral("deep.fr3")));
        EXPECT_EQ(texts(report.prepare()), QStringList{text}) << text.left(40).toStdString();
    }
    // Within the bound they are expressions as any other.
    for (const auto& [text, result] :
         {std::pair{QStringLiteral("[((((((2))))))]"), QStringLiteral("2")},
          std::pair{QStringLiteral("[1%1]").arg(QStringLiteral(" + 1").repeated(200)), QStringLiteral("201")}}) {
        ASSERT_TRUE(report.loadFromXml(oneLineTemplate(text)));
        EXPECT_EQ(texts(report.prepare()), QStringList{result});
    }
}

// The bounds leave a shop's long listings whole: 55,000 lines of the delivered daily sales
// report (a busy shop's quarter, some 2,500 pages) in sales of three lines, their names in
// Chinese and Latin letters, are laid out to the last. A report cut at a bound shows the
// pages it holds and says so before its preview.
TEST_F(ReportHostileTest, ALongListingIsWholeAndACutReportSaysSo) {
    ASSERT_TRUE(report.loadFromFile(deliveredTemplate("销售日报表.fr3")));
    MemoryDataSet sales{{QStringLiteral("销售记录表.单号"), QStringLiteral("日期"), QStringLiteral("品名"),
                         QStringLiteral("数量"), QStringLiteral("实价"), QStringLiteral("实收总额")}};
    const int lines = 55000;
    for (int i = 1; i <= lines; ++i)
        sales.addRow({QStringLiteral("XS%1").arg((i + 2) / 3, 6, 10, QLatin1Char('0')), QStringLiteral("2024-03-05"),
                      QStringLiteral("测试品%1号Cola可乐").arg(i), 2, 11.5, 115});
    report.addDataSet(sales);
    const ReportDocument& whole = report.prepare();
    EXPECT_FALSE(whole.cut);
    const QStringList t = texts(whole);
    EXPECT_TRUE(t.contains(QStringLiteral("测试品%1号Cola可乐").arg(lines)));
    EXPECT_EQ(t.filter(QStringLiteral("测试品")).size(), lines);

    load("rows_of_no_height_100000.fr3");
    const size_t pages = report.prepare().pages.size();
    ASSERT_TRUE(report.document().cut);
    prompt.expectMessage(QStringLiteral("报表内容太多，只列出了前%1页。请缩小查询范围后再试。").arg(pages));
    prompt.answerExec(0, QStringLiteral("预览"));
    report.preview();
    EXPECT_EQ(report.document().pages.size(), pages);
}

// A barcode on every row: the one symbol of the same data is encoded once and every item
// shares its shape; its bars count toward the lines a page and a report may hold, so the
// report stops within a code of its bound instead of keeping thousands of bars a row.
TEST_F(ReportHostileTest, ABarcodeOnEveryRowIsEncodedOnceAndItsBarsAreBounded) {
    load("barcode_on_every_row_100000.fr3");
    const ReportDocument& doc = report.prepare();
    EXPECT_TRUE(doc.cut);
    const ReportBarcode* shape = nullptr;
    qint64 bars = 0;
    for (const ReportPage& page : doc.pages) {
        qint64 pageBars = 0;
        for (const ReportItem& i : page.items) {
            ASSERT_EQ(i.kind, ReportItem::Kind::Barcode);
            ASSERT_TRUE(i.barcode);
            if (!shape)
                shape = i.barcode.get();
            EXPECT_EQ(i.barcode.get(), shape);
            pageBars += qsizetype(i.barcode->bars.size());
        }
        EXPECT_LE(pageBars, ReportRenderer::MaxPageLines);
        bars += pageBars;
    }
    ASSERT_TRUE(shape);
    EXPECT_TRUE(shape->error.isEmpty()) << shape->error.toStdString();
    EXPECT_GT(shape->bars.size(), 7000u); // a QR code of 7,000 digits
    EXPECT_LE(bars, ReportRenderer::MaxLines);
    EXPECT_GT(bars, ReportRenderer::MaxLines - qsizetype(shape->bars.size()));
}

// Barcodes of another data on every row are each encoded, and what encoding a large one
// takes counts toward the layout's steps: the report stops long before their bars would
// stop it (some 300 codes of 3,000 digits), the codes till then in order and readable.
TEST_F(ReportHostileTest, EncodingBarcodesTakesTheLayoutsSteps) {
    load("barcodes_of_distinct_data_100000.fr3");
    const ReportDocument& doc = report.prepare();
    EXPECT_TRUE(doc.cut);
    int codes = 0;
    for (const ReportPage& page : doc.pages)
        for (const ReportItem& i : page.items) {
            ++codes;
            EXPECT_TRUE(i.text.startsWith(QString::number(codes))) << codes;
            ASSERT_TRUE(i.barcode);
            EXPECT_TRUE(i.barcode->error.isEmpty()) << i.barcode->error.toStdString();
        }
    EXPECT_GT(codes, 10);
    EXPECT_LT(codes, 100);
}

// A text of 12,288 characters wrapped one to a line grows its memo no taller than the
// sheet and a line (what lies below a sheet's foot no page shows), the text itself kept
// whole; the report stops at the characters it may hold.
TEST_F(ReportHostileTest, AWrappedTextGrowsNoTallerThanItsSheet) {
    load("wrapped_text_1000_rows.fr3");
    const ReportDocument& doc = report.prepare();
    EXPECT_TRUE(doc.cut);
    qsizetype text = 0;
    int memos = 0;
    for (const ReportPage& page : doc.pages)
        for (const ReportItem& i : page.items) {
            ++memos;
            EXPECT_EQ(i.text.size(), 12288);
            EXPECT_GT(i.rect.height(), 250 * UnitsPerMm);
            EXPECT_LE(i.rect.height(), 297 * UnitsPerMm + 20); // and the line that reaches its foot
            text += i.text.size();
        }
    EXPECT_EQ(memos, int(ReportRenderer::MaxText / 12288));
    EXPECT_LE(text, ReportRenderer::MaxText);
}

// Fifty narrow memos of twenty characters, one to a line, on every row: a row draws 1,000
// lines of text, and the report stops at the lines it may hold, well before its objects
// or characters would stop it, each memo grown to its twenty lines.
TEST_F(ReportHostileTest, AReportStopsAtTheLinesItMayHold) {
    load("wrapped_lines_100000_rows.fr3");
    const ReportDocument& doc = report.prepare();
    EXPECT_TRUE(doc.cut);
    qsizetype memos = 0, text = 0;
    double shortest = 1e9;
    for (const ReportPage& page : doc.pages)
        for (const ReportItem& i : page.items) {
            ++memos;
            text += i.text.size();
            shortest = qMin(shortest, i.rect.height());
        }
    EXPECT_EQ(memos, ReportRenderer::MaxLines / 1000 * 50);
    EXPECT_LT(text, ReportRenderer::MaxText / 2);
    EXPECT_GT(shortest, 19 * 10.0); // twenty lines of a 10 pt font
}

// A text that changes script at every character is shaped and drawn a run at a time, and its
// runs count toward what a page and a report may hold: 300 rows of 12,288 characters
// alternating Latin and Chinese stop at the runs, each text whole and the rows in order, and
// the report says so; the same rows in one script are laid out to the last.
TEST_F(ReportHostileTest, TextsAreBoundedByTheRunsTheyAreLaidOutIn) {
    QFile file(dataFile("scripts_alternating_1000_rows.fr3"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString alternating = QString::fromUtf8(file.readAll())
                                    .replace(QStringLiteral("RowCount=\"1000\""), QStringLiteral("RowCount=\"300\""));
    const QString oneScript =
        QString(alternating)
            .replace(QStringLiteral("'a字b字c字d字e字f字g字h字'"), QStringLiteral("'abcdefghabcdefgh'"));
    ASSERT_NE(oneScript, alternating);
    const struct {
        QString xml;
        bool cut;
        int memos;
    } cases[] = {
        {alternating, true, int(ReportRenderer::MaxRuns / 12287)}, // 12,288 runs a text
        {oneScript, false, 300},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(report.loadFromXml(c.xml.toUtf8(), QStringLiteral("scripts.fr3")));
        const ReportDocument& doc = report.prepare();
        EXPECT_EQ(doc.cut, c.cut);
        TextMeasure measure;
        int memos = 0;
        qint64 runs = 0;
        for (const ReportPage& page : doc.pages) {
            qint64 pageRuns = 0;
            for (const ReportItem& i : page.items) {
                ++memos;
                EXPECT_TRUE(i.text.startsWith(QString::number(memos) + u'a')) << memos;
                EXPECT_EQ(i.text.size(), QString::number(memos).size() + 12288);
                pageRuns += measure.runs(i.text, i.font) - 1;
            }
            EXPECT_LE(pageRuns, ReportRenderer::MaxPageRuns);
            runs += pageRuns;
        }
        EXPECT_EQ(memos, c.memos);
        EXPECT_LE(runs, ReportRenderer::MaxRuns);
    }
    ASSERT_TRUE(report.loadFromXml(alternating.toUtf8(), QStringLiteral("scripts.fr3")));
    const size_t pages = report.prepare().pages.size();
    prompt.expectMessage(QStringLiteral("报表内容太多，只列出了前%1页。请缩小查询范围后再试。").arg(pages));
    prompt.answerExec(0, QStringLiteral("预览"));
    report.preview();
    EXPECT_EQ(report.document().pages.size(), pages);
}

// What an expression's functions do counts toward the layout's steps: a balanced sum of 4,096
// changes of case of 65,536 letters (one expression of 132 KB) stops the report in its first row,
// with its message, and 256 of them a row stop it after the rows its steps hold, each printed
// whole; a search of 32,768 letters in 65,536 is linear and prints on every row of 20.
TEST_F(ReportHostileTest, WhatAnExpressionsFunctionsDoCountsTowardTheSteps) {
    std::function<QString(int)> sum = [&](int n) {
        return n == 1 ? QStringLiteral("Length(LowerCase(&lt;V7&gt;))") : QStringLiteral("(%1 + %1)").arg(sum(n / 2));
    };
    const QByteArray balanced = QStringLiteral(R"(<TfrxReport><Variables>%1</Variables><TfrxReportPage>)"
                                               R"(<TfrxMasterData Name="M" Height="10" RowCount="3">)"
                                               R"(<TfrxMemoView Width="100" Height="10" Text="[%2]"/>)"
                                               R"(</TfrxMasterData></TfrxReportPage></TfrxReport>)")
                                    .arg(variablesOf64k(QStringLiteral("V"), QString(16, QLatin1Char('a'))), sum(4096))
                                    .toUtf8();
    ASSERT_GT(balanced.size(), 130'000);
    ASSERT_TRUE(report.loadFromXml(balanced, QStringLiteral("balanced.fr3")));
    const ReportDocument& doc = report.prepare();
    EXPECT_TRUE(doc.cut);
    EXPECT_EQ(texts(doc), QStringList());
    prompt.expectMessage(QStringLiteral("报表内容太多，只列出了前%1页。请缩小查询范围后再试。").arg(doc.pages.size()));
    prompt.answerExec(0, QStringLiteral("预览"));
    report.preview();

    load("lowercase_of_64k_256_times_a_row.fr3");
    const QStringList rows = texts(report.prepare());
    EXPECT_TRUE(report.document().cut);
    const qint64 rowWork = 256 * 65536 * ReportExpression::Work::Converted;
    EXPECT_EQ(rows.size(), ReportRenderer::MaxSteps * ReportRenderer::WorkPerStep / rowWork);
    for (const QString& row : rows)
        EXPECT_EQ(row, QStringLiteral("1048576").repeated(16));

    load("pos_of_32k_in_64k_20_rows.fr3");
    EXPECT_EQ(texts(report.prepare()), QStringList(20, QStringLiteral("0")));
    EXPECT_FALSE(report.document().cut);
}

// The texts of objects count toward the report's characters as their expressions are worked
// out: a memo of 20,000 expressions that each give a text of 65,536 letters, a band of 200 memos
// of 100 of them (each its own text) and a page of such memos cut the report, with its message,
// within 1 GB (joined whole first, the memo's 1.3 billion characters took 20 s and 2.6 GB).
TEST_F(ReportHostileTest, TextsCountAsTheirExpressionsAreWorkedOut) {
    const QString variable = QStringLiteral(R"(<item Name="V" Value="'%1'"/>)").arg(QString(65536, QLatin1Char('a')));
    auto memos = [](int count, int expressions) {
        QString out;
        for (int i = 0; i < count; ++i)
            out += QStringLiteral(R"(<TfrxMemoView Width="100" Height="10" Text="%1%2"/>)")
                       .arg(i)
                       .arg(QStringLiteral("[&lt;V&gt;]").repeated(expressions));
        return out;
    };
    const QString layouts[] = {
        QStringLiteral(R"(<TfrxMasterData Name="M" Height="10" RowCount="1">%1</TfrxMasterData>)").arg(memos(1, 20000)),
        QStringLiteral(R"(<TfrxMasterData Name="M" Height="10" RowCount="1">%1</TfrxMasterData>)").arg(memos(200, 100)),
        memos(200, 100),
    };
    for (const QString& layout : layouts) {
        SCOPED_TRACE(layout.left(60).toStdString());
        ASSERT_TRUE(report.loadFromXml(
            QStringLiteral("<TfrxReport><Variables>%1</Variables><TfrxReportPage>%2</TfrxReportPage></TfrxReport>")
                .arg(variable, layout)
                .toUtf8()));
        {
            AddressSpaceBound bound(qint64(1) << 30);
            report.prepare();
        }
        const ReportDocument& doc = report.document();
        EXPECT_TRUE(doc.cut);
        EXPECT_EQ(texts(doc), QStringList());
        prompt.expectMessage(
            QStringLiteral("报表内容太多，只列出了前%1页。请缩小查询范围后再试。").arg(doc.pages.size()));
        prompt.answerExec(0, QStringLiteral("预览"));
        report.preview();
    }
}

// A variable or a field is looked up by its names a character at a time: named by 100,000
// letters on each of 100,000 rows, they stop the report at its steps, which says so (counted as
// nothing, they took 12 s and 4 s, a million letters 121 s and 39 s).
TEST_F(ReportHostileTest, LongNamesCountTowardTheSteps) {
    const QString name(100000, QLatin1Char('x'));
    for (const QString& expression :
         {QStringLiteral("&lt;%1&gt;").arg(name), QStringLiteral("D.&quot;%1&quot;").arg(name)}) {
        SCOPED_TRACE(expression.left(20).toStdString());
        ASSERT_TRUE(report.loadFromXml(
            bandsTemplate(QStringLiteral(R"(<TfrxMasterData Name="M" Height="1" RowCount="100000">)"
                                         R"(<TfrxMemoView Width="100" Height="1" Text="[%1]"/></TfrxMasterData>)")
                              .arg(expression))));
        const ReportDocument& doc = report.prepare();
        EXPECT_TRUE(doc.cut);
        prompt.expectMessage(
            QStringLiteral("报表内容太多，只列出了前%1页。请缩小查询范围后再试。").arg(doc.pages.size()));
        prompt.answerExec(0, QStringLiteral("预览"));
        report.preview();
    }
}

// A character followed by a million combining marks (seven million in a narrow memo, built by
// variables) keeps thirty of them, as Unicode's stream-safe texts do, and the report holds it.
// Clusters of thirty marks on every row count their marks toward the runs: the report stops
// there, long before its characters would stop it, each text whole.
TEST_F(ReportHostileTest, AClusterKeepsThirtyMarksAndTheyCountTowardTheRuns) {
    const QString thirty = QLatin1Char('a') + QString(30, QChar(0x0301));
    for (const char* file : {"a_character_and_a_million_marks.fr3", "a_character_and_7_million_marks_narrow.fr3"}) {
        SCOPED_TRACE(file);
        load(file);
        EXPECT_EQ(texts(report.prepare()), QStringList{thirty});
        EXPECT_FALSE(report.document().cut);
    }

    const QString text = thirty.repeated(2048);
    ASSERT_TRUE(
        report.loadFromXml(bandsTemplate(QStringLiteral(R"(<TfrxMasterData Name="M" Height="10" RowCount="200">)"
                                                        R"(<TfrxMemoView Width="100" Height="10" Text="%1"/>)"
                                                        R"(</TfrxMasterData>)")
                                             .arg(text))));
    const ReportDocument& doc = report.prepare();
    EXPECT_TRUE(doc.cut);
    TextMeasure measure;
    int memos = 0;
    qint64 runs = 0;
    for (const ReportPage& page : doc.pages)
        for (const ReportItem& i : page.items) {
            ++memos;
            EXPECT_EQ(i.text, text);
            runs += measure.runs(i.text, i.font) - 1;
        }
    const qint64 textRuns = runs / qMax(1, memos);
    EXPECT_GE(textRuns, 2048 * 30 / TextMeasure::MarksPerRun);
    EXPECT_EQ(memos, ReportRenderer::MaxRuns / textRuns);
    EXPECT_LT(memos, ReportRenderer::MaxText / text.size());
}

// Pictures are bounded by the pixels they declare all together, before any is decoded:
// four of six million pixels are read and decoded; a small one beside two that declare
// sixteen million each (and hold no rows) make the template damaged, with its message.
TEST_F(ReportHostileTest, PicturesBeyondTheirBoundMakeTheTemplateDamaged) {
    load("pictures_within_bound.fr3");
    const std::vector<TemplateObject>& pictures = report.reportTemplate().pages.at(0).bands.at(0).objects;
    ASSERT_EQ(pictures.size(), 4u);
    for (const TemplateObject& o : pictures) {
        ASSERT_TRUE(o.picture);
        EXPECT_EQ(o.picture->size(), QSize(2500, 2400));
    }

    EXPECT_FALSE(report.loadFromFile(dataFile("pictures_beyond_bound.fr3")));
    EXPECT_TRUE(report.isDamaged());
    prompt.expectMessage(QStringLiteral("报表模板文件已损坏，无法使用：pictures_beyond_bound.fr3"));
    EXPECT_EQ(report.preview(), -1);
    EXPECT_TRUE(report.document().isEmpty());
}

// Child links that come back to a band they left would print it without end: a template
// that holds such a loop is damaged (and says where), whichever band its loop hangs from,
// and whether or not a band reaches it. A band's other links (header and footer, group
// header and footer, master and detail) follow the bands' order, one role each, and a
// child link names only a child band, so a child naming its own parent back links nothing.
// A long chain of children without a loop prints to its end.
TEST_F(ReportHostileTest, BandLinksThatComeBackMakeTheTemplateDamaged) {
    const QString loop = QStringLiteral(R"(<TfrxChild Name="C1" Height="9" Child="C2"/>)"
                                        R"(<TfrxChild Name="C2" Height="9" Child="C3"/>)"
                                        R"(<TfrxChild Name="C3" Height="9" Child="C1"/>)");
    const QString throughThree = QStringLiteral("子带互相引用：C1 → C2 → C3 → C1");
    struct Case {
        QString bands;
        QString why;
    };
    std::vector<Case> cases = {
        {QStringLiteral(R"(<TfrxChild Name="Self" Height="9" Child="self"/>)"),
         QStringLiteral("子带互相引用：Self → Self")},
        {loop, throughThree}, // no band reaches it
    };
    for (const char* kind :
         {"TfrxReportTitle", "TfrxPageHeader", "TfrxColumnHeader", "TfrxHeader", "TfrxGroupHeader", "TfrxMasterData",
          "TfrxDetailData", "TfrxGroupFooter", "TfrxFooter", "TfrxColumnFooter", "TfrxPageFooter", "TfrxReportSummary"})
        cases.push_back(
            {QStringLiteral(R"(<%1 Name="B" Height="9" RowCount="3" Child="C1"/>)").arg(kind) + loop, throughThree});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bands.toStdString());
        EXPECT_FALSE(report.loadFromXml(bandsTemplate(c.bands), QStringLiteral("loop.fr3")));
        EXPECT_EQ(report.errorString(), c.why);
    }
    // The fuzzer's file: a title whose child is A, A's child B, B's child A.
    EXPECT_FALSE(report.loadFromFile(dataFile("child_bands_naming_each_other.fr3")));
    EXPECT_EQ(report.errorString(), QStringLiteral("子带互相引用：A → B → A"));
    prompt.expectMessage(QStringLiteral("报表模板文件已损坏，无法使用：child_bands_naming_each_other.fr3"));
    EXPECT_EQ(report.preview(), -1);
    EXPECT_TRUE(report.document().isEmpty());

    // Each child names the band it hangs from: nothing links back, and every band prints once
    // in its place, the master's child after each of its rows.
    auto band = [](const char* kind, const char* name, const char* child, const char* extra = "") {
        return QStringLiteral(
                   R"(<%1 Name="%2" Height="9" Child="%3" %4><TfrxMemoView Width="50" Height="9" Text="%2"/></%1>)")
            .arg(QLatin1String(kind), QLatin1String(name), QLatin1String(child), QLatin1String(extra));
    };
    QString bands;
    for (const auto& [kind, name, extra] :
         {std::tuple{"TfrxReportTitle", "T", ""}, std::tuple{"TfrxHeader", "H", ""},
          std::tuple{"TfrxGroupHeader", "G", R"(Condition="1")"}, std::tuple{"TfrxMasterData", "M", R"(RowCount="2")"},
          std::tuple{"TfrxGroupFooter", "GF", ""}, std::tuple{"TfrxFooter", "F", ""},
          std::tuple{"TfrxReportSummary", "S", ""}}) {
        const QByteArray child = QByteArray("C") + name;
        bands += band(kind, name, child.constData(), extra) + band("TfrxChild", child.constData(), name);
    }
    ASSERT_TRUE(report.loadFromXml(bandsTemplate(bands))) << report.errorString().toStdString();
    EXPECT_EQ(texts(report.prepare()),
              QStringList({"T", "CT", "H", "CH", "G", "CG", "M", "CM", "M", "CM", "GF", "CGF", "F", "CF", "S", "CS"}));

    // 100,000 children one after another, the last one with a text.
    QString chain = QStringLiteral(R"(<TfrxReportTitle Name="T" Height="0" Child="C0"/>)");
    const int n = 100000;
    for (int i = 0; i < n; ++i)
        chain += QStringLiteral(R"(<TfrxChild Name="C%1" Child="C%2"/>)").arg(i).arg(i + 1);
    chain += band("TfrxChild", QByteArray("C" + QByteArray::number(n)).constData(), "");
    ASSERT_TRUE(report.loadFromXml(bandsTemplate(chain))) << report.errorString().toStdString();
    EXPECT_EQ(texts(report.prepare()), QStringList{QStringLiteral("C%1").arg(n)});
}

// Pictures count the pixels they decode to, whatever their headers say: a GIF decodes to its
// logical screen however small its image (the size Qt's reader gives), so a screen of 5,790
// pixels a side is beyond the bound alone, and one of 4,000 beside a picture of 9.3 million,
// while a small one is decoded to its screen's size.
TEST_F(ReportHostileTest, PicturesCountThePixelsTheyDecodeTo) {
    struct Case {
        QStringList pictures;
        QString why; // empty: the template loads
    };
    const Case cases[] = {
        {{propdata("TGIFImage", gif(QSize(5790, 5790)))}, QStringLiteral("图片共33524100像素，超过25000000像素")},
        {{propdata("TGIFImage", gif(QSize(4000, 4000))), propdata("TPngImage", png(3100, 3000))},
         QStringLiteral("图片共25300000像素，超过25000000像素")},
        {{propdata("TGIFImage", gif(QSize(300, 200))), propdata("TPngImage", png(3100, 3000))}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why.toStdString());
        const bool loaded = report.loadFromXml(picturesTemplate(c.pictures, 1), QStringLiteral("gif.fr3"));
        EXPECT_EQ(report.errorString(), c.why);
        EXPECT_EQ(loaded, c.why.isEmpty());
    }
    const std::vector<TemplateObject>& objects = report.reportTemplate().pages.at(0).bands.at(0).objects;
    ASSERT_EQ(objects.size(), 2u);
    ASSERT_TRUE(objects[0].picture);
    EXPECT_EQ(objects[0].picture->size(), QSize(300, 200));
    EXPECT_EQ(ReportPicture::declaredSize(gif(QSize(300, 200))), QSize(300, 200));

    // The fuzzer's file: eight GIFs of that screen in 1,455 bytes.
    EXPECT_FALSE(report.loadFromFile(dataFile("gif_screens_beyond_their_images.fr3")));
    prompt.expectMessage(QStringLiteral("报表模板文件已损坏，无法使用：gif_screens_beyond_their_images.fr3"));
    EXPECT_EQ(report.print(Report::PrintDialog::Never), false);

    // A picture decoded under what the bound leaves is refused past it, as it decodes.
    bool beyond = false;
    EXPECT_TRUE(ReportPicture::decode(png(100, 100), 9999, &beyond).isNull());
    EXPECT_TRUE(beyond);
    EXPECT_EQ(ReportPicture::decode(png(100, 100), 10000, &beyond).size(), QSize(100, 100));
    EXPECT_FALSE(beyond);
}

// A picture on every row is decoded once and every placement shares it, the template's, the
// data field's (one for each distinct value) and the file's (one for each file) alike; the
// pages hand a device that one picture's pixmap, which the print preview keeps by
// reference, never an image it would convert again for each placement.
TEST_F(ReportHostileTest, APictureOnManyRowsIsDecodedOnceAndShared) {
    load("picture_on_200_rows.fr3");
    const ReportDocument& doc = report.prepare();
    EXPECT_FALSE(doc.cut);
    const std::vector<const ReportItem*> items = pictureItems(doc);
    ASSERT_EQ(items.size(), 200u);
    const ReportPicture* picture = report.reportTemplate().pages.at(0).bands.at(0).objects.at(0).picture.get();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(1000, 1000));
    for (const ReportItem* i : items)
        EXPECT_EQ(i->picture.get(), picture);

    PictureRecorder device;
    for (const ReportPage& page : doc.pages) {
        QPainter p(&device);
        ReportPainter::paintPage(p, page, 12.5);
    }
    EXPECT_EQ(device.images, 0);
    ASSERT_EQ(device.pixmaps.size(), 200u);
    EXPECT_EQ(std::set<qint64>(device.pixmaps.begin(), device.pixmaps.end()).size(), 1u);
    EXPECT_EQ(device.pixmaps.front(), picture->pixmap().cacheKey());

    // Pictures of a data field and of files named by one.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& [name, color] : {std::pair{"a", Qt::red}, std::pair{"b", Qt::blue}}) {
        QFile f(QDir(folder.path()).filePath(QStringLiteral("%1.png").arg(QLatin1String(name))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png(20, 10, color));
    }
    MemoryDataSet rows{{QStringLiteral("图片"), QStringLiteral("文件")}, QStringLiteral("Pictures")};
    for (const auto& [color, file] :
         {std::pair{Qt::red, "a"}, std::pair{Qt::red, "a"}, std::pair{Qt::green, "b"}, std::pair{Qt::red, "a"}})
        rows.addRow({png(30, 10, color), QLatin1String(file)});
    report.addDataSet(rows);
    report.setPictureFolder(folder.path());
    ASSERT_TRUE(report.loadFromXml(bandsTemplate(QStringLiteral(
        R"(<TfrxMasterData Name="M" Height="10" DataSet="Pictures">)"
        R"(<TfrxPictureView Name="Field" Width="10" Height="10" DataSet="Pictures" DataField="图片"/>)"
        R"(<TfrxPictureView Name="File" Left="10" Width="10" Height="10" FileLink="[Pictures.&quot;文件&quot;].png"/>)"
        R"(</TfrxMasterData>)"))));
    const std::vector<const ReportItem*> placed = pictureItems(report.prepare());
    ASSERT_EQ(placed.size(), 8u);
    for (size_t r = 0; r < 4; ++r) {
        EXPECT_EQ(placed[2 * r]->picture->size(), QSize(30, 10));
        EXPECT_EQ(placed[2 * r + 1]->picture->size(), QSize(20, 10));
        EXPECT_EQ(placed[2 * r]->picture.get() == placed[0]->picture.get(), r != 2) << r;
        EXPECT_EQ(placed[2 * r + 1]->picture.get() == placed[1]->picture.get(), r != 2) << r;
    }
    EXPECT_EQ(placed[4]->picture->image().pixelColor(0, 0), QColor(Qt::green));
}

// What a report's pictures hold counts at each placement toward its bound: a picture of a
// million pixels on 1,000 rows, or of 25 million on 20, stops the report within a placement
// of it, the report saying it was cut.
TEST_F(ReportHostileTest, PlacedPicturesCountTowardTheReportsBound) {
    struct Case {
        QByteArray xml;
        qint64 pixels; // of one placement
    };
    const Case cases[] = {
        {picturesTemplate({propdata("TPngImage", png(1000, 1000))}, 1000), 1'000'000},
        {[] {
             QFile f(dataFile("picture_of_25mp_on_20_rows.fr3"));
             return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
         }(),
         25'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        ASSERT_TRUE(report.loadFromXml(c.xml)) << report.errorString().toStdString();
        const ReportDocument& doc = report.prepare();
        EXPECT_TRUE(doc.cut);
        const qint64 placed = qint64(pictureItems(doc).size()) * c.pixels;
        EXPECT_LE(placed, ReportRenderer::MaxPlacedPixels);
        EXPECT_GT(placed, ReportRenderer::MaxPlacedPixels - c.pixels);
    }
    const size_t pages = report.document().pages.size();
    prompt.expectMessage(QStringLiteral("报表内容太多，只列出了前%1页。请缩小查询范围后再试。").arg(pages));
    prompt.answerExec(0, QStringLiteral("预览"));
    report.preview();
}

// A file link reads a file only when it is a regular file of a picture's size, its header
// read first: the shop's database (larger than any picture, or as small as one but none), a
// picture padded far beyond what its pixels take, a folder, a FIFO (whose opening would wait
// for a writer for ever) and a link to /dev/zero (which never ends) give the report without
// them, as a missing file does, having read next to nothing of them, and the logo beside
// them shows.
TEST_F(ReportHostileTest, AFileLinkReadsOnlyAPictureFileAndNeverWaits) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    auto write = [&](const char* name, const QByteArray& bytes, qint64 size) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        ASSERT_TRUE(f.resize(qMax(size, qint64(bytes.size())))); // sparse: it takes no room
    };
    const QByteArray sqlite("SQLite format 3", 16);
    write("logo.png", png(20, 10, Qt::red), 0);
    write("data.mdb", sqlite, qint64(300) << 20);
    write("small.mdb", sqlite, qint64(64) << 20);
    write("padded.png", png(10, 10), qint64(64) << 20);
    ASSERT_TRUE(dir.mkdir(QStringLiteral("folder.png")));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(dir.filePath(QStringLiteral("zero"))).constData()), 0);

    QString views;
    int left = 0;
    for (const char* name :
         {"logo.png", "data.mdb", "small.mdb", "padded.png", "folder.png", "fifo", "zero", "missing.png"})
        views += QStringLiteral(R"(<TfrxPictureView Name="%1" Left="%2" Width="10" Height="10" FileLink="%1"/>)")
                     .arg(QLatin1String(name))
                     .arg(10 * left++);
    report.setPictureFolder(folder.path());
    ASSERT_TRUE(report.loadFromXml(bandsTemplate(
        QStringLiteral(R"(<TfrxMasterData Name="M" Height="10" RowCount="2">%1</TfrxMasterData>)").arg(views))));
    const qint64 before = bytesRead();
    {
        FifoWatchdog watchdog(fifo);
        AddressSpaceBound bound(qint64(2) << 30);
        report.prepare();
        watchdog.stop();
        EXPECT_FALSE(watchdog.fired()) << "the FIFO was opened, waiting for a writer";
    }
    EXPECT_LT(bytesRead() - before, 4 << 20);
    const ReportDocument& doc = report.document();
    EXPECT_FALSE(doc.cut);
    const std::vector<const ReportItem*> placed = pictureItems(doc);
    ASSERT_EQ(placed.size(), 2u);
    for (const ReportItem* i : placed) {
        EXPECT_EQ(i->name, QStringLiteral("logo.png"));
        EXPECT_EQ(i->picture->image().pixelColor(0, 0), QColor(Qt::red));
    }
}

// A picture of a file or a data field beyond what the template's pictures leave of their
// bound stops the report, which says it was cut, on each pass of its layout: also where the
// pages are counted first (a text of [TotalPages#]), which decodes it.
TEST_F(ReportHostileTest, APictureBeyondTheBoundCutsTheReportOnEveryPass) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray large = deepPng(5001, 5000, PNG_COLOR_TYPE_GRAY, QRgba64::fromRgba64(0, 0, 0, 0xFFFF));
    QFile file(QDir(folder.path()).filePath(QStringLiteral("large.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(large);
    file.close();
    MemoryDataSet rows{{QStringLiteral("图片")}, QStringLiteral("Pictures")};
    rows.addRow({large});
    report.addDataSet(rows);
    report.setPictureFolder(folder.path());
    for (const char* view : {R"(FileLink="large.png")", R"(DataSet="Pictures" DataField="图片")"})
        for (const char* text : {"[Page#]", "[Page#] / [TotalPages#]"}) {
            SCOPED_TRACE(std::string(view) + " " + text);
            ASSERT_TRUE(report.loadFromXml(bandsTemplate(
                QStringLiteral(
                    R"(<TfrxMasterData Name="M" Height="10" DataSet="Pictures">)"
                    R"(<TfrxPictureView Name="P" Width="10" Height="10" %1/>)"
                    R"(<TfrxMemoView Name="T" Left="10" Width="90" Height="10" Text="%2"/></TfrxMasterData>)")
                    .arg(QString::fromUtf8(view), QLatin1String(text)))));
            EXPECT_TRUE(report.prepare().cut);
            EXPECT_TRUE(pictureItems(report.document()).empty());
        }
}

// A PNG of 16 bits a channel is read at 8, each channel as Qt's own reader gives it once
// converted (gray stays gray; alpha, or a colour named transparent, gives an alpha channel,
// as at 8 bits):
// one of 25 million pixels, the bound, takes 100 MB as one of 8 bits does and is shown, where
// Qt's reader would take 200 MB, beyond its allocation limit. One beyond the bound makes the
// template damaged, as one of 8 bits does.
TEST_F(ReportHostileTest, APictureOfSixteenBitsAChannelIsReadAtEight) {
    const QRgba64 colour = QRgba64::fromRgba64(0x1234, 0x8080, 0xFEFF, 0x7F7F);
    struct Case {
        int type;
        bool transparent;
        QImage::Format format;
    };
    const Case cases[] = {
        {PNG_COLOR_TYPE_GRAY, false, QImage::Format_Grayscale8},
        {PNG_COLOR_TYPE_GRAY, true, QImage::Format_ARGB32},
        {PNG_COLOR_TYPE_GRAY_ALPHA, false, QImage::Format_ARGB32},
        {PNG_COLOR_TYPE_RGB, false, QImage::Format_RGB32},
        {PNG_COLOR_TYPE_RGB, true, QImage::Format_ARGB32},
        {PNG_COLOR_TYPE_RGB_ALPHA, false, QImage::Format_ARGB32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.transparent ? " transparent" : ""));
        const QByteArray bytes = deepPng(30, 20, c.type, colour, c.transparent);
        const QImage qts = QImage::fromData(bytes, "PNG");
        ASSERT_GE(qts.depth(), 16);
        const QImage ours = ReportPicture::decode(bytes, 600);
        ASSERT_EQ(ours.size(), QSize(30, 20));
        EXPECT_EQ(ours.format(), c.format);
        // A colour named transparent is, also where Qt's reader leaves it opaque (colour at 16 bits);
        // its colour is the one the picture gives without it (Qt's colour of a pixel it reads as
        // transparent is whatever its premultiplying left).
        const QImage opaque = c.transparent ? QImage::fromData(deepPng(30, 20, c.type, colour, false), "PNG") : qts;
        const QRgb expected = opaque.convertToFormat(c.format).pixel(29, 19) & (c.transparent ? 0x00FFFFFFu : ~0u);
        EXPECT_EQ(ours.pixel(29, 19), expected);
    }

    ASSERT_TRUE(report.loadFromXml(
        picturesTemplate({propdata("TPngImage", deepPng(5000, 5000, PNG_COLOR_TYPE_RGB, colour))}, 1)))
        << report.errorString().toStdString();
    const std::shared_ptr<const ReportPicture> picture =
        report.reportTemplate().pages.at(0).bands.at(0).objects.at(0).picture;
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(5000, 5000));
    EXPECT_EQ(picture->image().format(), QImage::Format_RGB32);
    EXPECT_EQ(picture->image().pixel(4999, 4999), qRgb(0x12, 0x80, 0xFE));
    const std::vector<const ReportItem*> placed = pictureItems(report.prepare());
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->picture, picture);

    EXPECT_FALSE(report.loadFromXml(
        picturesTemplate({propdata("TPngImage", deepPng(5001, 5000, PNG_COLOR_TYPE_GRAY, colour))}, 1)));
    EXPECT_EQ(report.errorString(), QStringLiteral("图片共25005000像素，超过25000000像素"));
}

// A JPEG's decoder visits every block of the picture in each of its scans, and a scan may be a
// few bytes: its scans are counted from its markers before it is decoded, and one of more than
// MaxJpegScans decodes to nothing, as a damaged graphic does, whether the template holds it or
// a file link names it (20,000 scans of 25 million pixels took 80 s in one step of the loading
// or of the layout, before any dialog). Within the bound it shows. The markers are found as the
// decoder finds them: past stuffed bytes and restart markers in coded data, and fill bytes.
TEST_F(ReportHostileTest, AJpegOfTooManyScansIsLeftOutBeforeItIsDecoded) {
    const int max = ReportPicture::MaxJpegScans;
    // A DC scan, then the AC scans.
    const QByteArray within = progressive_jpeg::jpeg(64, 48, max - 1);
    const QByteArray beyond = progressive_jpeg::jpeg(64, 48, max);
    auto scans = [](const QByteArray& bytes) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return ReportPicture::jpegScans(buffer);
    };
    EXPECT_EQ(scans(within), max);
    EXPECT_EQ(scans(beyond), max + 1);
    EXPECT_EQ(scans(progressive_jpeg::jpeg(64, 48, 20000)), max + 1); // read no further
    EXPECT_EQ(scans(png(10, 10)), -1);
    // Fill bytes before a scan's header, coded data of a stuffed byte and a restart marker, two
    // scans more, the end of the image and a scan after it.
    EXPECT_EQ(scans(QByteArray::fromHex("FFD8 FFFFDA000301 12FF00FFD334 FFFFDA0002 FFDA0002 FFD9 FFDA0002")), 3);

    const QImage shown = ReportPicture::decode(within, 10000);
    ASSERT_EQ(shown.size(), QSize(64, 48));
    EXPECT_EQ(qGray(shown.pixel(63, 47)), 128);
    bool past = true;
    EXPECT_TRUE(ReportPicture::decode(beyond, 10000, &past).isNull());
    EXPECT_FALSE(past); // damaged, not beyond the pixels

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& [name, bytes] : {std::pair{"within.jpg", within}, std::pair{"beyond.jpg", beyond}}) {
        QFile f(QDir(folder.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    report.setPictureFolder(folder.path());
    QString views;
    for (const QString& p : {propdata("TJPEGImage", within), propdata("TJPEGImage", beyond)})
        views += QStringLiteral(R"(<TfrxPictureView Width="10" Height="10" Picture.Propdata="%1"/>)").arg(p);
    for (const char* file : {"within.jpg", "beyond.jpg"})
        views += QStringLiteral(R"(<TfrxPictureView Width="10" Height="10" FileLink="%1"/>)").arg(QLatin1String(file));
    ASSERT_TRUE(report.loadFromXml(bandsTemplate(
        QStringLiteral(R"(<TfrxMasterData Name="M" Height="10" RowCount="1">%1</TfrxMasterData>)").arg(views))));
    const std::vector<TemplateObject>& objects = report.reportTemplate().pages.at(0).bands.at(0).objects;
    ASSERT_EQ(objects.size(), 4u);
    ASSERT_TRUE(objects[0].picture);
    EXPECT_EQ(objects[0].picture->size(), QSize(64, 48));
    EXPECT_FALSE(objects[1].picture);
    const ReportDocument& doc = report.prepare();
    EXPECT_FALSE(doc.cut);
    const std::vector<const ReportItem*> placed = pictureItems(doc);
    ASSERT_EQ(placed.size(), 2u);
    for (const ReportItem* i : placed)
        EXPECT_EQ(i->picture->size(), QSize(64, 48));
}

// A template's expressions are compiled as it loads, within MaxExpressionNodes all together,
// each one written counting a node at least, one that does not parse too: a memo of six
// million [1] took 14 s and 2 GB to compile, before any bound and before the dialog could
// stop it. Beyond the bound the template is damaged, with its message; at it, it loads and
// prints. Every expression counts: a memo's, a file link's, a barcode's, a group's condition
// and a variable's.
TEST_F(ReportHostileTest, ATemplatesExpressionsAreCompiledWithinABound) {
    const qint64 max = ReportTemplate::MaxExpressionNodes;
    const QString beyondBound = QStringLiteral("表达式超过%1个节点").arg(max);
    auto memo = [](const QString& text) {
        return bandsTemplate(
            QStringLiteral(R"(<TfrxMasterData Name="M" Height="10" RowCount="1"><TfrxMemoView Width="100" )"
                           R"(Height="10" Text="%1"/></TfrxMasterData>)")
                .arg(text));
    };
    // A call of n - 1 arguments: n nodes.
    auto call = [](qint64 n) { return QStringLiteral("F(%1)").arg(QStringLiteral("1,").repeated(n - 2) + u'1'); };
    const QString others =
        QStringLiteral(R"(<TfrxGroupHeader Name="G" Height="1" Condition="%1"/>)"
                       R"(<TfrxMasterData Name="M" Height="10" RowCount="1">)"
                       R"(<TfrxBarCodeView Width="50" Height="10" Expression="%2"/>)"
                       R"(<TfrxPictureView Width="10" Height="10" FileLink="[%3]"/></TfrxMasterData>)");
    struct Case {
        QByteArray xml;
        QString why; // empty: the template loads
    };
    const Case cases[] = {
        {memo(QStringLiteral("[1]").repeated(max)), QString()},
        {memo(QStringLiteral("[1]").repeated(max + 1)), beyondBound},
        {memo(QStringLiteral("[)]").repeated(max + 1)), beyondBound},
        {memo(QStringLiteral("[%1]").arg(call(max))), QString()},
        {memo(QStringLiteral("[%1]").arg(call(max + 1))), beyondBound},
        {bandsTemplate(others.arg(call(max / 2), call(max / 2 - 1), QStringLiteral("1"))), QString()},
        {bandsTemplate(others.arg(call(max / 2), call(max / 2), QStringLiteral("1"))), beyondBound},
        {QStringLiteral(R"(<TfrxReport><Variables><item Name="V" Value="%1"/></Variables>%2)")
             .arg(call(max))
             .arg(QString::fromUtf8(memo(QStringLiteral("[1]")).mid(12)))
             .toUtf8(),
         beyondBound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml.left(120).toStdString());
        EXPECT_EQ(report.loadFromXml(c.xml, QStringLiteral("expressions.fr3")), c.why.isEmpty());
        EXPECT_EQ(report.errorString(), c.why);
    }
    prompt.expectMessage(QStringLiteral("报表模板文件已损坏，无法使用：expressions.fr3"));
    EXPECT_EQ(report.preview(), -1);

    ASSERT_TRUE(report.loadFromXml(memo(QStringLiteral("[1]").repeated(max))));
    EXPECT_EQ(texts(report.prepare()), QStringList{QStringLiteral("1").repeated(max)});
}

// Qt's reader checks each attribute of an element against every one before it: an element
// of more attributes than any object has, or elements whose checks come to more than the
// bound all together, make the template damaged before it is parsed, and so does a document
// type declaration, whose attribute defaults and entities would give elements attributes
// and markup the text does not show. Within the bounds a template loads, also when a text
// holds what looks like attributes, and a prefix is looked up among no namespaces.
TEST_F(ReportHostileTest, ElementsOfVeryManyAttributesMakeTheTemplateDamaged) {
    // count memos of four attributes and `more`, each printing its number.
    auto memos = [](int count, int more) {
        QString extra;
        for (int i = 0; i < more; ++i)
            extra += QStringLiteral(R"( a%1="")").arg(i);
        QString objects;
        for (int k = 0; k < count; ++k)
            objects +=
                QStringLiteral(R"(<TfrxMemoView Name="M%1" Width="90" Height="9" Text="%1"%2/>)").arg(k).arg(extra);
        return QStringLiteral(R"(<TfrxMasterData Name="B" Height="9" RowCount="1">%1</TfrxMasterData>)").arg(objects);
    };
    const QString master = QStringLiteral(R"(<TfrxMasterData Name="B" Height="9" RowCount="1">%1</TfrxMasterData>)");
    const QString tooMany = QStringLiteral("第1行的元素属性超过1000个");
    const QString tooManyChecks = QStringLiteral("元素的属性两两比较超过20000000次");
    const QString declaration = QStringLiteral("第1行有文档类型声明");
    struct Case {
        QByteArray xml;
        QString why; // empty: the template loads
    };
    QStringList forty;
    for (int k = 0; k < 40; ++k)
        forty << QString::number(k);
    const Case cases[] = {
        {bandsTemplate(memos(1, 996)), QString()},
        {bandsTemplate(memos(1, 997)), tooMany},
        {bandsTemplate(memos(1, 99996)), tooMany},
        {bandsTemplate(memos(40, 996)), QString()},
        {bandsTemplate(memos(41, 996)), tooManyChecks},
        {bandsTemplate(master.arg(QStringLiteral(R"(<TfrxMemoView Width="90" Height="9" Text='%1'/>)")
                                      .arg(QStringLiteral(R"(a="" )").repeated(5000)))),
         QString()},
        // Templates name no namespaces: a prefix is looked up nowhere, declared or not.
        {bandsTemplate(master.arg(QStringLiteral(R"(<TfrxMemoView Width="90" Height="9" Text="p" p:Text="q"/>)"))),
         QString()},
        // What a comment, a CDATA section or a processing instruction holds is no attribute: a long
        // script or comment full of "=" (and of "<", ">" and quotes) loads.
        {"<!-- " + QByteArray(R"(a="" <b c=' > )").repeated(2000) + "<!DOCTYPE x> -->\n" +
             bandsTemplate(master.arg(QStringLiteral(R"(<TfrxMemoView Width="90" Height="9" Text="c"/>)"))),
         QString()},
        {bandsTemplate(
             master.arg(QStringLiteral(R"(<TfrxMemoView Width="90" Height="9" Text="c"><![CDATA[%1]]>)"
                                       R"(</TfrxMemoView>)")
                            .arg(QStringLiteral(R"(x = "y"; ]] )").repeated(2000) + QStringLiteral("a<b>c")))),
         QString()},
        {bandsTemplate(master.arg(QStringLiteral(R"(<?script %1?><TfrxMemoView Width="90" Height="9" Text="c"/>)")
                                      .arg(QStringLiteral(R"(a="" )").repeated(2000) + QStringLiteral("<b>")))),
         QString()},
        // The attributes of the elements after them still count, on the lines where they stand.
        {"<!-- a=\"\"\n\n -->\n<?x\n?>" + bandsTemplate(memos(1, 997)), QStringLiteral("第5行的元素属性超过1000个")},
        {"<!DOCTYPE TfrxReport [<!ATTLIST TfrxMemoView Text CDATA \"d\">]>" +
             bandsTemplate(master.arg(QStringLiteral(R"(<TfrxMemoView Width="90" Height="9"/>)"))),
         declaration},
        {"<!DOCTYPE TfrxReport [<!ENTITY e \"&#60;TfrxMemoView Width='90' Height='9' Text='e'/>\">]>" +
             bandsTemplate(master.arg(QStringLiteral("&e;"))),
         declaration},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml.left(200).toStdString());
        EXPECT_EQ(report.loadFromXml(c.xml, QStringLiteral("attributes.fr3")), c.why.isEmpty());
        EXPECT_EQ(report.errorString(), c.why);
    }
    ASSERT_TRUE(report.loadFromXml(bandsTemplate(memos(40, 996))));
    EXPECT_EQ(texts(report.prepare()), forty);
    EXPECT_FALSE(report.loadFromXml("<?xml version=\"1.0\"?>\n" + bandsTemplate(memos(1, 997)),
                                    QStringLiteral("attributes.fr3")));
    EXPECT_EQ(report.errorString(), QStringLiteral("第2行的元素属性超过1000个"));
    prompt.expectMessage(QStringLiteral("报表模板文件已损坏，无法使用：attributes.fr3"));
    EXPECT_EQ(report.preview(), -1);
}

// Reading a date costs what it does toward the steps: 50 DateToStr of a text on each of 100,000
// rows, and a date display format over 1,000 texts on each of 4,000 rows, stop the report at its
// steps with its message (each read looked the time zone up and tried Qt's three patterns, 20 µs,
// counted as a character: 55 s and 64 s); a row's texts are whole.
TEST_F(ReportHostileTest, DatesCountTowardTheStepsAsTheyAreRead) {
    const QString dates = QStringList(50, QStringLiteral("Length(DateToStr('x'))")).join(QStringLiteral(" + "));
    const QString layouts[] = {
        QStringLiteral(R"(<TfrxMasterData Name="M" Height="1" RowCount="100000">)"
                       R"(<TfrxMemoView Width="100" Height="1" Text="[%1]"/></TfrxMasterData>)")
            .arg(dates),
        QStringLiteral(R"(<TfrxMasterData Name="M" Height="1" RowCount="4000"><TfrxMemoView Width="100" Height="1" )"
                       R"(DisplayFormat.Kind="fkDateTime" DisplayFormat.FormatStr="yyyy-mm-dd" Text="%1"/>)"
                       R"(</TfrxMasterData>)")
            .arg(QStringLiteral("['x']").repeated(1000)),
    };
    const QString rowTexts[] = {QStringLiteral("0"), QStringLiteral("x").repeated(1000)};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(report.loadFromXml(bandsTemplate(layouts[i])));
        const ReportDocument& doc = report.prepare();
        EXPECT_TRUE(doc.cut);
        const QStringList rows = texts(doc);
        EXPECT_GT(rows.size(), 1000);
        EXPECT_EQ(rows, QStringList(rows.size(), rowTexts[i]));
        EXPECT_LE(doc.steps, ReportRenderer::MaxSteps + 1);
        prompt.expectMessage(
            QStringLiteral("报表内容太多，只列出了前%1页。请缩小查询范围后再试。").arg(doc.pages.size()));
        prompt.answerExec(0, QStringLiteral("预览"));
        report.preview();
    }
}

// A report that prints its page count is laid out twice within the one budget of steps: the count
// within half of it, the pages in what that leaves. 1,000 rows of a change of case of 65,536
// letters (4,096 steps a row) print whole; with [TotalPages#] they are cut where the count was,
// each page saying how many the report holds (each pass took the whole budget: twice the time).
TEST_F(ReportHostileTest, ThePageCountTakesTheStepsOfTheSameBudget) {
    for (const bool total : {false, true}) {
        SCOPED_TRACE(total);
        ASSERT_TRUE(report.loadFromXml(
            QStringLiteral(R"(<TfrxReport><Variables>%1</Variables><TfrxReportPage>)"
                           R"(<TfrxMasterData Name="M" Height="10" RowCount="1000">)"
                           R"(<TfrxMemoView Width="100" Height="10" Text="[Length(LowerCase(&lt;V7&gt;))]%2"/>)"
                           R"(</TfrxMasterData></TfrxReportPage></TfrxReport>)")
                .arg(variablesOf64k(QStringLiteral("V"), QString(16, QLatin1Char('A'))),
                     total ? QStringLiteral(" [TotalPages#]") : QString())
                .toUtf8()));
        const ReportDocument& doc = report.prepare();
        EXPECT_EQ(doc.cut, total);
        EXPECT_LE(doc.steps, ReportRenderer::MaxSteps + 1);
        const QStringList rows = texts(doc);
        if (!total) {
            EXPECT_EQ(rows, QStringList(1000, QStringLiteral("65536")));
            EXPECT_GT(doc.steps, ReportRenderer::MaxSteps * 3 / 4);
            continue;
        }
        EXPECT_GT(rows.size(), 100);
        EXPECT_LT(rows.size(), 1000);
        EXPECT_EQ(rows, QStringList(rows.size(), QStringLiteral("65536 %1").arg(doc.pages.size())));
        prompt.expectMessage(
            QStringLiteral("报表内容太多，只列出了前%1页。请缩小查询范围后再试。").arg(doc.pages.size()));
        prompt.answerExec(0, QStringLiteral("预览"));
        report.preview();
    }
}

// A row adds up only the aggregates of its band and a band printed resets only its own: 10,240
// aggregates of a band that never prints add no step to 1,000 rows of another band (each row
// walked them all: 100,000 rows took 18.7 s), those of the row's own band take a step each a row,
// and printing the band that shows them counts their resets.
TEST_F(ReportHostileTest, ARowAddsUpOnlyTheAggregatesOfItsBand) {
    auto layout = [](const QString& band, int aggregates) {
        const QString sums =
            QStringLiteral(R"(<TfrxMemoView Width="1" Height="1" Text="[SUM(1,%1)]"/>)").arg(band).repeated(aggregates);
        return bandsTemplate(QStringLiteral(R"(<TfrxMasterData Name="M" Height="1" RowCount="1000">)"
                                            R"(<TfrxMemoView Width="1" Height="1" Text="[Line#]"/></TfrxMasterData>)"
                                            R"(<TfrxMasterData Name="N" Height="1" RowCount="0"/>)"
                                            R"(<TfrxFooter Name="F" Height="1">%1</TfrxFooter>)")
                                 .arg(sums));
    };
    auto steps = [&](const QByteArray& xml) {
        EXPECT_TRUE(report.loadFromXml(xml));
        const ReportDocument& doc = report.prepare();
        EXPECT_FALSE(doc.cut);
        return doc.steps;
    };
    const qint64 none = steps(layout(QStringLiteral("N"), 0));
    EXPECT_EQ(steps(layout(QStringLiteral("N"), 10240)), none);
    // Of M, shown by N's footer, which never prints: a step a row each, no reset.
    EXPECT_EQ(steps(layout(QStringLiteral("M"), 100)),
              none + 1000 * 100 + 1000 * 100 * ReportExpression::Work::Node / ReportRenderer::WorkPerStep);
}

// A caller's variable is asked once for each name in a report, however many times its texts
// name it (the receipt worked its total out from every sale line at each), and its text counts
// as copied at each: 1,000 names of a text of 65,536 letters on 100 rows stop the report.
TEST_F(ReportHostileTest, ACallersVariablesAreAskedOnceAndTheirTextsCount) {
    std::map<QString, int> asked;
    QString answer = QStringLiteral("12.50");
    report.setVariables([&](const QString& name) -> std::optional<QString> {
        ++asked[name];
        if (name == u"应付总额" || name == u"优惠")
            return answer;
        return std::nullopt;
    });
    const QString names = QStringLiteral("[&lt;应付总额&gt;][&lt;优惠&gt;][&lt;其他&gt;]").repeated(1024);
    ASSERT_TRUE(report.loadFromXml(
        bandsTemplate(QStringLiteral(R"(<TfrxMasterData Name="M" Height="1" RowCount="100">)"
                                     R"(<TfrxMemoView Width="100" Height="1" Text="%1"/></TfrxMasterData>)")
                          .arg(names))));
    const ReportDocument& doc = report.prepare();
    EXPECT_FALSE(doc.cut);
    EXPECT_EQ(texts(doc), QStringList(100, QStringLiteral("12.5012.50").repeated(1024)));
    EXPECT_EQ(asked, (std::map<QString, int>{
                         {QStringLiteral("应付总额"), 1}, {QStringLiteral("优惠"), 1}, {QStringLiteral("其他"), 1}}));
    // Asked afresh for the next preparation.
    answer = QStringLiteral("7");
    EXPECT_EQ(texts(report.prepare()).value(0), QStringLiteral("77").repeated(1024));
    EXPECT_EQ(asked[QStringLiteral("应付总额")], 2);

    answer = QString(65536, QLatin1Char('a'));
    ASSERT_TRUE(report.loadFromXml(bandsTemplate(
        QStringLiteral(R"(<TfrxMasterData Name="M" Height="1" RowCount="100">%1</TfrxMasterData>)")
            .arg(QStringLiteral(R"(<TfrxMemoView Width="100" Height="1" Text="[Length(&lt;应付总额&gt;)]"/>)")
                     .repeated(1000)))));
    const ReportDocument& cut = report.prepare();
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(asked[QStringLiteral("应付总额")], 3);
    prompt.expectMessage(QStringLiteral("报表内容太多，只列出了前%1页。请缩小查询范围后再试。").arg(cut.pages.size()));
    prompt.answerExec(0, QStringLiteral("预览"));
    report.preview();
}

// A template names at most MaxFontFamilies families, the fonts of others taking the default family
// (10,000 memos of distinct families took 43 s to prepare and preview, each family looked up
// through fontconfig as measured and again as painted); each distinct font counts toward the steps
// as it is looked up, once in a report: 10,000 memos of distinct sizes stop the report.
TEST_F(ReportHostileTest, FontsAreBoundedAndCountAsTheyAreLookedUp) {
    auto memos = [](int count, const QString& font) {
        QString out;
        for (int i = 0; i < count; ++i)
            out += QStringLiteral(R"(<TfrxMemoView Top="%1" Width="100" Height="10" %2 Text="a字ב"/>)")
                       .arg(i % 90 * 10)
                       .arg(font.contains(QLatin1String("%1")) ? font.arg(i) : font);
        return bandsTemplate(
            QStringLiteral(R"(<TfrxReportTitle Name="T" Height="1000">%1</TfrxReportTitle>)").arg(out));
    };
    ASSERT_TRUE(report.loadFromXml(memos(10000, QStringLiteral(R"(Font.Name="Family %1")"))));
    const TemplatePage& page = report.reportTemplate().pages.at(0);
    std::set<QString> families = {page.font.family, page.bands.at(0).font.family};
    int named = 0;
    for (const TemplateObject& o : page.bands.at(0).objects) {
        families.insert(o.font.family);
        named += o.font.family.startsWith(QLatin1String("Family "));
    }
    EXPECT_EQ(families.size(), size_t(ReportTemplate::MaxFontFamilies));
    EXPECT_EQ(page.bands.at(0).objects.at(named - 1).font.family, QStringLiteral("Family %1").arg(named - 1));
    EXPECT_EQ(page.bands.at(0).objects.back().font.family, ReportFont().family);
    const ReportDocument& doc = report.prepare();
    EXPECT_FALSE(doc.cut);
    EXPECT_GE(doc.steps,
              (named + 1) * (ReportRenderer::FontLookup + ReportRenderer::FamilyLookup) / ReportRenderer::WorkPerStep);

    auto steps = [&](const QString& font) {
        EXPECT_TRUE(report.loadFromXml(memos(10, font)));
        return report.prepare().steps;
    };
    EXPECT_NEAR(steps(QStringLiteral(R"(Font.Size="9.%1")")) - steps(QStringLiteral(R"(Font.Size="9")")),
                9 * ReportRenderer::FontLookup / ReportRenderer::WorkPerStep, 1);

    ASSERT_TRUE(report.loadFromXml(memos(10000, QStringLiteral(R"(Font.Size="9.%1")"))));
    const ReportDocument& sizes = report.prepare();
    EXPECT_TRUE(sizes.cut);
    prompt.expectMessage(
        QStringLiteral("报表内容太多，只列出了前%1页。请缩小查询范围后再试。").arg(sizes.pages.size()));
    prompt.answerExec(0, QStringLiteral("预览"));
    report.preview();
}
