#include "core/database/XlsWorkbook.h"

#include <QDateTime>
#include <QFile>
#include <freexl.h>

namespace {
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
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    }
    return v.toString().trimmed();
}
} // namespace

XlsWorkbook::~XlsWorkbook() {
    close();
}

bool XlsWorkbook::open(const QString& path) {
    close();
    const void* h = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK) {
        if (h)
            freexl_close(h);
        return false;
    }
    m_handle = h;
    m_path = path;
    return true;
}

void XlsWorkbook::close() {
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
    m_path.clear();
}

QStringList XlsWorkbook::sheetNames() const {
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
    out = Sheet();
    const int index = int(sheetNames().indexOf(name));
    if (index < 0 || freexl_select_active_worksheet(m_handle, unsigned(index)) != FREEXL_OK)
        return false;
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(m_handle, &rows, &cols) != FREEXL_OK)
        return false;
    auto cell = [this](unsigned int r, unsigned short c) {
        FreeXL_CellValue v;
        return freexl_get_cell_value(m_handle, r, c, &v) == FREEXL_OK ? cellValue(v) : QVariant();
    };
    // Columns up to the last titled one.
    unsigned short titled = 0;
    for (unsigned short c = 0; c < cols; ++c)
        if (!titleText(cell(0, c)).isEmpty())
            titled = c + 1;
    for (unsigned short c = 0; c < titled; ++c)
        out.columns << titleText(cell(0, c));
    for (unsigned int r = 1; r < rows; ++r) {
        QVariantList row;
        for (unsigned short c = 0; c < titled; ++c)
            row << cell(r, c);
        out.rows.push_back(row);
    }
    return true;
}
