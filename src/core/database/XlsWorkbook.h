#pragma once
// Reads Excel 97-2003 workbooks (.xls): the sheet names and one sheet's cells. A sheet is
// read as a table: its first row gives the column names, the rows after it are the
// records, up to the last one holding a value under a titled column. A formula cell
// gives its stored result. Other formats (Excel 5.0/95 and before) and damaged files
// are not read.
#include "core/database/Biff8Workbook.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class XlsWorkbook {
public:
    // Cell values: null for an empty cell; qint64 for an integer; double for a
    // number; QString for a text (an error value as the text the cell shows, such
    // as "#DIV/0!"); bool for TRUE and FALSE; QDate for a date; QDateTime for a date
    // and time; QTime for a time.
    // The cells are kept as the workbook holds them, so that a sheet costs what its cells
    // cost, whatever size it declares.
    struct Sheet {
        QStringList columns;
        int rowCount = 0; // the rows after the first, up to the last with a value under a title
        Biff8Workbook::Cells cells;
        int columnIndex(const QString& name) const { return int(columns.indexOf(name)); }
        // The cell of record row (0 is the sheet's second row) in column; null when empty.
        QVariant value(int row, int column) const {
            return column >= 0 && column < columns.size() ? cells.at(row + 1, column) : QVariant();
        }
    };

    XlsWorkbook() = default;
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;
    XlsWorkbook(XlsWorkbook&& other) noexcept = default;
    XlsWorkbook& operator=(XlsWorkbook&& other) noexcept = default;

    // Opens path read only; false when it is no workbook that can be read.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return bool(m_biff8); }
    const QString& path() const { return m_path; }

    QStringList sheetNames() const;
    // Reads the sheet of that name; false when the workbook has none or its part is damaged.
    bool readSheet(const QString& name, Sheet& out) const;

private:
    std::unique_ptr<Biff8Workbook> m_biff8;
    QString m_path;
};
