/*
 * Turns a template into a laid-out document and shows, prints or exports it. A load fills
 * m_template or leaves the reason in m_error; the output methods then check for damage, lay the
 * report out again with the data sets and variables of that moment, and work from m_document. A
 * stop by the user is kept apart from a failure throughout: it ends the work without an error
 * message. The ReportWatch objects carry that stop, and the time allowed, through the steps of one
 * operation.
 */
#include "platform/report/Report.h"

#include "platform/ProgramFolder.h"
#include "platform/Progress.h"
#include "platform/Prompt.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/ReportDataSet.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportWatch.h"
#include "platform/report/RtfWriter.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>

namespace report {

Report::Report() = default;
Report::~Report() = default;

QString Report::damagedMessage(const QString& fileName) {
    return QStringLiteral("报表模板文件已损坏，无法使用：") + fileName;
}

// Each load starts here, so that an early return leaves nothing of an earlier template. Data sets,
// variables, picture folder and export name are kept, as they do not come from the template.
void Report::clear() {
    m_template = ReportTemplate();
    m_loaded = false;
    m_stopped = false;
    m_fileName.clear();
    m_error.clear();
    m_document = ReportDocument();
}

bool Report::loadFromData(const QString& fileName) {
    clear();
    m_fileName = fileName;
    if (!value::isBareFileName(fileName))
        return true; // not a file of the data folder: nothing is loaded
    const QString path = ProgramFolder::file(QStringLiteral("data/") + fileName);
    if (!QFileInfo(path).isFile())
        return true;
    const bool ok = loadFromFile(path);
    // loadFromFile() has set the name from the path; the name as the caller gave it is put back.
    m_fileName = fileName;
    return ok;
}

bool Report::loadFromFile(const QString& path) {
    clear();
    m_fileName = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.exists())
        return true; // a missing template is an empty report
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = f.errorString();
        return false;
    }
    return loadFromXml(f.readAll(), m_fileName);
}

bool Report::loadFromXml(const QByteArray& xml, const QString& name) {
    // The copy is needed because loadFromFile() passes m_fileName itself, which clear() empties.
    const QString keepName = name;
    clear();
    m_fileName = keepName;
    // Reading a template (its elements, pictures and expressions) is work of the preparing: it
    // shows the same dialog, stops at its button and past the same time.
    Progress shown(QStringLiteral("准备报表"), Progress::Stop::Stoppable);
    Progress::step(QStringLiteral("读取模板"));
    ReportWatch watch;
    QString why;
    if (!ReportTemplate::parse(xml, m_template, &why, &watch)) {
        // Asked before the error is recorded: parse() fails on a stop as well, and a stopped load
        // must leave m_error empty so that it does not pass for a damaged template.
        if (watch.stopped()) {
            m_stopped = true;
            return false;
        }
        m_error = why.isEmpty() ? QStringLiteral("无法读取") : why;
        qWarning("report template %s: %s", qPrintable(keepName), qPrintable(m_error));
        return false;
    }
    m_loaded = true;
    return true;
}

// Only the address is kept, so a data set must live until the last layout that uses it is done.
// One with a name already in the list, upper and lower case being equal, takes over that place and
// leaves the order unchanged.
void Report::addDataSet(const ReportDataSet& dataSet) {
    for (const ReportDataSet*& ds : m_dataSets)
        if (ds->dataSetName().compare(dataSet.dataSetName(), Qt::CaseInsensitive) == 0) {
            ds = &dataSet;
            return;
        }
    m_dataSets.push_back(&dataSet);
}

const ReportDocument& Report::prepare() {
    // Without a watch and a progress dialog, unlike prepareForUser().
    layOut(nullptr);
    return m_document;
}

void Report::layOut(ReportWatch* watch) {
    const QString folder = m_pictureFolder.isEmpty() ? ProgramFolder::file(QStringLiteral("data")) : m_pictureFolder;
    ReportRenderer renderer(m_template, m_dataSets, m_variables, folder, watch);
    m_document = renderer.render();
}

bool Report::prepareForUser(ReportWatch& watch) {
    Progress shown(QStringLiteral("准备报表"), Progress::Stop::Stoppable);
    Progress::step(QStringLiteral("排版"), 0, QStringLiteral("页"));
    layOut(&watch);
    if (!m_document.stopped)
        return true;
    // The pages laid out before the stop are dropped, so no later call can show or print half a
    // report.
    m_document = ReportDocument();
    return false;
}

void Report::tellCut() const {
    // A report cut at the renderer's bounds shows and prints what it holds, and says so.
    if (m_document.cut)
        Prompt::current().message(ReportWatch::cutMessage(qsizetype(m_document.pages.size())), {},
                                  Prompt::Icon::Warning);
}

// True means that the caller must end, whether the damage was just told or the user had stopped
// the loading.
bool Report::reportDamage() {
    if (m_stopped)
        return true; // as the user asked: nothing is shown
    if (!isDamaged())
        return false;
    Prompt::current().message(damagedMessage(m_fileName), {}, Prompt::Icon::Error);
    return true;
}

void Report::configurePrinter(QPrinter& printer) const {
    // A template may name a printer that this computer does not have; the default printer then
    // stays.
    if (!m_template.printerName.isEmpty() && QPrinterInfo::availablePrinterNames().contains(m_template.printerName))
        printer.setPrinterName(m_template.printerName);
    printer.setCopyCount(m_template.copies);
    // The page setup comes from the first page, so the layout must have run before this call.
    if (!m_document.pages.empty())
        ReportPainter::setupPrinter(printer, m_document.pages.front());
}

bool Report::printStoppable(QPrinter& printer, bool tellUnwritten) const {
    // A print to a PDF file is written as an export is: the file takes the whole PDF, or stays
    // as it was.
    if (const QString file = printer.outputFileName();
        !file.isEmpty() && printer.outputFormat() == QPrinter::PdfFormat) {
        bool stopped = false;
        if (writePdfStoppable(file, &stopped, &printer, QStringLiteral("打印报表")))
            return true;
        // Stays silent after a stop, and for print(QPrinter&), which passes false and leaves the
        // result to its caller.
        if (tellUnwritten && !stopped)
            Prompt::current().message(QStringLiteral("无法写入文件：") + file, {}, Prompt::Icon::Error);
        return false;
    }
    Progress shown(QStringLiteral("打印报表"), Progress::Stop::Stoppable);
    Progress::step(QStringLiteral("打印"));
    ReportWatch watch(ReportWatch::Bound::UntilStopped);
    const int begun = ReportPainter::print(m_document, printer, watch);
    // A print that began no page counts as failed, even without a stop.
    if (!watch.stopped())
        return begun > 0;
    // A print to a file leaves none.
    if (!printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
    return false;
}

bool Report::writePdfStoppable(const QString& path, bool* stopped, QPrinter* printer, const QString& operation) const {
    Progress shown(operation, Progress::Stop::Stoppable);
    Progress::step(QStringLiteral("写入 ") + QFileInfo(path).fileName());
    ReportWatch watch(ReportWatch::Bound::UntilStopped);
    // A printer handed in is written with as it is set up; without one, the painter needs just the
    // path.
    const bool written = printer ? ReportPainter::writePdf(m_document, *printer, path, &watch)
                                 : ReportPainter::writePdf(m_document, path, &watch);
    if (stopped)
        *stopped = watch.stopped();
    return written;
}

int Report::preview() {
    // Checked ahead of reportDamage(), which is also true after a stop: the stop has to come back
    // as Rejected and not as the -1 for damage.
    if (m_stopped)
        return QDialog::Rejected;
    if (reportDamage())
        return -1;
    ReportWatch watch;
    if (!prepareForUser(watch))
        return QDialog::Rejected;
    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer);
    PreviewWindow dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // The handler below changes both by reference, while the pages are recorded and again whenever
    // the open dialog asks for them.
    bool first = true, stopped = false;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* p) {
        // The preview's print button paints on the printer itself.
        if (!p->paintEngine() || p->paintEngine()->type() != QPaintEngine::Picture) {
            printStoppable(*p, true);
            return;
        }
        Progress shown(QStringLiteral("显示预览"), Progress::Stop::Stoppable);
        Progress::step(QStringLiteral("绘制页面"));
        // The first recording goes on with the time of the preparing; a later one (the
        // orientation changed) records the same pages again and ends only at a stop.
        ReportWatch again(ReportWatch::Bound::UntilStopped);
        ReportWatch& w = first ? watch : again;
        first = false;
        const int begun = ReportPainter::print(m_document, *p, w);
        if (w.stopped()) {
            stopped = true;
            // The handler runs inside the dialog's own painting, so closing is queued until that
            // is over. Before the dialog shows there is nothing to close, and the check of stopped
            // after paintPages() ends the preview.
            if (dialog.isVisible())
                QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
        } else if (w.timedOut() && begun > 0 && size_t(begun) < m_document.pages.size()) {
            // Cut as at the renderer's bounds: what the preview holds is what prints.
            m_document.pages.resize(size_t(begun));
            // If time ran out after 120 of 300 pages, those 120 stay, and the export buttons write
            // the same ones. The flag makes tellCut() say so before the dialog opens.
            m_document.cut = true;
        }
    });
    if (QToolBar* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* rtf = bar->addAction(QStringLiteral("导出RTF"));
        QObject::connect(rtf, &QAction::triggered, &dialog, [this] {
            const QString name = m_exportName.isEmpty() ? QStringLiteral("报表.doc") : m_exportName;
            const QString path = Prompt::current().saveFile(QStringLiteral("导出RTF文档"), name,
                                                            QStringLiteral("RTF文档 (*.rtf *.doc)"));
            if (!path.isEmpty() && !RtfWriter::write(m_document, path))
                Prompt::current().message(QStringLiteral("无法写入文件：") + path, {}, Prompt::Icon::Error);
        });
        QAction* pdf = bar->addAction(QStringLiteral("导出PDF"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [this] {
            QString name = m_exportName.isEmpty() ? QStringLiteral("报表.pdf") : m_exportName;
            // Only the last suffix is replaced: "a.b.doc" becomes "a.b.pdf".
            name = QFileInfo(name).completeBaseName() + QStringLiteral(".pdf");
            const QString path =
                Prompt::current().saveFile(QStringLiteral("导出PDF文档"), name, QStringLiteral("PDF文档 (*.pdf)"));
            // Tells a write that the user stopped from one that failed; only the second gets a
            // message, and an empty path, from a cancelled file dialog, writes nothing.
            bool stopped = false;
            if (!path.isEmpty() && !writePdfStoppable(path, &stopped) && !stopped)
                Prompt::current().message(QStringLiteral("无法写入文件：") + path, {}, Prompt::Icon::Error);
        });
    }
    // Has to follow the connect above: updating the preview emits paintRequested at once, and the
    // handler sets stopped before the next line reads it.
    dialog.paintPages();
    if (stopped)
        return QDialog::Rejected;
    // Comes after the recording, as that may shorten the document too.
    tellCut();
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    return Prompt::current().exec(dialog, QStringLiteral("预览"));
}

bool Report::print(PrintDialog mode) {
    if (reportDamage())
        return false;
    ReportWatch watch;
    if (!prepareForUser(watch))
        return false;
    tellCut();
    if (m_document.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // Done before the print dialog, which so opens with the template's printer and copies; what
    // the user changes there then holds.
    configurePrinter(printer);
    const bool ask = mode == PrintDialog::Always || (mode == PrintDialog::AsTemplate && m_template.showPrintDialog);
    if (ask) {
        QPrintDialog dialog(&printer);
        if (Prompt::current().exec(dialog, QStringLiteral("打印")) != QDialog::Accepted)
            return false;
    }
    return printStoppable(printer, true);
}

bool Report::print(QPrinter& printer) {
    if (reportDamage())
        return false;
    ReportWatch watch;
    if (!prepareForUser(watch))
        return false;
    // The caller chose the printer and its page setup, so only the number of copies is taken from
    // the template.
    printer.setCopyCount(m_template.copies);
    return printStoppable(printer, false);
}

bool Report::exportRtf(const QString& proposedFileName) {
    if (reportDamage())
        return false;
    ReportWatch watch;
    if (!prepareForUser(watch))
        return false;
    tellCut();
    // The name is asked after the layout, so a stopped one never gets as far as the file dialog.
    const QString path = Prompt::current().saveFile(QStringLiteral("导出RTF文档"), proposedFileName,
                                                    QStringLiteral("RTF文档 (*.rtf *.doc)"));
    if (path.isEmpty())
        return false;
    if (!RtfWriter::write(m_document, path)) {
        Prompt::current().message(QStringLiteral("无法写入文件：") + path, {}, Prompt::Icon::Error);
        return false;
    }
    return true;
}

bool Report::saveRtf(const QString& path) {
    if (reportDamage())
        return false;
    // Runs without a progress dialog, and a failed write is told by the return value alone.
    prepare();
    return RtfWriter::write(m_document, path);
}

bool Report::savePdf(const QString& path) {
    if (reportDamage())
        return false;
    ReportWatch watch;
    // The && keeps a stopped layout, whose document is empty by then, from being written to the
    // file.
    return prepareForUser(watch) && writePdfStoppable(path);
}

} // namespace report
