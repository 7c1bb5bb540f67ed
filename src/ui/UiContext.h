// What the shared widgets need of the session that uses them: the window that
// owns their dialogs and message boxes, the settings store, and the colours
// and measurements the flat dialogs share.
#pragma once

#include "common/SettingsStore.h"
#include "ui/FlatDialogRules.h"

#include <QPointer>
#include <QWidget>

#include <memory>

struct UiContext {
    QPointer<QWidget> owner;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<FlatDialogState> flatDialogs = std::make_shared<FlatDialogState>();

    // A context whose settings are the INI files in `folder`.
    static UiContext inFolder(QWidget *owner, const QString &folder)
    {
        return UiContext{owner, std::make_shared<IniSettingsStore>(folder), std::make_shared<FlatDialogState>()};
    }
    const SettingsStore &store() const { return *settings; }
    SettingsStore &store() { return *settings; }
    FlatDialogState &dialogs() const { return *flatDialogs; }
    // The same settings and dialog state, owned by another window.
    UiContext ownedBy(QWidget *window) const
    {
        UiContext copy = *this;
        copy.owner = window;
        return copy;
    }
};
