// The help popup's window: a borderless box with a black frame, the text, and
// a dotted shadow over what lies beneath; any key, any click or the optional
// timer closes it.
#pragma once

#include <QBrush>
#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QStringList>

class QTimer;

// What a popup shows and where.
struct TRopContent {
    QStringList Lines;
    QFont Font;
    QBrush Brush = QBrush(Qt::white);
    // Milliseconds; above 0 the popup closes by itself after this time.
    int TimeClose = 0;
    // Screen position of the left and top edges; 0 centres.
    int xPos = 0;
    int yPos = 0;
};

class TRopInst : public QDialog {
    Q_OBJECT
public:
    explicit TRopInst(QWidget *parent = nullptr);

    // The popup's own copy of what it shows; setting it sizes and places the window.
    void setContent(const TRopContent &content);

    QStringList lines() const { return m_content.Lines; }
    QTimer *Timer1() const { return m_timer; }
    // What lies beneath the window; by default grabbed from the screen when
    // the window shows. Where nothing is known the window stays transparent.
    void setBackdrop(const QPixmap &backdrop) { m_backdrop = backdrop; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TRopContent m_content;
    QTimer *m_timer;
    QPixmap m_backdrop;
};
