// Report templates as the program meets them: the bytes of a .fr3 file loaded, prepared
// over a small data set "SalesMainDB" and variables answered by name, as a document
// window prints, and shown as the preview shows them: every page recorded by Qt's print
// preview, the first one shown on the screen. Their file links look in a data folder that
// holds what a shop's may (dataFolder).
#include "FuzzSupport.h"
#include "support/DeepPng.h"
#include "support/ProgressiveJpeg.h"

#include "platform/Clock.h"
#include "platform/report/MemoryDataSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPainter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const report::MemoryDataSet& lines() {
    static const report::MemoryDataSet ds = [] {
        report::MemoryDataSet d({QStringLiteral("单号"), QStringLiteral("商品编号"), QStringLiteral("pinming"),
                                 QStringLiteral("tiaoma"), QStringLiteral("shuliang"), QStringLiteral("danjia"),
                                 QStringLiteral("xiaoji"), QStringLiteral("日期")});
        d.addRow({QStringLiteral("XS0001"), QStringLiteral("001"), QStringLiteral("矿泉水"),
                  QStringLiteral("6901234567892"), 2.0, 1.5, 3.0, QStringLiteral("2024-03-05")});
        d.addRow({QStringLiteral("XS0001"), QStringLiteral("002"), QStringLiteral("面包"), QString(), 1.0, 4.25, 4.25,
                  QStringLiteral("2024-03-05 10:20:30")});
        d.addRow({QStringLiteral("XS0002"), QStringLiteral("003"), QString(), QStringLiteral("ABC-123"), -3.0, 0.1,
                  -0.3, QVariant()});
        return d;
    }();
    return ds;
}

std::optional<QString> variable(const QString& name) {
    if (name == u"单号")
        return QStringLiteral("XS0001");
    if (name == u"公司名称")
        return QStringLiteral("小店");
    if (name == u"本次总额")
        return QStringLiteral("7.25");
    if (name == u"日期")
        return QStringLiteral("2024-03-05");
    return std::nullopt;
}

// The folder file links name their files in, made once: the shop's database as large as a
// busy shop's (data.mdb, 1 GB, sparse: it takes no room), a FIFO (fifo), a link to /dev/zero
// (zero), a picture of 25 million pixels at 16 bits a channel (deep_25mp.png, 230 KB) and a
// grey progressive JPEG of 25 million pixels in 20,000 scans (progressive_20000_scans.jpg, 1 MB).
const QString& dataFolder() {
    static const QString folder = [] {
        const QDir dir(Fuzz::scratchFolder());
        QFile database(dir.filePath(QStringLiteral("data.mdb")));
        if (database.open(QIODevice::WriteOnly)) {
            database.write("SQLite format 3", 16);
            database.resize(qint64(1) << 30);
        }
        ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600);
        ::symlink("/dev/zero", QFile::encodeName(dir.filePath(QStringLiteral("zero"))).constData());
        QFile deep(dir.filePath(QStringLiteral("deep_25mp.png")));
        if (deep.open(QIODevice::WriteOnly))
            deep.write(deepPng(5000, 5000, PNG_COLOR_TYPE_RGB, QRgba64::fromRgba64(0x1234, 0x8080, 0xFEFF, 0xFFFF)));
        QFile scans(dir.filePath(QStringLiteral("progressive_20000_scans.jpg")));
        if (scans.open(QIODevice::WriteOnly))
            scans.write(progressive_jpeg::jpeg(5000, 5000, 20000));
        return dir.path();
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::ensureApplication();
    dataFolder();
    // A file that is no template is told as a warning; thousands a second say nothing.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    report::Report r;
    r.setPictureFolder(dataFolder());
    if (!r.loadFromXml(Fuzz::bytes(data, size), QStringLiteral("fuzz.fr3")))
        return 0;
    r.addDataSet(lines());
    r.setVariables(variable);
    const report::ReportDocument& doc = r.prepare();
    // Every page recorded by Qt's print preview on its printer, as the preview window has it
    // done (a QPicture of our own would write out every picture drawn, which the preview's
    // pages keep by reference), then the preview shown in a small window, its first page
    // fitted into it.
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                     [&doc](QPrinter* p) { report::ReportPainter::print(doc, *p); });
    preview.resize(400, 400);
    preview.updatePreview();
    preview.fitInView();
    QImage screen(400, 400, QImage::Format_RGB32);
    screen.fill(Qt::white);
    preview.render(&screen);
    return 0;
}
