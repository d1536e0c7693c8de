#include "platform/grid/GridLayoutFile.h"

#include "platform/ProgramFolder.h"
#include "platform/grid/DBGridEh.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

GridLayoutFile::GridLayoutFile(const QString& path) : m_path(path.isEmpty() ? defaultPath() : path) {}

QString GridLayoutFile::defaultPath() {
    return ProgramFolder::file(QStringLiteral("data/dbgirdset.ini"));
}

bool GridLayoutFile::load() {
    m_sections.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Section* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = find(name);
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        auto it = std::find_if(current->entries.begin(), current->entries.end(),
                               [&](const Entry& e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; });
        if (it == current->entries.end())
            current->entries.push_back({key, value});
        // A repeated key: the first one counts, as the profile functions read it.
    }
    return true;
}

bool GridLayoutFile::save() const {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QString text;
    for (const Section& s : m_sections) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const Entry& e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QLatin1Char('\n');
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

GridLayoutFile::Section* GridLayoutFile::find(const QString& section) {
    for (Section& s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const GridLayoutFile::Section* GridLayoutFile::find(const QString& section) const {
    return const_cast<GridLayoutFile*>(this)->find(section);
}

QStringList GridLayoutFile::sections() const {
    QStringList names;
    for (const Section& s : m_sections)
        names << s.name;
    return names;
}

bool GridLayoutFile::hasSection(const QString& section) const {
    return find(section) != nullptr;
}

QStringList GridLayoutFile::keys(const QString& section) const {
    QStringList names;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            names << e.key;
    return names;
}

bool GridLayoutFile::contains(const QString& section, const QString& key) const {
    const Section* s = find(section);
    return s && std::any_of(s->entries.begin(), s->entries.end(),
                            [&](const Entry& e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; });
}

QString GridLayoutFile::value(const QString& section, const QString& key) const {
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return {};
}

void GridLayoutFile::setValue(const QString& section, const QString& key, const QString& value) {
    Section* s = find(section);
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    for (Entry& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    s->entries.push_back({key, value});
}

void GridLayoutFile::eraseSection(const QString& section) {
    m_sections.erase(
        std::remove_if(m_sections.begin(), m_sections.end(),
                       [&](const Section& s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; }),
        m_sections.end());
}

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
    std::vector<Stored> moves;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QString key = keyFor(grid, c);
        if (!contains(section, key))
            continue;
        const QStringList parts = value(section, key).split(QLatin1Char(','));
        if (parts.size() < 4)
            continue; // not a layout value; the column keeps its design layout
        bool okPos, okWidth, okVisible;
        const int position = parts[0].trimmed().toInt(&okPos);
        const int width = parts[1].trimmed().toInt(&okWidth);
        const int visible = parts[3].trimmed().toInt(&okVisible);
        if (!okPos || !okWidth || !okVisible)
            continue;
        if (width > 0)
            grid.setColumnWidth(c, width);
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
    load();
    eraseSection(section);
    for (int c = 0; c < grid.columnCount(); ++c) {
        const bool sorted = grid.sortColumn() == c;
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
