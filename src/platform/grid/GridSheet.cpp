#include "platform/grid/GridSheet.h"

#include "platform/Progress.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridValue.h"

GridSheet GridSheet::fromGrid(const DBGridEh& grid) {
    Progress::step(QStringLiteral("读取表格"));
    grid.loadAllRows();
    GridSheet sheet;
    std::vector<int> columns;
    for (int c : grid.columnOrder())
        if (grid.isColumnVisible(c))
            columns.push_back(c);
    for (int c : columns) {
        const GridColumn& col = grid.column(c);
        sheet.titles << col.caption();
        sheet.widths.push_back(grid.shownWidth(c));
        sheet.aligns.push_back(col.alignment);
    }
    const int rows = grid.rowCount();
    sheet.rows.reserve(size_t(rows));
    std::vector<bool> numeric(columns.size(), false);
    Progress::step(QStringLiteral("读取表格"), rows, QStringLiteral("行"));
    for (int r = 0; r < rows; ++r) {
        Progress::advance(r);
        std::vector<Cell> row;
        row.reserve(columns.size());
        for (size_t i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            const QVariant v = grid.cellValue(r, c);
            Cell cell;
            if (grid.column(c).checkBox) {
                cell.text = GridValue::isSet(v) ? QStringLiteral("是") : QStringLiteral("否");
            } else {
                cell.text = grid.cellText(r, c);
                if (GridValue::isNumber(v)) {
                    cell.number = true;
                    cell.value = GridValue::toCurrency(v).value_or(Currency()).toDouble();
                    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                        cell.value = v.toDouble();
                    numeric[i] = true;
                }
            }
            row.push_back(cell);
        }
        sheet.rows.push_back(std::move(row));
    }
    // Columns without an alignment of their own: numbers right, texts left, flags centred.
    for (size_t i = 0; i < columns.size(); ++i)
        if (!sheet.aligns[i])
            sheet.aligns[i] = grid.column(columns[i]).checkBox ? Qt::AlignHCenter
                              : numeric[i]                     ? Qt::AlignRight
                                                               : Qt::AlignLeft;
    for (int c : columns) {
        const GridColumn& col = grid.column(c);
        Cell cell;
        if (col.footer != GridColumn::Footer::None)
            sheet.hasFooter = true;
        cell.text = grid.footerValue(c);
        // A sum out of range goes out as the footer's text.
        if (const std::optional<Currency> sum = grid.footerSum(c); col.footer == GridColumn::Footer::Sum && sum) {
            cell.number = true;
            cell.value = sum->toDouble();
        }
        sheet.footer.push_back(cell);
    }
    return sheet;
}
