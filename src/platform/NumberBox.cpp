/*
 * Pairs an amount with the text that shows it, so decimals the box hides are kept until the text
 * changes. setValue() stores the pair, and number() hands back the stored amount while the text
 * still matches, else it parses the text. Typing and setText() drop the stored amount. Once
 * editing finishes, tidy() rewrites a number in the box's decimals without announcing a change.
 */
#include "platform/NumberBox.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

NumberBox::NumberBox(QWidget* parent, int decimals) : QAbstractSpinBox(parent), m_decimals(qBound(-1, decimals, 4)) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
        // Rewriting a number in the box's decimals does not change it.
        if (!m_tidying)
            Q_EMIT textChanged(t);
    });
    // A typed text is read as it stands.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_value.reset(); });
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { Q_EMIT returnPressed(); });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { tidy(); });
}

void NumberBox::setDecimals(int decimals) {
    m_decimals = qBound(-1, decimals, 4);
    updateGeometry();
    // Works from the amount held, not its old text: 1.2345 set at two decimals shows all four
    // after a change to 4.
    tidy();
}

void NumberBox::setText(const QString& text) {
    m_value.reset();
    lineEdit()->setText(text);
}

void NumberBox::setNumberText(const QString& text) {
    if (const std::optional<Currency> v = Currency::parse(text))
        setValue(*v);
    else
        setText(text);
}

QString NumberBox::shown(Currency v) const {
    return m_decimals == Shortest ? v.toString() : v.toString(m_decimals);
}

void NumberBox::setValue(Currency v) {
    // The pair is stored before the line edit changes, because textChanged goes out during
    // setText() and a listener may call number().
    m_value = v;
    m_valueText = shown(v);
    lineEdit()->setText(m_valueText);
}

std::optional<Currency> NumberBox::number() const {
    const QString t = text();
    if (m_value && t == m_valueText)
        return m_value;
    return Currency::parse(t);
}

bool NumberBox::isOutOfRange() const {
    return Currency::isOutOfRange(text());
}

void NumberBox::tidy() {
    const std::optional<Currency> v = number();
    // Text that is no number, or out of range, stays as typed.
    if (!v || text() == shown(*v))
        return;
    m_tidying = true;
    setValue(*v);
    m_tidying = false;
}

QValidator::State NumberBox::validate(QString& input, int&) const {
    // Blanks around, an optional sign, digits, a point and the decimals shown.
    const QString s = input.trimmed();
    int i = 0;
    const int n = int(s.size());
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    int digits = 0;
    for (; i < n && s[i].isDigit() && s[i].unicode() < 128; ++i)
        ++digits;
    if (i < n && s[i] == u'.') {
        ++i;
        int decimals = 0;
        for (; i < n && s[i].isDigit() && s[i].unicode() < 128; ++i, ++decimals)
            ++digits;
        // A bare point passes even at no decimals: "5." has zero digits after it.
        if (decimals > (m_decimals == Shortest ? 4 : m_decimals))
            return QValidator::Invalid;
    }
    // Anything left over, such as a letter, a second point or a blank between digits, refuses the
    // input.
    if (i != n)
        return QValidator::Invalid;
    // "", "-" and "." have no digit yet, so they may stand while typing goes on.
    return digits > 0 ? QValidator::Acceptable : QValidator::Intermediate;
}

void NumberBox::stepBy(int steps) {
    try {
        // Text that gives no amount counts as zero, so one step up gives 1. The sum comes first,
        // so an overflow leaves the box unchanged.
        setValue(number().value_or(Currency()) + Currency::fromInt(steps));
    } catch (const CurrencyOverflow&) {
        // At the edge of the range the buttons stop.
    }
}

QAbstractSpinBox::StepEnabled NumberBox::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled;
}

QSize NumberBox::sizeFor(const QString& sample, int height) const {
    ensurePolished();
    // The text, the line edit's margins (two pixels each side) and room for the cursor.
    const int width = fontMetrics().horizontalAdvance(sample) + 2 * 2 + 2;
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &opt, QSize(width, height), this);
}

QSize NumberBox::sizeHint() const {
    // Shortest has no fixed count, so room for three decimals is reserved.
    const int decimals = m_decimals == Shortest ? 3 : m_decimals;
    const QString sample =
        QStringLiteral("99999") + (decimals > 0 ? QStringLiteral(".") + QString(decimals, u'0') : QString());
    return sizeFor(sample, lineEdit()->sizeHint().height()).expandedTo(QAbstractSpinBox::sizeHint());
}

QSize NumberBox::minimumSizeHint() const {
    return QSize(sizeHint().width(), QAbstractSpinBox::minimumSizeHint().height());
}
