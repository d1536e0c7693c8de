#pragma once
// What the exporters and the grid printer take from a grid: its visible columns in
// screen order with their titles and widths, every row as shown (sorted), and the
// footer row. Cells keep their text as the grid shows it and, for numbers, the value.
// The exporters hold every row (fromGrid); the printer, which passes over the rows twice,
// reads them from the grid as it comes to them (columnsOf), as the grid reads them from its
// source: a list's cursor over a shop's whole history keeps only a few pages of it.
#include <QString>
#include <QStringList>
#include <Qt>
#include <vector>

class DBGridEh;

struct GridSheet {
    struct Cell {
        QString text;
        bool number = false;
        double value = 0;
    };

    QStringList titles;
    std::vector<int> widths;             // screen pixels
    std::vector<Qt::Alignment> aligns;   // per column, for the data cells
    std::vector<std::vector<Cell>> rows; // the rows held (fromGrid)
    bool hasFooter = false;
    std::vector<Cell> footer;

    int columnCount() const { return int(titles.size()); }
    // The rows: those held, or the grid's for a sheet of columnsOf().
    int rowCount() const;
    std::vector<Cell> row(int r) const;

    // Every row read and held. Flag cells read "是" or "否".
    static GridSheet fromGrid(const DBGridEh& grid);
    // The columns and the footer, every row of the grid known (its source read to the end);
    // the rows are read from the grid when asked for, and the columns without an alignment of
    // their own wait for alignUnaligned().
    static GridSheet columnsOf(const DBGridEh& grid);
    // Columns without an alignment of their own: numbers right (numeric: a number was seen in
    // the column), texts left, flags centred.
    void alignUnaligned(const std::vector<bool>& numeric);

private:
    const DBGridEh* m_grid = nullptr; // rows read from it (columnsOf)
    std::vector<int> m_columns;       // its design indexes, in screen order
    std::vector<bool> m_flags;        // check box columns
    int m_rowCount = 0;
};
