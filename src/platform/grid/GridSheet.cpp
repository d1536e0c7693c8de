/*
 * Takes a snapshot of a grid's visible columns and footer, and gives its rows either from the live
 * grid or from a held copy. columnsOf() builds the column lists and keeps a pointer to the grid;
 * fromGrid() starts from that, copies each row through row(), then drops the pointer. That pointer
 * decides where row() and rowCount() look. The per-column lists all share one index, the column's
 * place on screen.
 */
#include "platform/grid/GridSheet.h"

#include "platform/Progress.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridValue.h"

GridSheet GridSheet::columnsOf(const DBGridEh& grid) {
    Progress::step(QStringLiteral("读取表格"));
    grid.loadAllRows();
    GridSheet sheet;
    // Not owned: the grid must outlive a sheet that still reads from it.
    sheet.m_grid = &grid;
    for (int c : grid.columnOrder())
        if (grid.isColumnVisible(c))
            sheet.m_columns.push_back(c);
    for (int c : sheet.m_columns) {
        const GridColumn& col = grid.column(c);
        sheet.titles << col.caption();
        sheet.widths.push_back(grid.shownWidth(c));
        sheet.aligns.push_back(col.alignment);
        sheet.m_flags.push_back(col.checkBox);
        Cell cell;
        if (col.footer != GridColumn::Footer::None)
            sheet.hasFooter = true;
        cell.text = grid.footerValue(c);
        // A sum out of range goes out as the footer's text.
        if (const std::optional<Currency> sum = grid.footerSum(c); col.footer == GridColumn::Footer::Sum && sum) {
            cell.number = true;
            cell.value = sum->toDouble();
        }
        // Added for columns without a footer too, so that footer cells line up with the columns.
        sheet.footer.push_back(cell);
    }
    sheet.m_rowCount = grid.rowCount();
    return sheet;
}

int GridSheet::rowCount() const {
    return m_grid ? m_rowCount : int(rows.size());
}

std::vector<GridSheet::Cell> GridSheet::row(int r) const {
    if (!m_grid)
        return rows[size_t(r)];
    std::vector<Cell> cells;
    cells.reserve(m_columns.size());
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const int c = m_columns[i];
        const QVariant v = m_grid->cellValue(r, c);
        Cell cell;
        // Flag cells leave number false, so a flag column is never taken for a numeric one.
        if (m_flags[i]) {
            cell.text = GridValue::isSet(v) ? QStringLiteral("是") : QStringLiteral("否");
        } else {
            cell.text = m_grid->cellText(r, c);
            if (GridValue::isNumber(v)) {
                cell.number = true;
                cell.value = GridValue::toCurrency(v).value_or(Currency()).toDouble();
                // A real keeps its own value instead of the amount rounded to four decimals:
                // 0.123456 stays 0.123456 rather than 0.1235.
                if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                    cell.value = v.toDouble();
            }
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

void GridSheet::alignUnaligned(const std::vector<bool>& numeric) {
    // Only columns with an alignment of zero are filled in, so a second call changes nothing. The
    // size tests allow for a sheet filled by hand, whose m_flags is empty.
    for (size_t i = 0; i < aligns.size(); ++i)
        if (!aligns[i])
            aligns[i] = i < m_flags.size() && m_flags[i]   ? Qt::AlignHCenter
                        : i < numeric.size() && numeric[i] ? Qt::AlignRight
                                                           : Qt::AlignLeft;
}

GridSheet GridSheet::fromGrid(const DBGridEh& grid) {
    GridSheet sheet = columnsOf(grid);
    const int rows = sheet.rowCount();
    sheet.rows.reserve(size_t(rows));
    std::vector<bool> numeric(sheet.m_columns.size(), false);
    Progress::step(QStringLiteral("读取表格"), rows, QStringLiteral("行"));
    for (int r = 0; r < rows; ++r) {
        Progress::advance(r);
        // Reads the grid as long as m_grid is set; clearing it before this loop would send row()
        // to the rows not yet stored.
        std::vector<Cell> cells = sheet.row(r);
        for (size_t i = 0; i < cells.size(); ++i)
            numeric[i] = numeric[i] || cells[i].number;
        sheet.rows.push_back(std::move(cells));
    }
    sheet.alignUnaligned(numeric);
    sheet.m_grid = nullptr; // holds its rows
    return sheet;
}
