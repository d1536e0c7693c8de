/*
 * Gives two workbook readers one interface and turns a chosen sheet into titled columns and
 * records. open looks at the file's content and fills either m_biff8 or the FreeXL handle, which
 * the other methods then test to choose their reader. Both paths of readSheet end in shape, which
 * sees cells only through a callback and so treats them alike.
 */
#include "core/XlsWorkbook.h"

#include "platform/grid/CompoundFile.h"

#include <QDateTime>
#include <QFile>
#include <freexl.h>
#include <utility>

namespace {
// FreeXL hands dates and times over as text, which is parsed back into Qt types here; cell types
// not listed become null, like an empty cell.
QVariant cellValue(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT:
        return qint64(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return v.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(v.value.text_value);
    case FREEXL_CELL_DATE:
        return QDate::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd"));
    case FREEXL_CELL_DATETIME:
        return QDateTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FREEXL_CELL_TIME:
        return QTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("HH:mm:ss"));
    default:
        return {};
    }
}

// A column title as text: numbers without a needless fraction.
QString titleText(const QVariant& v) {
    // 2024.0 becomes "2024" and 0.5 stays "0.5"; 15 digits hide binary rounding, so 0.1 + 0.2
    // reads "0.3".
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return v.toString().trimmed();
}

// A sheet as a table, its cells given by cell(row, column): columns up to the last
// titled one, every row after the first.
template <typename Cell> void shape(unsigned int rows, unsigned int cols, Cell cell, XlsWorkbook::Sheet& out) {
    // Titles "A", "", "C", "" give titled = 3: the untitled second column stays, under an empty
    // name, so positions still match the cells, and the fourth is dropped.
    unsigned int titled = 0;
    for (unsigned int c = 0; c < cols; ++c)
        if (!titleText(cell(0, c)).isEmpty())
            titled = c + 1;
    for (unsigned int c = 0; c < titled; ++c)
        out.columns << titleText(cell(0, c));
    // Blank rows are kept as rows of null values.
    for (unsigned int r = 1; r < rows; ++r) {
        QVariantList row;
        for (unsigned int c = 0; c < titled; ++c)
            row << cell(r, c);
        out.rows.push_back(row);
    }
}
} // namespace

XlsWorkbook::~XlsWorkbook() {
    close();
}

XlsWorkbook::XlsWorkbook(XlsWorkbook&& other) noexcept {
    *this = std::move(other);
}

// The handle is taken out of other, or both destructors would close it. The move constructor
// relies on the members' defaults, so close finds nothing to free there.
XlsWorkbook& XlsWorkbook::operator=(XlsWorkbook&& other) noexcept {
    if (this != &other) {
        close();
        m_biff8 = std::move(other.m_biff8);
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
        other.m_path.clear();
    }
    return *this;
}

bool XlsWorkbook::open(const QString& path) {
    // Whatever was open is gone even when the new file then fails to open.
    close();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    if (CompoundFile::isCompoundFile(bytes)) {
        const std::optional<QByteArray> stream = CompoundFile::readStream(bytes, QStringLiteral("Workbook"));
        // A compound file without a BIFF8 stream falls through to FreeXL, but a BIFF8 stream that
        // fails to load ends the attempt.
        if (stream && Biff8Workbook::isBiff8(*stream)) {
            auto workbook = std::make_unique<Biff8Workbook>();
            if (!workbook->load(*stream))
                return false;
            m_biff8 = std::move(workbook);
            m_path = path;
            return true;
        }
    }
    // FreeXL answers OK without a handle when it stops inside a workbook.
    const void* h = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK || !h) {
        if (h)
            freexl_close(h);
        return false;
    }
    m_handle = h;
    m_path = path;
    return true;
}

// May be called repeatedly, since both readers are reset to null.
void XlsWorkbook::close() {
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
    m_biff8.reset();
    m_path.clear();
}

QStringList XlsWorkbook::sheetNames() const {
    if (m_biff8)
        return m_biff8->sheetNames();
    QStringList names;
    unsigned int count = 0;
    if (!m_handle || freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return names;
    for (unsigned short i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(m_handle, i, &name) == FREEXL_OK && name)
            names << QString::fromUtf8(name);
    }
    return names;
}

bool XlsWorkbook::readSheet(const QString& name, Sheet& out) const {
    // Cleared first, so a failed read leaves an empty sheet and no rows of an earlier one. A
    // closed workbook has no names and fails at the index test, before a reader is used.
    out = Sheet();
    const int index = int(sheetNames().indexOf(name));
    if (index < 0)
        return false;
    if (m_biff8) {
        Biff8Workbook::Cells cells;
        if (!m_biff8->readSheet(index, cells))
            return false;
        shape(
            unsigned(cells.rows), unsigned(cells.columns),
            [&cells](unsigned int r, unsigned int c) { return cells.at(int(r), int(c)); }, out);
        return true;
    }
    // FreeXL's size and cell calls refer to the active sheet, so it must be selected before them.
    if (freexl_select_active_worksheet(m_handle, unsigned(index)) != FREEXL_OK)
        return false;
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(m_handle, &rows, &cols) != FREEXL_OK)
        return false;
    // A cell that can't be read becomes null and doesn't fail the sheet.
    auto cell = [this](unsigned int r, unsigned int c) {
        FreeXL_CellValue v;
        return freexl_get_cell_value(m_handle, r, static_cast<unsigned short>(c), &v) == FREEXL_OK ? cellValue(v)
                                                                                                   : QVariant();
    };
    shape(rows, cols, cell, out);
    return true;
}
