#pragma once
// A small INI reader and writer: UTF-8, section and key names compared without
// regard to case, order of sections and keys kept as read or first written.
// A line ends at LF, CR LF or a lone CR; names are trimmed of blanks (and of a stray
// byte-order mark), values are kept as they stand after the "=". Reading and lookups
// take time in proportion to the file; what is read is written back as it was read.
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString& path); // reads the file when it exists

    bool load(const QString& path);
    bool save(const QString& path) const; // written whole to a temporary file, then renamed
    bool save() const { return save(m_path); }
    const QString& path() const { return m_path; }

    QString value(const QString& section, const QString& key, const QString& def = {}) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    bool contains(const QString& section, const QString& key) const;
    void removeKey(const QString& section, const QString& key);
    void removeSection(const QString& section);
    QStringList sections() const;
    QStringList keys(const QString& section) const;

private:
    struct Entry {
        QString key, value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
        QHash<QString, size_t> places; // case-folded key -> its place in entries
        // The place of the key in entries; -1 when the section has none.
        qsizetype placeOf(const QString& key) const;
        void add(const QString& key, const QString& value);
    };
    Section* find(const QString& section);
    const Section* find(const QString& section) const;
    Section& findOrAdd(const QString& section);
    QString m_path;
    std::vector<Section> m_sections;
    QHash<QString, size_t> m_places; // case-folded section name -> its place in m_sections
};
