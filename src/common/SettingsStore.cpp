/*
 * Implements SettingsStore over INI files by resolving the folder and passing the rest to
 * ReadIniString and WriteIniString. Folders are given forward slashes and a trailing "/", so
 * "C:\cfg" becomes "C:/cfg/".
 */
#include "common/SettingsStore.h"

#include "common/global.h"

namespace {

QString withTrailingSeparator(QString folder)
{
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

IniSettingsStore::IniSettingsStore(QString homeFolder) : m_home(withTrailingSeparator(std::move(homeFolder))) {}

QString IniSettingsStore::resolveFolder(const QString &folder) const
{
    // Any other folder is used as given, whether relative or absolute; it is not joined to the
    // home folder.
    const bool ownFolder = !folder.isEmpty() && folder != QLatin1String("\\") && folder != QLatin1String("/");
    return ownFolder ? withTrailingSeparator(folder) : m_home;
}

QString IniSettingsStore::read(const QString &fileName, const QString &section, const QString &key,
                               const QString &defaultValue, const QString &folder) const
{
    return ReadIniString(fileName, section, key, defaultValue, resolveFolder(folder));
}

void IniSettingsStore::write(const QString &fileName, const QString &section, const QString &key,
                             const QString &value, const QString &folder)
{
    WriteIniString(fileName, section, key, value, resolveFolder(folder));
}
