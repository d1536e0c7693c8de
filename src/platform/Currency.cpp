#include "platform/Currency.h"

#include "platform/NumberFormat.h"

#include <QVariant>

#include <cmath>
#include <limits>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

int64_t checked(__int128 v) {
    if (v > kMax || v < kMin)
        throw CurrencyOverflow();
    return int64_t(v);
}

// n / d rounded half to even (d != 0).
__int128 divideHalfEven(__int128 n, __int128 d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d; // truncated toward zero
    __int128 r = n % d; // same sign as n
    const __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice > d || (twice == d && (q % 2 != 0)))
        q += (n < 0 ? -1 : 1);
    return q;
}

enum class Reading { Number, NotANumber, OutOfRange };

Reading readNumber(const QString& text, int64_t& out) {
    const QString s = text.trimmed();
    int i = 0;
    const int n = int(s.size());
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    auto isDigit = [&](int k) { return k < n && s[k] >= u'0' && s[k] <= u'9'; };

    __int128 whole = 0;
    int digits = 0;
    bool tooLarge = false;
    for (; isDigit(i); ++i, ++digits) {
        // Once beyond the range the digits are only checked, not summed.
        if (!tooLarge)
            whole = whole * 10 + (s[i].unicode() - u'0');
        if (whole > __int128(kMax))
            tooLarge = true;
    }
    __int128 fraction = 0; // first four decimals
    int decimals = 0;
    int roundDigit = -1;      // the fifth decimal
    bool restNonZero = false; // any nonzero decimal after the fifth
    if (i < n && s[i] == u'.') {
        ++i;
        for (; isDigit(i); ++i, ++digits, ++decimals) {
            const int d = s[i].unicode() - u'0';
            if (decimals < 4)
                fraction = fraction * 10 + d;
            else if (decimals == 4)
                roundDigit = d;
            else if (d != 0)
                restNonZero = true;
        }
    }
    if (i != n || digits == 0)
        return Reading::NotANumber;
    if (tooLarge)
        return Reading::OutOfRange;
    for (int k = decimals; k < 4; ++k)
        fraction *= 10;

    __int128 raw = whole * Currency::Scale + fraction;
    // Half to even on the exact decimal text.
    if (roundDigit > 5 || (roundDigit == 5 && (restNonZero || raw % 2 != 0)))
        ++raw;
    if (negative)
        raw = -raw;
    if (raw > kMax || raw < kMin)
        return Reading::OutOfRange;
    out = int64_t(raw);
    return Reading::Number;
}

} // namespace

QString CurrencyOverflow::message() {
    return QStringLiteral("数额超出范围。");
}

Currency Currency::fromDouble(double v) {
    if (std::isnan(v))
        return {};
    if (std::isinf(v))
        throw CurrencyOverflow();
    const double magnitude = std::fabs(v);
    // A value already on a ten-thousandth (every amount read back from the database)
    // needs no decimal form: far from a half, both roundings give the nearest step.
    if (magnitude < 1e8) {
        const double scaled = v * double(Scale);
        const double nearest = std::nearbyint(scaled);
        if (std::fabs(scaled - nearest) < 1e-3)
            return fromRaw(int64_t(nearest));
    }
    // Half to even on the value's decimal form, as roundHalfEven rounds: the
    // double 0.12345 stands for the decimal 0.12345 and becomes 0.1234. Its 15
    // digits hold the fourth decimal below 1e11.
    if (magnitude < 1e11)
        return fromRaw(int64_t(std::llround(roundHalfEven(v, 4) * double(Scale))));
    // Larger doubles are coarser than a ten-thousandth: their exact binary value,
    // mantissa * 2^shift, rounded half to even to a step.
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    const auto mantissa = int64_t(std::ldexp(fraction, 53));
    const int shift = exponent - 53;
    // 2^63 / Scale < 2^50: beyond that no shift fits.
    if (shift > 0)
        throw CurrencyOverflow();
    const __int128 raw = divideHalfEven(__int128(mantissa) * Scale, __int128(1) << -shift);
    return fromRaw(checked(v < 0 ? -raw : raw));
}

std::optional<Currency> Currency::parse(const QString& text) {
    int64_t raw = 0;
    if (readNumber(text, raw) != Reading::Number)
        return std::nullopt;
    return fromRaw(raw);
}

bool Currency::isOutOfRange(const QString& text) {
    int64_t raw = 0;
    return readNumber(text, raw) == Reading::OutOfRange;
}

QString Currency::toString() const {
    const bool negative = m_raw < 0;
    // Magnitude as unsigned so that the smallest value has one too.
    const uint64_t mag = negative ? uint64_t(0) - uint64_t(m_raw) : uint64_t(m_raw);
    QString s = QString::number(mag / uint64_t(Scale));
    uint64_t frac = mag % uint64_t(Scale);
    if (frac != 0) {
        int width = 4;
        while (frac % 10 == 0) {
            frac /= 10;
            --width;
        }
        s += u'.' + QString::number(frac).rightJustified(width, u'0');
    }
    if (negative)
        s.prepend(u'-');
    return s;
}

QString Currency::toString(int decimals) const {
    decimals = qBound(0, decimals, 4);
    int64_t step = 1;
    for (int k = decimals; k < 4; ++k)
        step *= 10;
    // Rounded to the step in 128 bits, so the largest values round too.
    const __int128 steps = divideHalfEven(m_raw, step);
    const bool negative = steps < 0;
    const auto mag = static_cast<unsigned __int128>(negative ? -steps : steps);
    int64_t unit = 1;
    for (int k = 0; k < decimals; ++k)
        unit *= 10;
    QString s = QString::number(quint64(mag / uint64_t(unit)));
    if (decimals > 0)
        s += u'.' + QString::number(quint64(mag % uint64_t(unit))).rightJustified(decimals, u'0');
    if (negative)
        s.prepend(u'-');
    return s;
}

Currency Currency::roundedTo(int decimals) const {
    int64_t step = 1;
    for (int k = qBound(0, decimals, 4); k < 4; ++k)
        step *= 10;
    return fromRaw(checked(divideHalfEven(m_raw, step) * step));
}

Currency Currency::operator*(Currency o) const {
    return fromRaw(checked(divideHalfEven(__int128(m_raw) * o.m_raw, Scale)));
}

Currency Currency::operator/(Currency o) const {
    if (o.m_raw == 0)
        throw std::domain_error("Currency division by zero");
    return fromRaw(checked(divideHalfEven(__int128(m_raw) * Scale, o.m_raw)));
}

std::optional<Currency> Currency::fromValue(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (v.typeId() == qMetaTypeId<Currency>())
        return v.value<Currency>();
    try {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return fromInt(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return fromDouble(v.toDouble());
        case QMetaType::Bool:
            return fromInt(v.toBool() ? -1 : 0);
        default:
            return parse(v.toString());
        }
    } catch (const CurrencyOverflow&) {
        return std::nullopt;
    }
}
