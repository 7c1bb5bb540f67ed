/*
 * Holds the dialogs' widget-free rules: the button table and the decoding of button bits, the
 * message titles, rounded scaling, the pixel layouts derived from dialog units, and
 * FlatDialogState, which keeps colours and measured caption widths from one dialog to the next.
 */
#include "ui/FlatDialogRules.h"

#include <algorithm>
#include <cstdlib>

// The table is indexed by bit position, in the order of FlatMsgButton; a kind out of range gives
// an empty spec whose result is mrNone.
FlatButtonSpec FlatButton(int kind)
{
    static const std::array<FlatButtonSpec, kFlatButtonKinds> table{{
        {QStringLiteral("Yes"), QStringLiteral("是(&Y)"), mrYes},
        {QStringLiteral("No"), QStringLiteral("不(&N)"), mrNo},
        {QStringLiteral("OK"), QStringLiteral("确认(&O)"), mrOk},
        {QStringLiteral("Cancel"), QStringLiteral("放弃(&C)"), mrCancel},
        {QStringLiteral("Abort"), QStringLiteral("&Abort"), mrAbort},
        {QStringLiteral("Retry"), QStringLiteral("&Retry"), mrRetry},
        {QStringLiteral("Ignore"), QStringLiteral("&Ignore"), mrIgnore},
        {QStringLiteral("All"), QStringLiteral("&All"), mrAll},
    }};
    return kind >= 0 && kind < kFlatButtonKinds ? table[std::size_t(kind)] : FlatButtonSpec{};
}

// Bit i selects kind i; for example, mbYes | mbNo | mbCancel (11) gives kinds 0, 1 and 3. Bits
// above the eighth are ignored.
QList<int> FlatButtonKinds(int buttonSet)
{
    QList<int> kinds;
    for (int kind = 0; kind < kFlatButtonKinds; ++kind)
        if (buttonSet & (1 << kind))
            kinds.append(kind);
    return kinds;
}

QString FlatMessageTitle(int kind, const QString &appTitle)
{
    switch (kind) {
    case mtWarning: return QStringLiteral("警告");
    case mtError: return QStringLiteral("错误");
    case mtInformation: return QStringLiteral("信息");
    case mtConfirmation: return QStringLiteral("询问");
    default: return appTitle;
    }
}

// The product is formed in 64 bits so that it cannot overflow; the magnitude is rounded and the
// sign applied afterwards. For example, (-50, 7, 4) gives (350 + 2) / 4 = 88, then -88. A zero
// denominator yields 0.
int MulDivRound(int n, int numerator, int denominator)
{
    if (denominator == 0)
        return 0;
    const long long product = static_cast<long long>(n) * numerator;
    const long long half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const long long magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QString DialogUnitLetters()
{
    return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

// With an average width of 7, a height of 16, a 200 by 40 text block, an icon and two 88-pixel
// buttons, the client area is 278 by 120, and the buttons start at x 47 and y 76.
MessageLayout LayOutMessageDialog(const MessageLayoutInput &in)
{
    const DialogUnits &u = in.units;
    const int horzMargin = u.horz(8);
    const int vertMargin = u.vert(8);
    const int horzSpacing = u.horz(10);
    const int vertSpacing = u.vert(10);
    const int buttonHeight = u.vert(14);
    const int buttonSpacing = u.horz(4);
    const int buttonWidth = std::max(u.horz(50), in.widestCaption + 8);
    constexpr int iconSize = 32;

    int iconTextWidth = in.text.width();
    int iconTextHeight = in.text.height();
    if (in.hasIcon) {
        iconTextWidth += iconSize + horzSpacing;
        iconTextHeight = std::max(iconTextHeight, iconSize);
    }
    // With no buttons, the group width is 0 and only the icon and text set the width.
    const int groupWidth = in.buttonCount > 0 ? in.buttonCount * buttonWidth + (in.buttonCount - 1) * buttonSpacing : 0;

    MessageLayout out;
    out.client = QSize(std::max(iconTextWidth, groupWidth) + 2 * horzMargin,
                       iconTextHeight + buttonHeight + vertSpacing + 2 * vertMargin);
    out.icon = QPoint(horzMargin, vertMargin);
    const int textLeft = horzMargin + (in.hasIcon ? iconSize + horzSpacing : 0);
    out.text = QRect(textLeft, vertMargin, in.text.width(), in.text.height());
    int x = (out.client.width() - groupWidth) / 2;
    const int buttonTop = iconTextHeight + vertMargin + vertSpacing;
    for (int i = 0; i < in.buttonCount; ++i) {
        out.buttons.append(QRect(x, buttonTop, buttonWidth, buttonHeight));
        x += buttonWidth + buttonSpacing;
    }
    return out;
}

InputLayout LayOutInputDialog(const DialogUnits &u)
{
    InputLayout out;
    out.client = QSize(u.horz(180), u.vert(63));
    out.prompt = QPoint(u.horz(8), u.vert(8));
    out.editor = QRect(out.prompt.x(), u.vert(19), u.horz(164), 0);
    const int buttonTop = u.vert(41);
    const QSize button(u.horz(50), u.vert(14));
    out.okButton = QRect(QPoint(u.horz(38), buttonTop), button);
    out.cancelButton = QRect(QPoint(u.horz(92), buttonTop), button);
    return out;
}

// Only the background is read here; the border stays as it was.
void FlatDialogState::beforeMessageDialog(const SettingsStore &settings)
{
    m_background = ReadColorOptionNumber(settings, QStringLiteral("backcolor"), kDefaultBackColor);
}

void FlatDialogState::beforeInputQuery(const SettingsStore &settings)
{
    applyStyleKey(settings, QStringLiteral("colorstyle"));
}

void FlatDialogState::beforeComboQuery(const SettingsStore &settings)
{
    applyStyleKey(settings, QStringLiteral("style"));
}

void FlatDialogState::applyStyleKey(const SettingsStore &settings, const QString &styleKey)
{
    // A missing key reads as "0", which leaves both colours as they were: either the class
    // defaults or those set by an earlier dialog.
    if (ReadColorOptionText(settings, styleKey, QStringLiteral("0")) == QLatin1String("0"))
        return;
    m_border = ReadColorOptionNumber(settings, QStringLiteral("linecolor"), kDefaultLineColor);
    m_background = ReadColorOptionNumber(settings, QStringLiteral("backcolor"), kDefaultBackColor);
}

int FlatDialogState::captionWidth(int kind, const std::function<int()> &measure)
{
    if (kind < 0 || kind >= kFlatButtonKinds)
        return 0;
    // A value of -1 marks a kind not yet measured, so `measure` runs at most once per kind for
    // each state; an invalid kind returns 0 without calling it.
    int &width = m_captionWidths[std::size_t(kind)];
    if (width < 0)
        width = measure();
    return width;
}
