// The column grid driven offscreen: column layout in the INI file, hiding and
// showing columns, arrow keys over hidden columns, MoveToEditableCol,
// AppendRow with the footer, what the grid asks its policy, the in-place and
// drop-down editors.
#include "common/SettingsStore.h"
#include "common/global.h"
#include "support/TempDir.h"
#include "ui/AdvCGrid.h"
#include "ui/UnitChooseFields.h"
#include "AdvCGridTestPolicy.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

// Every layout test reads and writes this file and section inside the fixture's temporary
// directory, so no test touches a real INI file.
const QString kIni = QStringLiteral("Halvanepos.ini");
const QString kSection = QStringLiteral("GBackSetInputthsp");

// A returnable-goods page grid: header row, 30 data rows, footer; the
// operation column is read-only and tagged -5.
struct PageGrid : ::testing::Test {
    // SetUp builds the whole grid. HiddenInChooserStoresZeroAndComesBackWithDesignState calls it a
    // second time to act as a restart: grid and policy are replaced, but dir and settings stay, so
    // the INI written before survives.
    void SetUp() override
    {
        // Assigning a fresh TestPolicy clears the selections, combos and overrides recorded
        // before. A second SetUp in the same test therefore starts with an empty log, while the
        // grid keeps pointing at the same policy object.
        policy = TestPolicy();
        grid = std::make_unique<TAdvColumnGrid>();
        grid->SetPolicy(&policy);
        // The fourth header carries bold tags. The saved key, the chooser text and the model's
        // header data all leave the tags out, but Cells(3, 0) still returns them.
        const QStringList headers = {QStringLiteral("部门类型"), QStringLiteral("部门编码"), QStringLiteral("部门名称"),
                                     QStringLiteral("<b>商品编码</b>"), QStringLiteral("商品名称"),
                                     QStringLiteral("操作")};
        // Design widths, one per column. They stay in place when no INI file exists, and a column
        // hidden at run time comes back to its width.
        const int widths[] = {58, 70, 100, 90, 140, 40};
        for (int c = 0; c < headers.size(); ++c) {
            TGridColumnItem *item = grid->Columns().Add();
            item->SetHeader(headers[c]);
            item->SetWidth(widths[c]);
        }
        // The combo items turn column 0 into the drop-down column. Column 2 is read-only by
        // design. The -5 tag keeps column 5 out of the chooser.
        grid->Columns()[0]->SetComboItems({QStringLiteral("分类"), QStringLiteral("具体"), QStringLiteral("所有")});
        grid->Columns()[2]->SetReadOnly(true);
        grid->Columns()[5]->SetTag(-5);
        grid->Columns()[5]->SetReadOnly(true);
        grid->SetFloatingFooterVisible(true);
        // 32 rows give header row 0, data rows 1..30 and footer row 31, which the row tests below
        // rely on.
        grid->SetRowCount(32);
        // The grid must be shown and focused for key clicks, mouse clicks and geometry to work
        // offscreen.
        grid->resize(600, 300);
        grid->show();
        grid->setFocus();
    }

    QString stored(const QString &key) const
    {
        // "<missing>" is the default, so an absent key shows up as a distinct value rather than an
        // empty string.
        return ReadIniString(kIni, kSection, key, QStringLiteral("<missing>"), dir.path());
    }
    // store seeds raw values, including malformed ones, before load reads them.
    void store(const QString &key, const QString &value) const { WriteIniString(kIni, kSection, key, value, dir.path()); }
    // Stored values have the form "visible,width", e.g. "1,58" for a shown column 58 pixels wide
    // and "0,0" for a hidden one.
    void load() { grid->LoadColumnLayout(settings, kIni, kSection, dir.path()); }
    void save() { grid->SaveColumnLayout(settings, kIni, kSection, dir.path()); }

    // Ticks the chooser's items for the given columns and confirms.
    void choose(const std::vector<std::pair<int, bool>> &ticks)
    {
        // Each chooser item carries its column index under Qt::UserRole, which is how the loop
        // finds the item for a column. Unmentioned items keep the state the chooser gave them.
        TFrmChooseFields chooser(grid.get(), settings);
        chooser.show();
        QListWidget *list = chooser.ltvChoose();
        for (const auto &[col, on] : ticks)
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->data(Qt::UserRole).toInt() == col)
                    list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        // Only btnokClick applies the ticks to the grid.
        chooser.btnokClick();
    }

    // The first QLineEdit under the viewport is the in-place text editor once ShowInplaceEdit has
    // opened it.
    QLineEdit *lineEditor() const { return grid->viewport()->findChild<QLineEdit *>(); }

    // Member order matters: dir is built before settings, which takes its path. grid is declared
    // after policy, so it is destroyed first, while the policy it points to is still alive.
    TempDir dir;
    IniSettingsStore settings{dir.path()};
    TestPolicy policy;
    std::unique_ptr<TAdvColumnGrid> grid;
};

} // namespace

TEST_F(PageGrid, NoIniFileKeepsDesignAndSavingWritesVisibleWidths)
{
    // With no INI file, load changes nothing: every column stays visible at its design width.
    load();
    for (int c = 0; c < grid->ColCount(); ++c)
        EXPECT_TRUE(grid->Columns()[c]->Visible()) << c;
    EXPECT_EQ(grid->Columns()[4]->Width(), 140);
    // save writes every column, the tagged one too, keyed by its header text.
    save();
    EXPECT_EQ(stored(QStringLiteral("部门类型")), QStringLiteral("1,58"));
    EXPECT_EQ(stored(QStringLiteral("商品编码")), QStringLiteral("1,90")); // key without the tags
    EXPECT_EQ(stored(QStringLiteral("操作")), QStringLiteral("1,40"));
}

TEST_F(PageGrid, HiddenInChooserStoresZeroAndComesBackWithDesignState)
{
    // Hiding through the chooser sets the column's width and its header section to 0, and save
    // stores "0,0".
    choose({{1, false}, {2, false}});
    EXPECT_FALSE(grid->Columns()[1]->Visible());
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(1), 0);
    save();
    EXPECT_EQ(stored(QStringLiteral("部门编码")), QStringLiteral("0,0"));
    EXPECT_EQ(stored(QStringLiteral("部门名称")), QStringLiteral("0,0"));

    // The next start: a fresh design grid reads the layout.
    SetUp();
    // The fresh grid reads the "0,0" entries written before the restart.
    load();
    TGridColumnItem *code = grid->Columns()[1];
    TGridColumnItem *name = grid->Columns()[2];
    EXPECT_FALSE(code->Visible());
    // While hidden, a column counts as read-only, and so does each of its cells; note that
    // ReadOnlyCell takes the column first, then the row.
    EXPECT_TRUE(code->ReadOnly());
    EXPECT_TRUE(grid->ReadOnlyCell(1, 5));
    EXPECT_EQ(code->Width(), 0);

    choose({{1, true}, {2, true}});
    // Showing the column restores its design width of 70 and makes it editable again.
    EXPECT_EQ(code->Width(), 70);
    EXPECT_FALSE(code->ReadOnly());
    EXPECT_FALSE(grid->ReadOnlyCell(1, 5));
    EXPECT_EQ(name->Width(), 100);
    // Column 2 is shown again but stays read-only, because read-only is its design state, not a
    // result of being hidden.
    EXPECT_TRUE(name->ReadOnly()); // read-only in the design
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(1), 70);
}

TEST_F(PageGrid, ZeroWidthColumnWithoutMemoryComesBackAt64)
{
    // A width of 0 set before hiding leaves SavedWidth at 0, so there is no remembered width to
    // return to.
    grid->Columns()[3]->SetWidth(0);
    grid->Columns()[3]->SetVisible(false);
    EXPECT_EQ(grid->Columns()[3]->SavedWidth(), 0);
    grid->Columns()[3]->SetVisible(true);
    // With no remembered width, showing the column gives it 64 pixels.
    EXPECT_EQ(grid->Columns()[3]->Width(), 64);
}

TEST_F(PageGrid, ColumnHiddenInDesignStaysHidden)
{
    // A column hidden in the design wins over a stored "1,200": it stays hidden at width 0, and
    // its saved width remains the design width 140, not the stored 200.
    grid->Columns()[4]->SetVisible(false);
    store(QStringLiteral("商品名称"), QStringLiteral("1,200"));
    load();
    EXPECT_FALSE(grid->Columns()[4]->Visible());
    EXPECT_EQ(grid->Columns()[4]->Width(), 0);
    EXPECT_EQ(grid->Columns()[4]->SavedWidth(), 140);
}

TEST_F(PageGrid, TaggedColumnsStayOutOfTheChooserAndKeepTheirState)
{
    TFrmChooseFields chooser(grid.get(), settings);
    chooser.show();
    QListWidget *list = chooser.ltvChoose();
    // Six columns minus the tagged column 5 leave five items.
    ASSERT_EQ(list->count(), 5);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_NE(list->item(i)->data(Qt::UserRole).toInt(), 5);
    // The item text is the header without its bold tags.
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("商品编码"));
    // btnnoClick unticks every item; OK then hides columns 0..4, while the untagged column 5 keeps
    // its visibility and width 40.
    chooser.btnnoClick();
    chooser.btnokClick();
    for (int c = 0; c < 5; ++c)
        EXPECT_FALSE(grid->Columns()[c]->Visible()) << c;
    EXPECT_TRUE(grid->Columns()[5]->Visible());
    EXPECT_EQ(grid->Columns()[5]->Width(), 40);
}

TEST_F(PageGrid, ChooserCancelAndSelectAll)
{
    grid->Columns()[1]->SetVisible(false);
    TFrmChooseFields chooser(grid.get(), settings);
    chooser.show();
    // The chooser opens with each item ticked according to its column's current visibility.
    EXPECT_EQ(chooser.ltvChoose()->item(1)->checkState(), Qt::Unchecked);
    chooser.btnAllClick();
    // Cancel drops the select-all, so column 1 stays hidden.
    chooser.findChild<QPushButton *>(QStringLiteral("btncancel"))->click();
    EXPECT_FALSE(grid->Columns()[1]->Visible());
    // The same dialog can be shown again; this time select-all followed by OK shows column 1.
    chooser.show();
    chooser.btnAllClick();
    chooser.findChild<QPushButton *>(QStringLiteral("btnok"))->click();
    EXPECT_TRUE(grid->Columns()[1]->Visible());
}

TEST_F(PageGrid, WidthTextThatIsNoNumberAndValueWithoutComma)
{
    // "1,abc" has no usable width, so the column stays visible at its design width of 70.
    store(QStringLiteral("部门编码"), QStringLiteral("1,abc"));
    // A value without a comma hides the column.
    store(QStringLiteral("部门名称"), QStringLiteral("1"));
    store(QStringLiteral("商品名称"), QStringLiteral("1,75"));
    load();
    EXPECT_TRUE(grid->Columns()[1]->Visible());
    EXPECT_EQ(grid->Columns()[1]->Width(), 70);
    EXPECT_FALSE(grid->Columns()[2]->Visible());
    EXPECT_EQ(grid->Columns()[2]->Width(), 0); // a hidden column keeps width 0
    // The valid "1,75" reaches both the column and its header section.
    EXPECT_EQ(grid->Columns()[4]->Width(), 75);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(4), 75);
}

TEST_F(PageGrid, EmptyHeaderIsSavedUnder12345)
{
    // With an empty header, the column is saved under the key "12345".
    grid->Columns()[4]->SetHeader(QString());
    save();
    EXPECT_EQ(stored(QStringLiteral("12345")), QStringLiteral("1,140"));
}

TEST_F(PageGrid, TwoHeaderRowsMakeTheKey)
{
    // With two fixed rows, the key joins the texts of both header rows with "|".
    grid->SetFixedRows(2);
    grid->SetCells(3, 1, QStringLiteral("条码"));
    grid->SetCells(4, 1, QStringLiteral("商品名称"));
    save();
    EXPECT_EQ(stored(QStringLiteral("商品编码|条码")), QStringLiteral("1,90"));
    // A second-row text equal to the header is not repeated, so the key stays "商品名称".
    EXPECT_EQ(stored(QStringLiteral("商品名称")), QStringLiteral("1,140"));
    TFrmChooseFields chooser(grid.get(), settings);
    chooser.show();
    // The chooser shows the same joined text as the saved key.
    EXPECT_EQ(chooser.ltvChoose()->item(3)->text(), QStringLiteral("商品编码|条码"));
    EXPECT_EQ(chooser.ltvChoose()->item(4)->text(), QStringLiteral("商品名称"));
}

TEST_F(PageGrid, RightNextToHiddenLastColumnBouncesBack)
{
    grid->Columns()[5]->SetVisible(false);
    ASSERT_TRUE(grid->FocusCell(4, 1));
    // The log is cleared so that only the selections asked for by the key click are counted.
    policy.selections.clear();
    QTest::keyClick(grid.get(), Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 4);
    // The grid first asks to select hidden column 5; with nothing visible to its right, it asks
    // for column 4 again. Both requests reach the policy in that order.
    EXPECT_EQ(policy.selectedCols(), (std::vector<int>{5, 4}));
}

TEST_F(PageGrid, LeftAcrossHiddenColumnLandsOnTheNextVisible)
{
    grid->Columns()[2]->SetVisible(false);
    grid->Columns()[3]->SetVisible(false);
    ASSERT_TRUE(grid->FocusCell(4, 1));
    // Left from column 4 passes hidden columns 3 and 2 and lands on column 1; Right passes them
    // again back to column 4.
    QTest::keyClick(grid.get(), Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 1);
    QTest::keyClick(grid.get(), Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 4);
}

TEST_F(PageGrid, HiddenFirstColumnBouncesRightAndAllHiddenStops)
{
    grid->Columns()[0]->SetVisible(false);
    ASSERT_TRUE(grid->FocusCell(1, 1));
    // Column 0 is hidden and nothing lies to its left, so the cursor bounces back to column 1.
    QTest::keyClick(grid.get(), Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 1);
    for (int c = 0; c < grid->ColCount(); ++c)
        grid->Columns()[c]->SetVisible(false);
    // With every column hidden, the key must still return instead of searching forever; the test
    // pins where the cursor ends.
    QTest::keyClick(grid.get(), Qt::Key_Right); // must return
    EXPECT_EQ(grid->Col(), 2);
}

TEST_F(PageGrid, SkippingStopsWhenTheSelectionIsRefused)
{
    grid->Columns()[1]->SetVisible(false);
    ASSERT_TRUE(grid->FocusCell(1, 1));
    // The policy refuses every cell, so the first refused step ends the skip and no further column
    // is tried.
    policy.select = [](int, int) { return false; };
    QTest::keyClick(grid.get(), Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(PageGrid, MoveToEditableColFallsBackToTheColumnCurrentAtTheCall)
{
    // FocusCell takes the column first: the cursor is on column 1, row 3.
    ASSERT_TRUE(grid->FocusCell(1, 3));
    policy.selections.clear();
    grid->Columns()[3]->SetReadOnly(true);
    grid->Columns()[4]->SetReadOnly(true);
    // MoveToEditableCol(3) asks the policy for columns 3, 4 and 5 in turn. All three are
    // read-only, so it falls back to column 1, the column current at the call; selectedCols
    // records {3, 4, 5, 1}.
    grid->MoveToEditableCol(3);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 3); // never another row
    EXPECT_EQ(policy.selectedCols(), (std::vector<int>{3, 4, 5, 1}));
    grid->MoveToEditableCol(2); // read-only, so on to column 3... all read-only up to the end
    EXPECT_EQ(grid->Col(), 1);
    grid->Columns()[4]->SetReadOnly(false);
    // Column 2 is read-only, so the scan moves on; column 3 is still read-only and column 4 is now
    // editable, so the cursor lands on 4.
    grid->MoveToEditableCol(2);
    EXPECT_EQ(grid->Col(), 4);
}

TEST_F(PageGrid, AppendRowInsertsAboveTheFooterWithReadOnlyCellsMarked)
{
    grid->SetCells(1, 31, QStringLiteral("合计:30条"));
    grid->SetCells(1, 30, QStringLiteral("last"));
    // The new row goes in at index 31, above the footer, which moves to row 32; "last" stays on
    // row 30.
    grid->AppendRow();
    EXPECT_EQ(grid->RowCount(), 33);
    EXPECT_EQ(grid->Cells(1, 32), QStringLiteral("合计:30条"));
    EXPECT_EQ(grid->Cells(1, 30), QStringLiteral("last"));
    EXPECT_TRUE(grid->Cells(1, 31).isEmpty());
    // The new row's cells in read-only columns 2 and 5 are marked read-only; its cell in column 1
    // is not.
    EXPECT_TRUE(grid->ReadOnlyCell(2, 31));
    EXPECT_TRUE(grid->ReadOnlyCell(5, 31));
    EXPECT_FALSE(grid->ReadOnlyCell(1, 31));
    ASSERT_TRUE(grid->FocusCell(2, 31));
    // ShowInplaceEdit returns false on a read-only cell and true on an editable one.
    EXPECT_FALSE(grid->ShowInplaceEdit());
    ASSERT_TRUE(grid->FocusCell(1, 31));
    EXPECT_TRUE(grid->ShowInplaceEdit());
    // The footer is never current.
    EXPECT_FALSE(grid->FocusCell(1, 32));
}

TEST_F(PageGrid, BulkUpdateTellsTheViewOnceAndAppendedRowsKeepTheirMarks)
{
    // The spy counts every dataChanged signal from the model, so the count shows how often the
    // view is told about changes.
    QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);
    // Unmarking row 30 column 2 by hand must survive the bulk change below.
    grid->SetReadOnlyCell(2, 30, false); // a cell the form opened stays open
    grid->BeginUpdate();
    // BeginUpdate calls nest; changes are held until the outer EndUpdate.
    grid->BeginUpdate(); // nested
    for (int i = 0; i < 40; ++i) {
        grid->AppendRow();
        // RowCount() - 2 is the row AppendRow just added, directly above the footer.
        grid->SetCells(1, grid->RowCount() - 2, QString::number(i));
    }
    grid->EndUpdate();
    // The inner EndUpdate only closes one level, so nothing is sent yet.
    EXPECT_EQ(changed.count(), 0);
    grid->EndUpdate();
    ASSERT_EQ(changed.count(), 1);
    // changed.at(0) holds the arguments of the single signal: top-left and bottom-right index.
    const QModelIndex topLeft = changed.at(0).at(0).value<QModelIndex>();
    const QModelIndex bottomRight = changed.at(0).at(1).value<QModelIndex>();
    EXPECT_EQ(topLeft.row(), 0);
    // The range is compared with the model's own row count: the single signal covers every model
    // row, from 0 to the last.
    EXPECT_EQ(bottomRight.row(), grid->model()->rowCount() - 1);
    EXPECT_EQ(grid->Cells(1, grid->RowCount() - 2), QStringLiteral("39"));
    EXPECT_TRUE(grid->ReadOnlyCell(2, grid->RowCount() - 2));
    EXPECT_FALSE(grid->ReadOnlyCell(2, 30));
    // Outside a bulk change every text is told at once; nothing is told twice.
    grid->SetCells(1, 1, QStringLiteral("x"));
    // Outside a bulk change, each SetCells sends exactly one signal.
    EXPECT_EQ(changed.count(), 2);
    grid->EndUpdate(); // unbalanced: ignored
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(PageGrid, CellsReadOnlyByMarkOrRefusedByTheFormAreNotEdited)
{
    // SetReadOnlyCell marks a single cell read-only, independent of its column.
    grid->SetReadOnlyCell(1, 2, true);
    ASSERT_TRUE(grid->FocusCell(1, 2));
    EXPECT_FALSE(grid->ShowInplaceEdit());
    // The policy now refuses edits in column 3.
    policy.edit = [](int col, int) { return col != 3; };
    ASSERT_TRUE(grid->FocusCell(3, 2));
    EXPECT_FALSE(grid->ShowInplaceEdit());
    grid->SetCells(3, 9, QStringLiteral("a"));
    // Row 9 holds "a"; the letter key neither opens an editor nor moves the cursor to the cell
    // whose text starts with it.
    QTest::keyClick(grid.get(), Qt::Key_A);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Col(), 3); // no jump to a cell by its text
    EXPECT_EQ(grid->Row(), 2);
    ASSERT_TRUE(grid->FocusCell(4, 2));
    EXPECT_TRUE(grid->ShowInplaceEdit());
}

TEST_F(PageGrid, TypedTextReachesTheCellAtOnceAndEscapeRestoresIt)
{
    grid->SetCells(3, 1, QStringLiteral("old"));
    ASSERT_TRUE(grid->FocusCell(3, 1));
    ASSERT_TRUE(grid->ShowInplaceEdit());
    QLineEdit *edit = lineEditor();
    ASSERT_NE(edit, nullptr);
    // selectAll makes the typed text replace "old" instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("690"));
    // Each key writes into the cell at once, while the editor is still open.
    EXPECT_EQ(grid->Cells(3, 1), QStringLiteral("690"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(grid->EditorMode());
    // Escape closes the editor and puts back the text the cell had when editing began.
    EXPECT_EQ(grid->Cells(3, 1), QStringLiteral("old"));
}

TEST_F(PageGrid, EnterAdvancesOnlyWhileAdvanceOnEnterIsOn)
{
    ASSERT_TRUE(grid->FocusCell(3, 1));
    // With advance-on-enter on, which is how the grid starts, Return moves from column 3 to column
    // 4.
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_EQ(grid->Col(), 4);
    grid->SetAdvanceOnEnter(false);
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_EQ(grid->Col(), 4);
    EXPECT_TRUE(grid->EditorMode()); // Enter opens the editor instead
    grid->SetAdvanceOnEnter(true);
    // Enter in the editor closes it and advances. Column 5 is read-only, so the cursor wraps to
    // column 0 of the next row.
    QTest::keyClick(lineEditor(), Qt::Key_Return);
    EXPECT_FALSE(grid->EditorMode());
    // The read-only operation column is passed: on to the next row.
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_EQ(grid->Row(), 2);
    ASSERT_TRUE(grid->FocusCell(5, 2)); // standing on the read-only column
    // The same wrap happens when Enter is pressed while standing on the read-only column itself.
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_EQ(grid->Row(), 3);
}

TEST_F(PageGrid, KeyDownSeesEditorKeysFirstAndCanConsumeThem)
{
    int enters = 0;
    // The keys hook sees editor key presses before the grid acts on them; returning true consumes
    // the key, returning false lets the grid go on.
    policy.keys = [&](int key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Return)
            return false;
        ++enters;
        return true;
    };
    ASSERT_TRUE(grid->FocusCell(3, 1));
    ASSERT_TRUE(grid->ShowInplaceEdit());
    QTest::keyClick(lineEditor(), Qt::Key_Return);
    EXPECT_EQ(enters, 1);
    // The consumed Return neither moves the cursor nor closes the editor.
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_TRUE(grid->EditorMode());
}

TEST_F(PageGrid, CursorWalkEditorLetsArrowsLeaveTheEditor)
{
    ASSERT_TRUE(grid->FocusCell(3, 1));
    ASSERT_TRUE(grid->ShowInplaceEdit());
    QTest::keyClicks(lineEditor(), QStringLiteral("12"));
    // By default an arrow in the editor only moves the caret.
    QTest::keyClick(lineEditor(), Qt::Key_Left); // moves the caret only
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_TRUE(grid->EditorMode());
    grid->SetCursorWalkEditor(true);
    // With cursor walk on, Left leaves the editor and moves to column 2, and the typed "12" is
    // kept in column 3.
    QTest::keyClick(lineEditor(), Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Cells(3, 1), QStringLiteral("12"));
}

TEST_F(PageGrid, RefusedSelectionKeepsTheCursorForKeysAndClicks)
{
    ASSERT_TRUE(grid->FocusCell(1, 1));
    // The policy allows only row 1.
    policy.select = [](int, int row) { return row == 1; };
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 1);
    // Model row 3 is grid row 4, because the header row is not part of the model.
    const QRect cell = grid->visualRect(grid->model()->index(3, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(grid->Row(), 1);
    QTest::keyClick(grid.get(), Qt::Key_Right);
    // Sideways moves within row 1 are still allowed, so Right reaches column 2.
    EXPECT_EQ(grid->Col(), 2);
}

TEST_F(PageGrid, DownStopsAboveTheFooter)
{
    ASSERT_TRUE(grid->FocusCell(1, 30));
    // Row 30 is the last data row; neither Down nor Ctrl+End moves the cursor onto the footer.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 30);
    QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->Row(), 30);
}

TEST_F(PageGrid, DropDownEditorWritesTheCellAndReportsTheEntry)
{
    std::vector<std::pair<int, int>> edited;
    // Each CellEdited emission is recorded as a (column, row) pair, so the test can check how
    // often it fires.
    QObject::connect(grid.get(), &TAdvColumnGrid::CellEdited, [&](int col, int row) { edited.emplace_back(col, row); });
    ASSERT_TRUE(grid->FocusCell(0, 4));
    ASSERT_TRUE(grid->ShowInplaceEdit());
    auto *combo = grid->viewport()->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    // The drop-down column's editor is a non-editable QComboBox with the three design items.
    EXPECT_FALSE(combo->isEditable());
    // Emitting activated(2) acts as picking the third entry.
    combo->activated(2);
    EXPECT_EQ(grid->Cells(0, 4), QStringLiteral("所有"));
    ASSERT_EQ(policy.combos.size(), 1u);
    // The policy receives (column, row, index), i.e. (0, 4, 2).
    EXPECT_EQ(policy.combos[0], std::make_tuple(0, 4, 2));
    EXPECT_EQ(edited, (std::vector<std::pair<int, int>>{{0, 4}}));
    // Inside the combo, Down moves the grid cursor to row 5 and leaves the cell's entry as it was.
    QTest::keyClick(combo, Qt::Key_Down); // moves the cursor, not the entry
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(grid->Cells(0, 4), QStringLiteral("所有"));
}

TEST_F(PageGrid, FooterStaysLastWhenRowsChange)
{
    grid->SetCells(0, 31, QStringLiteral("footer"));
    // Shrinking to five rows moves the footer text to the new last row, 4.
    grid->SetRowCount(5);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->Cells(0, 4), QStringLiteral("footer"));
    // An insert position past the end still puts the rows above the footer, which ends up on row
    // 6.
    grid->InsertRows(50, 2);
    EXPECT_EQ(grid->Cells(0, 6), QStringLiteral("footer"));
    // Removing more rows than exist removes only the data rows, leaving the header and the footer.
    grid->RemoveRows(1, 100);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("footer"));
}

TEST_F(PageGrid, UserResizeIsCopiedIntoTheColumn)
{
    // Resizing the header section by hand is copied into the column's Width.
    grid->horizontalHeader()->resizeSection(4, 123);
    EXPECT_EQ(grid->Columns()[4]->Width(), 123);
    EXPECT_EQ(grid->Cells(3, 0), QStringLiteral("<b>商品编码</b>"));
    // Cells returns the raw header text with its tags; the model's header data strips them.
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("商品编码"));
}

TEST_F(PageGrid, FooterFloatsAtTheBottomAndTheCurrentRowStaysClearOfIt)
{
    QApplication::processEvents();
    // The floating footer is a child widget named "FloatingFooter", so the test finds it by that
    // name.
    const QWidget *bar = grid->findChild<QWidget *>(QStringLiteral("FloatingFooter"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().bottom(), grid->viewport()->geometry().bottom());
    // The bar is one default row high and sits flush with the bottom of the viewport.
    EXPECT_EQ(bar->height(), grid->DefaultRowHeight());
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(grid.get(), Qt::Key_Down);
    // Forty presses of Down stop on row 30, the last data row.
    ASSERT_EQ(grid->Row(), 30);
    const QRect current = grid->visualRect(grid->currentIndex());
    // Adding viewport()->y() moves the cell's bottom into the grid's coordinates, where the bar's
    // geometry lives; the current row must end above the bar.
    EXPECT_LE(current.bottom() + grid->viewport()->y(), bar->geometry().top() - 1);

    // With few rows the bar sits right below the last data row.
    grid->SetRowCount(4);
    QApplication::processEvents();
    // View row 1 is the grid's row 2, the last data row.
    const int belowLast = grid->rowViewportPosition(1) + grid->rowHeight(1);
    EXPECT_EQ(bar->geometry().top(), belowLast + grid->viewport()->y());
    grid->SetFloatingFooterVisible(false);
    EXPECT_FALSE(bar->isVisible());
}

// A rows model handed to the grid: the grid shows its rows below the header,
// writes typed text into it, adds rows to it, marks the read-only columns of
// the rows it adds, and falls back to its own empty rows when it goes.
TEST_F(PageGrid, ARowsModelIsShownWrittenAndGrownThroughTheGrid)
{
    // In the 4x6 model, rows 0..2 are data and row 3 is the footer text.
    auto rows = std::make_unique<QStandardItemModel>(4, 6); // three data rows and the footer
    rows->setItem(1, 3, new QStandardItem(QStringLiteral("10010001")));
    rows->setItem(3, 0, new QStandardItem(QStringLiteral("合计:3条")));
    // The grid adds its header row, so it has five rows, and model row 1 is grid row 2.
    grid->SetRowsModel(rows.get());
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->Cells(3, 2), QStringLiteral("10010001"));
    EXPECT_EQ(grid->Row(), 1) << "the cursor is on the first data row";

    // SetCells writes through to the model's item.
    grid->SetCells(4, 1, QStringLiteral("可乐"));
    EXPECT_EQ(rows->item(0, 4)->text(), QStringLiteral("可乐"));
    // A change made in the model shows in Cells and in the grid's model at model row 2.
    rows->setData(rows->index(2, 1), QStringLiteral("0201"));
    EXPECT_EQ(grid->Cells(1, 3), QStringLiteral("0201"));
    EXPECT_EQ(grid->model()->data(grid->model()->index(2, 1)).toString(), QStringLiteral("0201"));

    // Typed into the in-place editor, the text lands in the model.
    ASSERT_TRUE(grid->FocusCell(1, 1));
    ASSERT_TRUE(grid->ShowInplaceEdit());
    QLineEdit *edit = lineEditor();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("77"));
    // Each keystroke reaches the model at once.
    EXPECT_EQ(rows->index(0, 1).data().toString(), QStringLiteral("77"));
    QTest::keyClick(edit, Qt::Key_Escape);
    // Escape restores the model cell to its text from before the edit, which was empty.
    EXPECT_EQ(rows->index(0, 1).data().toString(), QString()) << "Escape puts the old text back";

    // The row is inserted into the rows model above the footer: the model grows to five rows and
    // the footer moves to model row 4.
    grid->AppendRow();
    ASSERT_EQ(rows->rowCount(), 5);
    EXPECT_EQ(rows->index(4, 0).data().toString(), QStringLiteral("合计:3条")) << "the footer stays last";
    // The new grid row 4 gets a read-only mark in column 2, a read-only design column; column 1
    // stays editable.
    EXPECT_TRUE(grid->ReadOnlyCell(2, 4)) << "a read-only column marks the row it gains";
    EXPECT_FALSE(grid->ReadOnlyCell(1, 4));
    // Removing model rows directly shrinks the grid: after two data rows go, the former model row
    // 2 shows as grid row 1.
    rows->removeRows(0, 2);
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("0201"));

    // Destroying the model makes the grid fall back to its own rows: the header and an empty
    // footer.
    rows.reset();
    EXPECT_EQ(grid->RowCount(), 2) << "the header and an empty footer";
    EXPECT_EQ(grid->Cells(1, 1), QString());
    // The grid's own rows again take new rows and text.
    grid->AppendRow();
    grid->SetCells(1, 1, QStringLiteral("own"));
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("own"));
}
