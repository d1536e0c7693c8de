#pragma once
// The line checks of a document's save, as a table the window gives: line by line in
// order, a loss warning "提醒：" + 商品编号 + " 是亏本销售。" when the line's price is below its
// cost, then its required fields in the window's order, the first blank one stopping the
// save with that field's message. A stop comes after the warnings of the lines before it
// and of its own line.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class LineTable;

namespace LineChecks {

struct Required {
    QString field;   // a line field
    QString message; // shown when the field is blank
};

struct Rules {
    // The loss warning compares these two number fields (a blank one counts as 0).
    QString priceField, costField;
    std::vector<Required> required;
};

struct Result {
    QStringList warnings; // the loss warnings, for the lines up to the stopping one
    QString stop;         // the message that stops the save; empty when the lines pass
};

// One cell of a line by field name: a null value is blank, as is a text of blanks;
// numbers are Currency.
using Cell = std::function<QVariant(int row, const QString& field)>;

// Checks rows lines through cell; the code named in a warning is the field 商品编号.
Result check(int rows, const Cell& cell, const Rules& rules);
// The same on the lines of a line table.
Result check(const LineTable& lines, const Rules& rules);

// Shows the result through the prompt: each warning, then the stop message. True when
// the lines pass.
bool show(const Result& result);

} // namespace LineChecks
