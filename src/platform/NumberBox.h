#pragma once
// A number box with up/down buttons: it holds an amount and shows it with a fixed
// number of decimals (three unless told otherwise: 37 shows "37.000"; Shortest shows
// the shortest text, 37 as "37").
//
// Typing is limited to what can begin a number (a sign, digits, one point and no more
// decimals than the box shows), so letters never reach it. A text set by code stays as
// set, and number() tells whether it is a number; isOutOfRange() tells a number too
// large for an amount, which the windows refuse with CurrencyOverflow::message().
// Leaving the box (or Enter) writes a number it holds in the box's decimals.
#include "platform/Currency.h"

#include <QAbstractSpinBox>
#include <optional>

class NumberBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    static constexpr int Shortest = -1;

    explicit NumberBox(QWidget* parent = nullptr, int decimals = 3);

    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);

    // The text as typed: shown as it is, not rewritten.
    void setText(const QString& text);
    // A text kept elsewhere (a setting): a number shows in the box's decimals as setValue
    // shows it, any other text as it stands (setText), for the window's check to refuse.
    void setNumberText(const QString& text);
    // Shows v in the box's decimals; number() gives v itself (all four decimals) until
    // the text is typed over or set.
    void setValue(Currency v);
    // The amount: the value set while it is shown, else the text as a number;
    // nullopt when the box is empty, holds no number or a number out of range.
    std::optional<Currency> number() const;
    // The text is a number too large for an amount.
    bool isOutOfRange() const;

    QValidator::State validate(QString& input, int& pos) const override;
    void stepBy(int steps) override;
    // Wide enough for an ordinary amount with the box's decimals ("99999.000"), so that a
    // layout never squeezes it to its last digits.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void textChanged(const QString& text);
    // Enter in the box.
    void returnPressed();

protected:
    StepEnabled stepEnabled() const override;

private:
    QString shown(Currency v) const;
    // The spin box's size around a text field that holds sample.
    QSize sizeFor(const QString& sample, int height) const;
    // Writes a number the box holds in its decimals, keeping its value.
    void tidy();

    int m_decimals;
    std::optional<Currency> m_value; // the value set by setValue
    QString m_valueText;             // the text it was shown as
    bool m_tidying = false;
};
