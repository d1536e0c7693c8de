// Generates LunarYearTable, the lunar-calendar table of the years 1901 to 2050 kept in
// src/core/routines/LunarDate.cpp, from ICU's Chinese calendar (Debian package libicu-dev).
//
// The table is committed as data; this tool is needed only to make it again or to check it.
//
//   g++ -std=c++17 -O2 tools/gen_lunar_table.cpp $(pkg-config --cflags --libs icu-i18n) -o gen_lunar_table
//   ./gen_lunar_table table              prints the 150 entries as C++ array rows
//   ./gen_lunar_table verify             decodes the table the way LunarMonthDay does and compares
//                                        every day of 1901-2050 with ICU's own conversion
//   ./gen_lunar_table dates 2001-05-23 ... ICU's month and day of each date (-month for a leap month),
//                                        for expected values in tests
//
// Entry of year y (4 bytes): byte 0 = bit 7 set when the lunar month in progress on 1 January is
// month 12 (clear: month 11), bits 0-6 the lunar day of 1 January; bytes 1-2 = 16 bits, byte 1 high,
// bit 15-k set when month k of the sequence starting with that month has 30 days (else 29), for
// k = 0 to 15 (the last months begin in the next year; those of lunar year 2051 count as 29-day
// months); byte 3 = the month number that a leap month repeats, when one of the months k = 1 to 14
// is a leap month, else 0 (a leap month in progress on 1 January is known from 31 December of the
// year before).
//
// Checked against the published rows 1901: 0B 52 BA 00, 2000: 19 B2 5B 00, 2001: 87 6A 57 04 and
// 2050: 88 2A D8 03, and by "verify" for every day of the range.
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double DayMs = 86400000.0;

struct Lunar {
    int month; // 1..12
    bool leap;
    int day;
};

struct Icu {
    UErrorCode st = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> chinese;
    std::unique_ptr<icu::GregorianCalendar> greg;

    Icu() {
        chinese.reset(
            icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale("zh_CN@calendar=chinese"), st));
        greg = std::make_unique<icu::GregorianCalendar>(*icu::TimeZone::getGMT(), st);
        check("calendar");
    }
    void check(const char* what) {
        if (U_FAILURE(st)) {
            std::fprintf(stderr, "ICU error in %s: %s\n", what, u_errorName(st));
            std::exit(2);
        }
    }
    // Day number (days since 1970-01-01) of a Gregorian date.
    long dayNumber(int y, int m, int d) {
        greg->clear();
        greg->set(y, m - 1, d, 12, 0, 0);
        UDate t = greg->getTime(st);
        check("gregorian");
        return long((t - DayMs / 2) / DayMs);
    }
    void gregorian(long dn, int& y, int& m, int& d) {
        greg->setTime(dn * DayMs + DayMs / 2, st);
        y = greg->get(UCAL_YEAR, st);
        m = greg->get(UCAL_MONTH, st) + 1;
        d = greg->get(UCAL_DATE, st);
        check("gregorian fields");
    }
    Lunar lunar(long dn) {
        chinese->setTime(dn * DayMs + DayMs / 2, st);
        Lunar r{chinese->get(UCAL_MONTH, st) + 1, chinese->get(UCAL_IS_LEAP_MONTH, st) != 0,
                chinese->get(UCAL_DATE, st)};
        check("chinese fields");
        return r;
    }
};

struct Entry {
    unsigned char b[4];
};

Entry makeEntry(Icu& icu, int year, long end) {
    const long jan1 = icu.dayNumber(year, 1, 1);
    const Lunar first = icu.lunar(jan1);
    if (first.month != 11 && first.month != 12) {
        std::fprintf(stderr, "%d: 1 January in lunar month %d\n", year, first.month);
        std::exit(1);
    }
    // Starts of the months of the sequence (month 0 is the one in progress on 1 January).
    std::vector<long> starts{jan1 - (first.day - 1)};
    std::vector<Lunar> months{first};
    for (long dn = jan1 + 1; starts.size() < 18; ++dn) {
        Lunar l = icu.lunar(dn);
        if (l.day == 1) {
            starts.push_back(dn);
            months.push_back(l);
        }
    }
    unsigned mask = 0;
    int leapOf = 0;
    for (int k = 0; k < 16; ++k) {
        const long len = starts[k + 1] - starts[k];
        if (len != 29 && len != 30) {
            std::fprintf(stderr, "%d: month %d has %ld days\n", year, k, len);
            std::exit(1);
        }
        if (len == 30 && starts[k] < end)
            mask |= 1u << (15 - k);
        if (k > 0 && k < 15 && months[k].leap)
            leapOf = months[k].month;
    }
    return Entry{{static_cast<unsigned char>((first.month == 12 ? 0x80 : 0) | first.day),
                  static_cast<unsigned char>(mask >> 8), static_cast<unsigned char>(mask & 0xFF),
                  static_cast<unsigned char>(leapOf)}};
}

// The table's reading, as the program's LunarMonthDay does it: month * 100 + day, negative for a
// leap month.
int decode(const std::vector<Entry>& table, int year, int dayOfYear0, bool prevDec31Leap) {
    const unsigned char* b = table[year - 1901].b;
    const unsigned mask = (unsigned(b[1]) << 8) | b[2];
    const int leap = b[3];
    int n[16];
    int len[16];
    n[0] = (b[0] & 0x80) ? 12 : 11;
    for (int k = 0; k < 16; ++k) {
        len[k] = (mask & (1u << (15 - k))) ? 30 : 29;
        if (k < 15)
            n[k + 1] = (n[k] == leap) ? -leap : (std::abs(n[k]) % 12) + 1;
    }
    const int s = b[0] & 0x7F;
    const int e = dayOfYear0;
    const int first = len[0] - s;
    if (e <= first) {
        const int m = prevDec31Leap ? -n[0] : n[0];
        const int d = s + e;
        return m > 0 ? m * 100 + d : m * 100 - d;
    }
    int end = first;
    int k = 1;
    while (e > end + len[k]) {
        end += len[k];
        ++k;
    }
    const int m = n[k];
    const int d = e - end;
    return m > 0 ? m * 100 + d : m * 100 - d;
}

int icuValue(const Lunar& l) {
    return l.leap ? -(l.month * 100 + l.day) : l.month * 100 + l.day;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s table | verify | dates YYYY-MM-DD...\n", argv[0]);
        return 2;
    }
    Icu icu;
    if (std::strcmp(argv[1], "dates") == 0) {
        for (int i = 2; i < argc; ++i) {
            int y, m, d;
            if (std::sscanf(argv[i], "%d-%d-%d", &y, &m, &d) != 3)
                return 2;
            std::printf("%s %d\n", argv[i], icuValue(icu.lunar(icu.dayNumber(y, m, d))));
        }
        return 0;
    }
    // The table covers the lunar years up to 2050: the months of lunar year 2051 (from its new year's
    // day, 11 February 2051) are written as 29-day months. The reading of 2050 never reaches them.
    long end = icu.dayNumber(2051, 1, 1);
    while (icu.lunar(end).month != 1 || icu.lunar(end).day != 1)
        ++end;
    std::vector<Entry> table;
    for (int y = 1901; y <= 2050; ++y)
        table.push_back(makeEntry(icu, y, end));
    if (std::strcmp(argv[1], "table") == 0) {
        for (int y = 1901; y <= 2050; ++y) {
            const unsigned char* b = table[y - 1901].b;
            std::printf("    0x%02X, 0x%02X, 0x%02X, 0x%02X, // %d\n", b[0], b[1], b[2], b[3], y);
        }
        return 0;
    }
    if (std::strcmp(argv[1], "verify") == 0) {
        int bad = 0;
        bool prevDec31Leap = false;
        for (int y = 1901; y <= 2050; ++y) {
            const long jan1 = icu.dayNumber(y, 1, 1);
            const long dec31 = icu.dayNumber(y, 12, 31);
            int v = 0;
            for (long dn = jan1; dn <= dec31; ++dn) {
                v = decode(table, y, int(dn - jan1), y > 1901 && prevDec31Leap);
                const int want = icuValue(icu.lunar(dn));
                if (v != want && ++bad <= 20) {
                    int gy, gm, gd;
                    icu.gregorian(dn, gy, gm, gd);
                    std::printf("%04d-%02d-%02d: table %d, ICU %d\n", gy, gm, gd, v, want);
                }
            }
            prevDec31Leap = v < 0;
        }
        std::printf("%d days differ\n", bad);
        return bad == 0 ? 0 : 1;
    }
    return 2;
}
