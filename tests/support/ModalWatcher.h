// Answers the modal dialogs a test provokes: while it lives, every modal
// message box is recorded (caption and text) and answered, so that a test
// can drive a form that shows messages without blocking.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class ModalWatcher : public QObject {
public:
    // `answer` picks the button for a message box; the default takes the
    // box's default button (or its first).
    explicit ModalWatcher(std::function<QMessageBox::StandardButton(const QMessageBox &)> answer = {});

    // Changes how the message boxes from now on are answered.
    void setAnswer(std::function<QMessageBox::StandardButton(const QMessageBox &)> answer)
    {
        m_answer = std::move(answer);
    }

    QStringList texts;    // every message text, in order
    QStringList captions; // their captions
    // Any other modal dialog is handed here (then rejected when still open).
    std::function<void(QWidget *)> onOtherDialog;

private:
    void poll();
    QTimer m_timer;
    std::function<QMessageBox::StandardButton(const QMessageBox &)> m_answer;
};
