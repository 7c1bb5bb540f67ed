// The window messages between host and module, as a Qt event delivered
// synchronously with QCoreApplication::sendEvent. Host and module compile the
// same header, so both agree on the event type and layout.
#pragma once

#include <QEvent>

#include <cstdint>

enum HostMessageNumber : std::uint32_t {
    WM_USER_RESIZE = 0x402, // host -> form: wParam height, lParam width of PanelMain
    WM_USER_BUSY = 0x403,   // module -> host main window: a long query starts
    WM_USER_CLOSED = 0x404, // module -> host control: the form is closing
};

class HostMessageEvent : public QEvent {
public:
    static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 0x400);

    HostMessageEvent(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)
        : QEvent(EventType), m_message(message), m_wParam(wParam), m_lParam(lParam)
    {
    }
    std::uint32_t message() const { return m_message; }
    std::intptr_t wParam() const { return m_wParam; }
    std::intptr_t lParam() const { return m_lParam; }

    // The message carried by `event`, or 0 when it is no host message.
    static std::uint32_t messageOf(const QEvent *event)
    {
        return event->type() == EventType ? static_cast<const HostMessageEvent *>(event)->message() : 0;
    }

private:
    std::uint32_t m_message;
    std::intptr_t m_wParam;
    std::intptr_t m_lParam;
};
