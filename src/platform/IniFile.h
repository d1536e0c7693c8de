#pragma once
// A small INI reader and writer: UTF-8, section and key names compared without
// regard to case, order of sections and keys kept as read or first written.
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
    };
    Section* find(const QString& section);
    const Section* find(const QString& section) const;
    QString m_path;
    std::vector<Section> m_sections;
};
