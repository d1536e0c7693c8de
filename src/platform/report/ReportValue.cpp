#include "platform/report/ReportValue.h"

#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/NumberFormat.h"
#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace report::value {

namespace {

// A trimmed text read as QString::toDouble reads it, in time linear in the text and without
// Qt's conversion of each character through the locale (some 200 ns a character): a number
// holds only digits, signs, a point and an exponent, or is one of inf and nan (in any case,
// with a sign); the digits are read from their Latin-1 bytes.
double textToNumber(const QString& t, bool* ok) {
    QByteArray bytes;
    bytes.reserve(t.size());
    bool letters = false;
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || u == u'.' || u == u'+' || u == u'-' || u == u'e' || u == u'E')
            bytes += char(u);
        else if (u == 0x2212) // the minus sign
            bytes += '-';
        else if (u == u'i' || u == u'I' || u == u'n' || u == u'N' || u == u'f' || u == u'F' || u == u'a' || u == u'A')
            letters = true;
        else {
            *ok = false;
            return 0;
        }
    }
    if (!letters)
        return bytes.toDouble(ok);
    if (t.size() <= 4) // "+inf", "NaN": read as Qt reads them
        return t.toDouble(ok);
    *ok = false;
    return 0;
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
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return v.metaType() == QMetaType::fromType<Currency>();
    }
}

double toNumber(const QVariant& v, bool* ok) {
    bool good = true;
    double out = 0;
    if (v.metaType() == QMetaType::fromType<Currency>())
        out = v.value<Currency>().toDouble();
    else if (v.typeId() == QMetaType::Bool)
        out = v.toBool() ? -1 : 0;
    else if (isNumber(v))
        out = v.toDouble();
    else if (v.isNull() || !v.isValid())
        good = false;
    else {
        out = textToNumber(v.toString().trimmed(), &good);
        if (!good)
            out = 0;
    }
    if (ok)
        *ok = good;
    return out;
}

std::optional<qint64> toInteger(double v) {
    // -2^63 and 2^63 are exact doubles; NaN fails both tests.
    const double whole = std::trunc(v);
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
        return std::nullopt;
    return qint64(whole);
}

QString toText(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return Clock::canonical(v.toDateTime());
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

namespace {

// The date and time of a canonical text: yyyy-MM-dd, then HH:mm:ss after a blank or a T, or
// HH:mm after a blank; nullopt for any other text.
std::optional<QDateTime> canonicalDateTime(QStringView t) {
    const qsizetype n = t.size();
    if (n != 10 && n != 16 && n != 19)
        return std::nullopt;
    auto digits = [&](qsizetype at, int count) {
        int out = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t c = t[at + i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            out = out * 10 + (c - u'0');
        }
        return out;
    };
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    if (year < 0 || month < 0 || day < 0 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-'))
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return QDateTime();
    if (n == 10)
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    const QChar gap = t[10];
    const int hour = digits(11, 2), minute = digits(14, 2), second = n == 19 ? digits(17, 2) : 0;
    if (hour < 0 || minute < 0 || second < 0 || t[13] != QLatin1Char(':') ||
        !(gap == QLatin1Char(' ') || (gap == QLatin1Char('T') && n == 19)) || (n == 19 && t[16] != QLatin1Char(':')))
        return std::nullopt;
    const QTime time(hour, minute, second);
    return time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

} // namespace

QDateTime toDateTime(const QVariant& v, bool* byQt) {
    if (byQt)
        *byQt = false;
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime t = v.toDateTime();
        return t.timeSpec() == Qt::UTC || !t.isValid() ? t : QDateTime(t.date(), t.time(), Qt::UTC);
    }
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().isValid() ? QDateTime(v.toDate(), QTime(0, 0), Qt::UTC) : QDateTime();
    if (!v.isValid() || v.isNull() || isNumber(v))
        return {};
    const QString text = toText(v).trimmed();
    if (const std::optional<QDateTime> t = canonicalDateTime(text))
        return *t;
    // What else Qt's reader takes of the three forms: a year with a sign.
    if (!text.startsWith(QLatin1Char('-')))
        return {};
    if (byQt)
        *byQt = true;
    const QDateTime t = Clock::parse(text);
    return t.isValid() ? QDateTime(t.date(), t.time(), Qt::UTC) : t;
}

namespace {

// The text converted a piece at a time, no piece so long that moving the rest of it costs more
// than converting it, and no pair of surrogates split: a character's case does not depend on
// the characters around it.
QString convertedCase(const QString& text, bool upper) {
    constexpr qsizetype Piece = 256;
    auto convert = [upper](const QString& t) { return upper ? t.toUpper() : t.toLower(); };
    if (text.size() <= Piece)
        return convert(text);
    QString out;
    out.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = qMin(text.size(), at + Piece);
        if (end < text.size() && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate())
            --end;
        out += convert(text.mid(at, end - at));
        at = end;
    }
    return out;
}

} // namespace

QString upperCase(const QString& text) {
    return convertedCase(text, true);
}

QString lowerCase(const QString& text) {
    return convertedCase(text, false);
}

namespace {

bool hasNonZeroDigit(QStringView t) {
    return std::any_of(t.begin(), t.end(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
}

QString groupThousands(const QString& digits) {
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

// The fixed text of v (not negative) with the decimals given, as QString::number writes it. A
// number from 2^53 up is whole, so its text is the exact digits of its value and no rounding:
// std::to_chars writes them in some 0.5 µs where Qt works out 1e300's 301 digits in 100 µs.
QString fixedNumber(double v, int decimals) {
    if (std::isfinite(v) && v >= 9007199254740992.0 && decimals <= 1000) {
        char text[310 + 1 + 1000];
        const std::to_chars_result r =
            std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
        if (r.ec == std::errc())
            return QString::fromLatin1(text, r.ptr - text);
    }
    return QString::number(v, 'f', decimals);
}

// Fixed text of v with the decimals given; thousands grouped when asked.
QString fixed(double v, int decimals, bool thousands) {
    QString t = fixedNumber(std::fabs(v), decimals);
    const bool negative = v < 0 && hasNonZeroDigit(t);
    if (thousands) {
        const qsizetype dot = t.indexOf(QLatin1Char('.'));
        const QString whole = dot < 0 ? t : t.left(dot);
        t = groupThousands(whole) + (dot < 0 ? QString() : t.mid(dot));
    }
    return negative ? QLatin1Char('-') + t : t;
}

} // namespace

namespace {

// One conversion of a Format pattern: %[-][width][.precision]letter, the letter one of
// d f m n e g s in either case; its place in the pattern and the numbers as written.
struct Conversion {
    qsizetype start = 0, end = 0;
    bool leftAlign = false;
    QStringView width, precision;
    char letter = 0; // lower case
};

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The conversion at pattern[at] when one starts there.
std::optional<Conversion> conversionAt(QStringView pattern, qsizetype at) {
    if (pattern[at] != QLatin1Char('%'))
        return std::nullopt;
    Conversion c;
    c.start = at;
    qsizetype i = at + 1;
    const qsizetype n = pattern.size();
    if (i < n && pattern[i] == QLatin1Char('-')) {
        c.leftAlign = true;
        ++i;
    }
    const qsizetype widthStart = i;
    while (i < n && isDigit(pattern[i]))
        ++i;
    c.width = pattern.mid(widthStart, i - widthStart);
    if (i + 1 < n && pattern[i] == QLatin1Char('.') && isDigit(pattern[i + 1])) {
        const qsizetype precisionStart = ++i;
        while (i < n && isDigit(pattern[i]))
            ++i;
        c.precision = pattern.mid(precisionStart, i - precisionStart);
    }
    const char16_t letter = i < n ? pattern[i].unicode() : 0;
    if (letter == 0 || letter > 127 || !std::strchr("dDfFnNgGeEmMsS", char(letter)))
        return std::nullopt;
    c.letter = char(QChar(letter).toLower().unicode());
    c.end = i + 1;
    return c;
}

} // namespace

std::optional<QString> formatPercent(const QString& pattern, double v, qint64* extra) {
    // A width or precision of digits; -1 beyond MaxFormatWidth (however many digits).
    auto bounded = [](QStringView digits) {
        if (digits.isEmpty())
            return 0;
        bool ok = false;
        const int n = digits.toInt(&ok);
        return ok && n <= MaxFormatWidth ? n : -1;
    };
    QString out;
    qsizetype last = 0;
    for (qsizetype at = 0; at < pattern.size(); ++at) {
        const std::optional<Conversion> m = conversionAt(pattern, at);
        if (!m)
            continue;
        out += QStringView(pattern).mid(last, m->start - last);
        last = m->end;
        at = m->end - 1;
        const int width = bounded(m->width);
        const bool hasPrec = !m->precision.isEmpty();
        const int prec = bounded(m->precision);
        if (width < 0 || prec < 0)
            return std::nullopt;
        QString t;
        switch (m->letter) {
        case 'd': {
            const std::optional<qint64> n = toInteger(std::round(v));
            if (!n)
                return std::nullopt;
            t = QString::number(*n);
            if (hasPrec && t.size() < prec)
                t = t.startsWith(QLatin1Char('-')) ? QLatin1Char('-') + t.mid(1).rightJustified(prec, QLatin1Char('0'))
                                                   : t.rightJustified(prec, QLatin1Char('0'));
            break;
        }
        case 'f':
        case 'm':
            t = fixed(v, hasPrec ? prec : 2, false);
            break;
        case 'n':
            t = fixed(v, hasPrec ? prec : 2, true);
            break;
        case 'e':
            t = QString::number(v, 'E', hasPrec ? prec : 15);
            if (extra && hasPrec && prec > 17 && v != 0 && std::isfinite(v))
                *extra += (prec + qint64(std::fabs(std::log10(std::fabs(v))))) * 80;
            break;
        case 's':
            t = formatNumber(v);
            break;
        default: // g
            t = formatNumber(v);
            break;
        }
        if (t.size() < width)
            t = m->leftAlign ? t.leftJustified(width) : t.rightJustified(width);
        out += t;
    }
    out += QStringView(pattern).mid(last);
    return out;
}

QString formatFloat(const QString& pattern, double v) {
    // Sections: positive;negative;zero.
    const QStringList sections = pattern.split(QLatin1Char(';'));
    QString section = sections.value(0);
    bool signInPattern = false;
    if (v < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        signInPattern = true;
    } else if (v == 0 && sections.size() > 2 && !sections[2].isEmpty())
        section = sections[2];

    qsizetype first = -1, lastPos = -1;
    for (qsizetype i = 0; i < section.size(); ++i)
        if (section[i] == QLatin1Char('0') || section[i] == QLatin1Char('#')) {
            if (first < 0)
                first = i;
            lastPos = i;
        }
    if (first < 0)
        return section; // no digits at all: the literal text
    const QString prefix = section.left(first);
    const QString suffix = section.mid(lastPos + 1);
    const QString body = section.mid(first, lastPos - first + 1);

    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);
    const bool thousands = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = minFrac + int(fracPart.count(QLatin1Char('#')));

    QString t = fixedNumber(std::fabs(v), maxFrac);
    qsizetype tdot = t.indexOf(QLatin1Char('.'));
    QString whole = tdot < 0 ? t : t.left(tdot);
    QString frac = tdot < 0 ? QString() : t.mid(tdot + 1);
    while (frac.size() > minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    if (whole.size() < minInt)
        whole = whole.rightJustified(minInt, QLatin1Char('0'));
    if (thousands)
        whole = groupThousands(whole);
    QString number = whole;
    if (!frac.isEmpty())
        number += QLatin1Char('.') + frac;
    if (number.isEmpty())
        number = QStringLiteral("0");
    const bool nonZero = hasNonZeroDigit(number);
    const QString sign = (v < 0 && !signInPattern && nonZero) ? QStringLiteral("-") : QString();
    return sign + prefix + number + suffix;
}

namespace {

// What Qt writes for a pattern of its own, in time linear in it: Qt counts the whole rest of a
// run of one letter again at each field it reads from the run (four days or months, two minutes,
// one time zone), so the inside of a long run outside quotes is written twelve letters at a time
// (a whole number of any field's letters), each piece of the pattern on its own. A quoted text
// runs to the next lone quote, '' standing for a quote inside one and outside.
QString writeQtPattern(const QString& qt, const QDateTime& t) {
    constexpr qsizetype Group = 12;
    QString out;
    qsizetype written = 0; // where the pattern not yet written starts
    const qsizetype n = qt.size();
    for (qsizetype i = 0; i < n;) {
        if (qt[i] == QLatin1Char('\'')) {
            if (++i < n && qt[i] == QLatin1Char('\'')) {
                ++i;
                continue;
            }
            while (i < n && !(qt[i] == QLatin1Char('\'') && (i + 1 == n || qt[i + 1] != QLatin1Char('\''))))
                i += qt[i] == QLatin1Char('\'') ? 2 : 1;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && qt[i + run] == qt[i])
            ++run;
        // A group at each end stays with what is around it: a field reads the letter after it
        // (AP), and one before it starts the run's fields.
        if (run >= 3 * Group) {
            const qsizetype groups = (run - 2 * Group) / Group;
            out += t.toString(qt.mid(written, i + Group - written));
            out += t.toString(QString(Group, qt[i])).repeated(groups);
            written = i + Group + groups * Group;
        }
        i += run;
    }
    return out + t.toString(qt.mid(written));
}

} // namespace

QString formatDateTime(const QString& pattern, const QDateTime& t) {
    // Delphi: mm after h is minutes, nn is minutes; everything else maps to Qt letters.
    QString qt;
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c)
            ++run;
        const QString token = pattern.mid(i, run);
        if (c == QLatin1Char('y'))
            qt += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        else if (c == QLatin1Char('m'))
            qt += afterHour ? QString(run, QLatin1Char('m')) : QString(run, QLatin1Char('M'));
        else if (c == QLatin1Char('n'))
            qt += QString(qMin<qsizetype>(run, 2), QLatin1Char('m'));
        else if (c == QLatin1Char('d'))
            qt += QString(run, QLatin1Char('d'));
        else if (c == QLatin1Char('h'))
            qt += QString(qMin<qsizetype>(run, 2), QLatin1Char('H'));
        else if (c == QLatin1Char('s'))
            qt += QString(qMin<qsizetype>(run, 2), QLatin1Char('s'));
        else if (c.isLetter())
            qt += QLatin1Char('\'') + token + QLatin1Char('\'');
        else
            qt += token;
        if (c == QLatin1Char('h'))
            afterHour = true;
        else if (c.isLetter() && c != QLatin1Char('m'))
            afterHour = false;
        i += run;
    }
    return writeQtPattern(qt, t);
}

QString format(const QVariant& v, const DisplayFormat& f, qint64* extra) {
    if (!v.isValid() || v.isNull())
        return {};
    switch (f.kind) {
    case DisplayFormat::Kind::Numeric: {
        bool ok = false;
        const double d = toNumber(v, &ok);
        if (!ok || f.format.isEmpty() || (v.typeId() == QMetaType::Bool))
            return toText(v);
        QString t;
        if (!f.format.contains(QLatin1Char('%')))
            t = formatFloat(f.format, d);
        else if (const std::optional<QString> p = formatPercent(f.format, d, extra))
            t = *p;
        else
            return toText(v);
        if (!f.decimalSeparator.isEmpty() && f.decimalSeparator != QLatin1String("."))
            t.replace(QLatin1Char('.'), f.decimalSeparator);
        return t;
    }
    case DisplayFormat::Kind::DateTime: {
        bool byQt = false;
        const QDateTime t = toDateTime(v, &byQt);
        if (byQt && extra)
            *extra += DateByQtCost;
        if (!t.isValid() || f.format.isEmpty())
            return toText(v);
        return formatDateTime(f.format, t);
    }
    case DisplayFormat::Kind::Boolean: {
        const QStringList words = f.format.split(QLatin1Char(','));
        if (words.size() != 2)
            return toText(v);
        bool truth = false;
        if (v.typeId() == QMetaType::Bool)
            truth = v.toBool();
        else {
            bool ok = false;
            const double d = toNumber(v, &ok);
            truth = ok ? d != 0 : v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        }
        return words[truth ? 1 : 0];
    }
    case DisplayFormat::Kind::Text:
        break;
    }
    return toText(v);
}

bool isBareFileName(const QString& name) {
    return ProgramFolder::isBareFileName(name);
}

} // namespace report::value
