/*
 * Holds the popup's values as TRopContent and turns them into a TRopInst window, either returned
 * to the caller or run modally by ShowPopup.
 */
#include "ui/Troppop.h"

#include "ui/MessageBoxes.h"
#include "ui/Ropwin.h"

#include <QApplication>

#include <memory>

TRopWin::TRopWin(QObject *owner) : QObject(owner) {}

TRopInst *TRopWin::CreatePopup(QWidget *parent) const
{
    if (Lines.isEmpty())
        return nullptr;
    auto *popup = new TRopInst(parent);
    // Passing *this gives the popup its own copy of the content part.
    popup->setContent(*this);
    return popup;
}

void TRopWin::ShowPopup()
{
    if (Lines.isEmpty()) {
        auto *owner = qobject_cast<QWidget *>(parent());
        if (!owner)
            owner = QApplication::activeWindow();
        ShowMessageBox(owner, QMessageBox::NoIcon, QStringLiteral("Error"), QStringLiteral("The Lines is empty"));
        return;
    }
    // The parentless popup is deleted once exec returns.
    const std::unique_ptr<TRopInst> popup(CreatePopup());
    popup->exec();
}
