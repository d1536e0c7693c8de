/*
 * Turns cell values into display text, amounts and flags. displayText() sorts a value by its type
 * (number, date or other text) and applies the format only if it is of the matching sort, which
 * isDateFormat() decides from its letters. Number formats work on the raw integer of a Currency,
 * so the rounding is exact decimal arithmetic.
 */
#include "platform/grid/GridValue.h"

#include "platform/Clock.h"
#include "platform/NumberFormat.h"

#include <QRegularExpression>

namespace GridValue {

namespace {

bool isDateFormat(const QString& f) {
    // One of these letters anywhere makes it a date format, so a number format must not have them
    // in its prefix or suffix. The letters m and s alone do not count.
    return f.contains(QLatin1Char('y'), Qt::CaseInsensitive) || f.contains(QLatin1Char('d'), Qt::CaseInsensitive) ||
           f.contains(QLatin1Char('h'), Qt::CaseInsensitive) || f.contains(QLatin1Char('n'), Qt::CaseInsensitive);
}

// The design's date format to Qt's: m after h means minutes there as well, n is minutes.
QString qtDateFormat(const QString& f) {
    QString out;
    // Set by an h run and cleared by the next m run: in "hh:mm" the m is minutes, in "yyyy-mm-dd
    // hh:nn:ss" it is the month, giving "yyyy-MM-dd HH:mm:ss".
    bool afterHour = false;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i].toLower();
        int n = 1;
        while (i + n < f.size() && f[i + n].toLower() == c)
            ++n;
        const QString run(n, c);
        if (c == QLatin1Char('y') || c == QLatin1Char('d') || c == QLatin1Char('s')) {
            out += run;
        } else if (c == QLatin1Char('m')) {
            out += afterHour ? run : run.toUpper();
            afterHour = false;
        } else if (c == QLatin1Char('n')) {
            out += QString(n, QLatin1Char('m'));
        } else if (c == QLatin1Char('h')) {
            out += QString(n, QLatin1Char('H'));
            afterHour = true;
        } else if (c.isLetter()) {
            // Quoted so that Qt prints the letters instead of reading them as part of the format.
            out += QLatin1Char('\'') + f.mid(i, n) + QLatin1Char('\'');
        } else {
            out += f.mid(i, n);
        }
        i += n;
    }
    return out;
}

// A number format: literal prefix, digit placeholders 0 and #, thousands comma,
// decimal point, literal suffix. Only the first of ';'-separated sections is used;
// negative values get a leading minus.
QString applyNumberFormat(Currency c, const QString& format) {
    const QString f = format.section(QLatin1Char(';'), 0, 0);
    // The first run of placeholders is the number, the rest is literal: "¥#,##0.00元" splits into
    // "¥", "#,##0.00" and "元". A format without placeholders is returned as it stands, without the
    // amount.
    static const QRegularExpression core(QStringLiteral("[0#][0#,.]*|\\.[0#]+"));
    const QRegularExpressionMatch m = core.match(f);
    if (!m.hasMatch())
        return f;
    const QString prefix = f.left(m.capturedStart());
    const QString suffix = f.mid(m.capturedEnd());
    const QString body = m.captured();
    const int point = body.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? body : body.left(point);
    const QString fracPart = point < 0 ? QString() : body.mid(point + 1);
    // "0.0#" allows two decimals and requires one, so 1.25 stays 1.25 and 1.20 becomes 1.2.
    const int maxDec = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int minDec = int(fracPart.count(QLatin1Char('0')));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    // A comma anywhere before the point turns on grouping by threes; its position does not matter.
    const bool thousands = intPart.contains(QLatin1Char(','));

    // Round the amount to maxDec decimals (half away from zero, as number formats do).
    const bool negative = c.raw() < 0;
    int64_t raw = negative ? -c.raw() : c.raw();
    // For two decimals unit is 100: 1.2350 is raw 12350, plus 50 is 12400, which gives 1.24. With
    // four or more decimals nothing is rounded.
    int64_t unit = 1;
    for (int i = maxDec; i < 4; ++i)
        unit *= 10;
    if (unit > 1)
        raw = (raw + unit / 2) / unit * unit;
    int64_t whole = raw / Currency::Scale;
    // Padded on the left first: the fraction of 1.05 is 500, which must read "0500" to give "05"
    // and not "50".
    QString frac = QString::number(raw % Currency::Scale).rightJustified(4, QLatin1Char('0')).left(qMin(maxDec, 4));
    while (frac.size() < maxDec)
        frac += QLatin1Char('0');
    while (frac.size() > minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString digits = QString::number(whole);
    // Under "#.##" an amount of 0.5 shows as ".5"; zero would leave no text at all and becomes "0"
    // further down.
    if (whole == 0 && minInt == 0)
        digits.clear();
    while (digits.size() < minInt)
        digits.prepend(QLatin1Char('0'));
    if (thousands)
        for (int i = int(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char(','));
    QString text = digits;
    if (!frac.isEmpty())
        text += QLatin1Char('.') + frac;
    if (text.isEmpty())
        text = QStringLiteral("0");
    // Tested after rounding, so -0.004 under "0.00" shows "0.00" without a minus. The minus goes
    // before the prefix, as in "-¥1.00".
    const bool zero = raw == 0;
    return (negative && !zero ? QStringLiteral("-") : QString()) + prefix + text + suffix;
}

} // namespace

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        // Types not listed, Bool and texts among them, are not numbers.
        return v.typeId() == qMetaTypeId<Currency>();
    }
}

std::optional<Currency> toCurrency(const QVariant& v) {
    return Currency::fromValue(v);
}

bool isSet(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Judged as an amount of four decimals, so 0.00001 counts as zero and is not set.
    if (isNumber(v))
        return toCurrency(v).value_or(Currency()).raw() != 0;
    // Only these three texts are set: the number 2 is set, the text "2" is not.
    const QString t = v.toString().trimmed();
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("-1") ||
           t == QLatin1String("1");
}

QString formatNumber(Currency c, const QString& format) {
    if (format.isEmpty() || isDateFormat(format))
        return c.toString();
    return applyNumberFormat(c, format);
}

QString displayText(const QVariant& v, const QString& format) {
    if (v.isNull() || !v.isValid())
        return {};
    if (isNumber(v)) {
        // A date format on a number is passed over, and the number shows in its plain form.
        if (!format.isEmpty() && !isDateFormat(format))
            return applyNumberFormat(toCurrency(v).value_or(Currency()), format);
        if (v.typeId() == qMetaTypeId<Currency>())
            return v.value<Currency>().toString();
        // The leading :: is needed because this namespace has a formatNumber of its own that hides
        // the global one.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return ::formatNumber(v.toDouble());
        return v.toString();
    }
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
        // A date without a time is taken at the start of its day, so one path formats both types.
        const QDateTime t = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        return format.isEmpty() || !isDateFormat(format) ? Clock::canonical(t) : t.toString(qtDateFormat(format));
    }
    const QString text = v.toString();
    if (!format.isEmpty() && isDateFormat(format)) {
        // A text that does not parse as a date is shown unchanged.
        const QDateTime t = Clock::parse(text);
        if (t.isValid())
            return t.toString(qtDateFormat(format));
    }
    return text;
}

} // namespace GridValue
