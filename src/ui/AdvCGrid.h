// The column grid of the entry form's pages: a string grid whose columns are
// described by a collection of column items, with header rows, an optional
// footer row that stays the last row, per-cell read-only marks, an in-place
// text editor or drop-down list per column, and the module's additions:
// hiding columns, read-only columns, arrow keys that skip hidden columns,
// MoveToEditableCol, AppendRow and the column layout kept in the INI file.
//
// Cells are addressed (column, row) with grid rows counted from 0: rows below
// FixedRows() are header rows, the last row is the footer when the footer
// shows, and the rows between are data rows.
//
// The grid asks its owner through a TAdvColumnGridPolicy before it moves the
// cursor, opens an editor or handles a key, and tells it which entry of a
// drop-down column was picked.
#pragma once

#include "ui/AdvCGridEditors.h"
#include "ui/AdvCGridModel.h"
#include "ui/AdvCGridNavigation.h"
#include "ui/AdvCGridPolicy.h"

#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <memory>
#include <vector>

class GridFooterBar;
class SettingsStore;

// What a column item tells the grid that shows it.
class TGridColumnOwner {
public:
    virtual void columnAdded(int col) = 0;
    virtual void columnHeaderChanged(int col) = 0;
    virtual void columnWidthChanged(int col) = 0;
    virtual void columnReadOnlyChanged(int col) = 0;
    virtual void columnLookChanged(int col) = 0;
    virtual void columnFitChanged(int col) = 0;

protected:
    ~TGridColumnOwner() = default;
};

class TGridColumnItem {
public:
    int Index() const { return m_index; }

    // Column title, shown in header row 0; may hold HTML-like tags.
    QString Header() const { return m_header; }
    void SetHeader(const QString &header);
    // Width in pixels; 0 while the column is hidden.
    int Width() const { return m_width; }
    void SetWidth(int width);
    // A fixed column is never made current by MoveToEditableCol and never edited.
    bool Fixed() const { return m_fixed; }
    void SetFixed(bool fixed);
    // Sets the flag and the read-only mark of every cell of the column.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // The column chooser lists only columns whose tag is 0.
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // Hiding keeps the width and read-only state in SavedWidth/SavedReadOnly
    // for when the column is shown again.
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    int SavedWidth() const { return m_savedWidth; }
    bool SavedReadOnly() const { return m_savedReadOnly; }

    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment);
    // A non-empty list makes the column's in-place editor a drop-down list of
    // these entries (the user can only pick one).
    QStringList ComboItems() const { return m_comboItems; }
    void SetComboItems(const QStringList &items) { m_comboItems = items; }

    // Keeps the column wide enough for its plain header and for `sample`
    // (an 8-digit date for a date column; empty: the header only) in the
    // grid's font. The column is only ever widened: a design width or a
    // stored layout that is wider stays.
    bool FitsContent() const { return m_fitContent; }
    QString ContentSample() const { return m_contentSample; }
    void SetMinimumContent(const QString &sample = QString());

private:
    friend class TGridColumnCollection; // creates the items
    TGridColumnItem(TGridColumnOwner *owner, int index) : m_owner(owner), m_index(index) {}

    TGridColumnOwner *m_owner;
    int m_index;
    QString m_header;
    int m_width = 64;
    bool m_fixed = false;
    bool m_readOnly = false;
    int m_tag = 0;
    bool m_visible = true;
    int m_savedWidth = 0;
    bool m_savedReadOnly = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QStringList m_comboItems;
    bool m_fitContent = false;
    QString m_contentSample;
};

class TGridColumnCollection {
public:
    explicit TGridColumnCollection(TGridColumnOwner *owner) : m_owner(owner) {}

    int Count() const { return int(m_items.size()); }
    TGridColumnItem *Items(int index) const;
    TGridColumnItem *operator[](int index) const { return Items(index); }
    // Adds a column at the right end of the grid.
    TGridColumnItem *Add();

private:
    TGridColumnOwner *m_owner;
    std::vector<std::unique_ptr<TGridColumnItem>> m_items;
};

class TAdvColumnGrid : public QTableView, private TGridColumnOwner, private GridEditorHost {
    Q_OBJECT
public:
    explicit TAdvColumnGrid(QWidget *parent = nullptr);
    ~TAdvColumnGrid() override;

    TGridColumnCollection &Columns() { return m_columns; }
    const TGridColumnCollection &Columns() const { return m_columns; }
    int ColCount() const { return m_columns.Count(); }

    // The owner's rules; null restores the defaults, which allow everything.
    // The grid does not own the policy.
    void SetPolicy(TAdvColumnGridPolicy *policy) { m_policy = policy; }
    TAdvColumnGridPolicy *Policy() const { return m_policy; }

    // The data rows and the footer come from `rows` (one model row a data
    // row, the footer last, the grid's columns) instead of the grid's own
    // cells; null gives the grid cells of its own again. The grid does not
    // own the model; rows added through the grid are added to it.
    void SetRowsModel(QAbstractItemModel *rows);

    int RowCount() const;
    // Rows are added or removed in front of the footer row when it shows.
    void SetRowCount(int rows);
    int FixedRows() const { return m_shape.fixedRows; }
    void SetFixedRows(int rows);
    int FixedCols() const { return m_shape.fixedCols; }
    void SetFixedCols(int cols);
    int DefaultRowHeight() const { return m_rowHeight; }
    void SetDefaultRowHeight(int height);

    // The footer: when it shows, the last row is a fixed footer row. It
    // floats at the bottom of the grid while the data rows scroll under it.
    bool FloatingFooterVisible() const { return m_shape.footer; }
    void SetFloatingFooterVisible(bool visible);
    // The data rows the viewport shows whole above the footer.
    int DataRowsInView() const;

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);
    bool ReadOnlyCell(int col, int row) const;
    void SetReadOnlyCell(int col, int row, bool readOnly);

    // Inserts `count` empty rows before grid row `row` (cells unmarked).
    void InsertRows(int row, int count);
    // Between these, changed texts reach the view once, at EndUpdate (for
    // filling many rows at once). Calls nest.
    void BeginUpdate();
    void EndUpdate();
    void RemoveRows(int row, int count);

    // The current cell. Assigning it asks the policy's canSelectCell, which
    // may refuse the move; the result tells whether the cursor moved there.
    int Col() const;
    int Row() const;
    bool SetCol(int col);
    bool SetRow(int row);
    bool FocusCell(int col, int row);

    // Enter moves the cursor to the next editable cell by itself: on along
    // the row, then to the first editable cell of the next data row.
    bool AdvanceOnEnter() const { return m_advanceOnEnter; }
    void SetAdvanceOnEnter(bool on) { m_advanceOnEnter = on; }
    // Left and Right move between cells while a cell is being edited.
    bool CursorWalkEditor() const { return m_cursorWalkEditor; }
    void SetCursorWalkEditor(bool on) { m_cursorWalkEditor = on; }

    // The editing rule: a data cell outside the fixed columns whose column is
    // neither ReadOnly nor Fixed and whose read-only mark is clear, and that
    // the policy's canEditCell does not refuse.
    bool IsEditableCell(int col, int row);
    // Opens the in-place editor on the current cell; true when it opened.
    bool ShowInplaceEdit();
    // Closes the in-place editor, keeping its text.
    void HideInplaceEdit();
    bool EditorMode() const;

    // Opens the list of the drop-down column at the current cell (the editor
    // first); false when the cell has no list or may not be edited.
    bool ShowDropDown();
    // Takes entry `item` of the drop-down column at (col, row) as a pick
    // from its list: the cell shows it, CellEdited is emitted and the
    // policy's comboChanged is told.
    void PickComboItem(int col, int row, int item);

    // The flags the cursor rules need, one per column.
    std::vector<ColumnFlags> NavigationColumns() const;

    // Makes the first editable column at or right of `col` current.
    void MoveToEditableCol(int col);
    // Adds one data row at the end (above the footer when it shows); its
    // cells in read-only columns are marked read-only.
    void AppendRow();
    static QString StripTags(const QString &text);

    // The width column `col` needs for its plain header and its content
    // sample in the grid's current font.
    int ContentWidth(int col) const;

    // The layout of every column, kept in `settings` under the column's key.
    // A stored width below a column's content width is raised to it.
    void LoadColumnLayout(const SettingsStore &settings, const QString &iniFile, const QString &section,
                          const QString &folder);
    // Throws IniWriteError when the INI file cannot be written.
    void SaveColumnLayout(SettingsStore &settings, const QString &iniFile, const QString &section,
                          const QString &folder);

    // The grid's key handling for `key`, at once, as if it had been pressed.
    void SendKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

signals:
    // The user changed a cell's text in the in-place editor or picked an
    // entry of a drop-down column.
    void CellEdited(int col, int row);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    // Typing never jumps to a cell by its text: the cursor moves only through
    // the policy's canSelectCell.
    void keyboardSearch(const QString &) override { }

private:
    // TGridColumnOwner
    void columnAdded(int col) override;
    void columnHeaderChanged(int col) override;
    void columnWidthChanged(int col) override;
    void columnReadOnlyChanged(int col) override;
    void columnLookChanged(int col) override;
    void columnFitChanged(int col) override;
    // GridEditorHost
    QStringList editorItems(const QModelIndex &index) const override;
    bool editorKey(QKeyEvent *event) override;
    void editorOpened(QWidget *editor, const QModelIndex &index) override;
    void editorClosing(QWidget *editor) override;
    void editorTextEdited(const QModelIndex &index, const QString &text) override;
    void editorItemPicked(const QModelIndex &index, int item) override;

    TAdvColumnGridPolicy &policy() { return m_policy ? *m_policy : m_defaultPolicy; }
    int firstDataRow() const { return m_shape.fixedRows; }
    int lastDataRow() const;
    // Inserts `count` empty rows at `row` (kept above the footer) and
    // returns the row where they went.
    int insertRowsAt(int row, int count);
    bool isDataCell(int col, int row) const;
    int gridRowOf(const QModelIndex &index) const { return index.row() + m_shape.fixedRows; }
    bool isDropDownColumn(int col) const;
    bool trySetCurrent(int col, int row);
    void setCurrentQuietly(int col, int row);
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    bool handleDropDownKey(int key, Qt::KeyboardModifiers modifiers);
    void arrowColumn(bool right);
    void moveRowBy(int delta);
    void advanceAfterEnter();
    void applyWidth(int col, int width);
    void fitColumn(int col);
    void fitColumns();
    void updateHeaderHeight();

    TGridColumnCollection m_columns;
    GridCellModel *m_model;
    GridFooterBar *m_footerBar;
    TAdvColumnGridPolicy m_defaultPolicy;
    TAdvColumnGridPolicy *m_policy = nullptr;
    GridShape m_shape;
    int m_rowHeight = 19;
    bool m_advanceOnEnter = true;
    bool m_cursorWalkEditor = false;
    bool m_settingWidth = false;
    bool m_userResizing = false;
    bool m_inGridKeyPress = false;
    int m_skipDepth = 0;
    QPointer<QWidget> m_editor;
    QString m_editorOriginal;
};
