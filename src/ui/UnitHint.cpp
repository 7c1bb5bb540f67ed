/*
 * Shows the non-modal wait hint. TFrmHint centres a frameless, always-on-top box holding a
 * THintAnimation and a label, and TWaitWindowScope keeps it shown until it is closed or destroyed.
 * The animation plays a movie file when one is given and valid; otherwise it draws its own folder
 * and magnifier on a 60 ms timer. The movie path returns before any timer is made, so active and
 * setActive test m_movie first.
 */
#include "ui/UnitHint.h"

#include "ui/FlatControls.h"
#include "ui/PopupGeometry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <cmath>

THintAnimation::THintAnimation(const QString &file, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Animate1"));
    setFixedSize(kHintAnimationWidth, kHintAnimationHeight);
    if (!file.isEmpty()) {
        auto *movie = new QMovie(file, QByteArray(), this);
        // An unreadable file is deleted here, and the drawn animation takes over.
        if (movie->isValid()) {
            m_movie = movie;
            m_movieLabel = new QLabel(this);
            m_movieLabel->setGeometry(rect());
            m_movieLabel->setAlignment(Qt::AlignCenter);
            m_movieLabel->setMovie(m_movie);
            // Shows the first frame before the movie is started.
            m_movie->jumpToFrame(0);
            return;
        }
        delete movie;
    }
    m_timer = new QTimer(this);
    m_timer->setInterval(60);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Frames run 0..kHintLastFrame and then wrap, giving kHintLastFrame+1 frames per sweep.
        m_frame = m_frame >= kHintLastFrame ? 0 : m_frame + 1;
        update();
    });
}

bool THintAnimation::active() const
{
    return m_movie ? m_movie->state() == QMovie::Running : m_timer->isActive();
}

void THintAnimation::setActive(bool on)
{
    if (m_movie)
        on ? m_movie->start() : m_movie->stop();
    else
        on ? m_timer->start() : m_timer->stop();
}

void THintAnimation::paintEvent(QPaintEvent *)
{
    // A movie paints itself through its label.
    if (m_movie)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An open folder at the left...
    const QRectF folder(4, 16, 34, 26);
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(QRectF(folder.left(), folder.top() - 5, 14, 6));
    p.drawRect(folder);
    // ...and a magnifier sweeping to and fro above a row of pages.
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(Qt::white);
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(44 + i * 11, 22 + (i % 2) * 2, 9, 14));
    // The phase runs from 0 to just under 2π over one sweep. At frame 0 the lens centre is (60,
    // 29), and it swings 14 pixels sideways and 5 up and down.
    const double phase = double(m_frame) / (kHintLastFrame + 1) * 2.0 * M_PI;
    const QPointF lens(60 + 14 * std::sin(phase), 24 + 5 * std::cos(phase));
    p.setPen(QPen(QColor(60, 60, 60), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(lens + QPointF(6, 6), lens + QPointF(13, 13));
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(180, 220, 255, 170));
    p.drawEllipse(lens, 8, 8);
}

TFrmHint::TFrmHint(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmHint"));
    setFont(ModuleFont(12));
    setFixedSize(kHintWidth, kHintHeight);
    setModal(false);

    const QString file = HintPlayableAnimationFile();
    m_animation = new THintAnimation(file, this);
    m_label = new QLabel(QStringLiteral("正在统计，请稍候..."), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setFont(ModuleFont(14));
    m_label->adjustSize();

    // Positions depend on whether a file plays, because the movie and the drawn animation are laid
    // out differently.
    const HintLayout layout = HintControlPositions(m_animation->playsFile());
    m_animation->move(layout.animation);
    m_label->move(layout.label);

    // With no primary screen the hint keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    // The animation starts as soon as the hint is built, before it is shown.
    m_animation->setActive(true);
}

void TFrmHint::paintEvent(QPaintEvent *)
{
    // The caption is gone; a thin single-line border remains.
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().color(QPalette::Dark));
    // Inset by one so the right and bottom edges of the border fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

TWaitWindowScope::TWaitWindowScope(QWidget *owner, const std::function<void()> &announceBusy)
{
    // The busy announcement runs before the hint is created.
    if (announceBusy)
        announceBusy();
    m_hint = new TFrmHint(owner);
    m_hint->show();
    // Painting and handling pending events now shows the hint before the caller's work holds up
    // the event loop; user input stays queued.
    m_hint->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TWaitWindowScope::~TWaitWindowScope()
{
    close();
}

void TWaitWindowScope::close()
{
    if (m_hint) {
        // m_hint is cleared before the delete, so a later close, including the destructor's, does
        // nothing.
        TFrmHint *hint = m_hint;
        m_hint = nullptr;
        delete hint;
    }
}
