// The condition builder as a dialog: its controls, adding with the relation
// question, the refusals, Enter twice, modifying, deleting in pairs, the
// popup menu, the test box, and generating at OK.
#include "support/TempDir.h"
#include "ui/FlatControls.h"
#include "ui/FlatDialog.h"
#include "ui/UnitQuerySet.h"
#include "ModalHelper.h"

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// Field captions as the field combo shows them, "|" included.
const QString kGoodsCode = QStringLiteral("商品|编码");
const QString kGoodsName = QStringLiteral("商品|名称");
const QString kSerial = QStringLiteral("单内序号");

// The third flag is false on 单内序号, which the refusal test shows is handled as the numeric field.
// The last flag is false on 备注, which keeps it out of query mode's three fields, while filter mode
// lists all four.
ConditionFields sampleFields()
{
    return {{QStringLiteral("f_spbm"), kGoodsCode, true, 0, true},
            {QStringLiteral("f_spmc"), kGoodsName, true, 0, true},
            {QStringLiteral("f_dnxh"), kSerial, false, 0, true},
            {QStringLiteral("f_bz"), QStringLiteral("备注"), true, 0, false}};
}

// Each row as field/factor/value/relation. Relation rows leave the first three columns empty, and
// expression rows leave the last one empty.
QStringList rowsOf(const TFrmQuerySet &dialog)
{
    QStringList rows;
    for (int i = 0; i < dialog.lvwLogic()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = dialog.lvwLogic()->topLevelItem(i);
        rows << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(QLatin1Char('/'));
    }
    return rows;
}

// What the relation question showed, and the answer given.
struct RelationAsked {
    // The choices in the order the question listed them.
    QStringList choices;
    // The choice already selected when the question opened.
    QString preselected;
};

struct Builder : ::testing::Test {
    std::unique_ptr<TFrmQuerySet> make(ConditionMode mode, const ConditionItems &items = {})
    {
        // Query mode is given a box title and the help text that HelpText later prefixes. Filter
        // mode is given neither.
        auto dialog = mode == ConditionMode::Query
                          ? TFrmQuerySet::CreateForQuery(ui, QStringLiteral("退货设置查询"), QString(), items,
                                                         QStringLiteral("编码按左匹配"), QString())
                          : TFrmQuerySet::CreateForFilter(ui, QString(), false, items, QString());
        // The fields are set after creation, so items passed in are matched against these
        // captions.
        dialog->SetFields(sampleFields());
        dialog->show();
        return dialog;
    }

    // Chooses field and factor, types the value and presses Enter in the
    // value; `answer` answers the relation question when one comes.
    void enter(TFrmQuerySet &dialog, const QString &field, const QString &factor, const QString &value,
               std::optional<QString> answer = std::nullopt)
    {
        // findText gives -1 for an unknown text, which leaves the combo without a selection.
        dialog.cbxField()->setCurrentIndex(dialog.cbxField()->findText(field));
        dialog.cbxFactor()->setCurrentIndex(dialog.cbxFactor()->findText(factor));
        dialog.editValue()->clear();
        dialog.editValue()->insert(value); // typed (keyClicks takes ASCII only)
        // The handler must be registered before Enter, because the question opens modally during
        // that key press.
        if (answer)
            answerRelation(*answer);
        QTest::keyClick(dialog.editValue(), Qt::Key_Return);
    }

    void answerRelation(const QString &answer)
    {
        // Cleared first so that a test can tell whether a question appeared at all.
        asked.reset();
        whenModalShows([this, answer](QWidget *w) {
            auto *form = qobject_cast<TFlatInputForm *>(w);
            ASSERT_NE(form, nullptr);
            ASSERT_NE(form->list(), nullptr);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("选择框"));
            RelationAsked seen;
            for (int i = 0; i < form->list()->count(); ++i)
                seen.choices << form->list()->itemText(i);
            seen.preselected = form->list()->currentText();
            asked = seen;
            // An empty answer rejects the question instead of choosing.
            if (answer.isEmpty()) {
                form->reject();
                return;
            }
            form->list()->setCurrentIndex(form->list()->findText(answer));
            form->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        });
    }

    // Records the text of the next flat message and answers it with `key`.
    void expectMessage(Qt::Key key = Qt::Key_Return)
    {
        whenModalShows([this, key](QWidget *w) {
            auto *form = qobject_cast<TFlatMessageForm *>(w);
            ASSERT_NE(form, nullptr);
            messages << form->findChild<QLabel *>(QStringLiteral("Message"))->text();
            // Return accepts the message; the delete test shows what Escape does.
            QTest::keyClick(form, key);
        });
    }

    TempDir dir;
    UiContext ui = UiContext::inFolder(nullptr, dir.path());
    // Set only when the relation question appeared.
    std::optional<RelationAsked> asked;
    QStringList messages;
};

} // namespace

TEST_F(Builder, ControlsCaptionsAndModes)
{
    const struct {
        ConditionMode mode;
        const char *ok;
        const char *box;
        // Three fields in query mode against four in filter mode, because of 备注's last flag.
        int fields; // filter mode here offers hidden fields too
    } cases[] = {{ConditionMode::Query, "查  询(&O)", "退货设置查询", 3},
                 {ConditionMode::Filter, "过  滤(&O)", "查询过滤条件设置：", 4}};
    for (const auto &c : cases) {
        auto dialog = make(c.mode);
        EXPECT_EQ(dialog->size(), QSize(629, 264));
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->text(), QString::fromUtf8(c.ok));
        EXPECT_EQ(dialog->findChild<QGroupBox *>(QStringLiteral("gbxGoodsInfo"))->title(), QString::fromUtf8(c.box));
        EXPECT_EQ(dialog->cbxField()->count(), c.fields);
        // Neither combo starts with a selection.
        EXPECT_EQ(dialog->cbxField()->currentIndex(), -1);
        EXPECT_EQ(dialog->cbxFactor()->count(), 9);
        EXPECT_EQ(dialog->cbxFactor()->currentIndex(), -1);
    }
    auto dialog = make(ConditionMode::Query);
    const struct {
        const char *name;
        const char *caption;
        const char *hint;
    } buttons[] = {{"btnAddLogic", "加  入(&A)", "加入逻辑表达式"},
                   {"btnModifyOK", "修改 &M", "确认对逻辑表达式的修改"},
                   {"btnModifyCancel", nullptr, "放弃对逻辑表达式的修改"},
                   {"btnClearLogic", "清  空(&C)", nullptr},
                   {"btnHelp", "帮  助(&H)", nullptr},
                   {"btnExit", "退  出(&X)", nullptr}};
    for (const auto &b : buttons) {
        auto *button = dialog->findChild<TFlatButton *>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        if (b.caption) {
            EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        }
        if (b.hint) {
            EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint));
        }
    }
    // Add shows and Modify OK stays hidden until a modify starts.
    EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("btnAddLogic"))->isVisible());
    EXPECT_FALSE(dialog->findChild<QPushButton *>(QStringLiteral("btnModifyOK"))->isVisible());
    EXPECT_EQ(dialog->lvwLogic()->headerItem()->text(3), QStringLiteral("逻辑关系"));
    EXPECT_EQ(dialog->lvwLogic()->columnWidth(0), 198);
    // The SQL box stays hidden.
    EXPECT_FALSE(dialog->findChild<QWidget *>(QStringLiteral("memSQL"))->isVisible());
    QStringList menu;
    // Separators are skipped, so only the four actions' names and their order are compared.
    for (QAction *a : dialog->pmnuSetField()->actions())
        if (!a->isSeparator())
            menu << a->objectName();
    EXPECT_EQ(menu, (QStringList{QStringLiteral("mnuAddField"), QStringLiteral("mnuModifyField"),
                                 QStringLiteral("mnuModifyLogic"), QStringLiteral("mnuDelField")}));
    // Modify Logic starts disabled with nothing selected.
    EXPECT_FALSE(dialog->findChild<QAction *>(QStringLiteral("mnuModifyLogic"))->isEnabled());
    // The help text is a fixed prefix followed by the text given at creation.
    EXPECT_EQ(dialog->HelpText(), QStringLiteral("字段名称值的要求:\n编码按左匹配"));
}

TEST_F(Builder, RelationQuestionFollowsTheLastChoice)
{
    auto dialog = make(ConditionMode::Query);
    enter(*dialog, kGoodsCode, QStringLiteral("等于"), QStringLiteral("6901"));
    // Nothing is asked for the first expression because there is no earlier item to relate to.
    EXPECT_FALSE(asked.has_value()); // the first expression asks nothing

    enter(*dialog, kGoodsName, QStringLiteral("部分等于"), QStringLiteral("奶"), QStringLiteral("或者"));
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->choices, (QStringList{QStringLiteral("并且"), QStringLiteral("或者")}));
    // With no earlier answer 并且 comes first and is preselected.
    EXPECT_EQ(asked->preselected, QStringLiteral("并且"));

    enter(*dialog, kSerial, QStringLiteral("大于"), QStringLiteral("3"), QStringLiteral("并且"));
    ASSERT_TRUE(asked.has_value());
    // After answering 或者, that answer moves to the front and is preselected for the next question.
    EXPECT_EQ(asked->choices, (QStringList{QStringLiteral("或者"), QStringLiteral("并且")}));
    EXPECT_EQ(asked->preselected, QStringLiteral("或者"));

    // A cancelled question adds nothing.
    enter(*dialog, kSerial, QStringLiteral("小于"), QStringLiteral("9"), QString());
    // The question did appear; only the row is missing.
    EXPECT_TRUE(asked.has_value());

    // A relation row sits between each pair of expressions and holds the answer given for the
    // later one.
    EXPECT_EQ(rowsOf(*dialog), (QStringList{QStringLiteral("商品|编码/等于/6901/"), QStringLiteral("///或者"),
                                            QStringLiteral("商品|名称/部分等于/奶/"), QStringLiteral("///并且"),
                                            QStringLiteral("单内序号/大于/3/")}));
    ASSERT_TRUE(dialog->GenerateCondition());
    // 或者 is written OR and 并且 And. 部分等于 becomes LIKE '%…%', and the numeric 单内序号 value is written
    // unquoted.
    EXPECT_EQ(dialog->GeneratedText(),
              QStringLiteral("( f_spbm = '6901' ) OR ( f_spmc LIKE '%奶%' ) And ( f_dnxh > 3 )"));
}

TEST_F(Builder, AddRefusalsKeepTheList)
{
    const struct {
        const char *field;
        const char *factor;
        const char *value;
        const char *message;
    } cases[] = {
        {"商品|编码", "等于", "", "请输入一个值。"},
        {nullptr, "等于", "1", "请选择字段和条件。"},
        {"商品|编码", nullptr, "1", "请选择字段和条件。"},
        {"单内序号", "等于", "3'or'1'='1", "该字段是数值字段，只能输入数字（例如 12 或 -3.5）。"},
        {"商品|名称", "部分等于", "奶", "该逻辑表达式已经存在。"}, // repeats an item that is not the last
    };
    // The 奶 expression comes first, so the repeat case matches an item that is not the last one.
    auto dialog = make(ConditionMode::Query,
                       {ConditionItem::expression(kGoodsName, QStringLiteral("部分等于"), QStringLiteral("奶")),
                        ConditionItem::relation(RelationAnd()),
                        ConditionItem::expression(kGoodsCode, QStringLiteral("等于"), QStringLiteral("6901"))});
    const QStringList before = rowsOf(*dialog);
    for (const auto &c : cases) {
        messages.clear();
        // A null field or factor clears that combo with -1.
        dialog->cbxField()->setCurrentIndex(c.field ? dialog->cbxField()->findText(QString::fromUtf8(c.field)) : -1);
        dialog->cbxFactor()->setCurrentIndex(c.factor ? dialog->cbxFactor()->findText(QString::fromUtf8(c.factor))
                                                      : -1);
        dialog->editValue()->setText(QString::fromUtf8(c.value));
        // Each refusal must raise exactly one message, answered by Return.
        expectMessage();
        dialog->findChild<QPushButton *>(QStringLiteral("btnAddLogic"))->click();
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)}) << c.value;
        // No refusal changes the list.
        EXPECT_EQ(rowsOf(*dialog), before);
        EXPECT_TRUE(dialog->isVisible());
    }
}

TEST_F(Builder, EnterTwiceConfirmsTheDialog)
{
    auto dialog = make(ConditionMode::Query);
    // 左等于 is written as LIKE with the value followed by %.
    enter(*dialog, kGoodsCode, QStringLiteral("左等于"), QStringLiteral("69"));
    EXPECT_TRUE(dialog->isVisible());
    // A second Return in the value accepts the dialog, still holding only the one expression
    // added.
    QTest::keyClick(dialog->editValue(), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->GeneratedText(), QStringLiteral("( f_spbm LIKE '69%' )"));
    EXPECT_EQ(dialog->Items().size(), 1);
}

TEST_F(Builder, ModifyWritesTheSelectedExpressionAndCancelKeepsIt)
{
    auto dialog = make(ConditionMode::Query,
                       {ConditionItem::expression(kGoodsCode, QStringLiteral("等于"), QStringLiteral("6901"))});
    auto *add = dialog->findChild<QPushButton *>(QStringLiteral("btnAddLogic"));
    auto *modifyOk = dialog->findChild<QPushButton *>(QStringLiteral("btnModifyOK"));

    // Nothing selected: refused.
    expectMessage();
    // With no row selected, modifying is refused and modify mode is not entered.
    dialog->findChild<QAction *>(QStringLiteral("mnuModifyField"))->trigger();
    EXPECT_EQ(messages, QStringList{QStringLiteral("请选择一个逻辑表达式。")});
    EXPECT_FALSE(dialog->IsModifying());

    dialog->SelectIndex(0);
    // Modifying loads the selected expression into the field, factor and value controls and swaps
    // Add for Modify OK.
    dialog->findChild<QAction *>(QStringLiteral("mnuModifyField"))->trigger();
    EXPECT_TRUE(dialog->IsModifying());
    EXPECT_FALSE(add->isVisible());
    EXPECT_TRUE(modifyOk->isVisible());
    EXPECT_EQ(dialog->cbxField()->currentText(), kGoodsCode);
    EXPECT_EQ(dialog->cbxFactor()->currentText(), QStringLiteral("等于"));
    EXPECT_EQ(dialog->editValue()->text(), QStringLiteral("6901"));

    dialog->cbxFactor()->setCurrentIndex(dialog->cbxFactor()->findText(QStringLiteral("不等于")));
    dialog->editValue()->setText(QStringLiteral("6902"));
    // Modify OK writes the controls back into the same row and returns to add mode.
    modifyOk->click();
    EXPECT_EQ(rowsOf(*dialog), QStringList{QStringLiteral("商品|编码/不等于/6902/")});
    EXPECT_TRUE(add->isVisible());

    dialog->findChild<QAction *>(QStringLiteral("mnuModifyField"))->trigger();
    dialog->editValue()->setText(QStringLiteral("7000"));
    // Cancel leaves the row as it was and drops the 7000 typed in.
    dialog->findChild<QPushButton *>(QStringLiteral("btnModifyCancel"))->click();
    EXPECT_EQ(rowsOf(*dialog), QStringList{QStringLiteral("商品|编码/不等于/6902/")});
    EXPECT_TRUE(add->isVisible());
}

TEST_F(Builder, DeletesInPairsUnlessAnsweredNo)
{
    // Expressions sit at 0, 2 and 4, with relations at 1 and 3.
    const ConditionItems five = {
        ConditionItem::expression(kGoodsCode, QStringLiteral("等于"), QStringLiteral("1")),
        ConditionItem::relation(RelationAnd()),
        ConditionItem::expression(kGoodsCode, QStringLiteral("等于"), QStringLiteral("2")),
        ConditionItem::relation(RelationOr()),
        ConditionItem::expression(kGoodsCode, QStringLiteral("等于"), QStringLiteral("3"))};
    const struct {
        int selected;
        Qt::Key answer;
        const char *question;
        // Deleting expression 2 also removes the relation before it. Deleting expression 0 removes
        // the relation after it. Deleting relation 3 removes the expression after it.
        QStringList values; // the values left, relations as their words
    } cases[] = {
        {2, Qt::Key_Return, "您确认删除该逻辑表达式吗？", {"1", "或者", "3"}}, // with the relation before it
        {0, Qt::Key_Escape, "您确认删除该逻辑表达式吗？", {"2", "或者", "3"}},
        {3, Qt::Key_Return, "删除该逻辑关系，将同时删除与之关联的逻辑表达式。\n您确认继续吗？", {"1", "并且", "2"}},
        {4, Qt::Key_N, "您确认删除该逻辑表达式吗？", {"1", "并且", "2", "或者", "3"}},
    };
    for (const auto &c : cases) {
        auto dialog = make(ConditionMode::Query, five);
        dialog->SelectIndex(c.selected);
        messages.clear();
        // The No case clicks the message's No button instead of pressing a key. This is the only
        // case where nothing is removed, since the Escape case above still deletes.
        if (c.answer == Qt::Key_N) {
            whenModalShows([this](QWidget *w) {
                messages << w->findChild<QLabel *>(QStringLiteral("Message"))->text();
                w->findChild<QPushButton *>(QStringLiteral("No"))->click();
            });
        } else {
            expectMessage(c.answer);
        }
        dialog->findChild<QAction *>(QStringLiteral("mnuDelField"))->trigger();
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.question)}) << c.selected;
        QStringList left;
        for (const ConditionItem &item : dialog->Items())
            left << (item.isRelation() ? item.Relation : item.Value);
        EXPECT_EQ(left, c.values) << c.selected;
    }
    // A single expression has no relation next to it, so deleting it empties the list.
    auto only = make(ConditionMode::Query, {five.front()});
    only->SelectIndex(0);
    expectMessage();
    only->findChild<QAction *>(QStringLiteral("mnuDelField"))->trigger();
    EXPECT_TRUE(only->Items().isEmpty());
}

TEST_F(Builder, MenuFollowsTheSelectionAndSetsRelations)
{
    auto dialog = make(ConditionMode::Query,
                       {ConditionItem::expression(kGoodsCode, QStringLiteral("等于"), QStringLiteral("1")),
                        ConditionItem::relation(RelationAnd()),
                        ConditionItem::expression(kGoodsCode, QStringLiteral("等于"), QStringLiteral("2"))});
    auto *modifyField = dialog->findChild<QAction *>(QStringLiteral("mnuModifyField"));
    auto *modifyLogic = dialog->findChild<QAction *>(QStringLiteral("mnuModifyLogic"));
    dialog->SelectIndex(1);
    // PrepareMenu sets the actions' enabled states for the current selection, as they would be
    // before the popup shows.
    dialog->PrepareMenu();
    // A selected relation enables Modify Logic and disables Modify Field; a selected expression
    // does the opposite.
    EXPECT_TRUE(modifyLogic->isEnabled());
    EXPECT_FALSE(modifyField->isEnabled());
    dialog->findChild<QAction *>(QStringLiteral("mnuLogicOR"))->trigger();
    EXPECT_EQ(dialog->Items().at(1).Relation, QStringLiteral("或者"));
    dialog->SelectIndex(2);
    dialog->PrepareMenu();
    EXPECT_FALSE(modifyLogic->isEnabled());
    EXPECT_TRUE(modifyField->isEnabled());
    // A relation set on an expression is refused.
    expectMessage();
    // Setting a relation while an expression is selected raises one message and leaves the item
    // without a relation.
    dialog->findChild<QAction *>(QStringLiteral("mnuLogicAND"))->trigger();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(dialog->Items().at(2).Relation, QString());
}

TEST_F(Builder, ClearHelpEscapeAndTestBox)
{
    auto dialog = make(ConditionMode::Query,
                       {ConditionItem::expression(kGoodsCode, QStringLiteral("等于"), QStringLiteral("O'Neil"))});
    QString shown;
    whenModalShows([&shown](QWidget *w) {
        auto *form = qobject_cast<TFlatInputForm *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("测试信息"));
        shown = form->editor()->text();
    });
    // Alt+F2 opens the test box showing the condition text generated from the current list.
    QTest::keyClick(dialog.get(), Qt::Key_F2, Qt::AltModifier);
    EXPECT_EQ(shown, QStringLiteral("( f_spbm = 'O''Neil' )")); // the quote doubled

    expectMessage();
    dialog->findChild<QPushButton *>(QStringLiteral("btnHelp"))->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("字段名称值的要求:\n编码按左匹配")});

    dialog->findChild<QPushButton *>(QStringLiteral("btnClearLogic"))->click();
    EXPECT_TRUE(dialog->Items().isEmpty());
    EXPECT_EQ(dialog->lvwLogic()->topLevelItemCount(), 0);

    // Escape in a control rejects the whole dialog.
    QTest::keyClick(dialog->cbxFactor(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(Builder, OkWithAnUnwritableListShowsWhyAndStaysOpen)
{
    // A caption no field carries any more falls back to the first field; with
    // a numeric first field the kept text value cannot be written.
    auto dialog = make(ConditionMode::Query,
                       {ConditionItem::expression(QStringLiteral("旧字段"), QStringLiteral("等于"), QStringLiteral("奶"))});
    // The new fields no longer carry 旧字段, so the kept item falls back to the numeric f_dnxh, and 奶
    // cannot be written for it.
    dialog->SetFields({{QStringLiteral("f_dnxh"), kSerial, false, 0, true}});
    expectMessage();
    dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("该字段是数值字段，只能输入数字（例如 12 或 -3.5）。")});
    EXPECT_TRUE(dialog->isVisible());

    // With an empty list OK gives an empty condition.
    dialog->findChild<QPushButton *>(QStringLiteral("btnClearLogic"))->click();
    dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->GeneratedText(), QString());
}

TEST_F(Builder, FilterModeHandsOverTheLastPartialMismatch)
{
    auto dialog = make(ConditionMode::Filter,
                       {ConditionItem::expression(kGoodsName, QStringLiteral("部分不等于"), QStringLiteral("奶")),
                        ConditionItem::relation(RelationAnd()),
                        ConditionItem::expression(kGoodsCode, QStringLiteral("部分不等于"), QStringLiteral("69"))});
    dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    // In filter mode each 部分不等于 expression is written as a fixed placeholder comparison instead of
    // a LIKE.
    EXPECT_EQ(dialog->GeneratedText(),
              QStringLiteral("( f_spmc<>'temp@temp@temp' ) And ( f_spbm<>'temp@temp@temp' )"));
    // Only the last such expression's LIKE and field are handed over separately.
    EXPECT_EQ(dialog->MismatchProbe(), QStringLiteral("f_spbm LIKE '%69%'"));
    EXPECT_EQ(dialog->MismatchField(), QStringLiteral("f_spbm"));
}

namespace {

// The pixels of `button` that change clearly (by more than a faint shade)
// when it takes the keyboard focus.
int pixelsMarkedByFocus(TFlatButton *button)
{
    // One image without focus and one with it. A pixel counts when its channel differences add up
    // to more than 120; for example 255 against 200 in every channel gives 165 and counts.
    button->clearFocus();
    const QImage plain = button->grab().toImage();
    button->setFocus(Qt::TabFocusReason);
    const QImage focused = button->grab().toImage();
    int marked = 0;
    // The loops use the smaller size, in case the two grabs differ in size.
    for (int y = 0; y < std::min(plain.height(), focused.height()); ++y) {
        for (int x = 0; x < std::min(plain.width(), focused.width()); ++x) {
            const QColor a = plain.pixelColor(x, y);
            const QColor b = focused.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 120)
                ++marked;
        }
    }
    return marked;
}

} // namespace

// A keyboard user sees which button has the focus, and Enter presses it.
TEST_F(Builder, FocusedButtonShowsItAndTakesEnter)
{
    auto dialog = make(ConditionMode::Query,
                       {ConditionItem::expression(kGoodsCode, QStringLiteral("等于"), QStringLiteral("69"))});
    // The dialog is made the active window so that setFocus on its buttons takes effect.
    QApplication::setActiveWindow(dialog.get());
    int checked = 0;
    for (TFlatButton *button : dialog->findChildren<TFlatButton *>()) {
        if (!button->isVisible())
            continue;
        ++checked;
        // At least half the button's width in pixels must change clearly when it takes focus.
        EXPECT_GE(pixelsMarkedByFocus(button), button->width() / 2)
            << button->objectName().toStdString() << " shows no clear focus mark";
        // The helper leaves the focus on the button it measured.
        EXPECT_TRUE(button->hasFocus()) << button->objectName().toStdString();
    }
    // The two modify buttons are hidden in add mode, which leaves five visible buttons.
    EXPECT_EQ(checked, 5) << "加入, 清空, 查询, 帮助 and 退出";

    auto *clear = dialog->findChild<TFlatButton *>(QStringLiteral("btnClearLogic"));
    clear->setFocus(Qt::TabFocusReason);
    // Return on the focused clear button empties the list without closing the dialog.
    QTest::keyClick(clear, Qt::Key_Return);
    EXPECT_TRUE(dialog->Items().isEmpty()) << "Enter on the focused 清  空 empties the list";
    EXPECT_TRUE(dialog->isVisible());

    auto *exit = dialog->findChild<TFlatButton *>(QStringLiteral("btnExit"));
    exit->setFocus(Qt::TabFocusReason);
    // Return on the focused exit button rejects the dialog.
    QTest::keyClick(exit, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible()) << "Enter on the focused 退  出 closes";
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}
