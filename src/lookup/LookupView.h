// What the lookup logic needs of the screen: the popup list in the caller's
// panel, the focus of the caller's cancel and accept targets, and the error
// message box. The widget side (TQuernClass) implements it; tests may too.
#pragma once

#include "lookup/LookupLayout.h"

#include <QList>
#include <QString>
#include <QStringList>

class LookupView {
public:
    virtual ~LookupView() = default;

    // Puts the list, hidden, into the caller's panel with these columns, its
    // width and its position.
    virtual void setupList(const ListLayout &layout) = 0;
    // Replaces the list's rows, shows it, gives it the focus and selects its first row.
    virtual void showRows(const QList<QStringList> &rows) = 0;
    virtual void hideList() = 0;
    virtual bool isListShown() const = 0;
    virtual void focusAcceptTarget() = 0;
    virtual void focusCancelTarget() = 0;
    // A message box with the caption "错误" and an error icon.
    virtual void showError(const QString &text) = 0;
};
