// The condition builder: a modal dialog in which the user puts together
// logic expressions (field, factor, value) joined by "并且" / "或者", for a
// query condition (query mode) or a filter of the loaded rows (filter mode).
// The list itself and its rules are ConditionList's; the text is
// GenerateCondition's. The dialog holds the controls and asks the questions.
#pragma once

#include "ui/ConditionList.h"
#include "ui/QueryConditions.h"
#include "ui/UiContext.h"

#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTreeWidget;
class TFlatButton;

class TFrmQuerySet : public QDialog {
    Q_OBJECT
public:
    // Query mode: OK is "查  询(&O)" and only visible fields are offered.
    static std::unique_ptr<TFrmQuerySet> CreateForQuery(const UiContext &ui, const QString &title,
                                                        const QString &fieldMap, const ConditionItems &items,
                                                        const QString &helpText, const QString &aliasList,
                                                        QWidget *parent = nullptr);
    // Filter mode: OK is "过  滤(&O)".
    static std::unique_ptr<TFrmQuerySet> CreateForFilter(const UiContext &ui, const QString &title,
                                                         bool onlyVisible, const ConditionItems &items,
                                                         const QString &aliasList, QWidget *parent = nullptr);

    // The fields of the result set the conditions are about; set before showing.
    void SetFields(const ConditionFields &fields);
    const ConditionFields &Fields() const { return m_fields; }

    ConditionMode Mode() const { return m_mode; }
    QString HelpText() const { return m_helpText; }
    // The list as it stands (the final list after OK).
    const ConditionItems &Items() const { return m_list.items(); }
    // The text of memSQL, written by GenerateCondition.
    QString GeneratedText() const;
    // The last generated condition with the partial-mismatch probe.
    const GeneratedCondition &Generated() const { return m_generated; }
    QString MismatchProbe() const { return m_generated.MismatchProbe; }
    QString MismatchField() const { return m_generated.MismatchField; }

    // Writes the condition of the current list into memSQL; a list that
    // cannot be written is shown to the user and gives false.
    bool GenerateCondition();

    // The editing actions, as the buttons, keys and menu run them.
    void AddLogic();
    void StartModify();
    void ModifyOk();
    void ModifyCancel();
    void SetSelectedRelation(const QString &relation);
    void DeleteSelected();
    void ClearLogic();
    void ConfirmAndClose();
    void ShowHelp();
    void ShowTestBox();

    // The selected row of the list, or -1.
    int SelectedIndex() const;
    void SelectIndex(int index);
    bool IsModifying() const { return m_modifying; }
    // Enables the menu items for the selection, as opening the menu does.
    void PrepareMenu();

    QComboBox *cbxField() const { return m_field; }
    QComboBox *cbxFactor() const { return m_factor; }
    QLineEdit *editValue() const { return m_value; }
    QTreeWidget *lvwLogic() const { return m_logic; }
    QMenu *pmnuSetField() const { return m_menu; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFrmQuerySet(const UiContext &ui, ConditionMode mode, const QString &title, const ConditionItems &items,
                 QWidget *parent);
    void buildControls(const QString &title);
    void buildMenu();
    void fillFieldList();
    void showList();
    ConditionItem chosenExpression() const;
    void showModifyButtons(bool modifying);
    int message(const QString &text, int kind, int buttons = 4);
    void focusInput(ConditionInput input);

    UiContext m_ui;
    ConditionMode m_mode;
    bool m_onlyVisible = true;
    QString m_aliasList;
    QString m_fieldMap;
    QString m_helpText;
    ConditionFields m_fields;
    ConditionList m_list;
    GeneratedCondition m_generated;
    bool m_modifying = false;

    QGroupBox *m_box = nullptr;
    QComboBox *m_field = nullptr;
    QComboBox *m_factor = nullptr;
    QLineEdit *m_value = nullptr;
    QTreeWidget *m_logic = nullptr;
    TFlatButton *m_add = nullptr;
    TFlatButton *m_modifyOk = nullptr;
    TFlatButton *m_modifyCancel = nullptr;
    TFlatButton *m_ok = nullptr;
    QPlainTextEdit *m_sql = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_mnuModifyField = nullptr;
    QAction *m_mnuModifyLogic = nullptr;
};
