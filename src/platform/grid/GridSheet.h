#pragma once
// What the exporters and the grid printer take from a grid: its visible columns in
// screen order with their titles and widths, every row as shown (sorted), and the
// footer row. Cells keep their text as the grid shows it and, for numbers, the value.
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
    std::vector<int> widths;           // screen pixels
    std::vector<Qt::Alignment> aligns; // per column, for the data cells
    std::vector<std::vector<Cell>> rows;
    bool hasFooter = false;
    std::vector<Cell> footer;

    int columnCount() const { return int(titles.size()); }

    // Flag cells read "是" or "否".
    static GridSheet fromGrid(const DBGridEh& grid);
};
