#pragma once
// Currency: a fixed-point amount or quantity with four decimals, held as a 64-bit
// count of ten-thousandths, as the database's Currency columns hold it.
#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t raw) {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    static constexpr Currency fromInt(int64_t whole) { return fromRaw(whole * Scale); }
    // Rounds to four decimals, half to even (the FPU's default rounding):
    // 0.12345 -> 0.1234, 0.12355 -> 0.1236. NaN gives 0; values beyond the range saturate.
    static Currency fromDouble(double v);
    // Parses a number text ("12", "-3.5", " 1.25 ", ".5"): optional sign, digits, optional
    // point and decimals, blanks around; more than four decimals are rounded half to even.
    // nullopt when it is not such a number (empty, "1e3", "1,000", "abc") or out of range.
    static std::optional<Currency> parse(const QString& text);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(Scale); }
    // Shortest text: 3.5, 10, 0.3, -0.0001.
    QString toString() const;

    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    Currency& operator+=(Currency o) {
        m_raw += o.m_raw;
        return *this;
    }
    Currency& operator-=(Currency o) {
        m_raw -= o.m_raw;
        return *this;
    }
    // Product and quotient rounded half to even to four decimals; results beyond the
    // range saturate. Division by zero throws std::domain_error.
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;
    constexpr auto operator<=>(const Currency&) const = default;

private:
    int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)
