#pragma once
// Reads Excel workbooks (.xls): the sheet names and one sheet's cells. A sheet is
// read as a table: its first row gives the column names, the rows after it are the
// records. Excel 97-2003 workbooks are read by our own reader, which takes a formula
// cell's stored result; the older formats of Excel 5.0/95 and before through FreeXL.
#include "core/Biff8Workbook.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class XlsWorkbook {
public:
    // Cell values: null for an empty cell; qint64 for an integer; double for a
    // number; QString for a text (an error value as the text the cell shows, such
    // as "#DIV/0!"); bool for TRUE and FALSE; QDate for a date; QDateTime for a date
    // and time; QTime for a time.
    struct Sheet {
        QStringList columns;
        std::vector<QVariantList> rows; // each as long as columns
        int columnIndex(const QString& name) const { return int(columns.indexOf(name)); }
    };

    XlsWorkbook() = default;
    ~XlsWorkbook();
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;
    XlsWorkbook(XlsWorkbook&& other) noexcept;
    XlsWorkbook& operator=(XlsWorkbook&& other) noexcept;

    // Opens path read only; false when it is no workbook that can be read.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_biff8 || m_handle; }
    const QString& path() const { return m_path; }

    QStringList sheetNames() const;
    // Reads the sheet of that name; false when the workbook has none.
    bool readSheet(const QString& name, Sheet& out) const;

private:
    std::unique_ptr<Biff8Workbook> m_biff8;
    const void* m_handle = nullptr; // FreeXL's, for the older formats
    QString m_path;
};
