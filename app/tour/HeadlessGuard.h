// In a run without a person at the screen (the screenshot mode), a dialog
// that waits for an answer would wait for ever. The guard notices a modal
// window that stays open, prints its caption and text to standard error and
// ends the run with a non-zero exit code.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class HeadlessGuard : public QObject {
public:
    // A modal window open longer than `patienceMs` ends the run with `exitCode`.
    explicit HeadlessGuard(int patienceMs = 5000, int exitCode = 3, QObject *parent = nullptr);

    // The caption and the texts a window shows, one line.
    static QString TextOf(const QWidget &window);

private:
    void check();

    QTimer m_timer;
    QPointer<QWidget> m_modal;
    qint64 m_seenSince = 0;
    int m_patienceMs;
    int m_exitCode;
};
