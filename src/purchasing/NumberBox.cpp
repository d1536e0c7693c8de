/*
 * Keeps the spin box's text free while typing; setValue and the steps built on it rewrite the text
 * with three decimals.
 */
#include "purchasing/NumberBox.h"

#include <QLineEdit>

NumberBox::NumberBox(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { Q_EMIT textChanged(t); });
}

void NumberBox::setText(const QString& text) {
    lineEdit()->setText(text);
}

void NumberBox::setValue(double v) {
    setText(QString::number(v, 'f', 3));
}

std::optional<Currency> NumberBox::number() const {
    return Currency::parse(text());
}

QValidator::State NumberBox::validate(QString&, int&) const {
    return QValidator::Acceptable;
}

void NumberBox::stepBy(int steps) {
    // Text that is no number counts as zero: one step up turns "abc" into "1.000", and "1.5" into
    // "2.500".
    const Currency now = number().value_or(Currency());
    setValue((now + Currency::fromInt(steps)).toDouble());
}

QAbstractSpinBox::StepEnabled NumberBox::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled;
}
