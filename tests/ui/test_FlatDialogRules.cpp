// Dialog units, the geometry of the flat dialogs, their colour sequence and
// the button widths measured once per kind.
#include "support/TempDir.h"
#include "common/SettingsStore.h"
#include "ui/FlatDialogRules.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// Points the colour option at a temporary INI file for one test.
class ColorOptionFile {
public:
    // The body is written as Halvanepos.ini in a fresh temp folder, and the store reads that
    // folder. m_dir is declared before m_store, so the folder exists when the store is built from
    // its path.
    explicit ColorOptionFile(const QString &body)
    {
        QFile f(m_dir.file(QStringLiteral("Halvanepos.ini")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body.toUtf8());
    }
    const SettingsStore &store() const { return m_store; }

private:
    TempDir m_dir;
    IniSettingsStore m_store{m_dir.path()};
};

} // namespace

// MulDivRound rounds halves away from zero, so -1*6/4 = -1.5 gives -2, and a zero divisor gives 0.
// Horizontal units are quarters of the average width: 50*6/4 = 75. Vertical units are eighths of
// the height: 14*13/8 = 22.75, which rounds to 23. A 52-letter run measuring 52*6+51 yields an
// average of 6.
TEST(FlatDialogRules, MulDivRoundsToNearest)
{
    EXPECT_EQ(MulDivRound(8, 6, 4), 12);
    EXPECT_EQ(MulDivRound(1, 6, 4), 2);  // 1.5 rounds up
    EXPECT_EQ(MulDivRound(1, 5, 4), 1);  // 1.25
    EXPECT_EQ(MulDivRound(-1, 6, 4), -2);
    EXPECT_EQ(MulDivRound(3, 1, 0), 0);
    const DialogUnits u = DialogUnits::fromLetterRun(52 * 6 + 51, 13);
    EXPECT_EQ(u.averageWidth, 6);
    EXPECT_EQ(u.horz(50), 75);
    EXPECT_EQ(u.vert(14), 23); // 22.75
    EXPECT_EQ(DialogUnitLetters().size(), 52);
}

TEST(FlatDialogRules, ButtonTableAndTitles)
{
    // The button flags map to kinds in table order: Yes and No are kinds 0 and 1, OK is kind 2. A
    // custom message type takes the application title as given.
    EXPECT_EQ(FlatButtonKinds(mbYes | mbNo), (QList<int>{0, 1}));
    EXPECT_EQ(FlatButtonKinds(mbOK), (QList<int>{2}));
    EXPECT_EQ(FlatButton(0).caption, QStringLiteral("是(&Y)"));
    EXPECT_EQ(FlatButton(0).result, mrYes);
    EXPECT_EQ(FlatButton(1).result, mrNo);
    EXPECT_EQ(FlatButton(3).name, QStringLiteral("Cancel"));
    EXPECT_EQ(FlatButton(7).result, mrAll);
    EXPECT_EQ(FlatMessageTitle(mtConfirmation, QStringLiteral("app")), QStringLiteral("询问"));
    EXPECT_EQ(FlatMessageTitle(mtError, QStringLiteral("app")), QStringLiteral("错误"));
    EXPECT_EQ(FlatMessageTitle(mtCustom, QStringLiteral("app")), QStringLiteral("app"));
}

TEST(FlatDialogRules, MessageLayoutWithIconIsAtLeast32High)
{
    MessageLayoutInput in;
    in.units = DialogUnits{6, 16};
    in.text = QSize(100, 14);
    in.hasIcon = true;
    in.buttonCount = 2;
    in.widestCaption = 40;
    const MessageLayout l = LayOutMessageDialog(in);
    const int margin = 12, spacing = 15, buttonWidth = 75, gap = 6;
    // Width is twice the margin plus the larger of icon, spacing and text (100+32+15 = 147) and
    // the button row (2*75+6 = 156), which gives 180. Height adds the icon's 32 to 28, 20 and
    // twice 16. The buttons sit below the icon, not the shorter text.
    EXPECT_EQ(l.client.width(), 2 * margin + std::max(100 + 32 + spacing, 2 * buttonWidth + gap));
    EXPECT_EQ(l.client.height(), 32 + 28 + 20 + 2 * 16);
    EXPECT_EQ(l.icon, QPoint(margin, 16));
    EXPECT_EQ(l.text.topLeft(), QPoint(margin + 32 + spacing, 16));
    ASSERT_EQ(l.buttons.size(), 2);
    EXPECT_EQ(l.buttons[0].top(), 32 + 16 + 20);
    EXPECT_EQ(l.buttons[1].left() - l.buttons[0].right() - 1, gap);
    // Centred as a row: (180 - 156) / 2.
    EXPECT_EQ(l.buttons[0].left(), 12);
}

TEST(FlatDialogRules, WideCaptionsWidenButtonsAndNoIconKeepsTextHeight)
{
    MessageLayoutInput in;
    in.units = DialogUnits{6, 16};
    in.text = QSize(300, 60);
    in.buttonCount = 1;
    in.widestCaption = 90;
    const MessageLayout l = LayOutMessageDialog(in);
    // A caption of 90 widens the single button to 98. Without an icon the text starts at the
    // margin, and the height uses the text's 60 instead of 32.
    EXPECT_EQ(l.buttons[0].width(), 98);
    EXPECT_EQ(l.text.topLeft(), QPoint(12, 16));
    EXPECT_EQ(l.client, QSize(300 + 24, 60 + 28 + 20 + 32));
}

TEST(FlatDialogRules, InputLayoutInDialogUnits)
{
    // With units 6 and 16, every position is fixed. The OK and Cancel buttons are 75 wide with a
    // gap of 6 between them.
    const InputLayout l = LayOutInputDialog(DialogUnits{6, 16});
    EXPECT_EQ(l.client, QSize(270, 126));
    EXPECT_EQ(l.prompt, QPoint(12, 16));
    EXPECT_EQ(l.editor.topLeft(), QPoint(12, 38));
    EXPECT_EQ(l.editor.width(), 246);
    EXPECT_EQ(l.okButton, QRect(57, 82, 75, 28));
    EXPECT_EQ(l.cancelButton, QRect(138, 82, 75, 28));
}

// The first background holds until a message dialog has been shown. From then on every dialog,
// including the next input query, gets the other background. With no keys, the border stays at its
// default.
TEST(FlatDialogState, ColourSequenceWithoutIniFile)
{
    const ColorOptionFile none{QString()}; // an empty file: every key missing
    FlatDialogState s;
    EXPECT_EQ(s.background(), 14614267);
    EXPECT_EQ(s.border(), 32768);
    s.beforeInputQuery(none.store());
    EXPECT_EQ(s.background(), 14614267);
    s.beforeMessageDialog(none.store());
    EXPECT_EQ(s.background(), 15528176);
    s.beforeInputQuery(none.store());
    EXPECT_EQ(s.background(), 15528176);
    EXPECT_EQ(s.border(), 32768);
}

// colorstyle=1 is read only before an input query, which then takes backcolor and linecolor. The
// list dialog reads "style" instead, so it keeps the defaults. Afterwards it keeps whatever
// colours the input dialog set.
TEST(FlatDialogState, ColorstyleRecoloursInputButNotListDialog)
{
    const ColorOptionFile ini(QStringLiteral("[ColorOption]\ncolorstyle=1\nbackcolor=255\nlinecolor=65280\n"));
    FlatDialogState s;
    s.beforeComboQuery(ini.store()); // "style" absent
    EXPECT_EQ(s.border(), 32768);
    EXPECT_EQ(s.background(), 14614267);
    s.beforeInputQuery(ini.store());
    EXPECT_EQ(s.border(), 65280);
    EXPECT_EQ(s.background(), 255);
    s.beforeComboQuery(ini.store()); // keeps what the input dialog left
    EXPECT_EQ(s.border(), 65280);
}

TEST(FlatDialogState, BadColourNumbersFallBackToDefaults)
{
    // style=2 makes the list dialog use the colour option. backcolor "abc" and an empty linecolor
    // are not numbers, so each falls back to its own default.
    const ColorOptionFile ini(QStringLiteral("[ColorOption]\nstyle=2\nbackcolor=abc\nlinecolor=\n"));
    FlatDialogState s;
    s.beforeComboQuery(ini.store());
    EXPECT_EQ(s.background(), 15528176);
    EXPECT_EQ(s.border(), 12349763);
}

TEST(FlatDialogState, CaptionWidthMeasuredOncePerKind)
{
    FlatDialogState s;
    int calls = 0;
    // The measure callback returns 10, 20 and so on, so a repeated value shows that it was not
    // called again. Kind 9 is outside the button table and gives 0.
    auto measure = [&] { return ++calls * 10; };
    EXPECT_EQ(s.captionWidth(0, measure), 10);
    EXPECT_EQ(s.captionWidth(0, measure), 10);
    EXPECT_EQ(s.captionWidth(1, measure), 20);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(s.captionWidth(9, measure), 0);
}

TEST(ColorOption, NumbersAreBlueGreenRed)
{
    // A colour number is blue*65536 + green*256 + red. For example, 32768 is 128*256, which is
    // green 128, and 214*65536 + 234*256 + 238 = 14084846.
    EXPECT_EQ(ColorNumberToRgb(14614267), (RgbParts{251, 254, 222}));
    EXPECT_EQ(ColorNumberToRgb(15528176), (RgbParts{240, 240, 236}));
    EXPECT_EQ(ColorNumberToRgb(12349763), (RgbParts{67, 113, 188}));
    EXPECT_EQ(ColorNumberToRgb(32768), (RgbParts{0, 128, 0}));
    EXPECT_EQ(RgbToColorNumber(238, 234, 214), 14084846);
}
