/*
 * Keeps the column layouts of grids in an ini file, held in memory between load and save. restore
 * and store both read the file afresh, so values set with setValue and not saved are lost when
 * either runs. store writes seven numbers for a column; restore uses the position, width and
 * visibility and does not apply the sort marker.
 */
#include "platform/grid/GridLayoutFile.h"

#include "platform/ProgramFolder.h"
#include "platform/grid/DBGridEh.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {
// No screen shows a column wider than this; a wider stored width is damage, not a layout.
constexpr int kWidestColumn = 65535;
} // namespace

GridLayoutFile::GridLayoutFile(const QString& path) : m_path(path.isEmpty() ? defaultPath() : path) {}

QString GridLayoutFile::defaultPath() {
    return ProgramFolder::file(QStringLiteral("data/dbgirdset.ini"));
}

bool GridLayoutFile::load() {
    // Starts from an empty object, so a failed load leaves no values from an earlier one.
    m_ini = IniFile();
    return m_ini.load(m_path);
}

bool GridLayoutFile::save() const {
    // The folder may be absent at the first save, and the file cannot be created without it.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    return m_ini.save(m_path);
}

QStringList GridLayoutFile::sections() const {
    return m_ini.sections();
}

bool GridLayoutFile::hasSection(const QString& section) const {
    return m_ini.sections().contains(section, Qt::CaseInsensitive);
}

QStringList GridLayoutFile::keys(const QString& section) const {
    return m_ini.keys(section);
}

bool GridLayoutFile::contains(const QString& section, const QString& key) const {
    return m_ini.contains(section, key);
}

QString GridLayoutFile::value(const QString& section, const QString& key) const {
    return m_ini.value(section, key).trimmed();
}

void GridLayoutFile::setValue(const QString& section, const QString& key, const QString& value) {
    m_ini.setValue(section, key, value);
}

void GridLayoutFile::eraseSection(const QString& section) {
    m_ini.removeSection(section);
}

// Built from the field name, not the column index, so a stored layout still finds its column when
// the design order changes.
QString GridLayoutFile::keyFor(const DBGridEh& grid, int c) {
    return grid.objectName() + QLatin1Char('.') + grid.column(c).fieldName;
}

void GridLayoutFile::restore(DBGridEh& grid, const QString& section) {
    load();
    if (!hasSection(section))
        return;
    struct Stored {
        int column, position;
    };
    // The moves wait until the loop has read every column, because moving one column shifts
    // others.
    std::vector<Stored> moves;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QString key = keyFor(grid, c);
        if (!contains(section, key))
            continue;
        const QStringList parts = value(section, key).split(QLatin1Char(','));
        // Four parts are the least that reach the visibility in parts[3]. From "2,120,1,1,1,7,0"
        // the column gets position 2 and width 120 and is shown.
        if (parts.size() < 4)
            continue; // not a layout value; the column keeps its design layout
        bool okPos, okWidth, okVisible;
        const int position = parts[0].trimmed().toInt(&okPos);
        const int width = parts[1].trimmed().toInt(&okWidth);
        const int visible = parts[3].trimmed().toInt(&okVisible);
        if (!okPos || !okWidth || !okVisible)
            continue;
        // A width other than the column's own is one the user gave it; the column's own
        // width (saved for a column nobody sized) stays the grid's to widen.
        if (width > 0 && width <= kWidestColumn && width != grid.columnWidth(c))
            grid.setColumnWidth(c, width, true);
        grid.setColumnVisible(c, visible != 0);
        moves.push_back({c, position});
    }
    // Positions in ascending order, so each column lands where it was saved.
    std::stable_sort(moves.begin(), moves.end(),
                     [](const Stored& a, const Stored& b) { return a.position < b.position; });
    for (const Stored& m : moves)
        grid.moveColumn(m.column, m.position);
}

bool GridLayoutFile::store(const DBGridEh& grid, const QString& section) {
    // save writes the whole file, so the other windows' sections must be in memory first or
    // storing one grid would wipe them. A missing file just means an empty start.
    load();
    eraseSection(section);
    for (int c = 0; c < grid.columnCount(); ++c) {
        const bool sorted = grid.sortColumn() == c;
        // A visible first column, 80 wide and sorted descending, is stored as "0,80,2,1,1,7,0".
        const int marker = !sorted ? 0 : (grid.sortOrder() == Qt::AscendingOrder ? 1 : 2);
        const QString v = QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                              .arg(grid.columnPosition(c))
                              .arg(grid.columnWidth(c))
                              .arg(marker)
                              .arg(grid.isColumnVisible(c) ? 1 : 0)
                              .arg(sorted ? 1 : 0)
                              .arg(7)
                              .arg(0);
        setValue(section, keyFor(grid, c), v);
    }
    return save();
}
