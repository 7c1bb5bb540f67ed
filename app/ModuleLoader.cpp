/*
 * Finds and opens the module's shared library, then resolves each name in kModuleEntryPoints into
 * m_entries at the same index, which entryPoint() reads by the ModuleForm's value. If any entry
 * point is missing, load() unloads the library and fails. unload() also sets all three pointers to
 * null.
 */
#include "ModuleLoader.h"

#include <QCoreApplication>

QString ModuleLoader::defaultPath()
{
    // A variable that is set but empty counts as unset, so the library beside the executable is
    // used.
    const QString fromEnvironment = qEnvironmentVariable("GOODSBACK_MODULE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libDllGoodsBackSet.so");
}

bool ModuleLoader::load(const QString &path, QString *error)
{
    m_library.setFileName(path);
    if (!m_library.load()) {
        *error = m_library.errorString();
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        m_entries[i] = reinterpret_cast<ModuleEntryPoint>(m_library.resolve(kModuleEntryPoints[i]));
        if (!m_entries[i]) {
            *error = QStringLiteral("%1: entry point %2 not found").arg(path, QLatin1String(kModuleEntryPoints[i]));
            m_library.unload();
            return false;
        }
    }
    return true;
}

void ModuleLoader::unload()
{
    if (m_library.isLoaded())
        m_library.unload();
    for (auto &e : m_entries)
        e = nullptr;
}
