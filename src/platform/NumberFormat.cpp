#include "platform/NumberFormat.h"

#include <cmath>

namespace {
constexpr int Precision = 15;

// Mantissa digits (trailing zeros dropped) and decimal exponent of v rounded to
// Precision significant digits: 1234.5 -> ("12345", 3).
void decompose(double v, QString& digits, int& exponent) {
    const QString e = QString::number(std::fabs(v), 'e', Precision - 1); // "d.dddddddddddddde+XX"
    const qsizetype at = e.indexOf(QLatin1Char('e'));
    digits = e.left(at);
    digits.remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    exponent = e.mid(at + 1).toInt();
}

// Rounds or truncates v at the given decimals on its 15-digit decimal form, so the
// decimal the user sees decides: 2.675 rounds to 2.68 and 0.29 truncates to 0.29,
// though neither is exact in binary. The result is the double nearest to the decimal
// chosen, so it equals that decimal's literal: 0.1 + 0.2 at 2 gives 0.3, not
// 0.30000000000000004.
double atDecimals(double v, int decimals, bool round) {
    if (!std::isfinite(v) || v == 0)
        return v;
    QString digits;
    int exponent = 0;
    decompose(v, digits, exponent);
    const int keep = exponent + decimals + 1; // digits at or above 10^-decimals
    QString mantissa;
    int scale = 0; // the decimal is mantissa * 10^scale
    if (keep >= digits.size()) {
        mantissa = digits;
        scale = exponent - int(digits.size()) + 1;
    } else {
        qint64 kept = keep > 0 ? digits.left(keep).toLongLong() : 0;
        if (round && keep >= 0) {
            const QChar next = digits.at(keep);
            const bool restNonZero = keep + 1 < digits.size(); // no trailing zeros in digits
            if (next > QLatin1Char('5') || (next == QLatin1Char('5') && (restNonZero || (kept & 1))))
                ++kept;
        }
        mantissa = QString::number(kept);
        scale = -decimals;
    }
    const double magnitude = QStringLiteral("%1e%2").arg(mantissa).arg(scale).toDouble();
    // Near the largest double its 15-digit form lies beyond it.
    if (!std::isfinite(magnitude))
        return v;
    return (v < 0 ? -magnitude : magnitude) + 0.0; // + 0.0 turns -0 into 0
}
} // namespace

QString formatNumber(double v) {
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (v == 0)
        return QStringLiteral("0");

    QString digits;
    int exponent = 0;
    decompose(v, digits, exponent);
    QString out = v < 0 ? QStringLiteral("-") : QString();

    if (exponent < -5 || exponent >= Precision) {
        // Scientific form for the extremes: 1E-7, -1.5E20.
        out += digits.left(1);
        if (digits.size() > 1)
            out += QLatin1Char('.') + digits.mid(1);
        return out + QLatin1Char('E') + QString::number(exponent);
    }
    if (exponent < 0)
        return out + QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    const int whole = exponent + 1;
    if (digits.size() <= whole)
        return out + digits + QString(whole - digits.size(), QLatin1Char('0'));
    return out + digits.left(whole) + QLatin1Char('.') + digits.mid(whole);
}

double roundHalfEven(double v, int decimals) {
    return atDecimals(v, decimals, true);
}

double truncateTo(double v, int decimals) {
    return atDecimals(v, decimals, false);
}
