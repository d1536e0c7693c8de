/*
 * Collects cells sheet by sheet and turns them into one stream of records when workbook() is
 * called: the globals first, then each sheet, wrapped in a compound file. The setters write to the
 * last sheet of m_sheets, which holds one from the start. Texts of all sheets share m_strings, and
 * a text cell carries just its index there, so the indexes must stay as they were handed out.
 * Offsets inside the stream are worked out from the sizes written so far, which makes the order of
 * the records part of the result.
 */
#include "platform/grid/XlsWriter.h"

#include "platform/grid/CompoundFile.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int MaxRecordData = 8224;
constexpr uint16_t CellXf = 15; // the default cell format after the 15 style formats

// Appends numbers in little-endian order whatever the host's own order is. Each call returns the
// object, so a record's fields are written as one chain in file order.
class Bytes {
public:
    QByteArray b;
    Bytes& u8(int v) {
        b.append(char(uint8_t(v)));
        return *this;
    }
    Bytes& u16(int v) {
        char c[2];
        qToLittleEndian(uint16_t(v), c);
        b.append(c, 2);
        return *this;
    }
    Bytes& u32(uint32_t v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
        return *this;
    }
    Bytes& f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        char c[8];
        qToLittleEndian(bits, c);
        b.append(c, 8);
        return *this;
    }
    Bytes& utf16(const QString& s) {
        for (QChar ch : s)
            u16(ch.unicode());
        return *this;
    }
    // ShortXLUnicodeString: 8-bit length, high-byte flag, UTF-16 characters.
    Bytes& shortString(const QString& s) { return u8(int(s.size())).u8(1).utf16(s); }
};

// Puts the four-byte header, id and data length, before the data. Nothing is split here, so
// callers must keep the data within MaxRecordData; globals() does that for the shared strings.
void record(QByteArray& out, uint16_t id, const QByteArray& data) {
    Bytes h;
    h.u16(id).u16(int(data.size()));
    out += h.b;
    out += data;
}

QByteArray bof(int type) {
    Bytes d;
    d.u16(0x0600).u16(type).u16(0x0DBB).u16(0x07CC).u32(0).u32(6);
    return d.b;
}

QByteArray font() {
    Bytes d;
    d.u16(200).u16(0).u16(0x7FFF).u16(400).u16(0).u8(0).u8(0).u8(0x86).u8(0).shortString(QStringLiteral("宋体"));
    return d.b;
}

QByteArray xf(bool style, int usedFlags) {
    Bytes d;
    d.u16(0).u16(0);
    d.u16(style ? 0xFFF5 : 0x0001); // locked; a style format has no parent
    d.u8(0x20).u8(0).u8(0).u8(usedFlags);
    d.u32(0).u32(0).u16(0x20C0);
    return d.b;
}

// Sheet names: at most 31 characters, none of : \ / ? * [ ].
QString sheetName(QString name) {
    for (QChar& c : name)
        if (QStringLiteral(":\\/?*[]").contains(c))
            c = QLatin1Char('_');
    // The cut comes before the trimming, so a space that the cut leaves at the end goes too. A
    // name of blanks ends up empty and becomes Sheet1.
    name = name.left(31).trimmed();
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

} // namespace

void XlsWriter::addSheet(const QString& name) {
    m_sheets.push_back(Sheet());
    m_sheets.back().name = name;
}

void XlsWriter::setColumnWidth(int col, int pixels) {
    if (col < 0 || col >= MaxColumns)
        return;
    std::vector<int>& widths = m_sheets.back().widths;
    // Columns skipped over get 0, which sheet() takes as "no width set" and leaves at the default.
    if (int(widths.size()) <= col)
        widths.resize(size_t(col) + 1, 0);
    widths[size_t(col)] = pixels;
}

void XlsWriter::setText(int row, int col, const QString& text) {
    if (!inside(row, col) || text.isEmpty())
        return;
    // Cut before the lookup, so texts that differ only beyond the limit share one entry.
    const QString t = text.left(MaxTextLength);
    auto it = m_stringIndex.find(t);
    if (it == m_stringIndex.end()) {
        it = m_stringIndex.insert(t, int(m_strings.size()));
        m_strings << t;
    }
    m_sheets.back().cells.push_back({row, col, Kind::Text, 0, it.value(), {}});
    // Counts cells, not distinct texts: cells with "a", "a" and "b" give 3 here and 2 entries in
    // m_strings. The string table's header needs both numbers.
    ++m_textCells;
}

void XlsWriter::setNumber(int row, int col, double value) {
    if (!inside(row, col))
        return;
    // A cell's number cannot be an infinity or NaN, so such a value is kept as its text, "inf" or
    // "nan".
    if (!std::isfinite(value)) {
        setText(row, col, QString::number(value));
        return;
    }
    m_sheets.back().cells.push_back({row, col, Kind::Number, value, -1, {}});
}

void XlsWriter::setFormula(int row, int col, const QVariant& result) {
    if (!inside(row, col))
        return;
    Cell cell{row, col, Kind::FormulaNumber, 0, -1, {}};
    if (result.typeId() == QMetaType::Bool) {
        cell.kind = Kind::FormulaBool;
        cell.value = result.toBool() ? 1 : 0;
    } else if (result.typeId() == QMetaType::QString) {
        cell.kind = Kind::FormulaText;
        cell.text = result.toString().left(MaxFormulaText);
    } else {
        // Integers come this way as well, and a value that does not convert, a null one included,
        // becomes 0. An infinite or NaN result leaves no cell at all.
        cell.value = result.toDouble();
        if (!std::isfinite(cell.value))
            return;
    }
    m_sheets.back().cells.push_back(cell);
}

QByteArray XlsWriter::globals(const std::vector<uint32_t>& sheetOffsets, std::vector<int>* boundSheetAt) const {
    QByteArray out;
    record(out, 0x0809, bof(0x0005));
    record(out, 0x00E1, Bytes().u16(1200).b); // interface header: UTF-16
    record(out, 0x0042, Bytes().u16(1200).b); // code page: UTF-16
    record(out, 0x003D, Bytes().u16(0).u16(0).u16(0x3A5C).u16(0x23BE).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258).b);
    record(out, 0x0022, Bytes().u16(0).b); // dates from 1900
    record(out, 0x000E, Bytes().u16(1).b); // precision as displayed: off
    for (int i = 0; i < 5; ++i)
        record(out, 0x0031, font());
    // These fifteen style formats take the indexes 0 to 14, so the cell format after them gets 15,
    // which is CellXf. Adding or removing one here means changing that constant.
    record(out, 0x00E0, xf(true, 0x00));
    for (int i = 1; i < 15; ++i)
        record(out, 0x00E0, xf(true, 0xF4));
    record(out, 0x00E0, xf(false, 0x00));
    record(out, 0x0293, Bytes().u16(0x8000).u8(0).u8(0xFF).b); // the built-in style "Normal"

    boundSheetAt->clear();
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        // The place of the offset field: the record's header takes 4 bytes and the offset is the
        // first of its data. workbook() overwrites it there.
        boundSheetAt->push_back(int(out.size()) + 4);
        record(out, 0x0085, Bytes().u32(sheetOffsets[i]).u8(0).u8(0).shortString(sheetName(m_sheets[i].name)).b);
    }
    // Shared strings, split over CONTINUE records; a text cut at a record end goes on
    // after a new option byte. Every dsst-th string's place goes into EXTSST.
    const int count = int(m_strings.size());
    // Keeps EXTSST to 128 entries at most: 2000 strings give a step of 16 and so 125 entries,
    // while few strings use the smallest step, 8.
    const int dsst = std::max(8, (count + 127) / 128);
    Bytes ext;
    ext.u16(dsst);
    Bytes rec;
    rec.u32(uint32_t(m_textCells)).u32(uint32_t(count));
    bool first = true;
    auto flush = [&] {
        record(out, first ? 0x00FC : 0x003C, rec.b);
        first = false;
        rec.b.clear();
    };
    for (int i = 0; i < count; ++i) {
        const QString& s = m_strings[i];
        // A string's length and option byte take 3 bytes and its first character 2. A record
        // without room for these five is closed first, so that a string's header is never divided.
        if (rec.b.size() + 5 > MaxRecordData)
            flush();
        // Must come after the flush above, which may move the string to a new record. The record
        // being filled is not yet in out, so its 4 header bytes and its data so far are added; the
        // second number is the place within that record.
        if (i % dsst == 0)
            ext.u32(uint32_t(out.size() + 4 + rec.b.size())).u16(int(4 + rec.b.size())).u16(0);
        rec.u16(int(s.size())).u8(1);
        int done = 0;
        while (done < s.size()) {
            // Rounds down, so a character is never split. A first text of 5000 characters finds
            // 8224 - 11 = 8213 bytes left and puts 4106 characters there; the next record takes
            // the option byte and the other 894.
            int room = int(MaxRecordData - rec.b.size()) / 2;
            if (room == 0) {
                flush();
                rec.u8(1);
                room = (MaxRecordData - 1) / 2;
            }
            const int n = std::min(room, int(s.size()) - done);
            rec.utf16(s.mid(done, n));
            done += n;
        }
    }
    // Writes the last record, and with no strings at all the table's only one, holding just the
    // two counts.
    flush();
    record(out, 0x00FF, ext.b);
    record(out, 0x000A, {});
    return out;
}

QByteArray XlsWriter::sheet(const Sheet& s) const {
    QByteArray out;
    record(out, 0x0809, bof(0x0010));
    record(out, 0x0055, Bytes().u16(8).b); // default column width
    for (int c = 0; c < int(s.widths.size()); ++c)
        if (s.widths[size_t(c)] > 0) {
            // Widths are stored in 1/256 of a character, with 7 pixels taken for a character: 70
            // pixels give 2560, ten characters. The clamp keeps them between 1 and 255 characters.
            const int width = std::clamp(s.widths[size_t(c)] * 256 / 7, 256, 255 * 256);
            record(out, 0x007D, Bytes().u16(c).u16(c).u16(width).u16(CellXf).u16(0).u16(0).b);
        }
    // Starting at -1 makes the extent of a sheet without cells 0 rows by 0 columns.
    int lastRow = -1, lastCol = -1;
    for (const Cell& cell : s.cells) {
        lastRow = std::max(lastRow, cell.row);
        lastCol = std::max(lastCol, cell.col);
    }
    record(out, 0x0200, Bytes().u32(0).u32(uint32_t(lastRow + 1)).u16(0).u16(lastCol + 1).u16(0).b);
    // Cells may be set in any order, but are written by row and then by column. The sort works on
    // a copy because the sheet is const here.
    std::vector<Cell> cells = s.cells;
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
    for (const Cell& cell : cells) {
        Bytes d;
        d.u16(cell.row).u16(cell.col).u16(CellXf);
        switch (cell.kind) {
        case Kind::Text:
            record(out, 0x00FD, d.u32(uint32_t(cell.sst)).b);
            break;
        case Kind::Number:
            record(out, 0x0203, d.f64(cell.value).b);
            break;
        default: {
            // FORMULA: the stored result, flags, then the formula, a single constant token.
            Bytes formula;
            if (cell.kind == Kind::FormulaNumber) {
                d.f64(cell.value);
                formula.u8(0x1F).f64(cell.value); // ptgNum
            } else if (cell.kind == Kind::FormulaBool) {
                // A result that is no number fills the same eight bytes as a double would: the
                // first byte tells its type and the closing 0xFFFF marks it as not a number.
                d.u8(1).u8(0).u8(int(cell.value)).u8(0).u16(0).u16(0xFFFF);
                formula.u8(0x1D).u8(int(cell.value)); // ptgBool
            } else {
                d.u8(cell.text.isEmpty() ? 3 : 0).u8(0).u32(0).u16(0xFFFF); // 3: an empty text, no STRING
                formula.u8(0x17).shortString(cell.text);                    // ptgStr
            }
            d.u16(0).u32(0).u16(int(formula.b.size()));
            // A text result does not fit into this record; it goes into the STRING record, which
            // must follow its FORMULA directly.
            record(out, 0x0006, d.b + formula.b);
            if (cell.kind == Kind::FormulaText && !cell.text.isEmpty())
                record(out, 0x0207, Bytes().u16(int(cell.text.size())).u8(1).utf16(cell.text).b);
            break;
        }
        }
    }
    record(out, 0x023E, Bytes().u16(0x06B6).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u32(0).b);
    record(out, 0x000A, {});
    return out;
}

QByteArray XlsWriter::workbook() const {
    // The globals' size does not depend on the sheets' offsets, so build them once to
    // learn it, then write each sheet's offset into its BOUNDSHEET.
    std::vector<uint32_t> offsets(m_sheets.size(), 0);
    std::vector<int> boundSheetAt;
    QByteArray stream = globals(offsets, &boundSheetAt);
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        // The stream's size at this point is where the sheet is about to start. The pointer is
        // fetched anew for each sheet, since appending may move the buffer.
        qToLittleEndian(uint32_t(stream.size()), stream.data() + boundSheetAt[i]);
        stream += sheet(m_sheets[i]);
    }
    return CompoundFile::withStream(QStringLiteral("Workbook"), stream);
}
