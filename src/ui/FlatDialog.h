// The module's own modal dialogs, built at run time with its flat controls
// and colours: a message box, a one-line input and a choice from a list.
#pragma once

#include "ui/FlatDialogRules.h"
#include "ui/UiContext.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

// The message dialog: icon, word-wrapped text ("Message") and a row of flat
// buttons named "Yes", "No", "OK", ... Enter closes it with 1, Escape and the
// close box with 2, a button with its own result.
class TFlatMessageForm : public QDialog {
    Q_OBJECT
public:
    // Owned by `ui.owner`; colours from the session's settings.
    TFlatMessageForm(const UiContext &ui, const QString &message, int kind, int buttons, int helpContext);
    int helpContext() const { return m_helpContext; }

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_helpContext = 0;
};

// The input and list dialogs: a prompt, an edit or a drop-down list, and the
// buttons "btnOK" (1) and "btnCancel" (2).
class TFlatInputForm : public QDialog {
    Q_OBJECT
public:
    // A one-line edit holding `value`; a non-null `passwordChar` masks it.
    TFlatInputForm(const UiContext &ui, const QString &caption, const QString &prompt, const QString &value,
                   QChar passwordChar);
    // A drop-down list of `items`, the first one selected; `editable` lets the user type.
    TFlatInputForm(const UiContext &ui, const QString &caption, const QString &prompt, const QStringList &items,
                   bool editable);

    QLineEdit *editor() const { return m_edit; }
    QComboBox *list() const { return m_combo; }
    // The answer on confirmation: the edit's text, or the list's selected
    // item (the typed text in an editable list); empty when there is none.
    QString answer() const;

    void setVisible(bool visible) override;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFrame(const QString &caption, const QString &prompt);
    void placeField(QWidget *field);

    QLabel *m_prompt = nullptr;
    QLineEdit *m_edit = nullptr;
    QComboBox *m_combo = nullptr;
    InputLayout m_layout;
    std::shared_ptr<FlatDialogState> m_state;
};

// The dialogs below are owned by `ui.owner` and take their colours from the
// "ColorOption" section of `ui`'s settings.
// Shows the message dialog centred on the screen and returns the result.
int FlatMessageDlg(const UiContext &ui, const QString &message, int kind, int buttons, int helpContext = 0);
// True, with `value` set to the edited text, when the user confirms.
bool FlatInputQuery(const UiContext &ui, const QString &caption, const QString &prompt, QString &value, QChar passwordChar = QChar());
// Sets `value` to `defaultValue`, then runs FlatInputQuery.
bool FlatInputBox(const UiContext &ui, const QString &caption, const QString &prompt, const QString &defaultValue,
                  QString &value);
// On confirmation `value` becomes the chosen item's text and the result is
// true; with nothing chosen (an empty list) `value` stays as it was and the
// result is false. `editable` 1 lets the user type a text of their own.
bool FlatComboQuery(const UiContext &ui, const QString &caption, const QString &prompt, const QStringList &items,
                    QString &value, int editable);
