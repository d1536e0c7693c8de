#include "platform/Currency.h"

#include "platform/NumberFormat.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

int64_t saturate(__int128 v) {
    if (v > kMax)
        return kMax;
    if (v < kMin)
        return kMin;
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

} // namespace

Currency Currency::fromDouble(double v) {
    if (std::isnan(v))
        return {};
    if (v >= 922337203685477.0)
        return fromRaw(kMax);
    if (v <= -922337203685477.0)
        return fromRaw(kMin);
    // A value already on a ten-thousandth (every amount read back from the database)
    // needs no decimal form: far from a half, both roundings give the nearest step.
    if (std::fabs(v) < 1e8) {
        const double scaled = v * double(Scale);
        const double nearest = std::nearbyint(scaled);
        if (std::fabs(scaled - nearest) < 1e-3)
            return fromRaw(int64_t(nearest));
    }
    // Half to even on the value's decimal form, as roundHalfEven rounds: the
    // double 0.12345 stands for the decimal 0.12345 and becomes 0.1234.
    return fromRaw(int64_t(std::llround(roundHalfEven(v, 4) * double(Scale))));
}

std::optional<Currency> Currency::parse(const QString& text) {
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
    for (; isDigit(i); ++i, ++digits) {
        whole = whole * 10 + (s[i].unicode() - u'0');
        if (whole > __int128(kMax))
            return std::nullopt;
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
        return std::nullopt;
    for (int k = decimals; k < 4; ++k)
        fraction *= 10;

    __int128 raw = whole * Scale + fraction;
    // Half to even on the exact decimal text.
    if (roundDigit > 5 || (roundDigit == 5 && (restNonZero || raw % 2 != 0)))
        ++raw;
    if (negative)
        raw = -raw;
    if (raw > kMax || raw < kMin)
        return std::nullopt;
    return fromRaw(int64_t(raw));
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

Currency Currency::operator*(Currency o) const {
    return fromRaw(saturate(divideHalfEven(__int128(m_raw) * o.m_raw, Scale)));
}

Currency Currency::operator/(Currency o) const {
    if (o.m_raw == 0)
        throw std::domain_error("Currency division by zero");
    return fromRaw(saturate(divideHalfEven(__int128(m_raw) * Scale, o.m_raw)));
}
