/*
 * Implements the base form. The constructor sets the form's look and PanelMain and, when there is
 * an owner, watches that owner so the form keeps covering it. Host resize messages size PanelMain.
 * A close runs FormClose once and deletes the form. Each show either queues a requested close or
 * moves the focus onto the form's first tabbable control.
 */
#include "host/UnitBaseForm.h"

#include "host/HostMessage.h"
#include "ui/FlatControls.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QTimer>

TFrmBase::TFrmBase(ModuleSession session, QWidget *owner, const QString &caption)
    : QWidget(owner), m_session(std::move(session)), m_panelMain(new QFrame(this))
{
    setObjectName(QStringLiteral("FrmBase"));
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    setPalette(QPalette(palette().color(QPalette::Button)));
    InstallModuleFontSubstitutions();
    QFont font(QStringLiteral("SimSun"));
    font.setPixelSize(12);
    setFont(font);
    resize(680, 445);

    m_panelMain->setObjectName(QStringLiteral("PanelMain"));
    m_panelMain->setFrameShape(QFrame::NoFrame);
    m_panelMain->setGeometry(0, 0, 688, 450);

    if (owner) {
        // Each later resize of the owner reaches eventFilter and refits the form; fillParent fits
        // it now.
        owner->installEventFilter(this);
        fillParent();
    }
}

TFrmBase::~TFrmBase() = default;

void TFrmBase::fillParent()
{
    if (QWidget *parent = parentWidget())
        setGeometry(parent->rect());
}

bool TFrmBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fillParent();
    // The event is not consumed, so the owner still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

bool TFrmBase::event(QEvent *event)
{
    if (HostMessageEvent::messageOf(event) == WM_USER_RESIZE) {
        const auto *message = static_cast<HostMessageEvent *>(event);
        // wParam is the height and lParam the width. Each call keeps the other side, and returning
        // true ends the event here.
        m_panelMain->resize(m_panelMain->width(), int(message->wParam()));
        m_panelMain->resize(int(message->lParam()), m_panelMain->height());
        return true;
    }
    return QWidget::event(event);
}

void TFrmBase::FormClose()
{
    // Tell the host control of the latest entry-point call; it may remove
    // itself, but only after this form has gone.
    m_session.announceClosed();
}

void TFrmBase::closeEvent(QCloseEvent *event)
{
    // A close requested again before deletion is refused, so FormClose, and with it the host's
    // closed message, runs only once.
    if (m_closing) {
        event->ignore();
        return;
    }
    m_closing = true;
    FormClose();
    event->accept(); // WA_DeleteOnClose: the form is destroyed, never reused
}

void TFrmBase::closeWhenShown()
{
    m_closeWhenShown = true;
    // The zero-delay timer lets the current event finish before closing. A form that is not yet
    // visible is closed by showEvent instead.
    if (isVisible())
        QTimer::singleShot(0, this, &QWidget::close);
}

void TFrmBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_closeWhenShown)
        QTimer::singleShot(0, this, &QWidget::close);
    else
        takeFocus();
}

QWidget *TFrmBase::initialFocus() const
{
    for (QWidget *w = m_panelMain->nextInFocusChain(); w && w != m_panelMain; w = w->nextInFocusChain()) {
        // The focus chain runs through the whole window, so only visible, enabled, Tab-focusable
        // descendants of PanelMain count; the walk stops when it comes back to PanelMain.
        if (m_panelMain->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) != 0)
            return w;
    }
    return nullptr;
}

void TFrmBase::takeFocus()
{
    if (const QWidget *focused = window()->focusWidget(); focused && isAncestorOf(focused))
        return;
    if (QWidget *first = initialFocus())
        first->setFocus(Qt::OtherFocusReason);
}

QLabel *TFrmBase::addTitleLabel()
{
    auto *title = new QLabel(windowTitle(), m_panelMain);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0);"));
    return title;
}
