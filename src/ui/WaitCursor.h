// The hourglass while a statement runs or a file is read, taken back on
// every way out (also when the work throws): over one widget, or over the
// whole application when no widget is named.
#pragma once

#include <QApplication>
#include <QWidget>

class WaitCursor {
public:
    explicit WaitCursor(QWidget *widget = nullptr) : m_widget(widget)
    {
        if (m_widget)
            m_widget->setCursor(Qt::WaitCursor);
        else
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_widget)
            m_widget->unsetCursor();
        else
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    QWidget *m_widget;
};
