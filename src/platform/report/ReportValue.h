#pragma once
// Values of report expressions: number tests, conversions and the texts printed,
// with the display formats of templates (Delphi's Format and FormatFloat patterns).
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace report {

struct DisplayFormat {
    enum class Kind { Text, Numeric, DateTime, Boolean };
    Kind kind = Kind::Text;
    QString format;           // "%2.2f", "#,##0.00", "yyyy-mm-dd", "否,是"
    QString decimalSeparator; // empty: "."
};

namespace value {

// A number type (integers, reals, Currency, flags).
bool isNumber(const QVariant& v);
// The value as a number; *ok false (and 0) for a text that is not a number or null.
double toNumber(const QVariant& v, bool* ok = nullptr);
// The whole part of v (toward zero) as a 64-bit integer; nullopt when v is not a
// number or its whole part lies outside the 64-bit range.
std::optional<qint64> toInteger(double v);
// The characters of a value that is a text (or a field's bytes, as many as they are); 0 for
// the other values, whose texts are short.
inline qsizetype textSize(const QVariant& v) {
    if (v.typeId() == QMetaType::QString)
        return v.toString().size();
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray().size() : 0;
}
// The text printed for a value: numbers in their shortest form, dates as ISO
// texts, null as the empty text.
QString toText(const QVariant& v);
// A value as a report reads a date and time: a date (at its start), a date and time, or a text
// Clock::parse reads (yyyy-MM-dd, with HH:mm:ss, Thh:mm:ss or HH:mm), invalid otherwise. The
// fields as given, in UTC: a local time looks the system's time zone up (a stat of
// /etc/localtime) each time it is made or its fields are read, and a report shows no zone. The
// canonical forms are read straight from their digits; only a text of a year before 0 (Qt's reader
// takes a sign) goes through Qt's reader, three patterns in turn at some 20 µs: *byQt says so.
QDateTime toDateTime(const QVariant& v, bool* byQt = nullptr);
// What Qt's reader takes to try a text's three forms, in nanoseconds.
inline constexpr qint64 DateByQtCost = 20'000;
// Whether a value's text is written from a date or a time (some 30 ns a character).
inline bool isDateOrTime(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}
// A text in upper or lower case as QString::toUpper and toLower give it, in time linear in it:
// Qt writes each character whose case takes more than one (ß, ŉ, İ) into the text converted so
// far, moving the rest of it, which costs a long text of them the square of its length.
QString upperCase(const QString& text);
QString lowerCase(const QString& text);
// The text of a value in a display format; a value the format does not fit keeps
// its plain text.
// *extra, when given, gains the nanoseconds it takes beyond some a character of the pattern, the
// value's text and the text written: a %e of many digits (formatPercent), a date only Qt reads.
QString format(const QVariant& v, const DisplayFormat& f, qint64* extra = nullptr);
// Widths and precisions of Format patterns go up to this; no layout needs more.
inline constexpr int MaxFormatWidth = 100;
// Delphi's Format for one number: "%2.2f", "%d", "%n", "%g", with literal text around.
// nullopt when a width or precision exceeds MaxFormatWidth, or %d is given a number
// outside the 64-bit range.
// *extra, when given, gains what its conversions cost beyond some nanoseconds a character written,
// in nanoseconds: a %e of more than 17 digits is worked out to them exactly, some 80 ns for each
// digit and each power of ten of the number (1e300 to 100 digits: 27 µs).
std::optional<QString> formatPercent(const QString& pattern, double v, qint64* extra = nullptr);
// Delphi's FormatFloat: "0.00", "#,##0.##", "¥#,##0.00;-¥#,##0.00".
QString formatFloat(const QString& pattern, double v);
// Delphi's FormatDateTime patterns (yyyy, mm, dd, hh, nn, ss) through Qt.
QString formatDateTime(const QString& pattern, const QDateTime& t);
// A file name without any folder part ("logo.png", not "../x" or "a/b").
bool isBareFileName(const QString& name);

} // namespace value
} // namespace report
