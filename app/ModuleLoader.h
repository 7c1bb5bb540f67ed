// Loads the module library and resolves its three entry points.
#pragma once

#include "host/ModuleEntry.h"

#include <QLibrary>
#include <QString>

enum class ModuleForm { Input, BillSearch, Info };

class ModuleLoader {
public:
    // The library beside the host executable, or $GOODSBACK_MODULE when set.
    static QString defaultPath();

    bool load(const QString &path, QString *error);
    void unload();
    bool isLoaded() const { return m_library.isLoaded(); }
    ModuleEntryPoint entryPoint(ModuleForm form) const { return m_entries[int(form)]; }

private:
    QLibrary m_library;
    ModuleEntryPoint m_entries[3] = {};
};
