#pragma once
// The grid printer of a DBGridEh: page header (the title), page footer with the
// macros &[page], &[pages] and &[date], fitting the grid to the page width and
// stretching rows to their text. Preview() opens the print preview (through the
// program's Prompt); Print() prints at once with the settings as they stand.
#include "platform/grid/GridPageLayout.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

class DBGridEh;
class QPrinter;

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
    // Renders every page on printer; returns the pages printed, 0 when it could not paint.
    int printTo(QPrinter& printer) const;
    // Opens the print preview; its print button prints.
    void Preview();
    // Prints at once on the default printer; says so when there is none.
    bool Print();

private:
    void setUp(QPrinter& printer) const;
    QPointer<DBGridEh> m_grid;
    GridPageLayout::Options m_options;
};
