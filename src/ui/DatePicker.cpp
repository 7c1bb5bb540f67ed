#include "ui/DatePicker.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>

namespace {

const QString kPickerFormat = QStringLiteral("yyyy-MM-dd");
constexpr int kLongestTypedDate = 10; // yyyy-MM-dd

bool isTypedDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The separators a user may type between year, month and day; the field
// shows each as '-'.
bool isTypedSeparator(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.');
}

} // namespace

QDate DateFromTypedText(const QString &text)
{
    static const QRegularExpression eightDigits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression shownForm(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QString typed = text.trimmed();
    QRegularExpressionMatch match = eightDigits.match(typed);
    if (!match.hasMatch())
        match = shownForm.match(typed);
    if (!match.hasMatch())
        return QDate();
    // QDate refuses a day the month lacks instead of moving it on.
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

TDatePicker::TDatePicker(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(kPickerFormat);
    // Edits made by Qt's own keys (pasting, undoing) are typed text too.
    connect(lineEdit(), &QLineEdit::textEdited, this, &TDatePicker::noteTyped);
    // A date set or chosen while typed text waits replaces that text.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (m_typed && lineEdit()->text() == *m_typed && date() != m_typedOver)
            showHeldDate();
    });
}

void TDatePicker::watchCalendar()
{
    // Qt makes the calendar when it first drops down; made earlier, it would
    // take part in the form's keys (Escape in it would close the form).
    if (m_calendarWatched)
        return;
    if (auto *calendar = findChild<QCalendarWidget *>()) {
        // A day chosen, even the one held, replaces the typed text.
        connect(calendar, &QCalendarWidget::clicked, this, &TDatePicker::showHeldDate);
        connect(calendar, &QCalendarWidget::activated, this, &TDatePicker::showHeldDate);
        m_calendarWatched = true;
    }
}

QDate TDatePicker::enteredDate() const
{
    const QDate date = DateFromTypedText(text());
    return inRange(date) ? date : QDate();
}

bool TDatePicker::inRange(const QDate &date) const
{
    return date.isValid() && date >= minimumDate() && date <= maximumDate();
}

QValidator::State TDatePicker::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    if (input.size() > kLongestTypedDate)
        return QValidator::Invalid;
    for (const QChar c : input)
        if (!isTypedDigit(c) && c != QLatin1Char('-'))
            return QValidator::Invalid;
    // A text on its way to a date, or one that names no day, is kept as
    // typed: the user mends it, or the form refuses it.
    return inRange(DateFromTypedText(input)) ? QValidator::Acceptable : QValidator::Intermediate;
}

void TDatePicker::fixup(QString &input) const
{
    // Never made into some other date.
    Q_UNUSED(input);
}

QDateTime TDatePicker::dateTimeFromText(const QString &text) const
{
    const QDate date = DateFromTypedText(text);
    return inRange(date) ? QDateTime(date, time()) : dateTime();
}

QString TDatePicker::textFromDateTime(const QDateTime &dateTime) const
{
    // Qt writes the date held back into the field whenever it sees fit
    // (focus changes, Enter); typed text stays until it is taken.
    return m_typed ? *m_typed : QDateEdit::textFromDateTime(dateTime);
}

void TDatePicker::noteTyped(const QString &text)
{
    if (!m_typed)
        m_typedOver = date();
    m_typed = text;
}

void TDatePicker::showHeldDate()
{
    m_typed.reset();
    const QString shown = textFromDateTime(dateTime());
    if (lineEdit()->text() != shown) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(shown);
    }
}

void TDatePicker::takeTypedDate()
{
    if (!m_typed)
        return;
    const QDate entered = enteredDate();
    if (!entered.isValid())
        return; // stays as typed
    m_typed.reset();
    setDate(entered); // shown as the picker shows dates
}

void TDatePicker::settleTyped()
{
    takeTypedDate();
    if (m_typed)
        showHeldDate();
}

void TDatePicker::stepBy(int steps)
{
    // The arrow keys and the wheel step from the date typed, or else from
    // the date held.
    settleTyped();
    QDateEdit::stepBy(steps);
}

void TDatePicker::setTyped(const QString &text, int cursor)
{
    noteTyped(text);
    // Qt's section logic stays out of the typing: it would move the cursor
    // to section boundaries and rewrite a date as soon as one is complete.
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(cursor);
}

namespace {

// The edit's text with its selection taken out, and where the cursor stands
// in it; false when nothing was selected (text and cursor as they are).
bool withoutSelection(const QLineEdit *edit, QString *text, int *cursor)
{
    *text = edit->text();
    *cursor = edit->cursorPosition();
    if (!edit->hasSelectedText())
        return false;
    *cursor = edit->selectionStart();
    text->remove(*cursor, edit->selectedText().size());
    return true;
}

} // namespace

void TDatePicker::typeCharacter(QChar c)
{
    QLineEdit *edit = lineEdit();
    QString text;
    int cursor = 0;
    if (withoutSelection(edit, &text, &cursor)) {
        // the typed character goes where the selection was
    } else if (text.size() >= kLongestTypedDate && cursor < text.size()) {
        // A full field is typed over: a digit replaces the one at the
        // cursor, stepping over a '-'; a '-' moves past the next '-'.
        if (c == QLatin1Char('-')) {
            if (const qsizetype dash = text.indexOf(QLatin1Char('-'), cursor); dash >= 0) {
                const QSignalBlocker quiet(edit);
                edit->setCursorPosition(int(dash) + 1);
            }
            return;
        }
        if (text.at(cursor) == QLatin1Char('-'))
            ++cursor;
        if (cursor >= text.size())
            return;
        text[cursor] = c;
        setTyped(text, cursor + 1);
        return;
    }
    if (text.size() >= kLongestTypedDate)
        return;
    text.insert(cursor, c);
    setTyped(text, cursor + 1);
}

void TDatePicker::eraseCharacter(bool backwards)
{
    QString text;
    int cursor = 0;
    if (withoutSelection(lineEdit(), &text, &cursor)) {
        // the selection is what is erased
    } else if (backwards && cursor > 0) {
        text.remove(--cursor, 1);
    } else if (!backwards && cursor < text.size()) {
        text.remove(cursor, 1);
    } else {
        return;
    }
    setTyped(text, cursor);
}

void TDatePicker::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (modifiers == Qt::NoModifier && typed.size() == 1 && typed.at(0).isPrint()) {
        const QChar c = typed.at(0);
        if (isTypedDigit(c))
            typeCharacter(c);
        else if (isTypedSeparator(c))
            typeCharacter(QLatin1Char('-'));
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (modifiers == Qt::NoModifier) {
            eraseCharacter(event->key() == Qt::Key_Backspace);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        takeTypedDate();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        settleTyped();
        break;
    default:
        break;
    }
    QDateEdit::keyPressEvent(event);
    watchCalendar(); // the key may have dropped the calendar down
}

void TDatePicker::mousePressEvent(QMouseEvent *event)
{
    QDateEdit::mousePressEvent(event);
    watchCalendar();
}

void TDatePicker::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    // Come in by the keyboard, given the focus by the form, or holding it
    // as its window becomes active (a form just opened, a message closed),
    // the whole text is selected, so that a date typed replaces it.
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::OtherFocusReason:
        lineEdit()->selectAll();
        break;
    default:
        break;
    }
}

void TDatePicker::focusOutEvent(QFocusEvent *event)
{
    // Leaving takes a typed date; a text that names none stays as typed.
    takeTypedDate();
    QDateEdit::focusOutEvent(event);
}
