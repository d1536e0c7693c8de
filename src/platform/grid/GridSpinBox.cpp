/*
 * Steps a typed amount up or down within the range of its field's kind. stepBy() and stepEnabled()
 * read the text alike: empty counts as 0, and a text that is no number or a read-only box allows
 * no step.
 */
#include "platform/grid/GridSpinBox.h"

#include <algorithm>
#include <limits>

GridSpinBox::GridSpinBox(FieldKinds::Kind kind, QWidget* parent) : NumberBox(parent, NumberBox::Shortest) {
    const bool whole = kind == FieldKinds::Kind::Integer;
    m_stepDecimals = whole ? 0 : 4;
    const int64_t top = std::numeric_limits<int64_t>::max();
    // The largest amount is 922337203685477.5807; for whole numbers the fraction is cut off,
    // leaving 922337203685477.
    m_maximum = Currency::fromRaw(whole ? top - top % Currency::Scale : top);
    setFrame(false);
    // Painted whole, so that the cell's own text does not show through beside its buttons.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setAccelerated(true);
}

void GridSpinBox::stepBy(int steps) {
    const std::optional<Currency> n = text().trimmed().isEmpty() ? Currency() : number();
    if (!n || isReadOnly())
        return;
    // Held at the ends of the range rather than overflowing.
    const __int128 raw = __int128(n->raw()) + __int128(steps) * singleStep().raw();
    // Clamped while still 128 bits wide, because narrowing first could wrap around.
    const Currency next = Currency::fromRaw(int64_t(std::clamp<__int128>(raw, minimum().raw(), maximum().raw())));
    Currency shown = next;
    try {
        // In a whole number field 2.7 stepped up gives 3.7 and shows 4. Rounding near an end can
        // leave the range, hence the second clamp; if it overflows, the unrounded value is kept.
        shown = std::clamp(next.roundedTo(m_stepDecimals), minimum(), maximum());
    } catch (const CurrencyOverflow&) {
    }
    setValue(shown);
}

QValidator::State GridSpinBox::validate(QString&, int&) const {
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled GridSpinBox::stepEnabled() const {
    const std::optional<Currency> n = text().trimmed().isEmpty() ? Currency() : number();
    if (!n || isReadOnly())
        return StepNone;
    StepEnabled on = StepNone;
    if (*n < maximum())
        on |= StepUpEnabled;
    if (*n > minimum())
        on |= StepDownEnabled;
    return on;
}
