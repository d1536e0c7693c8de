// Receipts: the raw bytes of the cash register's receipt against a golden file, the item
// line's filling, the other windows' variants, the port (a FIFO is written, a regular file
// never), the drawer pulse, and the receipt template's variables.
#include "core/frames/LineTable.h"
#include "platform/Gbk.h"
#include "platform/ProgramFolder.h"
#include "platform/report/Report.h"
#include "sales/ReceiptPrinting.h"
#include "support/Fifo.h"
#include "support/PromptFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

using namespace ReceiptPrinting;

namespace {

// The path starts from this source file's own folder, so the tests find their data whatever the
// working directory is. A file that cannot be opened is reported and yields an empty array, and
// the comparison in the caller then fails as well.
QByteArray golden(const char* name) {
    QFile f(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/data/") + QString::fromUtf8(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

Currency cur(double v) {
    return Currency::fromDouble(v);
}

// The amounts agree with each other but are set by hand: 2 × 3.5 = 7 and 1 × 12.8 = 12.8 make
// 19.8, and 20 paid leaves 0.2. The print time is fixed, since the golden bytes would otherwise
// change with the clock. The first 规格 takes 8 bytes in GBK and the second 3, so both indents of
// the item line occur. Changing a value here means changing the golden file and the expected texts
// below.
Receipt sample(Kind kind = Kind::CashRegister) {
    Receipt r;
    r.kind = kind;
    r.number = QStringLiteral("0001");
    r.payment = QStringLiteral("20");
    r.change = QStringLiteral("0.2");
    r.received = QStringLiteral("19.8");
    r.date = QStringLiteral("2024-05-06");
    r.printedAt = QDateTime(QDate(2024, 5, 6), QTime(9, 30));
    r.lines = {{QStringLiteral("可乐"), QStringLiteral("四个汉字"), QStringLiteral("瓶"), cur(2), cur(3.5), cur(7)},
               {QStringLiteral("薯片"), QStringLiteral("ABC"), QStringLiteral("袋"), cur(1), cur(12.8), cur(12.8)}};
    return r;
}

// Gives each test a folder of its own for FIFOs, files and templates, which QTemporaryDir removes
// with the fixture. The prompts of the base class show whether a message appeared.
class ReceiptTest : public PromptFixture {
protected:
    void SetUp() override {
        PromptFixture::SetUp();
        // Without a folder the paths below would point somewhere else, so the test stops here.
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
};

} // namespace

// Compares the whole output at once, so a change of a single blank or line end shows up.
TEST(ReceiptBytes, CashRegisterReceiptMatchesTheGoldenFile) {
    EXPECT_EQ(receiptBytes(sample()), golden("receipt_cash_register.bin"));
}

TEST(ReceiptBytes, ItemLineFillsByBytesAndNeverCuts) {
    struct Case {
        Line line;
        const char* expected;
    };
    // A short 规格 is filled so that the unit starts after 14 bytes: 5 + 3 + 6 blanks for ABC, 5 + 7
    // + 2 for 1234567. From 8 bytes on, the indent is 2 and one blank follows. The price is filled
    // to 6 bytes (3.5 and three blanks, 12 and four), and one of 6 bytes still gets a blank behind
    // it. Text that is too long pushes the rest to the right. The name is left empty because it is
    // not part of this line.
    const Case cases[] = {
        {{{}, QStringLiteral("ABC"), QStringLiteral("个"), cur(2), cur(3.5), cur(7)}, "     ABC      个  2  3.5   7"},
        // 7 bytes: the 5-blank indent; 8 bytes: the 2-blank indent.
        {{{}, QStringLiteral("1234567"), QStringLiteral("kg"), cur(0.5), cur(12), cur(6)},
         "     1234567  kg  0.5 12    6"},
        {{{}, QStringLiteral("12345678"), QStringLiteral("个"), cur(10), cur(100000), cur(1000000)},
         "  12345678 个  10 100000 1000000"},
        {{{}, QStringLiteral("九个字的规格名称长"), {}, cur(1), cur(1), cur(1)}, "  九个字的规格名称长     1  1     1"},
    };
    // The expected text is encoded before comparing, because widths count GBK bytes: 个 takes two,
    // so a comparison of characters would hide a wrong filling.
    for (const Case& c : cases)
        EXPECT_EQ(itemLine(c.line), Gbk::encode(QString::fromUtf8(c.expected))) << c.expected;
}

TEST(ReceiptBytes, SaleViewAndCashSaleVariants) {
    const QByteArray crlf("\r\n");
    auto gbk = [&](const char* text) { return Gbk::encode(QString::fromUtf8(text)) + crlf; };
    // The length has to be given because the last byte is zero; built from the plain literal, the
    // array would end after three bytes.
    const QByteArray cut = QByteArray("\x1D\x56\x42\x00", 4) + crlf;
    const QByteArray feed = QByteArray("  \r\n  \r\n  \r\n  \r\n");

    const QByteArray view = receiptBytes(sample(Kind::SaleView));
    EXPECT_TRUE(view.startsWith(QByteArray("\x1B\x40\r\n\r\n\r\n\r\n", 10) + gbk("日期:2024-05-06  单号：0001")));
    // Checks one unbroken run from the total to the cut, so a line slipping in between would fail,
    // which separate searches for the texts would miss.
    EXPECT_TRUE(view.contains(gbk("实收总额：19.8 元") + gbk("打印时间：2024-05-06 09:30:00") + crlf + crlf + crlf +
                              feed + cut));
    EXPECT_TRUE(view.endsWith(feed + cut));

    const QByteArray cash = receiptBytes(sample(Kind::CashSale));
    // Unlike the sale view, the number stands alone here without a date before it, and the total
    // below carries no 元.
    EXPECT_TRUE(cash.startsWith(QByteArray("\x1B\x40\r\n\r\n\r\n\r\n", 10) + gbk("单号：0001")));
    EXPECT_TRUE(cash.endsWith(QByteArray(31, '-') + crlf + gbk("实收总额：19.8") + crlf + crlf + crlf + feed + cut));
    EXPECT_FALSE(cash.contains("\x1C\x26"));
    // The item lines are the cash register's.
    const QByteArray items = golden("receipt_cash_register.bin");
    // Cuts the item lines out of the golden file, from the first item's name up to the last rule.
    // The last one is searched for because a rule also stands above the items.
    const qsizetype from = items.indexOf(gbk("可乐"));
    const qsizetype to = items.lastIndexOf(QByteArray(31, '-'));
    EXPECT_TRUE(cash.contains(items.mid(from, to - from)));
}

TEST_F(ReceiptTest, ReceiptAndDrawerPulseGoToAFifo) {
    // The FIFO has to exist before printing, as PrintPiao opens a path but does not create one.
    Fifo fifo(path("lp0"));
    const Routines::PortMap map{{QStringLiteral("LPT1"), path("lp0")}};
    // The port is asked for in small letters while the map names it LPT1, so the lookup must
    // ignore case. An empty string means that printing worked.
    EXPECT_EQ(PrintPiao(sample(), QStringLiteral("lpt1"), map), QString());
    // Reading empties the FIFO, so the next read holds the drawer's bytes alone.
    EXPECT_EQ(fifo.readAll(), golden("receipt_cash_register.bin"));

    EXPECT_EQ(openDrawer(QStringLiteral("LPT1"), map), QString());
    // The length is needed again for the zero bytes: two sequences of 5 bytes, each with its line
    // end of 2, make 14.
    EXPECT_EQ(fifo.readAll(), QByteArray("\x1B\x70\x00\x3C\xFF\r\n\x1B\x70\x00\x11\x08\r\n", 14));
    EXPECT_EQ(drawerPulse(), QByteArray("\x1B\x70\x00\x3C\xFF\r\n\x1B\x70\x00\x11\x08\r\n", 14));
}

TEST_F(ReceiptTest, ARegularFileOrAMissingPathIsNeverWritten) {
    // The inner block closes the file, so "keep" is on the disk before a port is opened on it.
    const QString file = path("receipt.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    // Three ways to fail: LPT1 leads to a regular file, COM1 to a path that does not exist, and
    // LPT9 is not in the map at all. The cash register answers the first two with number 2 and the
    // last with number 1, while the sale view has one fixed text without a number.
    const Routines::PortMap map{{QStringLiteral("LPT1"), file}, {QStringLiteral("COM1"), path("missing")}};
    EXPECT_EQ(PrintPiao(sample(), QStringLiteral("LPT1"), map), QStringLiteral("打印小票出错，错误号：2"));
    EXPECT_EQ(PrintPiao(sample(Kind::SaleView), QStringLiteral("LPT1"), map),
              QStringLiteral("打印出错，无法打印小票!"));
    EXPECT_FALSE(openDrawer(QStringLiteral("LPT1"), map).isEmpty());
    EXPECT_EQ(PrintPiao(sample(), QStringLiteral("COM1"), map), QStringLiteral("打印小票出错，错误号：2"));
    EXPECT_EQ(PrintPiao(sample(), QStringLiteral("LPT9"), map), QStringLiteral("打印小票出错，错误号：1"));

    // Opening the file for writing could already have emptied it, so its content is compared and
    // not just its presence. The missing path must not have been created either.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
}

TEST_F(ReceiptTest, AWriteThatFailsAtOnceIsStageTwoAtTheCashRegister) {
    // /dev/full opens as a character device and refuses every write.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    const Routines::PortMap map{{QStringLiteral("LPT1"), QStringLiteral("/dev/full")}};
    EXPECT_EQ(PrintPiao(sample(), QStringLiteral("LPT1"), map), QStringLiteral("打印小票出错，错误号：2"));
    // The sale view and the cash sale report only a port that cannot be opened.
    EXPECT_EQ(PrintPiao(sample(Kind::SaleView), QStringLiteral("LPT1"), map), QString());
    EXPECT_EQ(PrintPiao(sample(Kind::CashSale), QStringLiteral("LPT1"), map), QString());
    // The drawer pulse ends with the system's text.
    EXPECT_TRUE(openDrawer(QStringLiteral("LPT1"), map).contains(QStringLiteral("/dev/full")));
}

TEST_F(ReceiptTest, TemplateVariablesComeFromTheSaleAndTheLines) {
    LineTable lines;
    // Returns the row's index, so that a test can change that line later.
    auto add = [&](const char* price, const char* qty) {
        const int r = lines.append();
        lines.set(r, QStringLiteral("danjia"), QString::fromUtf8(price));
        lines.set(r, QStringLiteral("shuliang"), QString::fromUtf8(qty));
        lines.set(r, QStringLiteral("shijia"), QString::fromUtf8(price));
        return r;
    };
    add("10", "2");
    const int second = add("5", "1");

    TemplateReceipt t;
    t.number = QStringLiteral("0009");
    t.payment = QStringLiteral("50");
    t.change = QStringLiteral("28");
    t.discount = QStringLiteral("0.9");
    t.received = cur(22);
    t.customerName = QStringLiteral("张三");
    t.companyName = QStringLiteral("小店");
    // Each call works from the lines as they are at that moment, since the table is passed by
    // reference. The first value is 10 × 2 + 5 × 1 = 25, and 优惠 is 22 received less 25, which
    // gives -3.
    auto v = [&](const char* name) { return templateVariable(t, lines, QString::fromUtf8(name)); };
    EXPECT_EQ(v("应付总额"), QStringLiteral("25"));
    EXPECT_EQ(v("优惠"), QStringLiteral("-3"));             // from the received total, not the payment
    EXPECT_EQ(v("大写金额"), QStringLiteral("贰拾贰元整")); // likewise
    // Both of these show the payment of 50, although the name of the second suggests the 22
    // received.
    EXPECT_EQ(v("本次总额"), QStringLiteral("50"));
    EXPECT_EQ(v("实收总额"), QStringLiteral("50"));
    EXPECT_EQ(v("找零"), QStringLiteral("28"));
    EXPECT_EQ(v("购买单位"), QStringLiteral("张三"));
    EXPECT_EQ(v("公司名称"), QStringLiteral("小店"));
    // A name the receipt does not know gives no value at all, which a caller can tell from a known
    // name with an empty text.
    EXPECT_EQ(v("客户积分"), std::nullopt);

    // Asked again after a change of the lines, 应付总额 follows them.
    lines.set(second, QStringLiteral("shuliang"), QStringLiteral("3"));
    // The second line now counts 5 × 3, so the total is 20 + 15 = 35.
    EXPECT_EQ(v("应付总额"), QStringLiteral("35"));

    report::Report r;
    ASSERT_TRUE(r.loadFromXml(QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7">
  <TfrxReportPage Name="Page1" PaperWidth="80" PaperHeight="100">
    <TfrxReportTitle Name="T" Height="30" Top="0" Width="300">
      <TfrxMemoView Name="M" Left="0" Top="0" Width="300" Height="30" Text="[单号] [应付总额] [应付总额] [优惠] [大写金额]"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>)")
                                  .toUtf8()));
    // The same values reach a real template: 35 is the changed total and 22 - 35 = -13. The amount
    // in words stays, since it depends on the received sum and not on the lines.
    setUpTemplate(r, t, lines);
    QStringList texts;
    for (const report::ReportPage& p : r.prepare().pages)
        for (const report::ReportItem& i : p.items)
            texts << i.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("0009 35 35 -13 贰拾贰元整"))) << texts.join(u'/').toStdString();
}

// The receipt's 应付总额 and 优惠 add the sale's lines up once for a receipt, however often its
// template names them: 1,024 names on each of 1,000 lines read the lines' prices and quantities
// once for each of the two (each name added every line up: 93 s), and print the totals.
TEST_F(ReceiptTest, TheTotalsOfAReceiptAddTheLinesUpOnce) {
    // The lines, counting the values read from them.
    class CountedLines : public report::ReportDataSet {
    public:
        QStringList fieldNames() const override { return lines.fieldNames(); }
        int rowCount() const override { return lines.rowCount(); }
        // The method is const in the interface, which is why the counter is mutable. The values
        // themselves come from the wrapped table unchanged.
        QVariant value(int row, int field) const override {
            ++reads;
            return lines.value(row, field);
        }
        LineTable lines;
        mutable qint64 reads = 0;
    } counted;
    // 1,000 lines of 1.5 × 2 make 3000, and 2990 received gives an 优惠 of -10.
    for (int i = 0; i < 1000; ++i) {
        const int r = counted.lines.append();
        counted.lines.set(r, QStringLiteral("danjia"), QStringLiteral("1.5"));
        counted.lines.set(r, QStringLiteral("shuliang"), QStringLiteral("2"));
    }
    TemplateReceipt t;
    t.received = cur(2990);
    report::Report r;
    ASSERT_TRUE(r.loadFromXml(QStringLiteral(R"(<TfrxReport><TfrxReportPage Name="P" PaperWidth="80" PaperHeight="100">)"
                                             R"(<TfrxMasterData Name="M" Height="1" DataSet="SalesMainDB">)"
                                             R"(<TfrxMemoView Width="300" Height="1" Text="%1"/>)"
                                             R"(</TfrxMasterData></TfrxReportPage></TfrxReport>)")
                                  .arg(QStringLiteral("[应付总额] [优惠] ").repeated(512))
                                  .toUtf8()));
    // Passes the counting set in place of the table, so each read made for the totals goes through
    // value() above.
    setUpTemplate(r, t, counted);
    const report::ReportDocument& doc = r.prepare();
    EXPECT_FALSE(doc.cut);
    QStringList texts;
    for (const report::ReportPage& p : doc.pages)
        texts << p.texts();
    // The band repeats for each line, giving 1,000 texts of 512 pairs. Comparing them all makes
    // sure that the low count below does not come from names left unfilled.
    EXPECT_EQ(texts, QStringList(1000, QStringLiteral("3000 -10 ").repeated(512)));
    // Two totals, each reading two values (price and quantity) from 1,000 lines: 4,000 reads.
    // Anything that sums again for a name or a row multiplies this figure.
    EXPECT_EQ(counted.reads, 2 * 2 * 1000);
}

TEST_F(ReceiptTest, AMissingReceiptTemplatePrintsNothingAndSaysNothing) {
    // The data folder is created but stays empty, so it is the template that is missing and not
    // its folder.
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    ProgramFolder::set(dir.path());
    LineTable lines;
    EXPECT_FALSE(PrintPiao22(TemplateReceipt{}, lines, QStringLiteral("收银小票-小.fr3")));
    EXPECT_TRUE(prompt.shown().empty());
}

TEST_F(ReceiptTest, ThePageReceiptOfTheCashSale) {
    Receipt r = sample(Kind::CashSale);
    // Empty heading and closing lines still take their place on the page, so the expected list has
    // three entries for each group.
    r.top = {QStringLiteral("欢迎光临"), QString(), QString()};
    r.bottom = {QStringLiteral("谢谢"), QString(), QString()};
    const QString rule(31, u'-');
    // A 规格 of 8 bytes gets a second blank before the unit; a shorter one is as on the port.
    const QStringList expected = {QStringLiteral("欢迎光临"),
                                  QString(),
                                  QString(),
                                  QStringLiteral("单号：0001"),
                                  rule,
                                  QStringLiteral("品名      规格 单位 数量 单价 小计"),
                                  QStringLiteral("可乐"),
                                  QStringLiteral("  四个汉字  瓶  2  3.5   7"),
                                  QStringLiteral("薯片"),
                                  Gbk::decode(itemLine(r.lines[1])),
                                  rule,
                                  QStringLiteral("实收总额：19.8"),
                                  QStringLiteral("谢谢"),
                                  QString(),
                                  QString(),
                                  QStringLiteral("时间：2024-05-06 09:30:00"),
                                  QStringLiteral(" "),
                                  QStringLiteral(" "),
                                  QStringLiteral(" ")};
    EXPECT_EQ(pageReceiptLines(r), expected);
    // The same item as the port prints it, with one blank before the unit. The difference belongs
    // to pageReceiptLines, and itemLine must stay as the golden file has it.
    EXPECT_EQ(Gbk::decode(itemLine(r.lines[0])), QStringLiteral("  四个汉字 瓶  2  3.5   7"));

    // Printing to a PDF needs no printer on the machine. The size only proves that something was
    // written; the text is checked in the list above.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("receipt.pdf"));
    EXPECT_TRUE(printPageReceipt(expected, &printer));
    EXPECT_GT(QFileInfo(path("receipt.pdf")).size(), 0);
}
