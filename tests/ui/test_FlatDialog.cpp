// The flat dialogs shown modally offscreen: Enter and Escape, the buttons'
// results, the input dialog's answer, the list dialog, the colour sequence of
// the module and the error box.
#include "support/TempDir.h"
#include "ui/ErrorBox.h"
#include "ui/FlatControls.h"
#include "ui/FlatDialog.h"
#include "ModalHelper.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test starts as a fresh session with no INI file.
struct FlatDialogs : ::testing::Test {

    // The palette colour is turned into the settings' colour number, so it can be compared with
    // the numbers the INI options use.
    int background(const QWidget *w) const { return ColorToNumber(w->palette().color(QPalette::Window)); }
    int border(const QWidget *form, const char *button) const
    {
        return ColorToNumber(form->findChild<TFlatButton *>(QString::fromLatin1(button))->colorBorder());
    }

    // dir is declared before ui because ui is built in dir's folder.
    TempDir dir;
    UiContext ui = UiContext::inFolder(nullptr, dir.path());
};

} // namespace

TEST_F(FlatDialogs, EscapeOnYesNoGivesCancelAndEnterGivesOk)
{
    // The callback is registered before the call that opens the dialog, because that call does not
    // return until the dialog closes. Escape gives 2 and Return gives 1.
    whenModalShows([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(FlatMessageDlg(ui, QStringLiteral("删除吗?"), mtConfirmation, mbYes | mbNo), 2);
    whenModalShows([](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); });
    EXPECT_EQ(FlatMessageDlg(ui, QStringLiteral("删除吗?"), mtConfirmation, mbYes | mbNo), 1);
}

// The No button carries its accelerator caption, takes no focus and returns 7 when clicked.
// Closing an OK-only box through its close box returns 2.
TEST_F(FlatDialogs, ButtonsReturnTheirResultsAndTheCloseBoxGivesCancel)
{
    whenModalShows([](QWidget *w) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("询问"));
        auto *no = w->findChild<QPushButton *>(QStringLiteral("No"));
        ASSERT_NE(no, nullptr);
        EXPECT_EQ(no->text(), QStringLiteral("不(&N)"));
        EXPECT_EQ(no->focusPolicy(), Qt::NoFocus);
        no->click();
    });
    EXPECT_EQ(FlatMessageDlg(ui, QStringLiteral("继续?"), mtConfirmation, mbYes | mbNo), 7);
    whenModalShows([](QWidget *w) { w->close(); });
    EXPECT_EQ(FlatMessageDlg(ui, QStringLiteral("完成"), mtInformation, mbOK), 2);
}

// A long message is wrapped so the label is no wider than half the screen, which pushes it past
// two lines. The help context is kept on the form. With an icon, even a one-line message puts the
// OK button at least 32 pixels down, the icon's height.
TEST_F(FlatDialogs, LongMessageWrapsAtHalfTheScreenAndIconKeepsHeight)
{
    const QString longText = QString(QStringLiteral("退货设置保存失败，请检查网络连接。")).repeated(20);
    TFlatMessageForm form(ui, longText, mtError, mbOK, 7);
    const QLabel *message = form.findChild<QLabel *>(QStringLiteral("Message"));
    ASSERT_NE(message, nullptr);
    EXPECT_LE(message->width(), form.screen()->geometry().width() / 2);
    EXPECT_GT(message->height(), message->fontMetrics().height() * 2);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("错误"));
    EXPECT_EQ(form.helpContext(), 7);

    TFlatMessageForm shortForm(ui, QStringLiteral("好"), mtWarning, mbOK, 0);
    const QPushButton *ok = shortForm.findChild<QPushButton *>(QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_GE(ok->y(), 32);
    EXPECT_NE(shortForm.findChild<QLabel *>(QStringLiteral("Image")), nullptr);
}

// The editor starts with the cursor at the end of the initial text and holds at most 255
// characters. Return accepts the text as it is, backslash included.
TEST_F(FlatDialogs, InputConfirmedByEnterReturnsTheInitialValue)
{
    QString value = QStringLiteral("D:\\导入");
    whenModalShows([](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->cursorPosition(), edit->text().size());
        EXPECT_EQ(edit->maxLength(), 255);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(FlatInputQuery(ui, QStringLiteral("路径"), QStringLiteral("文件夹:"), value));
    EXPECT_EQ(value, QStringLiteral("D:\\导入"));
}

// The text is not selected, so "bc" is appended to "a". Escape returns false and leaves the value
// as the last accepted "abc". FlatInputBox starts from its default argument rather than from the
// value passed in, and it returns that default on Return.
TEST_F(FlatDialogs, InputEditedOrCancelled)
{
    QString value = QStringLiteral("a");
    whenModalShows([](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>();
        EXPECT_FALSE(edit->hasSelectedText());
        QTest::keyClicks(edit, QStringLiteral("bc"));
        w->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    EXPECT_TRUE(FlatInputQuery(ui, QStringLiteral("c"), QStringLiteral("p"), value));
    EXPECT_EQ(value, QStringLiteral("abc"));

    whenModalShows([](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>();
        QTest::keyClicks(edit, QStringLiteral("zz"));
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    EXPECT_FALSE(FlatInputQuery(ui, QStringLiteral("c"), QStringLiteral("p"), value));
    EXPECT_EQ(value, QStringLiteral("abc"));

    whenModalShows([](QWidget *w) { QTest::keyClick(w->findChild<QLineEdit *>(), Qt::Key_Return); });
    EXPECT_TRUE(FlatInputBox(ui, QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("默认"), value));
    EXPECT_EQ(value, QStringLiteral("默认"));
}

// A non-null password character switches the editor to password echo; a null QChar keeps normal
// echo.
TEST_F(FlatDialogs, PasswordCharacterMasksTheText)
{
    TFlatInputForm form(ui, QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("secret"), QLatin1Char('*'));
    EXPECT_EQ(form.editor()->echoMode(), QLineEdit::Password);
    TFlatInputForm plain(ui, QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("x"), QChar());
    EXPECT_EQ(plain.editor()->echoMode(), QLineEdit::Normal);
}

// The combo starts at the first item, and Return takes the selected one. Escape returns false. An
// empty list returns false even when OK is clicked, and the value is kept in both cases. With the
// last argument 1, text typed into the combo's edit is returned as well.
TEST_F(FlatDialogs, ListDialogTakesTheSelectedItem)
{
    QString value = QStringLiteral("unchanged");
    whenModalShows([](QWidget *w) {
        auto *combo = w->findChild<QComboBox *>();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentIndex(), 0);
        combo->setCurrentIndex(1);
        QTest::keyClick(combo, Qt::Key_Return);
    });
    EXPECT_TRUE(FlatComboQuery(ui, QStringLiteral("供应商"), QStringLiteral("选择:"),
                               {QStringLiteral("001"), QStringLiteral("002")}, value, 0));
    EXPECT_EQ(value, QStringLiteral("002"));

    whenModalShows([](QWidget *w) { QTest::keyClick(w->findChild<QComboBox *>(), Qt::Key_Escape); });
    EXPECT_FALSE(FlatComboQuery(ui, QStringLiteral("c"), QStringLiteral("p"), {QStringLiteral("x")}, value, 0));
    EXPECT_EQ(value, QStringLiteral("002"));

    // Nothing to choose: the value stays as it was.
    whenModalShows([](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("btnOK"))->click(); });
    EXPECT_FALSE(FlatComboQuery(ui, QStringLiteral("c"), QStringLiteral("p"), {}, value, 0));
    EXPECT_EQ(value, QStringLiteral("002"));

    whenModalShows([](QWidget *w) {
        auto *combo = w->findChild<QComboBox *>();
        combo->setEditText(QStringLiteral("typed"));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    });
    EXPECT_TRUE(FlatComboQuery(ui, QStringLiteral("c"), QStringLiteral("p"), {QStringLiteral("x")}, value, 1));
    EXPECT_EQ(value, QStringLiteral("typed"));
}

// The first input form of a session gets one background. Every form made after a message dialog
// gets the other, whether it is an input form or the list form built from a QStringList. The
// button border keeps the same colour throughout.
TEST_F(FlatDialogs, ColourSequenceOfTheModule)
{
    {
        TFlatInputForm first(ui, QStringLiteral("c"), QStringLiteral("p"), QString(), QChar());
        EXPECT_EQ(background(&first), 14614267);
        EXPECT_EQ(border(&first, "btnOK"), 32768);
    }
    {
        TFlatMessageForm message(ui, QStringLiteral("m"), mtInformation, mbOK, 0);
        EXPECT_EQ(background(&message), 15528176);
        EXPECT_EQ(border(&message, "OK"), 32768);
    }
    TFlatInputForm later(ui, QStringLiteral("c"), QStringLiteral("p"), QString(), QChar());
    EXPECT_EQ(background(&later), 15528176);
    TFlatInputForm list(ui, QStringLiteral("c"), QStringLiteral("p"), QStringList{QStringLiteral("a")}, false);
    EXPECT_EQ(background(&list), 15528176);
}

TEST_F(FlatDialogs, ErrorBoxShowsTheServiceMessages)
{
    QWidget owner;
    // The callback checks the box's title, icon and text, then accepts it so the build call
    // returns.
    whenModalShows([](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("错误"));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->text(), QStringLiteral("保存失败\r\n主键重复"));
        box->accept();
    });
    // The heading and the service messages are joined with CRLF.
    EXPECT_EQ(BuildErrorText(&owner, QVariantList{QStringLiteral("主键重复")}, QStringLiteral("保存失败")),
              QStringLiteral("保存失败\r\n主键重复"));
    // Without an owner only the text is built.
    EXPECT_EQ(BuildErrorText(nullptr, QVariant(), QString()), QStringLiteral("未知错误！"));
}

// Enter on a focused flat button presses that button, in a dialog (not the
// dialog's default button) and on a panel of a form alike; with the focus
// elsewhere in a dialog, Enter still presses the default button.
TEST(FlatButtonKeys, EnterPressesTheFocusedButtonInDialogsAndOnPanels)
{
    // The same checks run once in a QDialog and once in a plain QWidget.
    for (const bool inDialog : {true, false}) {
        // The unique_ptr owns the window, and the window's children are deleted with it at the end
        // of each pass.
        std::unique_ptr<QWidget> window;
        if (inDialog)
            window = std::make_unique<QDialog>();
        else
            window = std::make_unique<QWidget>();
        auto *panel = new QFrame(window.get());
        panel->setGeometry(0, 0, 300, 80);
        auto *edit = new QLineEdit(panel);
        edit->setGeometry(4, 4, 100, 20);
        auto *byDefault = new TFlatButton(QStringLiteral("确  定"), panel);
        byDefault->setGeometry(4, 40, 80, 24);
        byDefault->setDefault(true);
        auto *other = new TFlatButton(QStringLiteral("仍然保存"), panel);
        other->setGeometry(100, 40, 80, 24);
        int defaultPressed = 0;
        int otherPressed = 0;
        QObject::connect(byDefault, &QPushButton::clicked, [&] { ++defaultPressed; });
        QObject::connect(other, &QPushButton::clicked, [&] { ++otherPressed; });
        window->resize(300, 80);
        window->show();
        // The window is activated so that the key clicks sent to the focus widget are delivered.
        QApplication::setActiveWindow(window.get());

        other->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), other);
        // Both Return and keypad Enter press the focused non-default button, which brings the
        // count to 2. The default button is not pressed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(otherPressed, 2) << "in a dialog: " << inDialog;
        EXPECT_EQ(defaultPressed, 0) << "in a dialog: " << inDialog;

        byDefault->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), byDefault);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(defaultPressed, 1) << "in a dialog: " << inDialog;

        // This check is made only in a dialog, because the QDialog default-button handling is what
        // turns Enter in an edit into a press of the default button.
        if (inDialog) {
            edit->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), edit);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(defaultPressed, 2) << "Enter in the edit presses the default button";
            EXPECT_EQ(otherPressed, 2);
        }
    }
}
