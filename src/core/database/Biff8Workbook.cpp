#include "core/database/Biff8Workbook.h"

#include "platform/Progress.h"

#include <QDateTime>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

enum : uint16_t {
    Formula = 0x0006,
    Eof = 0x000A,
    DateMode = 0x0022,
    FilePass = 0x002F,
    Continue = 0x003C,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    RString = 0x00D6,
    Xf = 0x00E0,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Array = 0x0221,
    Table = 0x0236,
    Rk = 0x027E,
    Format = 0x041E,
    SharedFormula = 0x04BC,
    Bof = 0x0809,
};

constexpr int MaxRows = 65536;
constexpr int MaxColumns = 256;

uint16_t get16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<uint16_t>(b.constData() + at);
}

// One record with the CONTINUE records after it: their bytes joined, and where each
// CONTINUE's bytes begin.
struct Record {
    uint16_t id = 0;
    QByteArray data;
    std::vector<int> breaks;
};

// The records of a stream from one place on.
class Records {
public:
    Records(const QByteArray& stream, qsizetype at) : m_stream(stream), m_at(at) {}
    // The next record; false at the stream's end or at a record the stream cuts short.
    bool next(Record& r) {
        if (m_at < 0 || m_at + 4 > m_stream.size())
            return false;
        r.id = get16(m_stream, m_at);
        if (!take(r.data))
            return false;
        r.breaks.clear();
        while (m_at + 4 <= m_stream.size() && get16(m_stream, m_at) == Continue) {
            QByteArray more;
            if (!take(more))
                return false;
            r.breaks.push_back(int(r.data.size()));
            r.data += more;
        }
        return true;
    }

private:
    bool take(QByteArray& out) {
        const int size = get16(m_stream, m_at + 2);
        if (m_at + 4 + size > m_stream.size())
            return false;
        out = m_stream.mid(m_at + 4, size);
        m_at += 4 + size;
        return true;
    }
    const QByteArray& m_stream;
    qsizetype m_at;
};

// Reads the fields of one record; reading past its end marks it bad.
class Fields {
public:
    explicit Fields(const Record& r) : m_r(r) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at >= m_r.data.size(); }
    uint8_t u8() { return room(1) ? uint8_t(m_r.data[m_at++]) : 0; }
    uint16_t u16() {
        if (!room(2))
            return 0;
        m_at += 2;
        return get16(m_r.data, m_at - 2);
    }
    uint32_t u32() {
        if (!room(4))
            return 0;
        m_at += 4;
        return qFromLittleEndian<uint32_t>(m_r.data.constData() + m_at - 4);
    }
    double f64() {
        const uint64_t bits = uint64_t(u32()) | uint64_t(u32()) << 32;
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    QByteArray bytes(int n) {
        if (!room(n))
            return {};
        m_at += n;
        return m_r.data.mid(m_at - n, n);
    }
    void skip(qint64 n) {
        if (room(n))
            m_at += int(n);
    }
    // A text: its count (8 or 16 bits), its option byte, the characters; a shared string
    // (rich) also carries formatting runs and phonetic data, which are skipped. Where the
    // characters go on in a CONTINUE record, a new option byte says their width there.
    QString text(bool shortCount, bool rich = false) {
        const int count = shortCount ? u8() : u16();
        const uint8_t options = u8();
        const int runs = rich && (options & 0x08) ? u16() : 0;
        const uint32_t phonetic = rich && (options & 0x04) ? u32() : 0;
        bool wide = options & 0x01;
        QString out;
        out.reserve(count);
        for (int i = 0; i < count && m_ok; ++i) {
            if (std::binary_search(m_r.breaks.begin(), m_r.breaks.end(), m_at))
                wide = u8() & 0x01;
            out += QChar(wide ? u16() : u8());
        }
        skip(4LL * runs);
        skip(phonetic);
        return out;
    }

private:
    bool room(qint64 n) {
        if (n < 0 || m_at + n > m_r.data.size())
            m_ok = false;
        return m_ok;
    }
    const Record& m_r;
    int m_at = 0;
    bool m_ok = true;
};

// The texts a cell shows for an error value.
QString errorText(uint8_t code) {
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("#GETTING_DATA");
    }
}

// A number packed into 32 bits: an integer or the high half of a double, perhaps
// to be divided by 100.
double rkValue(uint32_t rk, bool* integer) {
    double v;
    if (rk & 0x02) {
        v = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, 8);
    }
    *integer = (rk & 0x03) == 0x02;
    return (rk & 0x01) ? v / 100 : v;
}

using Shown = Biff8Workbook::Shown;

// The built-in formats a workbook does not write out: the dates and times of every
// locale and those of Chinese, Japanese and Korean Excel.
Shown builtIn(int id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || id == 57 || id == 58)
        return Shown::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return Shown::Time;
    if (id == 22)
        return Shown::DateTime;
    return Shown::Number;
}

// A day number as the date, date and time, or time its format shows; nothing for a
// number no calendar day can have.
std::optional<QVariant> dayValue(double serial, Shown shown, bool from1904) {
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) // after 9999-12-31
        return std::nullopt;
    const qint64 seconds = std::llround(serial * 86400);
    const qint64 days = seconds / 86400;
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400));
    if (shown == Shown::Time) {
        if (days != 0)
            return std::nullopt; // a duration of a day or more: the number itself
        return QVariant(time);
    }
    // Day 1 is 1900-01-01; Excel counts a 29 February 1900, day 60.
    QDate date = from1904 ? QDate(1904, 1, 1).addDays(days) : QDate(1899, 12, 31).addDays(days);
    if (!from1904 && days >= 60)
        date = date.addDays(-1);
    if (shown == Shown::Date && time == QTime(0, 0))
        return QVariant(date);
    return QVariant(QDateTime(date, time));
}

} // namespace

Shown Biff8Workbook::shownBy(const QString& format) {
    bool date = false, clock = false, month = false;
    const QString f = format.toLower();
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u';')
            break; // the first section is the one for positive numbers
        if (c == u'"') {
            const int end = int(f.indexOf(u'"', i + 1));
            i = end < 0 ? int(f.size()) : end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // an escaped character, a space as wide as one, a fill
        } else if (c == u'[') {
            const int end = int(f.indexOf(u']', i + 1));
            const QString inside = f.mid(i + 1, end < 0 ? -1 : end - i - 1);
            // [h], [mm], [ss]: elapsed time; other brackets are colours, locales, conditions.
            static const QString units = QStringLiteral("hms");
            if (!inside.isEmpty() && units.contains(inside[0]) && inside.count(inside[0]) == inside.size())
                clock = true;
            i = end < 0 ? int(f.size()) : end;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            clock = true;
        } else if (c == u'm') {
            month = true;
        } else {
            // AM/PM markers
            for (const QString& marker : {QStringLiteral("am/pm"), QStringLiteral("a/p"), QStringLiteral("上午/下午")})
                if (f.mid(i, marker.size()) == marker) {
                    clock = true;
                    i += int(marker.size()) - 1;
                    break;
                }
        }
    }
    // An m beside hours or seconds counts minutes, otherwise months.
    date = date || (month && !clock);
    if (date && clock)
        return Shown::DateTime;
    if (date)
        return Shown::Date;
    return clock ? Shown::Time : Shown::Number;
}

bool Biff8Workbook::isBiff8(const QByteArray& stream) {
    return stream.size() >= 8 && get16(stream, 0) == Bof && get16(stream, 2) >= 4 && get16(stream, 4) == 0x0600 &&
           get16(stream, 6) == 0x0005;
}

bool Biff8Workbook::load(const QByteArray& stream) {
    *this = Biff8Workbook();
    if (!isBiff8(stream))
        return false;
    m_stream = stream;
    QHash<int, Shown> formats; // what each number format shows, worked out once
    std::vector<int> xfFormats;
    Records records(m_stream, 0);
    Record r;
    records.next(r); // the globals' BOF
    bool ended = false;
    while (!ended && records.next(r)) {
        Fields f(r);
        switch (r.id) {
        case Eof:
            ended = true;
            break;
        case FilePass: // enciphered
            return false;
        case DateMode:
            m_1904 = f.u16() != 0;
            break;
        case Format: {
            const int id = f.u16();
            formats.insert(id, shownBy(f.text(false)));
            break;
        }
        case Xf:
            f.u16();
            xfFormats.push_back(f.u16());
            break;
        case BoundSheet: {
            const uint32_t offset = f.u32();
            f.u8();
            const uint8_t type = f.u8();
            const QString name = f.text(true);
            if (f.ok() && type == 0) { // worksheets; charts, macro sheets and modules hold no rows
                m_names << name;
                m_offsets.push_back(offset);
            }
            break;
        }
        case Sst: {
            f.u32();
            const uint32_t unique = f.u32();
            for (uint32_t i = 0; i < unique && f.ok() && !f.atEnd(); ++i)
                m_strings << f.text(false, true);
            break;
        }
        default:
            break;
        }
        if (!f.ok())
            return false;
    }
    if (!ended)
        return false;
    for (int id : xfFormats)
        m_xfShown.push_back(formats.contains(id) ? formats.value(id) : builtIn(id));
    return true;
}

QVariant Biff8Workbook::number(double value, int xf, bool integer) const {
    const Shown shown = xf < int(m_xfShown.size()) ? m_xfShown[size_t(xf)] : Shown::Number;
    if (shown != Shown::Number)
        if (const std::optional<QVariant> day = dayValue(value, shown, m_1904))
            return *day;
    return integer ? QVariant(qint64(value)) : QVariant(value);
}

bool Biff8Workbook::readSheet(int index, Cells& out) const {
    out = Cells();
    if (index < 0 || index >= int(m_offsets.size()))
        return false;
    Records records(m_stream, qsizetype(m_offsets[size_t(index)]));
    Record r;
    if (!records.next(r) || r.id != Bof)
        return false;
    // A running operation shows the rows read so far.
    Progress::step(QStringLiteral("读取表格"), 0, QStringLiteral("行"));
    auto put = [&out](int row, int col, const QVariant& v) {
        if (row >= MaxRows || col >= MaxColumns)
            return;
        out.values.insert(Cells::key(row, col), v);
        if (row >= out.rows) {
            out.rows = row + 1;
            Progress::advance(out.rows);
        }
        out.columns = std::max(out.columns, col + 1);
    };
    qint64 textResult = -1; // the key of a formula cell whose text follows in a STRING record
    int nested = 0;         // charts drawn on the sheet bring substreams of their own
    while (records.next(r)) {
        Fields f(r);
        if (r.id == Bof) {
            ++nested;
            continue;
        }
        if (r.id == Eof) {
            if (nested-- == 0)
                return true;
            continue;
        }
        if (nested > 0)
            continue;
        if (r.id == SharedFormula || r.id == Array || r.id == Table)
            continue; // may stand between a formula and its text
        if (r.id == String) {
            const QString text = f.text(false);
            if (textResult >= 0)
                out.values.insert(quint32(textResult), text);
            textResult = -1;
            if (!f.ok())
                return false;
            continue;
        }
        textResult = -1;
        switch (r.id) {
        case Number: {
            const int row = f.u16(), col = f.u16(), xf = f.u16();
            put(row, col, number(f.f64(), xf, false));
            break;
        }
        case Rk: {
            const int row = f.u16(), col = f.u16(), xf = f.u16();
            bool integer;
            const double v = rkValue(f.u32(), &integer);
            put(row, col, number(v, xf, integer));
            break;
        }
        case MulRk: {
            const int row = f.u16(), first = f.u16();
            const int count = (int(r.data.size()) - 6) / 6;
            for (int i = 0; i < count && f.ok(); ++i) {
                const int xf = f.u16();
                bool integer;
                const double v = rkValue(f.u32(), &integer);
                put(row, first + i, number(v, xf, integer));
            }
            break;
        }
        case LabelSst: {
            const int row = f.u16(), col = f.u16();
            f.u16();
            const uint32_t i = f.u32();
            if (i >= uint32_t(m_strings.size()))
                return false;
            put(row, col, m_strings[int(i)]);
            break;
        }
        case Label:
        case RString: {
            const int row = f.u16(), col = f.u16();
            f.u16();
            put(row, col, f.text(false));
            break;
        }
        case BoolErr: {
            const int row = f.u16(), col = f.u16();
            f.u16();
            const uint8_t value = f.u8();
            put(row, col, f.u8() ? QVariant(errorText(value)) : QVariant(value != 0));
            break;
        }
        case Formula: {
            // The stored result: a double, or a tagged text, truth value, error or empty text.
            const int row = f.u16(), col = f.u16(), xf = f.u16();
            const QByteArray result = f.bytes(8);
            if (!f.ok())
                return false;
            if (uint8_t(result[6]) != 0xFF || uint8_t(result[7]) != 0xFF) {
                const uint64_t bits = qFromLittleEndian<uint64_t>(result.constData());
                double v;
                std::memcpy(&v, &bits, 8);
                put(row, col, number(v, xf, false));
                break;
            }
            switch (result[0]) {
            case 0: // the text follows
                put(row, col, QString());
                if (row < MaxRows && col < MaxColumns)
                    textResult = Cells::key(row, col);
                break;
            case 1:
                put(row, col, result[2] != 0);
                break;
            case 2:
                put(row, col, errorText(uint8_t(result[2])));
                break;
            default:
                put(row, col, QString());
                break;
            }
            break;
        }
        default:
            break;
        }
        if (!f.ok())
            return false;
    }
    return false; // the sheet's end is missing
}
