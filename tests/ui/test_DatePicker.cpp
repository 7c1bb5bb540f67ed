// The module's date picker: dates typed whole, as shown or as eight digits,
// a full field typed over, and texts that name no day kept as typed.
#include "ui/DatePicker.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// The parser accepts two forms. The shown form may use one-digit month and day ("2025-11-1"), and
// the other form is exactly eight digits. Surrounding spaces are ignored. Impossible days
// ("2025-02-30", 20250229), month 0 or 13, year 0000, the wrong digit count, mixed forms, other
// separators and empty text all give an invalid QDate.
TEST(TypedDates, ShownFormAndEightDigitsNameTheDayOthersNone)
{
    const struct {
        const char *text;
        QDate date;
    } cases[] = {
        {"2025-11-01", QDate(2025, 11, 1)}, {"2025-11-1", QDate(2025, 11, 1)}, {"20251101", QDate(2025, 11, 1)},
        {" 20240229 ", QDate(2024, 2, 29)}, {"2025-02-30", QDate()},         {"20250229", QDate()},
        {"20251341", QDate()},              {"2025-13-01", QDate()},         {"2025-00-10", QDate()},
        {"00001101", QDate()},              {"2025111", QDate()},            {"202511011", QDate()},
        {"2025-1101", QDate()},             {"2025/11/01", QDate()},         {"", QDate()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateFromTypedText(QString::fromLatin1(c.text)), c.date) << '"' << c.text << '"';
}

namespace {

// A picker holding 2025-12-11 and an edit to move the focus to.
struct PickerForm : ::testing::Test {
    // The window is shown and made active so that focus changes and key clicks reach the picker.
    // Every test starts from the held date kHeld.
    PickerForm()
    {
        window.resize(300, 40);
        picker->setGeometry(4, 4, 140, 24);
        other->setGeometry(150, 4, 100, 24);
        picker->setDate(kHeld);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Tabs into the picker and types `keys`.
    void typeIn(const QString &keys)
    {
        // Entering by Tab is what lets the typed keys replace the shown date, as
        // DateTypedWholeReplacesTheOneShown relies on.
        picker->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(picker, keys);
    }
    void leave() { other->setFocus(Qt::TabFocusReason); }
    QLineEdit *pickerText() const { return picker->findChild<QLineEdit *>(); }

    // kHeld and window are declared before picker and other, whose initialisers need both. The
    // window, as parent, owns the picker and the edit.
    const QDate kHeld{2025, 12, 11};
    QWidget window;
    TDatePicker *picker = new TDatePicker(&window);
    QLineEdit *other = new QLineEdit(&window);
};

} // namespace

// enteredDate already names the typed day before the focus leaves, while date() changes only on
// leaving. The text is then rewritten in the shown form. Inside the picker, "2025/11/01" and
// "2025.11.1" are taken as well, although DateFromTypedText refuses the slash form.
TEST_F(PickerForm, DateTypedWholeReplacesTheOneShown)
{
    for (const char *typed : {"2025-11-01", "20251101", "2025/11/01", "2025.11.1"}) {
        picker->setDate(kHeld);
        typeIn(QString::fromLatin1(typed));
        EXPECT_EQ(picker->enteredDate(), QDate(2025, 11, 1)) << typed;
        leave();
        EXPECT_EQ(picker->date(), QDate(2025, 11, 1)) << typed;
        EXPECT_EQ(picker->text(), QStringLiteral("2025-11-01")) << typed;
    }
}

// Text that names no day stays as typed through Return, leaving and coming back. enteredDate stays
// invalid the whole time, and the held date is never replaced by some other day.
TEST_F(PickerForm, TextNamingNoDayStaysAsTypedUntilMendedOrReplaced)
{
    for (const char *typed : {"2025-02-30", "20251341", "2025-11"}) {
        picker->setDate(kHeld);
        typeIn(QString::fromLatin1(typed));
        QTest::keyClick(picker, Qt::Key_Return);
        leave();
        EXPECT_EQ(picker->text(), QString::fromLatin1(typed)) << typed;
        EXPECT_FALSE(picker->enteredDate().isValid()) << typed;
        EXPECT_EQ(picker->date(), kHeld) << typed << ": the date held is not changed to another";
        picker->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(picker->text(), QString::fromLatin1(typed)) << typed << ": coming back keeps it";
        leave();
    }

    // Mended with Backspace and a digit.
    typeIn(QStringLiteral("2025-02-30"));
    // Two Backspaces remove the "30" of "2025-02-30", and "28" makes it a real day, which is
    // committed on leaving.
    QTest::keyClick(picker, Qt::Key_Backspace);
    QTest::keyClick(picker, Qt::Key_Backspace);
    QTest::keyClicks(picker, QStringLiteral("28"));
    leave();
    EXPECT_EQ(picker->date(), QDate(2025, 2, 28));
    EXPECT_EQ(picker->text(), QStringLiteral("2025-02-28"));

    // Replaced by a date set, or stepped from the date held.
    typeIn(QStringLiteral("20251341"));
    // setDate throws away the unparsed text. The Up key steps from the held date, so enteredDate
    // becomes valid again and matches date().
    picker->setDate(QDate(2025, 3, 1));
    EXPECT_EQ(picker->text(), QStringLiteral("2025-03-01"));
    EXPECT_EQ(picker->enteredDate(), QDate(2025, 3, 1));
    typeIn(QStringLiteral("20251341"));
    QTest::keyClick(picker, Qt::Key_Up);
    EXPECT_TRUE(picker->enteredDate().isValid()) << picker->text().toStdString();
    EXPECT_EQ(picker->enteredDate(), picker->date());
}

// With nothing selected, typing overwrites at the cursor instead of inserting. At position 5, "11"
// replaces the month "12", giving 2025-11-11. From position 0 the eight digits overwrite the whole
// field, and the separators come out in the shown form.
TEST_F(PickerForm, FullFieldIsTypedOverAtTheCursor)
{
    picker->setFocus(Qt::MouseFocusReason);
    QLineEdit *text = pickerText();
    ASSERT_NE(text, nullptr);
    text->deselect();
    text->setCursorPosition(5);
    QTest::keyClicks(picker, QStringLiteral("11"));
    EXPECT_EQ(picker->text(), QStringLiteral("2025-11-11"));
    text->deselect();
    text->setCursorPosition(0);
    QTest::keyClicks(picker, QStringLiteral("20240229"));
    EXPECT_EQ(picker->text(), QStringLiteral("2024-02-29"));
    leave();
    EXPECT_EQ(picker->date(), QDate(2024, 2, 29));
}

// Activating another window and then this one again selects the whole date in the focused picker.
// The next typing therefore replaces the date, and "2025-1-5" gives 2025-01-05.
TEST_F(PickerForm, WholeDateIsSelectedWhenTheWindowComesBack)
{
    picker->setFocus(Qt::MouseFocusReason);
    pickerText()->deselect();
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(picker->hasFocus());
    EXPECT_EQ(pickerText()->selectedText(), QStringLiteral("2025-12-11"));
    QTest::keyClicks(picker, QStringLiteral("2025-1-5"));
    leave();
    EXPECT_EQ(picker->date(), QDate(2025, 1, 5));
}
