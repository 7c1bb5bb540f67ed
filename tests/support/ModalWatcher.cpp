/*
 * Polls every 5 ms, whenever an event loop runs, for the active modal widget. A message box is
 * recorded and closed with the answer function's button or by clicking its default or first
 * button. Any other dialog goes to onOtherDialog and is then rejected if still shown.
 */
#include "support/ModalWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>

ModalWatcher::ModalWatcher(std::function<QMessageBox::StandardButton(const QMessageBox &)> answer)
    : m_answer(std::move(answer))
{
    connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::poll);
    m_timer.start(5);
}

void ModalWatcher::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        // A box already answered but still the active modal widget is hidden, so skipping it keeps
        // it from being recorded twice.
        if (!box->isVisible())
            return;
        texts.append(box->text());
        captions.append(box->windowTitle());
        if (m_answer) {
            box->done(m_answer(*box));
        } else if (QAbstractButton *b = box->defaultButton() ? static_cast<QAbstractButton *>(box->defaultButton())
                                                             : box->buttons().value(0)) {
            b->click();
        } else {
            box->done(0);
        }
        return;
    }
    if (onOtherDialog)
        onOtherDialog(modal);
    if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && dialog->isVisible())
        dialog->reject();
}
