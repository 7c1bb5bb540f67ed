// Where the module keeps its settings (grid layouts, dialog colours, the
// import folder): INI files addressed by file name, section and key. Forms and
// widgets receive a store instead of reaching for the file next to the host
// executable, so tests and tools can point them at a folder of their own.
#pragma once

#include <QString>

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The value of `key`, or `defaultValue` when it is missing. A `folder`
    // that is empty or a lone separator means the store's home folder.
    virtual QString read(const QString &fileName, const QString &section, const QString &key,
                         const QString &defaultValue, const QString &folder = QString()) const = 0;
    // Throws IniWriteError when the file cannot be written.
    virtual void write(const QString &fileName, const QString &section, const QString &key, const QString &value,
                       const QString &folder = QString()) = 0;
};

// The INI files on disk. The home folder is the host executable's folder in
// the module; a test gives a temporary folder.
class IniSettingsStore final : public SettingsStore {
public:
    explicit IniSettingsStore(QString homeFolder);

    const QString &homeFolder() const { return m_home; }
    // The folder a read or write with `folder` goes to, with a trailing "/".
    QString resolveFolder(const QString &folder) const;

    QString read(const QString &fileName, const QString &section, const QString &key, const QString &defaultValue,
                 const QString &folder = QString()) const override;
    void write(const QString &fileName, const QString &section, const QString &key, const QString &value,
               const QString &folder = QString()) override;

private:
    QString m_home;
};
