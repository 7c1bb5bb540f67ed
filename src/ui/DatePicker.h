// The module's date picker: a drop-down calendar showing dates as
// yyyy-MM-dd, into which a date can also be typed whole, as it is shown
// (2025-11-01, also 2025-11-1) or as eight digits (20251101).
#pragma once

#include <QDateEdit>

#include <optional>

// The date a typed text names: "yyyy-M-d" or eight digits "yyyyMMdd".
// Invalid when the text is neither, or names no day of the calendar
// (2025-02-30, 20251341): such a text is never read as another day.
QDate DateFromTypedText(const QString &text);

// Typing replaces the selection or goes in at the cursor like in any edit
// (a full field is typed over), instead of Qt's section by section editing,
// which reads a separator typed after a full year as a move past the month.
// The text typed is taken when the user leaves the field, presses Enter or
// steps the date; a text that names no date stays as typed until the user
// mends it or a date is chosen, and the form refuses it by enteredDate()
// rather than using the date the picker held before.
class TDatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit TDatePicker(QWidget *parent = nullptr);

    // The date the field shows, typed or chosen; invalid while the text
    // names no date in the picker's range.
    QDate enteredDate() const;

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    QString textFromDateTime(const QDateTime &dateTime) const override;
    void stepBy(int steps) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool inRange(const QDate &date) const;
    void typeCharacter(QChar c);
    void eraseCharacter(bool backwards);
    void setTyped(const QString &text, int cursor);
    void noteTyped(const QString &text);
    // Makes a typed date the date held and shows it in the picker's form.
    void takeTypedDate();
    // Drops the typed text and shows the date held.
    void showHeldDate();
    // Takes a typed date, or else drops a text that names none.
    void settleTyped();
    void watchCalendar();

    // The text as typed and not yet taken, and the date held when the
    // typing began.
    std::optional<QString> m_typed;
    QDate m_typedOver;
    bool m_calendarWatched = false;
};
