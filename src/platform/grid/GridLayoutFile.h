#pragma once
// The grid layout file data/dbgirdset.ini: one section per window, one key per grid
// column ("<grid name>.<field name>"), each value seven whole numbers: position,
// width, sort marker (0 none, 1 ascending, 2 descending), visible (1/0), sort index,
// drop-down rows, drop-down width. Section and key names compare without regard to
// case; the file is UTF-8. Saving a grid's layout erases its section first, so
// windows that share a section keep the layout saved last.
#include "platform/IniFile.h"

#include <QString>
#include <QStringList>
#include <vector>

class DBGridEh;

class GridLayoutFile {
public:
    // An empty path means the program's file, data/dbgirdset.ini in the program folder.
    explicit GridLayoutFile(const QString& path = {});

    static QString defaultPath();
    const QString& path() const { return m_path; }

    // Reads the file; false when it is missing or unreadable (the layout is then empty).
    bool load();
    // Writes the whole file (through a temporary file); creates its folder.
    bool save() const;

    QStringList sections() const;
    bool hasSection(const QString& section) const;
    QStringList keys(const QString& section) const;
    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void eraseSection(const QString& section);

    // The key of column c of a grid.
    static QString keyFor(const DBGridEh& grid, int c);
    // Reads the file and applies the section's positions, widths and visibility to
    // the grid's columns that have a key; other columns keep their layout. A stored width
    // other than the column's own is the user's (DBGridEh::setColumnWidth byUser).
    void restore(DBGridEh& grid, const QString& section);
    // Reads the file, erases the section, writes one key per column, saves.
    bool store(const DBGridEh& grid, const QString& section);

private:
    QString m_path;
    IniFile m_ini;
};
