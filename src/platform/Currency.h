#pragma once
// Currency: a fixed-point amount or quantity with four decimals, held as a 64-bit
// count of ten-thousandths, as the database's Currency columns hold it.
//
// Nothing saturates: a sum, difference, product, quotient or conversion whose result
// does not fit throws CurrencyOverflow, and the windows refuse the input with
// CurrencyOverflow::message(), writing nothing.
#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

class QVariant;

class CurrencyOverflow : public std::overflow_error {
public:
    CurrencyOverflow() : std::overflow_error("amount out of the Currency range") {}
    // The one text every window shows for an amount out of range: "数额超出范围。"
    static QString message();
};

class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t raw) {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    static constexpr Currency fromInt(int64_t whole) {
        int64_t raw = 0;
        if (__builtin_mul_overflow(whole, Scale, &raw))
            throw CurrencyOverflow();
        return fromRaw(raw);
    }
    // Rounds to four decimals, half to even (the FPU's default rounding):
    // 0.12345 -> 0.1234, 0.12355 -> 0.1236. NaN gives 0; an infinity or a value beyond
    // the range throws CurrencyOverflow.
    static Currency fromDouble(double v);
    // Parses a number text ("12", "-3.5", " 1.25 ", ".5"): optional sign, digits, optional
    // point and decimals, blanks around; more than four decimals are rounded half to even.
    // nullopt when it is not such a number (empty, "1e3", "1,000", "abc") or out of range.
    static std::optional<Currency> parse(const QString& text);
    // Whether text is a number as parse reads it whose value does not fit (parse gives
    // nullopt for it too): such a text is refused with CurrencyOverflow::message().
    static bool isOutOfRange(const QString& text);
    // A stored or shown value as an amount (a footer's term): integers, reals, flags and
    // Currency values; texts are parsed. nullopt for null, for a text that is not a
    // number and for a value beyond the range.
    static std::optional<Currency> fromValue(const QVariant& v);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(Scale); }
    // Shortest text: 3.5, 10, 0.3, -0.0001.
    QString toString() const;
    // The value with exactly the given decimals (0 to 4), rounded half to even:
    // 37 at 3 is "37.000", 1.23456 is held as 1.2346 and gives "1.235".
    QString toString(int decimals) const;
    // The value rounded half to even to the given decimals (0 to 4).
    Currency roundedTo(int decimals) const;

    constexpr Currency operator+(Currency o) const {
        int64_t r = 0;
        if (__builtin_add_overflow(m_raw, o.m_raw, &r))
            throw CurrencyOverflow();
        return fromRaw(r);
    }
    constexpr Currency operator-(Currency o) const {
        int64_t r = 0;
        if (__builtin_sub_overflow(m_raw, o.m_raw, &r))
            throw CurrencyOverflow();
        return fromRaw(r);
    }
    constexpr Currency operator-() const { return Currency() - *this; }
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    // Product and quotient rounded half to even to four decimals; a result beyond the
    // range throws CurrencyOverflow. Division by zero throws std::domain_error.
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;
    constexpr auto operator<=>(const Currency&) const = default;

private:
    int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)
