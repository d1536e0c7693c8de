/*
 * Holds sections and their entries in vectors, which keep the order, with a hash beside each
 * vector from the case-folded name to its index. Each hash must match its vector: adding records
 * the new index, and removing rebuilds the hash because later places shift. load() fills this
 * model and save() writes it out; changes reach the disk only through save(). Comment lines and
 * lines without "=" are not stored, so a saved file lacks them.
 */
#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace {
// Names compare without regard to case: they are looked up by their case-folded form.
QString folded(const QString& name) {
    return name.toCaseFolded();
}

// A name or line without blanks at its ends, nor a byte-order mark that a copy tool left
// there (a name beginning with one would lose it when it stands first in the file).
QStringView trim(QStringView s) {
    // isSpace() does not count the byte-order mark as a blank, so it is tested for by itself.
    const auto blank = [](QChar c) { return c.isSpace() || c == QChar(0xFEFF); };
    qsizetype begin = 0, end = s.size();
    while (begin < end && blank(s[begin]))
        ++begin;
    while (end > begin && blank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}
} // namespace

IniFile::IniFile(const QString& path) : m_path(path) {
    // For a missing file the object stays empty but remembers the path, so save() can create it.
    if (QFile::exists(path))
        load(path);
}

qsizetype IniFile::Section::placeOf(const QString& key) const {
    const auto it = places.constFind(folded(key));
    return it == places.cend() ? -1 : qsizetype(*it);
}

// The index is taken before the entry is appended and so equals its place. Callers check first
// that the key is absent; a duplicate would leave the older entry out of reach of lookups.
void IniFile::Section::add(const QString& key, const QString& value) {
    places.insert(folded(key), entries.size());
    entries.push_back({key, value});
}

bool IniFile::load(const QString& path) {
    m_path = path;
    // Emptied before the file is opened: a failed load leaves no old content, and the new path
    // stays set.
    m_sections.clear();
    m_places.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    const QStringView all(text);

    // Points into m_sections, whose elements may move when one is added; each findOrAdd() below
    // therefore renews it.
    Section* current = nullptr;
    // A final line needs no line end: for "a=1" the end is 3 and at becomes 4, past the size,
    // which stops the loop.
    for (qsizetype at = all.startsWith(QChar(0xFEFF)) ? 1 : 0; at <= all.size();) {
        qsizetype end = at;
        while (end < all.size() && all[end] != u'\n' && all[end] != u'\r')
            ++end;
        const QStringView line = all.sliced(at, end - at);
        // CR LF counts as one line end: in "a\r\nb" the line ends at 1 and the next starts at 3.
        at = end + (end + 1 < all.size() && all[end] == u'\r' && all[end + 1] == u'\n' ? 2 : 1);

        const QStringView trimmed = trim(line);
        if (trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        if (trimmed.startsWith(u'[') && trimmed.contains(u']')) {
            // The last "]" closes the name, so "[a]b]" names the section "a]b" and text after that
            // bracket is dropped. A header met again, in whatever case, continues the earlier
            // section.
            current = &findOrAdd(trim(trimmed.sliced(1, trimmed.lastIndexOf(u']') - 1)).toString());
            continue;
        }
        // Split on the untrimmed line, so the value keeps its blanks: "a = b " gives the key "a"
        // and the value " b ".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = trim(line.first(eq)).toString();
        if (key.isEmpty())
            continue;
        if (!current) // keys before the first section header
            current = &findOrAdd(QString());
        // The first of repeated keys wins, as lookups would find it first.
        if (current->placeOf(key) < 0)
            current->add(key, line.sliced(eq + 1).toString());
    }
    return true;
}

bool IniFile::save(const QString& path) const {
    if (path.isEmpty())
        return false;
    QString text;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Section& s = m_sections[i];
        // Keys of no section stand first without a header; a section without a name that
        // stands elsewhere, or holds no key, is written as the header "[]" and reads back so.
        if (i > 0 || !s.name.isEmpty() || s.entries.empty()) {
            if (!text.isEmpty())
                text += QLatin1Char('\n');
            text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        }
        for (const Entry& e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QLatin1Char('\n');
    }
    // QSaveFile leaves the existing file untouched until commit() succeeds.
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
    const Section* s = find(section);
    const qsizetype i = s ? s->placeOf(key) : -1;
    // A key present with an empty value returns that empty value, not def.
    return i < 0 ? def : s->entries[size_t(i)].value;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    Section& s = findOrAdd(section);
    // Overwriting keeps the entry's position and the spelling its key was first given.
    if (const qsizetype i = s.placeOf(key); i >= 0)
        s.entries[size_t(i)].value = value;
    else
        s.add(key, value);
}

bool IniFile::contains(const QString& section, const QString& key) const {
    const Section* s = find(section);
    return s && s->placeOf(key) >= 0;
}

void IniFile::removeKey(const QString& section, const QString& key) {
    Section* s = find(section);
    if (!s || s->placeOf(key) < 0)
        return;
    const QString gone = folded(key);
    std::erase_if(s->entries, [&gone](const Entry& e) { return folded(e.key) == gone; });
    // Entries behind the removed one moved up: with a, b, c at 0, 1, 2, removing a leaves b at 0
    // and c at 1, so the old places would point wrongly.
    s->places.clear();
    for (size_t i = 0; i < s->entries.size(); ++i)
        s->places.insert(folded(s->entries[i].key), i);
}

void IniFile::removeSection(const QString& section) {
    if (!find(section))
        return;
    const QString gone = folded(section);
    std::erase_if(m_sections, [&gone](const Section& s) { return folded(s.name) == gone; });
    // Sections shift in the same way; pointers from find() taken before the erase are no longer
    // valid either.
    m_places.clear();
    for (size_t i = 0; i < m_sections.size(); ++i)
        m_places.insert(folded(m_sections[i].name), i);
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
    const auto it = m_places.constFind(folded(section));
    return it == m_places.cend() ? nullptr : &m_sections[*it];
}

const IniFile::Section* IniFile::find(const QString& section) const {
    const auto it = m_places.constFind(folded(section));
    return it == m_places.cend() ? nullptr : &m_sections[*it];
}

// The reference holds only until sections are next added or removed, since the vector may move its
// elements. The index is recorded before the push, when the size is still the new section's place.
IniFile::Section& IniFile::findOrAdd(const QString& section) {
    if (Section* s = find(section))
        return *s;
    m_places.insert(folded(section), m_sections.size());
    m_sections.push_back({section, {}, {}});
    return m_sections.back();
}
