/*
 * Builds and runs the help popup window. setContent copies the content, measures the joined lines
 * in the content's font and places the window through PopupWindowRect. showEvent grabs the screen
 * beneath once and starts the close timer. paintEvent draws the backdrop, the framed box and the
 * text into an image, then blackens shadow pixels. A key, a click or the timeout all end in close,
 * which stops the timer.
 */
#include "ui/Ropwin.h"

#include "ui/PopupGeometry.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

TRopInst::TRopInst(QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("RopInst"));
    // Pixels the paint leaves transparent show through, which is why an empty backdrop leaves the
    // window see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::close);
}

void TRopInst::setContent(const TRopContent &content)
{
    m_content = content;
    const QFontMetrics fm(m_content.Font);
    const QSize text =
        fm.boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop, m_content.Lines.join(QLatin1Char('\n'))).size();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen, placement assumes a 1024x768 screen.
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
    setGeometry(PopupWindowRect(screenSize, text, m_content.xPos, m_content.yPos));
    // Fixes the computed size so the frame, text and shadow rectangles, all derived from size(),
    // stay consistent.
    setFixedSize(size());
}

void TRopInst::showEvent(QShowEvent *event)
{
    // Grabbed only once, at the window's current position, and only when setBackdrop gave nothing.
    // setContent must therefore run before show for the grab to match.
    if (m_backdrop.isNull()) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            m_backdrop = screen->grabWindow(0, x(), y(), width(), height());
    }
    QDialog::showEvent(event);
    // A TimeClose of 0 or below never starts the timer; only a key or click closes the popup.
    if (m_content.TimeClose > 0)
        m_timer->start(m_content.TimeClose);
}

void TRopInst::paintEvent(QPaintEvent *)
{
    const QSize client = size();
    // Drawing into an image first lets the shadow pass overwrite pixels after the frame and text
    // are drawn.
    QImage image(client, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        if (!m_backdrop.isNull())
            p.drawPixmap(0, 0, m_backdrop);
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(m_content.Brush);
        p.drawRect(PopupFrameRect(client));
        p.setFont(m_content.Font);
        p.setPen(Qt::black);
        p.drawText(PopupTextRect(client), Qt::AlignLeft | Qt::AlignTop, m_content.Lines.join(QLatin1Char('\n')));
    }
    // The shadow keeps what is beneath where the dot pattern has a 1 and
    // turns the rest black.
    for (int y = 0; y < client.height(); ++y)
        for (int x = 0; x < client.width(); ++x)
            if (InPopupShadow(client, x, y) && !ShadowKeepsPixel(x, y))
                image.setPixel(x, y, qRgb(0, 0, 0));
    QPainter(this).drawImage(0, 0, image);
}

void TRopInst::keyPressEvent(QKeyEvent *)
{
    close();
}

void TRopInst::mousePressEvent(QMouseEvent *)
{
    close();
}

void TRopInst::closeEvent(QCloseEvent *event)
{
    // Stops a pending timeout after a close by key or click.
    m_timer->stop();
    QDialog::closeEvent(event);
}
