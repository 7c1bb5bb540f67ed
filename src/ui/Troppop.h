// The help popup component each form carries as RopHelp: the text, font,
// fill and position of a popup that ShowPopup shows until a key, a click or
// the optional timer closes it.
#pragma once

#include "ui/Ropwin.h"

#include <QObject>

// Lines, Font, Brush, TimeClose, xPos and yPos are set like the properties
// of a form's component.
class TRopWin : public QObject, public TRopContent {
    Q_OBJECT
public:
    explicit TRopWin(QObject *owner = nullptr);

    // Shows the popup modally and returns when it has closed. Empty lines
    // give the message "The Lines is empty" instead.
    void ShowPopup();
    // The popup window with the copies of this component's values, sized and
    // placed, not yet shown (nullptr when the lines are empty).
    TRopInst *CreatePopup(QWidget *parent = nullptr) const;
};
