#pragma once
// Reads Excel 97-2003 workbooks (BIFF8) from their Workbook stream: the worksheets'
// names and every cell's value, a formula cell as the result stored with it. Number
// cells whose format shows a date or a time come back as dates and times.
#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <vector>

class Biff8Workbook {
public:
    // Cell values: as XlsWorkbook gives them.
    struct Cells {
        int rows = 0; // the extent of the cells read (a sheet's declared size does not count)
        int columns = 0;
        QHash<quint32, QVariant> values;
        QVariant at(int row, int col) const { return values.value(key(row, col)); }
        static quint32 key(int row, int col) { return quint32(row) << 16 | quint32(col); }
    };

    // Whether the stream begins as a BIFF8 workbook does.
    static bool isBiff8(const QByteArray& stream);
    // Reads the workbook's globals; false for a damaged or password-protected workbook.
    bool load(const QByteArray& stream);
    const QStringList& sheetNames() const { return m_names; }
    // The cells of the sheet at that place of sheetNames(); false when its part of the stream is damaged.
    bool readSheet(int index, Cells& out) const;

    // What a number format shows of a day number: a plain number, a date, both, or a time of day.
    enum class Shown { Number, Date, DateTime, Time };
    static Shown shownBy(const QString& format);

private:
    QVariant number(double value, int xf, bool integer) const;

    QByteArray m_stream;
    QStringList m_names;
    std::vector<quint32> m_offsets; // where each sheet's records begin
    QStringList m_strings;          // the shared strings
    std::vector<Shown> m_xfShown;   // per cell format
    bool m_1904 = false;            // day numbers count from 1904-01-01
};
