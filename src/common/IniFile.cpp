/*
 * Keeps an INI file in memory as an ordered list of sections. Each section holds entries that are
 * either key=value pairs or raw lines kept verbatim, so save() writes comments, blank lines and
 * order back as they were read. The constructor parses the file once. value, keys and sections
 * read the list, setValue edits it in memory, and only save() writes to disk. Lookups ignore
 * letter case and take the first match.
 */
#include "common/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    // The unnamed first section collects the lines before any header and makes back() valid from
    // the start.
    m_sections.push_back(Section{});
    QFile file(m_path);
    // If the file is missing or cannot be opened, only the empty first section remains.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QString trimmed = line.trimmed();
        // A repeated header starts a second section with the same name; lookups only ever reach
        // the first.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            m_sections.push_back(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        // Key and value are trimmed, so "a = b " is read as key "a" and value "b", and save()
        // writes it back as "a=b".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A comment line is kept raw even when it contains '='.
        const bool comment = trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
        if (eq < 0 || comment)
            m_sections.back().entries.push_back(Entry{QString(), QString(), line, false});
        else
            m_sections.back().entries.push_back(Entry{line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), QString(), true});
    }
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (Section &s : m_sections)
        if (!s.name.isEmpty() && s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    // The non-const overload is reused; it only searches and changes nothing.
    return const_cast<IniFile *>(this)->findSection(name);
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (e.isKey && e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return std::nullopt;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        m_sections.push_back(Section{section, {}});
        s = &m_sections.back();
    }
    for (Entry &e : s->entries) {
        if (e.isKey && e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    }
    // Keep new keys ahead of trailing blank lines so sections stay readable.
    auto at = s->entries.end();
    // Steps back over trailing blank raw lines: [a=1, "", ""] becomes [a=1, b=2, "", ""].
    while (at != s->entries.begin() && !std::prev(at)->isKey && std::prev(at)->rawLine.trimmed().isEmpty())
        --at;
    s->entries.insert(at, Entry{key, value, QString(), true});
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        if (!s.name.isEmpty())
            names.append(s.name);
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (e.isKey)
                names.append(e.key);
    return names;
}

bool IniFile::save() const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    for (const Section &s : m_sections) {
        if (!s.name.isEmpty())
            out << '[' << s.name << "]\n";
        for (const Entry &e : s.entries)
            out << (e.isKey ? e.key + QLatin1Char('=') + e.value : e.rawLine) << '\n';
    }
    out.flush();
    // QSaveFile replaces the file only on commit(); if the stream failed, the file is discarded
    // and the old one stays.
    return out.status() == QTextStream::Ok && file.commit();
}
