#pragma once
// A writer of Excel 97-2003 workbooks (BIFF8 in a compound file) with one or more
// sheets of text, number and formula cells. Texts are stored as UTF-16 in the shared
// string table, so any text (Chinese included) comes back as written; numbers are
// stored as numbers.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <vector>

class XlsWriter {
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxTextLength = 32767;
    static constexpr int MaxFormulaText = 255;

    // The calls below fill the current sheet: the first one, or the one added last.
    void setSheetName(const QString& name) { m_sheets.back().name = name; }
    void addSheet(const QString& name);
    void setColumnWidth(int col, int pixels);
    // Cells outside the sheet's limits are ignored; longer texts are cut.
    void setText(int row, int col, const QString& text);
    void setNumber(int row, int col, double value);
    // A formula cell with its stored result: a number (double), a text (QString, cut
    // to MaxFormulaText characters) or a truth value (bool). The formula is that
    // constant, so a program that calculates the sheet again shows the same.
    void setFormula(int row, int col, const QVariant& result);

    // The file's bytes.
    QByteArray workbook() const;

private:
    enum class Kind { Text, Number, FormulaNumber, FormulaText, FormulaBool };
    struct Cell {
        int row, col;
        Kind kind;
        double value; // a number, or a truth value as 0/1
        int sst;      // a text cell's shared string
        QString text; // a formula's text result
    };
    struct Sheet {
        QString name = QStringLiteral("Sheet1");
        std::vector<Cell> cells;
        std::vector<int> widths;
    };
    bool inside(int row, int col) const { return row >= 0 && row < MaxRows && col >= 0 && col < MaxColumns; }
    QByteArray globals(const std::vector<uint32_t>& sheetOffsets, std::vector<int>* boundSheetAt) const;
    QByteArray sheet(const Sheet& s) const;

    std::vector<Sheet> m_sheets{Sheet()};
    QStringList m_strings;
    QHash<QString, int> m_stringIndex;
    int m_textCells = 0;
};
