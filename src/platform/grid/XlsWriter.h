#pragma once
// A writer of Excel 97-2003 workbooks (BIFF8 in a compound file) with one sheet of
// text and number cells. Texts are stored as UTF-16 in the shared string table, so
// any text (Chinese included) comes back as written; numbers are stored as numbers.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class XlsWriter {
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxTextLength = 32767;

    void setSheetName(const QString& name) { m_sheetName = name; }
    void setColumnWidth(int col, int pixels);
    // Cells outside the sheet's limits are ignored; longer texts are cut.
    void setText(int row, int col, const QString& text);
    void setNumber(int row, int col, double value);

    // The file's bytes.
    QByteArray workbook() const;

private:
    struct Cell {
        int row, col;
        bool number;
        double value;
        int sst;
    };
    QByteArray globals(int sheetOffset, int* boundSheetAt) const;
    QByteArray sheet() const;

    QString m_sheetName = QStringLiteral("Sheet1");
    std::vector<Cell> m_cells;
    std::vector<int> m_widths;
    QStringList m_strings;
    QHash<QString, int> m_stringIndex;
    int m_textCells = 0;
};
