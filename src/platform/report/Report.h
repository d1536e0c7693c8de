#pragma once
// A report as the windows use it: load a template file of the data folder, give
// it data sets and a variable callback, then preview, print or export it.
//
//   report::Report r;
//   r.loadFromData(form1.JinhuoFile);           // data/进货单.fr3
//   r.addDataSet(lines);                        // "SalesMainDB"
//   r.setVariables([&](const QString& name) -> std::optional<QString> { ... });
//   r.preview();                                // or print(), exportRtf("进货单" + no + ".doc")
//
// A template file that does not exist gives an empty report, without a message.
// A file that is not a readable template is a damaged template: loading returns
// false (errorString() tells why) and each later preview, print or export shows
// "报表模板文件已损坏，无法使用：" + the file name through the prompt and does
// nothing else. Scripts of a template are never run.
//
// Loading a template, preparing, the preview's painting, printing and writing a PDF show the
// progress dialog with its button "停止" once they run half a second (the loading under the
// preparing's title, "准备报表"): a stop ends the work within a fraction of a second, shows
// nothing and writes nothing (a PDF stopped is not left, a print is aborted where the printer
// can abort it), and the call returns as if the user had closed the preview or cancelled the
// print. A load stopped leaves no template, and each later preview, print or export of it does
// the same, without a message. The preparing and the preview's first painting stop together
// past ReportWatch's time as at the renderer's other bounds; a load past that time is a damaged
// template.
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportTemplate.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QPrinter;

namespace report {

class ReportDataSet;
class ReportWatch;

class Report {
public:
    using VariableFunction = std::function<std::optional<QString>(const QString& name)>;
    enum class PrintDialog {
        AsTemplate, // the template's print options decide (a dialog unless they switch it off)
        Never,
        Always
    };

    Report();
    ~Report();

    // Empties the report, then reads the template fileName of the program's data
    // folder. A name with a folder part is not looked for.
    bool loadFromData(const QString& fileName);
    // Empties the report, then reads the template at path.
    bool loadFromFile(const QString& path);
    // Empties the report, then reads a template from its bytes; name is used in messages.
    bool loadFromXml(const QByteArray& xml, const QString& name = {});
    // Empties the report: no template, no damage, no prepared pages. Data sets
    // and the variable callback stay.
    void clear();

    bool hasTemplate() const { return m_loaded; }
    bool isDamaged() const { return !m_error.isEmpty(); }
    // Whether the user stopped the template's loading (the load then returned false).
    bool loadStopped() const { return m_stopped; }
    const QString& errorString() const { return m_error; }
    const QString& fileName() const { return m_fileName; }
    const ReportTemplate& reportTemplate() const { return m_template; }

    // Data sets are not owned and must live while the report is prepared; one of
    // the same name is replaced.
    void addDataSet(const ReportDataSet& dataSet);
    void clearDataSets() { m_dataSets.clear(); }
    // Answers the template's variables by name; nullopt leaves a name unanswered
    // (it prints empty).
    void setVariables(VariableFunction f) { m_variables = std::move(f); }
    // Folder of pictures named in templates; the data folder unless set.
    void setPictureFolder(const QString& folder) { m_pictureFolder = folder; }
    // Proposed file name of an export started from the preview window.
    void setExportName(const QString& name) { m_exportName = name; }

    // Lays the report out afresh from the template, data sets and variables.
    const ReportDocument& prepare();
    const ReportDocument& document() const { return m_document; }

    // The modal preview (its toolbar prints and exports), run through the prompt
    // as "预览". Prepares first and records the pages for it before it shows. Returns the
    // dialog's result (QDialog::Rejected when stopped), or -1 for a damaged template.
    // preview(), print(dialog) and exportRtf() say when the report was cut at the
    // renderer's bounds or past its time ("报表内容太多，只列出了前N页。请缩小查询范围后再试。")
    // and go on with the pages it holds.
    int preview();
    // Prepares and prints. The print dialog runs through the prompt as "打印";
    // an empty report prints nothing. False when nothing was printed.
    bool print(PrintDialog dialog = PrintDialog::AsTemplate);
    // Prepares and prints on the given printer (no dialog, no message). A print to a file
    // replaces the file only with the whole document, as savePdf does.
    bool print(QPrinter& printer);
    // Prepares, asks for the file through the prompt's save dialog with the
    // proposed name and writes RTF there. False when cancelled or not written.
    bool exportRtf(const QString& proposedFileName);
    // Prepares and writes the file without asking.
    bool saveRtf(const QString& path);
    bool savePdf(const QString& path);

    // The message shown for a damaged template.
    static QString damagedMessage(const QString& fileName);

private:
    // Shows a damaged template's message; true, without one, for a load the user stopped too:
    // the work then does not go on.
    bool reportDamage();
    // Lays the report out into m_document, its steps counted by watch (one of its own when null).
    void layOut(ReportWatch* watch);
    // prepare() under the dialog "准备报表" that the user may stop; false when stopped (the
    // document is then empty).
    bool prepareForUser(ReportWatch& watch);
    // The message of a report cut at the renderer's bounds or past its time.
    void tellCut() const;
    // Prints the prepared pages under the dialog "打印报表" that the user may stop; false when
    // stopped or not printed. A print to a PDF file is written as writePdf writes one; when
    // tellUnwritten, a file not written is told as an export's is.
    bool printStoppable(QPrinter& printer, bool tellUnwritten) const;
    // Writes the prepared pages as a PDF under the dialog operation ("导出PDF") that the user may
    // stop, on printer when given (a print to a file); false when stopped (stopped set) or not
    // written.
    bool writePdfStoppable(const QString& path, bool* stopped = nullptr, QPrinter* printer = nullptr,
                           const QString& operation = QStringLiteral("导出PDF")) const;
    void configurePrinter(QPrinter& printer) const;

    ReportTemplate m_template;
    bool m_loaded = false;
    bool m_stopped = false;
    QString m_fileName;
    QString m_error;
    std::vector<const ReportDataSet*> m_dataSets;
    VariableFunction m_variables;
    QString m_pictureFolder;
    QString m_exportName;
    ReportDocument m_document;
};

} // namespace report
