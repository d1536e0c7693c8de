/*
 * Turns each compact row, in order, into a GridColumn, testing the mark bits separately so that
 * marks can be combined.
 */
#include "core/frames/ColumnTable.h"

std::vector<GridColumn> columnTable(std::initializer_list<ColumnRow> rows) {
    std::vector<GridColumn> columns;
    columns.reserve(rows.size());
    for (const ColumnRow& r : rows) {
        GridColumn c =
            GridColumn::make(QString::fromUtf8(r.field), r.width, r.title ? QString::fromUtf8(r.title) : QString());
        c.visible = !(r.marks & ColumnRow::Hidden);
        c.checkBox = r.marks & ColumnRow::Check;
        if (r.marks & ColumnRow::Sum)
            c.footer = GridColumn::Footer::Sum;
        // Tested after Sum, so a row with both marks gets the text footer.
        if (r.marks & ColumnRow::Totals) {
            c.footer = GridColumn::Footer::Text;
            c.footerText = QStringLiteral("合计：");
        }
        columns.push_back(c);
    }
    return columns;
}
