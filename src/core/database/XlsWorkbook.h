#pragma once
// Reads Excel 97-2003 workbooks (.xls) with FreeXL: the sheet names and one sheet's
// cells. A sheet is read as a table: its first row gives the column names, the
// rows after it are the records.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class XlsWorkbook {
public:
    // Cell values: null for an empty cell; qint64 for an integer; double for a
    // number; QString for a text; QDate for a date; QDateTime for a date and time;
    // QTime for a time.
    struct Sheet {
        QStringList columns;
        std::vector<QVariantList> rows; // each as long as columns
        int columnIndex(const QString& name) const { return int(columns.indexOf(name)); }
    };

    XlsWorkbook() = default;
    ~XlsWorkbook();
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;

    // Opens path read only; false when it is no workbook FreeXL can read.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_handle != nullptr; }
    const QString& path() const { return m_path; }

    QStringList sheetNames() const;
    // Reads the sheet of that name; false when the workbook has none.
    bool readSheet(const QString& name, Sheet& out) const;

private:
    const void* m_handle = nullptr;
    QString m_path;
};
