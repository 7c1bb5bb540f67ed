// The module's look on Qt: its fonts, colour numbers as QColor, and the flat
// button, edit and drop-down list of its own dialogs.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

class QAbstractItemView;
class QPainter;
class QToolBar;
class QToolButton;

// 宋体 at a pixel height (12 for most of the module); falls back to a CJK
// font of the system when SimSun is not installed.
QFont ModuleFont(int pixelSize = 12);
// The design's faces (宋体, 黑体, 华文细黑) are Windows fonts. Maps their names to
// an installed CJK sans-serif face, so that one face draws Chinese, digits
// and Latin letters alike instead of a serif fallback for the latter.
void InstallModuleFontSubstitutions();
// 宋体 at a point size (the input dialogs use 9 point).
QFont ModuleFontPoints(int pointSize);

// A colour number (blue * 65536 + green * 256 + red) as a QColor, and back.
QColor ColorFromNumber(int number);
int ColorToNumber(const QColor &color);

// Background colour of a widget as the module sets it.
void SetBackgroundNumber(QWidget *widget, int colorNumber);
// A list of tick boxes on a background of a colour number: the list shows
// the colour, its boxes stay white inside, so that an unticked box is seen
// on any background (styles fill the boxes with the Base colour).
void SetTickListBackgroundNumber(QAbstractItemView *list, int colorNumber);

// A flat button: one-pixel border, plain fill, a different fill while
// pressed, hand-pointer cursor. With the keyboard focus it shows a dotted
// frame inside its border, and Enter presses it as Space does, in a dialog
// or on a panel alike (a focused button never passes Enter on to the
// dialog's default button).
class TFlatButton : public QPushButton {
    Q_OBJECT
public:
    explicit TFlatButton(const QString &caption, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    QColor colorDown() const { return m_colorDown; }
    void setColorDown(const QColor &c);
    QColor colorBorder() const { return m_colorBorder; }
    void setColorBorder(const QColor &c);
    QColor colorHighLight() const { return m_colorHighLight; }
    void setColorHighLight(const QColor &c);
    QColor colorFocused() const { return m_colorFocused; }
    void setColorFocused(const QColor &c);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void paintFocusFrame(QPainter &painter);

    QColor m_color;
    QColor m_colorDown = Qt::white;
    QColor m_colorBorder;
    QColor m_colorHighLight;
    QColor m_colorFocused = Qt::white;
};

// A one-line edit with a one-pixel border of the given colour.
void MakeFlat(QLineEdit *edit, const QColor &border);
void MakeFlat(QComboBox *combo, const QColor &border);

// A button of a form's tool bar: its image above its caption, at least 49 by
// 35 pixels, never taking the keyboard focus (the forms' keys stay with the
// form). Added at the end of `toolbar`.
QToolButton *AddToolbarButton(QToolBar *toolbar, const QString &name, const QString &caption, const QString &hint,
                              QStyle::StandardPixmap icon);
