#pragma once
// The Chinese lunar calendar of the years 1901 to 2050, read from a fixed table, for the
// main window's "农历..." status text.
#include <QDate>
#include <QString>

// One 4-byte entry per Gregorian year 1901..2050; year y starts at byte (y - 1901) * 4.
// Byte 0: bit 7 set when the lunar month in progress on 1 January is month 12 (else 11), bits 0-6
// the lunar day of 1 January. Bytes 1-2 (byte 1 high): bit 15 - k set when month k of the sequence
// that starts with that month has 30 days (else 29). Byte 3: the month number a leap month repeats,
// 0 for none. Made by tools/gen_lunar_table.cpp.
extern const unsigned char LunarYearTable[150 * 4];

// 1-based day of the year (1 January = 1).
int LunarDayOfYear(const QDate& date);
// month * 100 + day, negative for a leap month; 0 outside 1901-2050.
int LunarMonthDay(const QDate& date);
// "冬月", "闰四月" ...; empty outside 1901-2050.
QString LunarMonthText(const QDate& date);
// "初一" ... "三十"; empty outside 1901-2050.
QString LunarDayText(const QDate& date);
// Month text followed by day text: "冬月廿五"; empty outside 1901-2050.
QString LunarDateText(const QDate& date);
