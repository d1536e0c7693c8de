#pragma once
// The editor of a spin cell: a number box with up and down buttons (and the Up, Down,
// Page Up and Page Down keys) over the cell's text. Any text may be typed: the row source
// checks what reaches it as it checks every cell, with its own message; a text it refuses
// stays in the open cell to be corrected, and a cell emptied of its value holds 0, as its
// steps and the grid's footer count it (GridDelegate). The step, the decimals a step keeps
// and the range follow the field's kind: an amount steps by 1 and keeps four decimals, a
// whole number steps by 1 to whole numbers, both within the range of an amount; a text that
// is no number is not stepped.
#include "platform/NumberBox.h"
#include "platform/grid/FieldKinds.h"

class GridSpinBox : public NumberBox {
    Q_OBJECT
public:
    explicit GridSpinBox(FieldKinds::Kind kind, QWidget* parent = nullptr);

    Currency singleStep() const { return Currency::fromInt(1); }
    int stepDecimals() const { return m_stepDecimals; }
    Currency minimum() const { return -m_maximum; }
    Currency maximum() const { return m_maximum; }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int m_stepDecimals;
    Currency m_maximum;
};
