#pragma once
// The header of labelled fields that the document, return and view windows share: the
// fields in order, perRow to a row, each a label and its box; a field without a label has
// its box take the label's place as well.
#include <vector>

class QGridLayout;
class QWidget;

namespace FieldGrid {

struct Field {
    QWidget* label;
    QWidget* box;
    int span = 1;              // places of the row the field takes
    QWidget* button = nullptr; // beside the box (a "..." opening what the box names)
};

// A label of a header (parented when its layout is set on the window).
QWidget* label(const char* text);

// Puts the fields into grid from its first row, the label of place p of a row at column
// 2 * p and its box beside it; with evenColumns the boxes' columns share the width evenly.
// Returns the number of places taken.
int put(QGridLayout* grid, const std::vector<Field>& fields, int perRow, bool evenColumns);

} // namespace FieldGrid
