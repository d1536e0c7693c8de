#pragma once
// A grid's columns written as a table: one row per column, in design order, with its
// field, width, marks and title.
#include "platform/grid/GridColumn.h"

#include <initializer_list>
#include <vector>

struct ColumnRow {
    enum Mark : unsigned {
        Plain = 0,
        Hidden = 1u << 0, // kept in the grid, not shown
        Sum = 1u << 1,    // the footer sums the column
        Totals = 1u << 2, // the footer reads "合计："
        Check = 1u << 3,  // a flag, drawn as a check box
    };
    const char* field; // UTF-8
    int width;
    unsigned marks = Plain;
    const char* title = nullptr; // the field name when null
};

// The grid columns of rows.
std::vector<GridColumn> columnTable(std::initializer_list<ColumnRow> rows);
