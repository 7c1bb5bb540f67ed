// Widget-free rules of the flat dialogs: message kinds and buttons, dialog
// units, the geometry of the message and input dialogs, and the module-wide
// colours and measured button widths that every dialog shares.
#pragma once

#include "ui/ColorOption.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>

// Message kinds (the code passed to FlatMessageDlg).
enum FlatMsgKind { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// Button bits of a button set.
enum FlatMsgButton {
    mbYes = 1 << 0,
    mbNo = 1 << 1,
    mbOK = 1 << 2,
    mbCancel = 1 << 3,
    mbAbort = 1 << 4,
    mbRetry = 1 << 5,
    mbIgnore = 1 << 6,
    mbAll = 1 << 7,
};
inline constexpr int kFlatButtonKinds = 8;

// Dialog results.
enum FlatModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                       mrYes = 6, mrNo = 7, mrAll = 8 };

struct FlatButtonSpec {
    QString name;
    QString caption;
    int result = mrNone;
};

// The button of bit `kind` (0..7).
FlatButtonSpec FlatButton(int kind);
// The kinds present in `buttonSet`, in layout order.
QList<int> FlatButtonKinds(int buttonSet);
// The title of a message kind; the custom kind (and any unknown code) takes `appTitle`.
QString FlatMessageTitle(int kind, const QString &appTitle);

// n * numerator / denominator rounded to the nearest integer, halves away from zero.
int MulDivRound(int n, int numerator, int denominator);

// The average character size of a font, from the extent of the 52 letters
// "A".."Z" + "a".."z" written in one run.
struct DialogUnits {
    int averageWidth = 0;
    int height = 0;
    static DialogUnits fromLetterRun(int runWidth, int runHeight) { return {runWidth / 52, runHeight}; }
    int horz(int units) const { return MulDivRound(units, averageWidth, 4); }
    int vert(int units) const { return MulDivRound(units, height, 8); }
};
QString DialogUnitLetters();

struct MessageLayoutInput {
    DialogUnits units;
    QSize text;               // word-wrapped text block
    bool hasIcon = false;
    int buttonCount = 0;
    int widestCaption = 0;    // widest caption of the buttons shown, in pixels
};

struct MessageLayout {
    QSize client;
    QPoint icon;              // 32 x 32
    QRect text;
    QList<QRect> buttons;     // in layout order
};

MessageLayout LayOutMessageDialog(const MessageLayoutInput &in);

struct InputLayout {
    QSize client;
    QPoint prompt;
    QRect editor;             // left/top/width; the height is the editor's own
    QRect okButton;
    QRect cancelButton;
};

InputLayout LayOutInputDialog(const DialogUnits &units);

// The colours shared by all flat dialogs and the button widths measured once
// per button kind. One instance is shared by the dialogs of a session.
class FlatDialogState {
public:
    int background() const { return m_background; }
    int border() const { return m_border; }

    // Creating a message dialog always takes "backcolor".
    void beforeMessageDialog(const SettingsStore &settings);
    // The input dialog tests "colorstyle", the list dialog "style"; when the
    // key is not "0" both colours come from the option.
    void beforeInputQuery(const SettingsStore &settings);
    void beforeComboQuery(const SettingsStore &settings);

    // The caption width of a button kind: measured the first time the kind
    // is shown, then reused.
    int captionWidth(int kind, const std::function<int()> &measure);

private:
    void applyStyleKey(const SettingsStore &settings, const QString &styleKey);

    int m_background = kModuleBackground;
    int m_border = kModuleGreen;
    std::array<int, kFlatButtonKinds> m_captionWidths{-1, -1, -1, -1, -1, -1, -1, -1};
};

