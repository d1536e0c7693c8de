#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace {
bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

IniFile::IniFile(const QString& path) : m_path(path) {
    if (QFile::exists(path))
        load(path);
}

bool IniFile::load(const QString& path) {
    m_path = path;
    m_sections.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    Section* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.lastIndexOf(QLatin1Char(']')) - 1).trimmed();
            current = find(name);
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        if (!current) { // keys before the first section header
            current = find(QString());
            if (!current) {
                m_sections.push_back({QString(), {}});
                current = &m_sections.back();
            }
        }
        // The first of repeated keys wins, as lookups would find it first.
        bool seen = false;
        for (const Entry& e : current->entries)
            seen = seen || same(e.key, key);
        if (!seen)
            current->entries.push_back({key, line.mid(eq + 1)});
    }
    return true;
}

bool IniFile::save(const QString& path) const {
    if (path.isEmpty())
        return false;
    QString text;
    auto write = [&text](const Section& s) {
        for (const Entry& e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QLatin1Char('\n');
    };
    // Keys outside every section must come before the first header to read back the same.
    if (const Section* top = find(QString()))
        write(*top);
    for (const Section& s : m_sections) {
        if (s.name.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        write(s);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString IniFile::value(const QString& section, const QString& key, const QString& def) const {
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (same(e.key, key))
                return e.value;
    return def;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    Section* s = find(section);
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    for (Entry& e : s->entries) {
        if (same(e.key, key)) {
            e.value = value;
            return;
        }
    }
    s->entries.push_back({key, value});
}

bool IniFile::contains(const QString& section, const QString& key) const {
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (same(e.key, key))
                return true;
    return false;
}

void IniFile::removeKey(const QString& section, const QString& key) {
    if (Section* s = find(section))
        std::erase_if(s->entries, [&key](const Entry& e) { return same(e.key, key); });
}

void IniFile::removeSection(const QString& section) {
    std::erase_if(m_sections, [&section](const Section& s) { return same(s.name, section); });
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Section& s : m_sections)
        out << s.name;
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            out << e.key;
    return out;
}

IniFile::Section* IniFile::find(const QString& section) {
    for (Section& s : m_sections)
        if (same(s.name, section))
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const QString& section) const {
    for (const Section& s : m_sections)
        if (same(s.name, section))
            return &s;
    return nullptr;
}
