// The wait window shown while a long query runs: a caption-less, always-on-top
// box with an animation and the text "正在统计，请稍候...".
#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QMovie;
class QTimer;

// The animation player: plays the animation file when there is one, else a
// built-in busy animation (a magnifier searching a folder, frames 0..29).
class THintAnimation : public QWidget {
    Q_OBJECT
public:
    // `file` empty: the built-in animation.
    explicit THintAnimation(const QString &file, QWidget *parent = nullptr);

    bool playsFile() const { return m_movie != nullptr; }
    bool active() const;
    int frame() const { return m_frame; }
    void setActive(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMovie *m_movie = nullptr;
    QLabel *m_movieLabel = nullptr;
    QTimer *m_timer = nullptr;
    int m_frame = 0;
};

class TFrmHint : public QDialog {
    Q_OBJECT
public:
    explicit TFrmHint(QWidget *owner = nullptr);

    QLabel *Label1() const { return m_label; }
    THintAnimation *Animate1() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label;
    THintAnimation *m_animation;
};

// The wait window for one long operation: tells the host the module is busy
// (through `announceBusy`, which the form's session provides), shows the window without waiting and paints it at once; the window goes
// when the scope ends, so that an error is reported after it has gone.
class TWaitWindowScope {
public:
    explicit TWaitWindowScope(QWidget *owner, const std::function<void()> &announceBusy = {});
    ~TWaitWindowScope();
    TWaitWindowScope(const TWaitWindowScope &) = delete;
    TWaitWindowScope &operator=(const TWaitWindowScope &) = delete;

    TFrmHint *window() const { return m_hint; }
    // Closes the window before the scope ends (before showing an error).
    void close();

private:
    QPointer<TFrmHint> m_hint;
};
