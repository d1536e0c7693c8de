/*
 * Places labelled boxes in a QGridLayout, each place of a row being a column pair of label and
 * box.
 */
#include "core/frames/FieldGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace FieldGrid {

QWidget* label(const char* text) {
    return new QLabel(QString::fromUtf8(text));
}

int put(QGridLayout* grid, const std::vector<Field>& fields, int perRow, bool evenColumns) {
    int at = 0;
    for (const Field& f : fields) {
        const int row = at / perRow;
        // With perRow 3, a labelled field of span 2 at place 4 lands in row 1: label in column 2,
        // box from column 3 over 3 columns. The spans of a row must not run past perRow, as
        // nothing here wraps.
        const int column = at % perRow * 2;
        const int boxColumn = f.label ? column + 1 : column;
        const int boxSpan = f.span * 2 - (f.label ? 1 : 0);
        if (f.label)
            grid->addWidget(f.label, row, column);
        if (f.button) {
            auto* box = new QHBoxLayout;
            box->addWidget(f.box, 1);
            box->addWidget(f.button);
            grid->addLayout(box, row, boxColumn, 1, boxSpan);
        } else {
            grid->addWidget(f.box, row, boxColumn, 1, boxSpan);
        }
        at += f.span;
    }
    if (evenColumns)
        for (int c = 1; c < perRow * 2; c += 2)
            grid->setColumnStretch(c, 1);
    return at;
}

} // namespace FieldGrid
