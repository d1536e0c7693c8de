#include "core/database/XlsWorkbook.h"

#include "platform/NumberFormat.h"
#include "platform/grid/CompoundFile.h"

#include <QFile>
#include <algorithm>

namespace {
// A column title as text: a number as the program writes numbers (3, 2.5, 1E20, NAN, INF).
QString titleText(const QVariant& v) {
    if (v.typeId() == QMetaType::Double)
        return formatNumber(v.toDouble());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return v.toString().trimmed();
}

// Null and a blank text are no value.
bool holdsValue(const QVariant& v) {
    return !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// A sheet as a table, read by the cells it holds (never by the size a sheet declares):
// columns up to the last titled one, rows after the first up to the last one with a
// value under a title.
void shape(Biff8Workbook::Cells&& cells, XlsWorkbook::Sheet& out) {
    const auto rowOf = [](quint32 key) { return int(key >> 16); };
    const auto columnOf = [](quint32 key) { return int(key & 0xFFFF); };
    int titled = 0;
    for (auto it = cells.values.cbegin(); it != cells.values.cend(); ++it)
        if (rowOf(it.key()) == 0 && !titleText(it.value()).isEmpty())
            titled = std::max(titled, columnOf(it.key()) + 1);
    for (int c = 0; c < titled; ++c)
        out.columns << titleText(cells.at(0, c));
    for (auto it = cells.values.cbegin(); it != cells.values.cend(); ++it)
        if (columnOf(it.key()) < titled && holdsValue(it.value()))
            out.rowCount = std::max(out.rowCount, rowOf(it.key()));
    out.cells = std::move(cells);
}
} // namespace

bool XlsWorkbook::open(const QString& path) {
    close();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    if (!CompoundFile::isCompoundFile(bytes))
        return false;
    const std::optional<QByteArray> stream = CompoundFile::readStream(bytes, QStringLiteral("Workbook"));
    if (!stream)
        return false;
    auto workbook = std::make_unique<Biff8Workbook>();
    if (!workbook->load(*stream))
        return false;
    m_biff8 = std::move(workbook);
    m_path = path;
    return true;
}

void XlsWorkbook::close() {
    m_biff8.reset();
    m_path.clear();
}

QStringList XlsWorkbook::sheetNames() const {
    return m_biff8 ? m_biff8->sheetNames() : QStringList();
}

bool XlsWorkbook::readSheet(const QString& name, Sheet& out) const {
    out = Sheet();
    const int index = int(sheetNames().indexOf(name));
    Biff8Workbook::Cells cells;
    if (index < 0 || !m_biff8->readSheet(index, cells))
        return false;
    shape(std::move(cells), out);
    return true;
}
