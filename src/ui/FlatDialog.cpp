/*
 * Builds the module's message, input and list dialogs from widgets, placing each one at the pixel
 * geometry that FlatDialogRules computes from the dialog font's average character size. Each
 * constructor first lets the shared FlatDialogState refresh its colours from the settings store,
 * then paints the background, lays out the controls, fixes the size and centres the dialog.
 * Buttons never take the focus, so Enter and Escape always reach the dialog, which closes with
 * mrOk or mrCancel. The free functions at the end run a form with exec and turn its result into a
 * return value or a changed `value`.
 */
#include "ui/FlatDialog.h"

#include "ui/FlatControls.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>

namespace {

// Divides the width of the 52-letter run by 52 to get the average width; for example, a run 364
// pixels wide gives 7, so horz(50) rounds 87.5 up to 88 pixels.
DialogUnits measureUnits(const QFont &font)
{
    const QFontMetrics fm(font);
    return DialogUnits::fromLetterRun(fm.horizontalAdvance(DialogUnitLetters()), fm.height());
}

// Falls back to the primary screen and then to 1024 by 768 when no screen is known; the message
// text wraps at half of this width.
QSize screenSize(const QWidget *widget)
{
    const QScreen *screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

// Uses the dialog's current width and height, so it must run after setFixedSize; the whole screen
// geometry is used, offset by the screen's origin on a multi-screen desktop.
void centreOnScreen(QWidget *dialog)
{
    const QScreen *screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    dialog->move(area.x() + (area.width() - dialog->width()) / 2, area.y() + (area.height() - dialog->height()) / 2);
}

// SP_CustomBase stands for "no icon": mtCustom and any unknown kind get none, and the constructor
// tests for it to leave out the icon label and its space.
QStyle::StandardPixmap iconOf(int kind)
{
    switch (kind) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError: return QStyle::SP_MessageBoxCritical;
    case mtInformation: return QStyle::SP_MessageBoxInformation;
    case mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_CustomBase;
    }
}

// The button takes no focus, so the dialog or its field keeps the keyboard; a click closes the
// parent dialog with `result`, which exec then returns. Both callers pass the dialog itself as
// `parent`.
TFlatButton *makeButton(const FlatDialogState &state, QWidget *parent, const QString &caption, const QString &name,
                        int result)
{
    auto *button = new TFlatButton(caption, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setColor(ColorFromNumber(state.background()));
    button->setColorBorder(ColorFromNumber(state.border()));
    button->setColorHighLight(ColorFromNumber(state.border()));
    auto *dialog = qobject_cast<QDialog *>(parent);
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, result] { dialog->done(result); });
    return button;
}

// Accepts both the main Return key and the keypad Enter key.
bool isEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

TFlatMessageForm::TFlatMessageForm(const UiContext &ui, const QString &message, int kind, int buttons, int helpContext)
    : QDialog(ui.owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_helpContext(helpContext)
{
    // The background must be refreshed from the settings before it is painted on the next line,
    // and before any buttons take their colours from the state.
    FlatDialogState &state = ui.dialogs();
    state.beforeMessageDialog(ui.store());
    SetBackgroundNumber(this, state.background());
    setFont(QApplication::font("QMessageBox"));
    setWindowTitle(FlatMessageTitle(kind, QApplication::applicationDisplayName()));

    const QFontMetrics fm(font());
    // A zero-height rectangle as wide as half the screen lets boundingRect wrap the text and
    // report the height it needs; on a 1920-pixel screen, lines wrap at 960 pixels.
    const QRect textRect = fm.boundingRect(QRect(0, 0, screenSize(this).width() / 2, 0),
                                           Qt::TextWordWrap | Qt::TextExpandTabs, message);
    const QList<int> kinds = FlatButtonKinds(buttons);
    int widest = 0;
    // Caption widths are cached per button kind in the shared state, so only the first dialog
    // showing a kind measures it, with that dialog's font.
    for (int k : kinds)
        widest = std::max(widest, state.captionWidth(k, [&] {
            return fm.boundingRect(QRect(), Qt::TextShowMnemonic, FlatButton(k).caption).width();
        }));

    MessageLayoutInput in;
    in.units = measureUnits(font());
    in.text = textRect.size();
    const QStyle::StandardPixmap iconKind = iconOf(kind);
    in.hasIcon = iconKind != QStyle::SP_CustomBase;
    in.buttonCount = int(kinds.size());
    in.widestCaption = widest;
    const MessageLayout layout = LayOutMessageDialog(in);

    // The fixed size must be set before centring, since centreOnScreen reads the dialog's width
    // and height.
    setFixedSize(layout.client);
    if (in.hasIcon) {
        auto *icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("Image"));
        icon->setPixmap(style()->standardIcon(iconKind, nullptr, this).pixmap(32, 32));
        icon->setGeometry(QRect(layout.icon, QSize(32, 32)));
    }
    auto *text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("Message"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setGeometry(layout.text);
    // FlatButtonKinds and layout.buttons share the same order, so index i pairs each button with
    // its rectangle.
    for (int i = 0; i < kinds.size(); ++i) {
        const FlatButtonSpec button = FlatButton(kinds.at(i));
        makeButton(state, this, button.caption, button.name, button.result)->setGeometry(layout.buttons.at(i));
    }
    centreOnScreen(this);
}

// The close box and other rejections give mrCancel (2) rather than QDialog's Rejected (0).
void TFlatMessageForm::reject()
{
    done(mrCancel);
}

// Enter always gives mrOk and Escape mrCancel, whichever buttons are shown; for a Yes/No dialog,
// Enter returns 1.
void TFlatMessageForm::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        done(mrOk);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        done(mrCancel);
        return;
    }
    QDialog::keyPressEvent(event);
}

TFlatInputForm::TFlatInputForm(const UiContext &ui, const QString &caption, const QString &prompt,
                               const QString &value, QChar passwordChar)
    : QDialog(ui.owner), m_state(ui.flatDialogs)
{
    // The colours must be read before buildFrame, which paints the background and colours the
    // buttons.
    m_state->beforeInputQuery(ui.store());
    buildFrame(caption, prompt);
    m_edit = new QLineEdit(value, this);
    m_edit->setObjectName(QStringLiteral("Edit"));
    m_edit->setMaxLength(255);
    // QString::arg fills the lowest-numbered placeholder first, so this arg sets the border colour
    // in %1 and leaves %2 for the password setting below.
    QString style = QStringLiteral("QLineEdit { border: 1px solid %1; background: white; %2}")
                        .arg(ColorFromNumber(m_state->border()).name());
    if (!passwordChar.isNull()) {
        m_edit->setEchoMode(QLineEdit::Password);
        // The style property takes the mask character as its Unicode code number.
        style = style.arg(QStringLiteral("lineedit-password-character: %1; ").arg(passwordChar.unicode()));
    } else {
        style = style.arg(QString());
    }
    m_edit->setStyleSheet(style);
    placeField(m_edit);
}

TFlatInputForm::TFlatInputForm(const UiContext &ui, const QString &caption, const QString &prompt,
                               const QStringList &items, bool editable)
    : QDialog(ui.owner), m_state(ui.flatDialogs)
{
    m_state->beforeComboQuery(ui.store());
    buildFrame(caption, prompt);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo"));
    m_combo->setEditable(editable);
    m_combo->addItems(items);
    // With no items, the index -1 leaves nothing selected, so answer() gives an empty string for a
    // list the user cannot type into.
    m_combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
    MakeFlat(m_combo, ColorFromNumber(m_state->border()));
    placeField(m_combo);
}

// The layout depends only on the 9-point font's dialog units; with an average width of 7 and a
// height of 16, the client area is 315 by 126 pixels.
void TFlatInputForm::buildFrame(const QString &caption, const QString &prompt)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(caption);
    setFont(ModuleFontPoints(9));
    SetBackgroundNumber(this, m_state->background());
    m_layout = LayOutInputDialog(measureUnits(font()));
    setFixedSize(m_layout.client);

    m_prompt = new QLabel(prompt, this);
    m_prompt->setObjectName(QStringLiteral("Prompt"));
    m_prompt->setTextFormat(Qt::PlainText);
    m_prompt->move(m_layout.prompt);
    m_prompt->adjustSize();

    makeButton(*m_state, this, QStringLiteral("确认(&O)"), QStringLiteral("btnOK"), mrOk)->setGeometry(m_layout.okButton);
    makeButton(*m_state, this, QStringLiteral("放弃(&C)"), QStringLiteral("btnCancel"), mrCancel)->setGeometry(m_layout.cancelButton);
    centreOnScreen(this);
}

void TFlatInputForm::placeField(QWidget *field)
{
    field->setFont(ModuleFontPoints(9));
    // The editor rectangle has height 0, so the field takes its own preferred height, but never
    // less than the OK button's.
    const int height = std::max(field->sizeHint().height(), m_layout.okButton.height());
    field->setGeometry(m_layout.editor.x(), m_layout.editor.y(), m_layout.editor.width(), height);
    field->installEventFilter(this);
    // An editable combo box passes its keys to its inner line edit, which needs the filter too so
    // that Enter and Escape are caught there.
    if (m_combo && m_combo->lineEdit())
        m_combo->lineEdit()->installEventFilter(this);
    // Focusing the dialog sends the focus to the field.
    setFocusProxy(field);
}

QString TFlatInputForm::answer() const
{
    if (m_edit)
        return m_edit->text();
    if (!m_combo)
        return QString();
    if (m_combo->isEditable())
        return m_combo->currentText();
    // A list the user cannot type into returns text only when an item is selected.
    return m_combo->currentIndex() >= 0 ? m_combo->currentText() : QString();
}

void TFlatInputForm::reject()
{
    done(mrCancel);
}

bool TFlatInputForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter and Escape are consumed before the field handles them, so they always close the
        // dialog with mrOk or mrCancel.
        if (isEnter(key)) {
            done(mrOk);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            done(mrCancel);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFlatInputForm::setVisible(bool visible)
{
    // After the dialog has given the first control the focus (which selects
    // an edit's text): the caret goes after the last character instead.
    QDialog::setVisible(visible);
    if (!visible)
        return;
    if (m_edit) {
        m_edit->setFocus();
        m_edit->deselect();
        m_edit->setCursorPosition(int(m_edit->text().size()));
    } else if (m_combo) {
        m_combo->setFocus();
    }
}

int FlatMessageDlg(const UiContext &ui, const QString &message, int kind, int buttons, int helpContext)
{
    // The dialog's result is a button's own result, or mrOk or mrCancel from the keys or the close
    // box.
    TFlatMessageForm form(ui, message, kind, buttons, helpContext);
    return form.exec();
}

bool FlatInputQuery(const UiContext &ui, const QString &caption, const QString &prompt, QString &value,
                    QChar passwordChar)
{
    TFlatInputForm form(ui, caption, prompt, value, passwordChar);
    // On cancel, `value` keeps its previous text.
    if (form.exec() != mrOk)
        return false;
    value = form.answer();
    return true;
}

bool FlatInputBox(const UiContext &ui, const QString &caption, const QString &prompt, const QString &defaultValue,
                  QString &value)
{
    // `value` is set before the dialog runs, so after a cancel it holds `defaultValue`.
    value = defaultValue;
    return FlatInputQuery(ui, caption, prompt, value, QChar());
}

bool FlatComboQuery(const UiContext &ui, const QString &caption, const QString &prompt, const QStringList &items,
                    QString &value, int editable)
{
    // Only 1 makes the list editable; any other number gives a fixed list.
    TFlatInputForm form(ui, caption, prompt, items, editable == 1);
    if (form.exec() != mrOk)
        return false;
    const QString chosen = form.answer();
    // An empty answer, including empty typed text that the user confirmed, counts as no choice and
    // leaves `value` unchanged.
    if (chosen.isEmpty())
        return false;
    value = chosen;
    return true;
}
