/*
 * Polls every 100 ms for the application's active modal window and, once the same one has stayed
 * active for the patience period, prints its text to standard error and ends the process with the
 * chosen code.
 */
#include "HeadlessGuard.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

HeadlessGuard::HeadlessGuard(int patienceMs, int exitCode, QObject *parent)
    : QObject(parent), m_patienceMs(patienceMs), m_exitCode(exitCode)
{
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &HeadlessGuard::check);
    m_timer.start();
}

QString HeadlessGuard::TextOf(const QWidget &window)
{
    QStringList parts;
    if (!window.windowTitle().isEmpty())
        parts << QLatin1Char('[') + window.windowTitle() + QLatin1Char(']');
    if (const auto *box = qobject_cast<const QMessageBox *>(&window)) {
        parts << box->text();
        if (!box->informativeText().isEmpty())
            parts << box->informativeText();
    } else {
        for (const QLabel *label : window.findChildren<QLabel *>())
            if (label->isVisible() && !label->text().trimmed().isEmpty())
                parts << label->text().trimmed();
    }
    return parts.join(QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void HeadlessGuard::check()
{
    QWidget *modal = QApplication::activeModalWidget();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A different modal window, or none after one, restarts the clock, so each dialog gets the
    // full patience; with the default 5000 ms a dialog first seen at time t ends the run at the
    // first tick at or after t + 5000.
    if (modal != m_modal) {
        m_modal = modal;
        m_seenSince = now;
        return;
    }
    if (!modal || now - m_seenSince < m_patienceMs)
        return;
    std::fprintf(stderr, "goodsback: a window waits for an answer and nobody can give it in this run: %s\n",
                 qPrintable(TextOf(*modal)));
    // _Exit runs no destructors and flushes no stdio buffers, so both streams are flushed by hand
    // first.
    std::fflush(stderr);
    std::fflush(stdout);
    // The dialog's own event loop holds the stack: end the process here.
    std::_Exit(m_exitCode);
}
