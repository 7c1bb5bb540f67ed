// The module's INI file: sections in square brackets, one key=value a line,
// UTF-8 text. Sections and keys are matched without regard to letter case, as
// the original platform did; their spelling is kept as first written.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class IniFile {
public:
    // Reads `path`; a missing file gives an empty document.
    explicit IniFile(QString path);

    std::optional<QString> value(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Writes the whole document back; false when the file cannot be written.
    bool save() const;

private:
    struct Entry {
        QString key;
        QString value;
        QString rawLine; // comments and other lines kept as they were
        bool isKey = true;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;

    QString m_path;
    std::vector<Section> m_sections; // the first may have an empty name: lines before any section
};
