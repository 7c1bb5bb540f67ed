/*
 * Shared look and feel of the module's widgets. Font helpers map the design's CJK faces to
 * installed ones and build the module font. The colour helpers go through the numeric colour parts
 * of ColorOption. TFlatButton paints its own fill, border, text and dotted focus frame from five
 * colours that the setters change and repaint. It also presses itself on Enter. The remaining
 * helpers give edits, combos and toolbar buttons the same flat style.
 */
#include "ui/FlatControls.h"

#include "ui/ColorOption.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionButton>
#include <QToolBar>
#include <QToolButton>

void InstallModuleFontSubstitutions()
{
    static const QStringList designFaces = {QStringLiteral("SimSun"),  QStringLiteral("宋体"),
                                            QStringLiteral("NSimSun"), QStringLiteral("新宋体"),
                                            QStringLiteral("SimHei"),  QStringLiteral("黑体"),
                                            QStringLiteral("STXihei"), QStringLiteral("华文细黑")};
    static const QStringList installedFaces = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                               QStringLiteral("Noto Sans SC"), QStringLiteral("Droid Sans Fallback")};
    const QStringList available = QFontDatabase::families();
    QStringList substitutes;
    // Only installed faces are used as substitutes, in the order listed here. If none is
    // installed, nothing is changed.
    for (const QString &face : installedFaces)
        if (available.contains(face, Qt::CaseInsensitive))
            substitutes.append(face);
    if (substitutes.isEmpty())
        return;
    // Each design face that is missing gets the installed list. The check skips a face whose
    // substitutes already equal that list, so calling this again adds nothing.
    for (const QString &face : designFaces)
        if (!available.contains(face, Qt::CaseInsensitive) && QFont::substitutes(face) != substitutes)
            QFont::insertSubstitutions(face, substitutes);
}

QFont ModuleFont(int pixelSize)
{
    QFont font;
    // The families are tried in this order, so a machine without the first faces falls back to the
    // later ones.
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelSize);
    return font;
}

QFont ModuleFontPoints(int pointSize)
{
    QFont font = ModuleFont();
    // Setting a point size makes the font use points instead of the pixel size ModuleFont set.
    font.setPointSize(pointSize);
    return font;
}

QColor ColorFromNumber(int number)
{
    const RgbParts rgb = ColorNumberToRgb(number);
    // The number is split into red, green and blue parts by ColorNumberToRgb. Alpha stays opaque.
    return QColor(rgb.red, rgb.green, rgb.blue);
}

int ColorToNumber(const QColor &color)
{
    // Only red, green and blue go into the number, so any alpha of `color` is lost.
    return RgbToColorNumber(color.red(), color.green(), color.blue());
}

void SetBackgroundNumber(QWidget *widget, int colorNumber)
{
    QPalette palette = widget->palette();
    // Both roles are set because containers paint with Window and input widgets paint with Base.
    palette.setColor(QPalette::Window, ColorFromNumber(colorNumber));
    palette.setColor(QPalette::Base, ColorFromNumber(colorNumber));
    widget->setPalette(palette);
    // Without auto-fill, a plain widget would not paint its Window colour.
    widget->setAutoFillBackground(true);
}

void SetTickListBackgroundNumber(QAbstractItemView *list, int colorNumber)
{
    SetBackgroundNumber(list, colorNumber);
    QPalette palette = list->palette();
    // The order matters: SetBackgroundNumber has just set Base to the module colour, and this call
    // overrides only Base. Window keeps the colour and the item area turns white.
    palette.setColor(QPalette::Base, Qt::white);
    list->setPalette(palette);
    // The list's own fill shows through the item area.
    list->viewport()->setAutoFillBackground(false);
}

TFlatButton::TFlatButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent),
      m_color(ColorFromNumber(kModuleBackground)),
      m_colorBorder(ColorFromNumber(kModuleGreen)),
      m_colorHighLight(ColorFromNumber(kModuleGreen))
{
    setCursor(Qt::PointingHandCursor);
    // Off, so a dialog never makes this button its default on its own.
    setAutoDefault(false);
}

void TFlatButton::setColor(const QColor &c)
{
    m_color = c;
    update();
}

void TFlatButton::setColorDown(const QColor &c)
{
    m_colorDown = c;
    update();
}

void TFlatButton::setColorBorder(const QColor &c)
{
    m_colorBorder = c;
    update();
}

void TFlatButton::setColorHighLight(const QColor &c)
{
    m_colorHighLight = c;
    update();
}

void TFlatButton::setColorFocused(const QColor &c)
{
    m_colorFocused = c;
    update();
}

void TFlatButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The rectangle is one pixel smaller because a one-pixel pen draws over its right and bottom
    // edges. Unshrunk, the border would fall outside the widget.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    // Pressed wins over focused, and focused wins over the plain fill.
    p.fillRect(rect(), isDown() ? m_colorDown : (hasFocus() ? m_colorFocused : m_color));
    // The border switches to the highlight colour while the mouse is over the button.
    p.setPen(underMouse() ? m_colorHighLight : m_colorBorder);
    p.drawRect(r);
    p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Disabled, QPalette::ButtonText));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus())
        paintFocusFrame(p);
}

void TFlatButton::paintFocusFrame(QPainter &painter)
{
    // The fills alone hardly differ (white against the pale module colour):
    // a dotted frame in the text colour, two pixels inside the border, shows
    // where Enter and Space go.
    const QRect frame = rect().adjusted(3, 3, -4, -4);
    // A button too small for a frame inside its border gets none. For example, a 75×25 button gets
    // a 68×18 frame starting at (3, 3).
    if (frame.width() < 2 || frame.height() < 2)
        return;
    QPen pen(palette().color(QPalette::ButtonText));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
}

void TFlatButton::keyPressEvent(QKeyEvent *event)
{
    // Enter on the focused button presses it, whatever the button's window;
    // Qt's push button does so only for a dialog's (auto-)default button.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Enter is accepted even when the button is disabled or the key repeats, so it does not
        // reach the parent window.
        event->accept();
        if (isEnabled() && !event->isAutoRepeat())
            click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void MakeFlat(QLineEdit *edit, const QColor &border)
{
    // The style sheet replaces any one set before. The colour goes in as its #rrggbb name.
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; background: white; }").arg(border.name()));
}

void MakeFlat(QComboBox *combo, const QColor &border)
{
    // Same flat style as the edit, plus a two-pixel left padding for the text.
    combo->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; background: white; padding-left: 2px; }")
                             .arg(border.name()));
}

QToolButton *AddToolbarButton(QToolBar *toolbar, const QString &name, const QString &caption, const QString &hint,
                              QStyle::StandardPixmap icon)
{
    // The toolbar is the button's parent. The caller connects the returned button.
    auto *button = new QToolButton(toolbar);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(toolbar->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumSize(49, 35);
    // No focus, so clicking a toolbar button leaves the focus in the form.
    button->setFocusPolicy(Qt::NoFocus);
    toolbar->addWidget(button);
    return button;
}
