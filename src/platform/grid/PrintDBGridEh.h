#pragma once
// The grid printer of a DBGridEh: page header (the title), page footer with the
// macros &[page], &[pages] and &[date], fitting the grid to the page width and
// stretching rows to their text, and lines of text above the grid; without a grid only
// the header, the text and the footer are printed (a text page). Preview() opens the print preview (through the
// program's Prompt); Print() prints at once with the settings as they stand.
//
// Both lay the pages out under the progress dialog "准备打印", reading the grid's rows as they
// come, then paint them under "显示预览" or "打印表格"; each has the button "停止", whose click
// (or Esc) ends the work: nothing is shown or printed, and no message comes. A grid of more
// than GridPageLayout::MaxPages pages, or one whose layout runs past ReportWatch's time, is
// cut as a report is and says so with the report's message ("报表内容太多，只列出了前N页。
// 请缩小查询范围后再试。"); the preview and the print then hold the pages laid out.
#include "platform/grid/GridPageLayout.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class DBGridEh;
class QPrinter;

namespace report {
class ReportWatch;
}

class PrintDBGridEh : public QObject {
    Q_OBJECT
public:
    explicit PrintDBGridEh(DBGridEh* grid = nullptr, QObject* parent = nullptr);

    void setDBGridEh(DBGridEh* grid) { m_grid = grid; }
    DBGridEh* dbGridEh() const { return m_grid; }

    void setPageHeader(const QString& text) { m_options.header = text; }
    QString pageHeader() const { return m_options.header; }
    void setPageHeaderFont(const QFont& font) { m_options.headerFont = font; }
    QFont pageHeaderFont() const { return m_options.headerFont; }
    void setPageFooter(const QString& text) { m_options.footer = text; }
    QString pageFooter() const { return m_options.footer; }
    void setFitGridToPageWidth(bool on) { m_options.fitToPageWidth = on; }
    bool fitGridToPageWidth() const { return m_options.fitToPageWidth; }
    void setRowAutoStretch(bool on) { m_options.rowAutoStretch = on; }
    void setTextLines(const QStringList& lines) { m_options.text = lines; }
    QStringList textLines() const { return m_options.text; }
    bool rowAutoStretch() const { return m_options.rowAutoStretch; }

    // The list windows' "预览" settings: the title in 黑体 14 points, fit to the page
    // width, rows stretched, and the footer "第 &[page] 页  共 &[pages] 页          &[date]".
    void setListPreviewSettings(const QString& title);
    static QString listPageFooter();
    // The record windows' "打印预览" settings: the window's caption in 黑体 18 points, fit to
    // the page width without stretching rows; the footer stays as it is.
    void setWindowPreviewSettings(const QString& caption);

    // The pages for a printer (paper, margins and resolution as it is set).
    GridPageLayout::Options options() const;
    // Lays out and prints every page on printer, as Print() does after its printer is chosen:
    // the pages printed, 0 when stopped (stopped set) or when it could not paint.
    int printTo(QPrinter& printer, bool* stopped = nullptr) const;
    // Opens the print preview; its print button prints.
    void Preview();
    // Prints at once on the default printer; says so when there is none.
    bool Print();

private:
    void setUp(QPrinter& printer) const;
    bool hasContent() const { return m_grid || !m_options.text.isEmpty(); }
    // The pages for printer as it is set, the rows counted by watch (none: every row).
    std::unique_ptr<GridPageLayout> layOut(QPrinter& printer, report::ReportWatch* watch) const;
    // The same under the dialog "准备打印" that the user may stop, within ReportWatch's time;
    // null when stopped.
    std::unique_ptr<GridPageLayout> layOutForUser(QPrinter& printer) const;
    // Paints the pages on printer, each row a step of watch: the pages begun, -1 when the
    // printer cannot be opened. A print stopped is withdrawn where the printer can.
    static int paintPages(const GridPageLayout& layout, QPrinter& printer, report::ReportWatch& watch);
    // Prints the pages under the dialog "打印表格" that the user may stop; false when stopped
    // (stopped set; a print to a file leaves none) or not printed.
    static bool printStoppable(const GridPageLayout& layout, QPrinter& printer, bool& stopped);
    // The message of a layout cut, which holds pages.
    static void tellCut(int pages);

    QPointer<DBGridEh> m_grid;
    GridPageLayout::Options m_options;
};
