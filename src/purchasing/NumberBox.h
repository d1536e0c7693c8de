#pragma once
// A number box with up/down buttons that shows values with three decimals. Its text
// is free: a typed text that is no number stays as typed (the window's checks refuse
// it), and number() tells whether the text is a number.
#include "platform/Currency.h"

#include <QAbstractSpinBox>
#include <optional>

class NumberBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit NumberBox(QWidget* parent = nullptr);

    // The text as typed or set.
    void setText(const QString& text);
    // Writes the value with three decimals.
    void setValue(double v);
    // The text as a number; nullopt when it is empty or no number.
    std::optional<Currency> number() const;

    QValidator::State validate(QString& input, int& pos) const override;
    void stepBy(int steps) override;

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    StepEnabled stepEnabled() const override;
};
