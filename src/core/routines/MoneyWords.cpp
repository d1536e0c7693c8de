#include "core/routines/MoneyWords.h"

#include <cmath>
#include <cstdint>

namespace Routines {
namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

QString digit(int d) {
    return kDigits.at(d);
}

// A group of four digits (1..9999): zeros between digits read as one 零, trailing
// zeros are dropped ("壹仟零壹", "壹拾", "伍佰零捌").
QString groupWords(int n) {
    static const char16_t* const units[] = {u"仟", u"佰", u"拾", u""};
    QString s;
    bool zero = false;
    for (int i = 0, div = 1000; i < 4; ++i, div /= 10) {
        const int d = n / div % 10;
        if (d == 0) {
            zero = !s.isEmpty();
            continue;
        }
        if (zero)
            s += u'零';
        zero = false;
        s += digit(d) + QString::fromUtf16(units[i]);
    }
    return s;
}

// A whole number of yuan (> 0) in 万 and 亿 groups. A lower part that does not
// fill its group's highest place is preceded by one 零.
QString integerWords(uint64_t n) {
    constexpr uint64_t Yi = 100000000, Wan = 10000;
    if (n >= Yi) {
        QString s = integerWords(n / Yi) + u'亿';
        if (const uint64_t low = n % Yi) {
            if (low < Yi / 10)
                s += u'零';
            s += integerWords(low);
        }
        return s;
    }
    if (n >= Wan) {
        QString s = groupWords(int(n / Wan)) + u'万';
        if (const int low = int(n % Wan)) {
            if (low < 1000)
                s += u'零';
            s += groupWords(low);
        }
        return s;
    }
    return groupWords(int(n));
}

} // namespace

QString MaxtoMin(Currency amount) {
    // Ten-thousandths to whole fen, an exact half away from zero.
    const int64_t raw = amount.raw();
    const bool negative = raw < 0;
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    const uint64_t fen = (magnitude + 50) / 100;
    if (fen == 0)
        return QStringLiteral("零元整");

    const uint64_t yuan = fen / 100;
    const int jiao = int(fen / 10 % 10);
    const int fenDigit = int(fen % 10);

    QString s = negative ? QStringLiteral("负") : QString();
    if (yuan > 0)
        s += integerWords(yuan) + u'元';
    if (jiao == 0 && fenDigit == 0)
        return s + u'整';
    if (jiao > 0)
        s += digit(jiao) + u'角';
    else if (yuan > 0)
        s += u'零';
    s += fenDigit > 0 ? digit(fenDigit) + u'分' : QStringLiteral("整");
    return s;
}

QString MaxtoMin(double amount) {
    // Currency holds up to about 9.22e14; stay clear of the edge.
    if (!std::isfinite(amount) || std::fabs(amount) >= 9.0e14)
        return {};
    return MaxtoMin(Currency::fromDouble(amount));
}

} // namespace Routines
