/*
 * Extends QTableView into a grid with a column collection, a cell model, an editor delegate and a
 * floating footer bar. Column items hold each column's settings and notify the grid, which mirrors
 * them into the header and the model. Rows are split into fixed rows at the top, data rows, and an
 * optional footer row kept last; the cursor and edits stay within data cells of non-fixed columns.
 * Keys go first to the policy, then to drop-down handling, then to the grid's Enter, arrow and
 * Escape rules, and only then to QTableView. Editors report back through the editor hooks, which
 * write text into the model as it is typed and emit CellEdited.
 */
#include "ui/AdvCGrid.h"

#include "ui/AdvCGridFooter.h"
#include "ui/AdvCGridModel.h"
#include "ui/ColumnLayout.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

// ---------------------------------------------------------------------------
// Column items

TGridColumnItem *TGridColumnCollection::Items(int index) const
{
    // An index outside 0..Count()-1 gives null instead of failing.
    return index >= 0 && index < Count() ? m_items[std::size_t(index)].get() : nullptr;
}

TGridColumnItem *TGridColumnCollection::Add()
{
    // The new item's index is its position: with 3 columns it gets index 3. The grid is then told,
    // so the model gains a column and the section takes the width.
    m_items.push_back(std::unique_ptr<TGridColumnItem>(new TGridColumnItem(m_owner, Count())));
    TGridColumnItem *item = m_items.back().get();
    m_owner->columnAdded(item->Index());
    return item;
}

void TGridColumnItem::SetHeader(const QString &header)
{
    m_header = header;
    m_owner->columnHeaderChanged(m_index);
}

void TGridColumnItem::SetWidth(int width)
{
    // Negative widths become 0; width 0 is the state of a hidden column, which applyWidth also
    // makes undraggable.
    m_width = std::max(0, width);
    m_owner->columnWidthChanged(m_index);
}

void TGridColumnItem::SetFixed(bool fixed)
{
    m_fixed = fixed;
    m_owner->columnLookChanged(m_index);
}

void TGridColumnItem::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_owner->columnReadOnlyChanged(m_index);
}

void TGridColumnItem::SetVisible(bool visible)
{
    // SetColumnVisible decides the new state; this method copies it back and applies the width and
    // any read-only change through the setters, so the grid is notified of each.
    const VisibilityChange change =
        SetColumnVisible(ColumnVisibility{m_visible, m_width, m_readOnly, m_savedWidth, m_savedReadOnly}, visible);
    m_visible = change.state.visible;
    m_savedWidth = change.state.savedWidth;
    m_savedReadOnly = change.state.savedReadOnly;
    SetWidth(change.state.width);
    if (change.readOnlySetter)
        SetReadOnly(*change.readOnlySetter);
    // Fitting is only asked for a shown column; fitColumn skips hidden ones anyway.
    if (m_visible)
        m_owner->columnFitChanged(m_index);
}

void TGridColumnItem::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    m_owner->columnLookChanged(m_index);
}

void TGridColumnItem::SetMinimumContent(const QString &sample)
{
    // The sample is measured by ContentWidth; fitting only ever widens a column.
    m_fitContent = true;
    m_contentSample = sample;
    m_owner->columnFitChanged(m_index);
}

// ---------------------------------------------------------------------------
// The grid

TAdvColumnGrid::TAdvColumnGrid(QWidget *parent)
    : QTableView(parent), m_columns(this), m_model(new GridCellModel(m_columns, m_shape, this)),
      m_footerBar(new GridFooterBar(this))
{
    // Refreshed in event() when the palette or style changes.
    m_shape.fixedFill = palette().button();
    setModel(m_model);
    setItemDelegate(new GridEditorDelegate(*this, this));
    // The row store starts with exactly m_shape.fixedRows empty rows and no data rows.
    m_model->reshape([this](auto &rows) { rows.assign(std::size_t(m_shape.fixedRows), m_model->emptyRow()); });

    verticalHeader()->hide();
    // Allows rows down to one pixel, the least SetDefaultRowHeight accepts.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    // Lets width-0 columns collapse fully.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setStretchLastSection(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // These triggers only ask; the edit() override refuses cells that are not editable.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrap(false);
    updateHeaderHeight();

    // A border dragged by the user is copied back into the column item.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        // m_settingWidth skips resizes made by applyWidth; m_userResizing stops columnWidthChanged
        // from resizing the section back to the value just dragged.
        if (!m_settingWidth && col < ColCount()) {
            m_userResizing = true;
            m_columns[col]->SetWidth(size);
            m_userResizing = false;
        }
        // The footer's cells follow column widths, so it is repainted on any resize.
        m_footerBar->update();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, m_footerBar, qOverload<>(&QWidget::update));
    // Rows come and go through the grid or through a rows model: either way
    // an open editor on a row that goes is closed, and the cursor stays on a
    // data row.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] {
        // The editor is closed before its row can vanish from under it.
        if (EditorMode())
            HideInplaceEdit();
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first) {
        // If the current cell went with the removed rows, the cursor goes to the row now at that
        // position or, past the end, to the last data row; e.g. with one fixed row and removal
        // from model row 2, grid row 3 if it still exists.
        if (!currentIndex().isValid() && lastDataRow() >= firstDataRow())
            setCurrentQuietly(m_shape.fixedCols, std::min(first + m_shape.fixedRows, lastDataRow()));
        m_footerBar->place();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!currentIndex().isValid() && lastDataRow() >= firstDataRow())
            setCurrentQuietly(m_shape.fixedCols, firstDataRow());
        m_footerBar->place();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // A reset always puts the cursor on the first data row's first non-fixed column.
        if (lastDataRow() >= firstDataRow())
            setCurrentQuietly(m_shape.fixedCols, firstDataRow());
        m_footerBar->place();
    });
}

void TAdvColumnGrid::SetRowsModel(QAbstractItemModel *rows)
{
    // The open edit is committed into the old rows before the source changes.
    if (EditorMode())
        HideInplaceEdit();
    m_model->setRowsSource(rows);
}

TAdvColumnGrid::~TAdvColumnGrid() = default;

int TAdvColumnGrid::RowCount() const
{
    // The count includes fixed rows and the footer.
    return m_model->gridRows();
}

int TAdvColumnGrid::lastDataRow() const
{
    // With 6 rows and a footer, rows up to 4 are data and row 5 is the footer; with no data rows
    // the result falls below firstDataRow().
    return RowCount() - 1 - (m_shape.footer ? 1 : 0);
}

bool TAdvColumnGrid::isDataCell(int col, int row) const
{
    return col >= m_shape.fixedCols && col < ColCount() && row >= firstDataRow() && row <= lastDataRow();
}

void TAdvColumnGrid::SetRowCount(int rows)
{
    // Never below fixed rows plus footer. Growth is inserted above the footer; shrinking removes
    // from the end of the data rows, e.g. 6 rows with a footer cut to 4 removes rows 3 and 4.
    rows = std::max(rows, m_shape.fixedRows + (m_shape.footer ? 1 : 0));
    const int current = RowCount();
    if (rows > current)
        InsertRows(m_shape.footer ? current - 1 : current, rows - current);
    else if (rows < current)
        RemoveRows(lastDataRow() - (current - rows) + 1, current - rows);
}

void TAdvColumnGrid::SetFixedRows(int rows)
{
    rows = std::max(rows, 0);
    // The store only grows here: with fewer fixed rows, rows that were fixed become data rows.
    m_model->reshape([&](auto &all) {
        m_shape.fixedRows = rows;
        const std::size_t needed = std::size_t(rows + (m_shape.footer ? 1 : 0));
        if (all.size() < needed)
            all.resize(needed, m_model->emptyRow());
    });
    // Row 0 carries the column headers whenever there are fixed rows.
    for (int c = 0; c < ColCount() && rows > 0; ++c)
        m_model->setText(c, 0, m_columns[c]->Header());
    updateHeaderHeight();
    if (lastDataRow() >= firstDataRow())
        setCurrentQuietly(m_shape.fixedCols, firstDataRow());
}

void TAdvColumnGrid::SetFixedCols(int cols)
{
    m_shape.fixedCols = std::max(cols, 0);
    for (int c = 0; c < ColCount(); ++c)
        m_model->refreshColumn(c);
    if (Col() < m_shape.fixedCols && isDataCell(m_shape.fixedCols, Row()))
        setCurrentQuietly(m_shape.fixedCols, Row());
}

void TAdvColumnGrid::SetDefaultRowHeight(int height)
{
    // At least 1, since DataRowsInView divides by the row height.
    m_rowHeight = std::max(height, 1);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    updateHeaderHeight();
}

void TAdvColumnGrid::updateHeaderHeight()
{
    // Shown only with fixed rows; its height spans them all plus 2, e.g. row height 20 and 2 fixed
    // rows give 42.
    horizontalHeader()->setVisible(m_shape.fixedRows > 0);
    horizontalHeader()->setFixedHeight(m_rowHeight * std::max(m_shape.fixedRows, 1) + 2);
}

void TAdvColumnGrid::SetFloatingFooterVisible(bool visible)
{
    if (visible == m_shape.footer)
        return;
    // The cursor is kept and then clamped back into the data area after the reshape.
    const int col = Col();
    const int row = Row();
    m_model->reshape([&](auto &all) {
        m_shape.footer = visible;
        const std::size_t needed = std::size_t(m_shape.fixedRows + (visible ? 1 : 0));
        if (all.size() < needed)
            all.resize(needed, m_model->emptyRow());
    });
    if (lastDataRow() >= firstDataRow())
        setCurrentQuietly(std::max(col, m_shape.fixedCols), std::clamp(row, firstDataRow(), lastDataRow()));
    m_footerBar->place();
}

int TAdvColumnGrid::DataRowsInView() const
{
    // Whole rows that fit, less the footer's row: viewport 205 and row height 20 give 10 - 1 = 9.
    return std::max(viewport()->height() / m_rowHeight - (m_shape.footer ? 1 : 0), 0);
}

void TAdvColumnGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The footer bar floats over the viewport, so it is repositioned after every geometry change
    // and every scroll.
    m_footerBar->place();
}

void TAdvColumnGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    m_footerBar->place();
}

void TAdvColumnGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    if (!m_shape.footer || !index.isValid())
        return;
    // Keep the cell clear of the floating footer.
    const int bottom = rowViewportPosition(index.row()) + rowHeight(index.row());
    // The footer covers the bottom row height of the viewport; with viewport 200 and row height 20
    // the limit is 180, and a cell ending at 195 scrolls 15 further.
    const int limit = viewport()->height() - m_rowHeight;
    if (bottom > limit)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + bottom - limit);
}

QString TAdvColumnGrid::Cells(int col, int row) const
{
    return m_model->text(col, row);
}

void TAdvColumnGrid::SetCells(int col, int row, const QString &text)
{
    m_model->setText(col, row, text);
}

bool TAdvColumnGrid::ReadOnlyCell(int col, int row) const
{
    return m_model->readOnly(col, row);
}

void TAdvColumnGrid::SetReadOnlyCell(int col, int row, bool readOnly)
{
    m_model->setReadOnly(col, row, readOnly);
}

void TAdvColumnGrid::InsertRows(int row, int count)
{
    insertRowsAt(row, count);
}

int TAdvColumnGrid::insertRowsAt(int row, int count)
{
    // The footer stays the last row: nothing is inserted below it.
    const int highest = m_shape.footer ? RowCount() - 1 : RowCount();
    // Clamped between the fixed rows and the footer; with one fixed row and 5 rows including a
    // footer, row 9 becomes 4, just above the footer. The actual row is returned for AppendRow.
    row = std::clamp(row, m_shape.fixedRows, std::max(highest, m_shape.fixedRows));
    if (count <= 0)
        return row;
    m_model->insertGridRows(row, count);
    return row;
}

void TAdvColumnGrid::BeginUpdate()
{
    // Must be paired with EndUpdate.
    m_model->beginBulkChange();
}

void TAdvColumnGrid::EndUpdate()
{
    m_model->endBulkChange();
}

void TAdvColumnGrid::RemoveRows(int row, int count)
{
    // Clipped to data rows, so fixed rows and the footer are never removed; row 3 with count 5 and
    // lastDataRow 4 removes rows 3 and 4.
    const int first = std::max(row, firstDataRow());
    const int last = std::min(row + count - 1, lastDataRow());
    if (last < first)
        return;
    m_model->removeGridRows(first, last - first + 1);
}

// ---------------------------------------------------------------------------
// The current cell and editing

int TAdvColumnGrid::Col() const
{
    const QModelIndex current = currentIndex();
    // Without a current cell, the first non-fixed column is reported.
    return current.isValid() ? current.column() : m_shape.fixedCols;
}

int TAdvColumnGrid::Row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? gridRowOf(current) : m_shape.fixedRows;
}

bool TAdvColumnGrid::SetCol(int col)
{
    return trySetCurrent(col, Row());
}

bool TAdvColumnGrid::SetRow(int row)
{
    return trySetCurrent(Col(), row);
}

bool TAdvColumnGrid::FocusCell(int col, int row)
{
    return trySetCurrent(col, row);
}

bool TAdvColumnGrid::trySetCurrent(int col, int row)
{
    if (!isDataCell(col, row))
        return false;
    // The order matters: the open editor is committed before the policy is asked, so the policy
    // sees the edited text, and it may still refuse the move.
    const QModelIndex target = m_model->cellIndex(col, row);
    if (target == currentIndex())
        return true;
    if (m_editor)
        commitData(m_editor);
    if (!policy().canSelectCell(col, row))
        return false;
    setCurrentQuietly(col, row);
    return true;
}

void TAdvColumnGrid::setCurrentQuietly(int col, int row)
{
    // Goes straight to the selection model, with no commit and no policy check; used after
    // structural changes to put the cursor back.
    const QModelIndex target = m_model->cellIndex(col, row);
    if (target.isValid())
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
}

bool TAdvColumnGrid::IsEditableCell(int col, int row)
{
    if (!isDataCell(col, row))
        return false;
    const TGridColumnItem *column = m_columns[col];
    // Column read-only or fixed, or a read-only mark on the cell, refuses before the policy is
    // asked.
    if (column->ReadOnly() || column->Fixed() || ReadOnlyCell(col, row))
        return false;
    return policy().canEditCell(col, row);
}

bool TAdvColumnGrid::ShowInplaceEdit()
{
    if (EditorMode())
        return true;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return false;
    // QTableView::edit uses all triggers, so the edit() override checks editability here too.
    QTableView::edit(current);
    return EditorMode();
}

void TAdvColumnGrid::HideInplaceEdit()
{
    if (QWidget *editor = m_editor) {
        // m_editor is cleared by editorClosing when the editor closes.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool TAdvColumnGrid::EditorMode() const
{
    // Both the view's state and the tracked editor must agree.
    return state() == QAbstractItemView::EditingState && m_editor;
}

bool TAdvColumnGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Editability is checked only when this trigger would open an editor; other calls pass
    // straight through.
    const bool wanted = trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger);
    if (wanted && index.isValid() && !IsEditableCell(index.column(), gridRowOf(index)))
        return false;
    return QTableView::edit(index, trigger, event);
}

bool TAdvColumnGrid::isDropDownColumn(int col) const
{
    const TGridColumnItem *column = m_columns[col];
    return column && !column->ComboItems().isEmpty();
}

bool TAdvColumnGrid::ShowDropDown()
{
    if (!isDropDownColumn(Col()) || !ShowInplaceEdit())
        return false;
    // The delegate may give a non-combo editor; then no list opens.
    auto *combo = qobject_cast<QComboBox *>(m_editor.data());
    if (!combo)
        return false;
    combo->showPopup();
    return true;
}

void TAdvColumnGrid::PickComboItem(int col, int row, int item)
{
    if (!isDropDownColumn(col) || !isDataCell(col, row))
        return;
    const QStringList items = m_columns[col]->ComboItems();
    // An index outside the column's entries is ignored.
    if (item < 0 || item >= items.size())
        return;
    SetCells(col, row, items.at(item));
    // The pick is reported like a typed edit, then passed to the policy with its index.
    emit CellEdited(col, row);
    policy().comboChanged(col, row, item);
}

// ---------------------------------------------------------------------------
// The editors' host

QStringList TAdvColumnGrid::editorItems(const QModelIndex &index) const
{
    // Gives an editor its column's entries; empty for a plain column.
    const TGridColumnItem *column = m_columns[index.column()];
    return column ? column->ComboItems() : QStringList();
}

bool TAdvColumnGrid::editorKey(QKeyEvent *event)
{
    // A key the grid passes on to a new editor reaches it as typed.
    if (m_inGridKeyPress)
        return false;
    if (handleKey(event->key(), event->modifiers()))
        return true;
    // Enter and Escape belong to the grid, never to the delegate's own
    // commit-and-close handling.
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

void TAdvColumnGrid::editorOpened(QWidget *editor, const QModelIndex &index)
{
    editor->setFont(font());
    m_editor = editor;
    // Kept so Escape can restore the text the cell had when editing began.
    m_editorOriginal = Cells(index.column(), gridRowOf(index));
}

void TAdvColumnGrid::editorClosing(QWidget *editor)
{
    // Only the tracked editor clears the pointer.
    if (m_editor == editor)
        m_editor = nullptr;
}

void TAdvColumnGrid::editorTextEdited(const QModelIndex &index, const QString &text)
{
    if (!index.isValid())
        return;
    const int col = index.column();
    const int row = gridRowOf(index);
    // Every keystroke is written into the model and reported, so the cell already holds the edited
    // text before the editor closes.
    SetCells(col, row, text);
    emit CellEdited(col, row);
}

void TAdvColumnGrid::editorItemPicked(const QModelIndex &index, int item)
{
    if (index.isValid())
        PickComboItem(index.column(), gridRowOf(index), item);
}

// ---------------------------------------------------------------------------
// Cursor rules

std::vector<ColumnFlags> TAdvColumnGrid::NavigationColumns() const
{
    std::vector<ColumnFlags> flags;
    flags.reserve(std::size_t(ColCount()));
    for (int c = 0; c < ColCount(); ++c) {
        const TGridColumnItem *item = m_columns[c];
        // A column counts as fixed when marked so or when it lies inside the fixed columns.
        flags.push_back(ColumnFlags{item->ReadOnly(), item->Fixed() || c < m_shape.fixedCols, item->Visible()});
    }
    return flags;
}

void TAdvColumnGrid::MoveToEditableCol(int col)
{
    // Each step of the path goes through SetCol, so the policy may refuse any of them.
    for (const int c : MoveToEditableColPath(NavigationColumns(), col, Col()))
        SetCol(c);
}

void TAdvColumnGrid::AppendRow()
{
    // Inserted above the footer when there is one.
    const int row = insertRowsAt(m_shape.footer ? RowCount() - 1 : RowCount(), 1);
    // The new row's cells take their column's read-only mark; the rows
    // above keep theirs (marking whole columns made filling n rows cost n²).
    for (int c = 0; c < ColCount(); ++c)
        if (m_columns[c]->ReadOnly())
            m_model->setReadOnly(c, row, true);
}

QString TAdvColumnGrid::StripTags(const QString &text)
{
    return ::StripTags(text);
}

// ---------------------------------------------------------------------------
// Columns

void TAdvColumnGrid::columnAdded(int col)
{
    // The model gains its column before the width is applied to the header section.
    m_model->appendColumn();
    applyWidth(col, m_columns[col]->Width());
}

void TAdvColumnGrid::columnHeaderChanged(int col)
{
    // With fixed rows the header lives in row 0; then the column is fitted, since the header's
    // width may have changed.
    if (m_shape.fixedRows > 0)
        SetCells(col, 0, m_columns[col]->Header());
    else
        m_model->refreshHeader(col);
    fitColumn(col);
}

void TAdvColumnGrid::columnWidthChanged(int col)
{
    // A width the user dragged is on the screen already.
    if (!m_userResizing)
        applyWidth(col, m_columns[col]->Width());
}

void TAdvColumnGrid::columnReadOnlyChanged(int col)
{
    m_model->setColumnReadOnly(col, m_columns[col]->ReadOnly());
}

void TAdvColumnGrid::columnLookChanged(int col)
{
    m_model->refreshColumn(col);
}

void TAdvColumnGrid::columnFitChanged(int col)
{
    fitColumn(col);
}

void TAdvColumnGrid::applyWidth(int col, int width)
{
    QHeaderView *header = horizontalHeader();
    // Width 0 gives a Fixed section, so the user cannot drag a hidden column open; m_settingWidth
    // tells the resize handler this change is not the user's.
    const QHeaderView::ResizeMode mode = width == 0 ? QHeaderView::Fixed : QHeaderView::Interactive;
    m_settingWidth = true;
    if (header->sectionResizeMode(col) != mode)
        header->setSectionResizeMode(col, mode);
    header->resizeSection(col, width);
    m_settingWidth = false;
}

int TAdvColumnGrid::ContentWidth(int col) const
{
    const TGridColumnItem *column = m_columns[col];
    if (!column)
        return 0;
    // The header section's own measure (text, margins) for the plain header.
    const int header = horizontalHeader()->sectionSizeHint(col);
    // A cell's text is drawn inside the focus-frame margin on both sides,
    // and the grid line takes a pixel.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The sample's text width plus both focus-frame margins and 2: text 60 with margin 3 gives 68.
    const int sample = column->ContentSample().isEmpty()
                           ? 0
                           : fontMetrics().horizontalAdvance(column->ContentSample()) + 2 * margin + 2;
    return std::max(header, sample);
}

void TAdvColumnGrid::fitColumn(int col)
{
    TGridColumnItem *column = m_columns[col];
    // Skips columns not fitting content, hidden ones and width-0 ones; only widens.
    if (!column || !column->FitsContent() || !column->Visible() || column->Width() == 0)
        return;
    const int needed = ContentWidth(col);
    if (column->Width() < needed)
        column->SetWidth(needed);
}

void TAdvColumnGrid::fitColumns()
{
    for (int c = 0; c < ColCount(); ++c)
        fitColumn(c);
}

bool TAdvColumnGrid::event(QEvent *event)
{
    // The base handles the event first; the checks below react to it.
    const bool result = QTableView::event(event);
    // Widths follow the font: the one inherited, set or given by the style.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::Polish)
        fitColumns();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        m_shape.fixedFill = palette().button();
        viewport()->update();
    }
    return result;
}

void TAdvColumnGrid::LoadColumnLayout(const SettingsStore &settings, const QString &iniFile, const QString &section,
                                      const QString &folder)
{
    for (int c = 0; c < ColCount(); ++c) {
        TGridColumnItem *column = m_columns[c];
        // The key combines the header, the fixed-row count and the column's row-1 text, so loading
        // and saving must see the same shape and texts to meet the same key.
        const QString key = ColumnLayoutKey(column->Header(), m_shape.fixedRows, Cells(c, 1));
        const StoredLayout stored = ApplyStoredLayout(column->Visible(), ReadLayoutValue(settings, iniFile, section, key, folder));
        // Visibility first, since SetVisible overwrites the width; a stored width is applied after
        // it.
        column->SetVisible(stored.visible);
        // A hidden column keeps width 0; its width comes back from SavedWidth.
        if (stored.visible && stored.width)
            column->SetWidth(*stored.width);
    }
    // Stored widths narrower than the content needs are widened again.
    fitColumns();
}

void TAdvColumnGrid::SaveColumnLayout(SettingsStore &settings, const QString &iniFile, const QString &section,
                                      const QString &folder)
{
    for (int c = 0; c < ColCount(); ++c) {
        const TGridColumnItem *column = m_columns[c];
        const QString key = ColumnLayoutKey(column->Header(), m_shape.fixedRows, Cells(c, 1));
        WriteLayoutValue(settings, iniFile, section, key, FormatLayoutValue(column->Visible(), column->Width()), folder);
    }
}

// ---------------------------------------------------------------------------
// Keys

void TAdvColumnGrid::SendKey(int key, Qt::KeyboardModifiers modifiers)
{
    // A synthetic key follows the same path as a real one: grid rules first, then QTableView with
    // the forwarding flag set.
    if (handleKey(key, modifiers))
        return;
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    m_inGridKeyPress = true;
    QTableView::keyPressEvent(&event);
    m_inGridKeyPress = false;
}

void TAdvColumnGrid::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape outside an edit belongs to the form (it closes the form).
        event->ignore();
        return;
    }
    m_inGridKeyPress = true;
    QTableView::keyPressEvent(event);
    m_inGridKeyPress = false;
}

bool TAdvColumnGrid::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The policy can take any key before the grid's own rules; drop-down keys come next.
    if (policy().keyDown(key, modifiers))
        return true;
    if (handleDropDownKey(key, modifiers))
        return true;
    const bool editing = EditorMode();
    const bool plain = !(modifiers & (Qt::AltModifier | Qt::ControlModifier));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The edit is committed first; without advance-on-Enter, Enter toggles between closing and
        // opening the editor.
        if (editing)
            HideInplaceEdit();
        if (m_advanceOnEnter)
            advanceAfterEnter();
        else if (!editing)
            ShowInplaceEdit();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // With Alt or Ctrl the key passes on; while editing, Left and Right stay in the editor
        // unless m_cursorWalkEditor lets them move the cursor.
        if (!plain || (editing && !m_cursorWalkEditor))
            return false;
        arrowColumn(key == Qt::Key_Right);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!plain)
            return false;
        // Up and Down move rows even while editing; trySetCurrent commits the editor first.
        moveRowBy(key == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Escape:
        if (!editing)
            return false;
        if (QWidget *editor = m_editor) {
            // Position and original text are taken before closeEditor clears m_editor; the text is
            // written back because edits reached the model as they were typed.
            const int col = Col();
            const int row = Row();
            const QString original = m_editorOriginal;
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            SetCells(col, row, original);
        }
        return true;
    default:
        return false;
    }
}

// In a drop-down column F4 and Alt+Down open the list, and a digit picks
// the entry with that index, as a pick from the list would.
bool TAdvColumnGrid::handleDropDownKey(int key, Qt::KeyboardModifiers modifiers)
{
    const int col = Col();
    const int row = Row();
    if (!isDataCell(col, row) || !isDropDownColumn(col))
        return false;
    // The entry count lets DropDownKeyAction reject digits past the list.
    const DropDownKey action = DropDownKeyAction(key, modifiers, int(m_columns[col]->ComboItems().size()));
    switch (action.action) {
    case DropDownKey::Open:
        ShowDropDown();
        return true;
    case DropDownKey::Pick:
        // On a cell that cannot be edited the digit is still swallowed.
        if (IsEditableCell(col, row))
            PickComboItem(col, row, action.item);
        return true;
    case DropDownKey::Ignore:
        return true;
    case DropDownKey::None:
        break;
    }
    return false;
}

void TAdvColumnGrid::arrowColumn(bool right)
{
    const int before = Col();
    const int target = right ? before + 1 : before - 1;
    // Steps one column within the non-fixed range; the policy may refuse the move.
    if (right ? target < ColCount() : target >= m_shape.fixedCols)
        trySetCurrent(target, Row());

    std::vector<bool> visible;
    for (int c = 0; c < ColCount(); ++c)
        visible.push_back(m_columns[c]->Visible());
    // Landing on a hidden column asks for another step in some direction, re-sent through SendKey.
    const SkipKey next = HiddenColumnSkip(right, Col(), m_shape.fixedCols, visible);
    // Stop when a re-sent key made no progress (a refused move), so that the
    // skipping always ends.
    if (next == SkipKey::None || (m_skipDepth > 0 && Col() == before) || m_skipDepth > 2 * ColCount() + 2)
        return;
    ++m_skipDepth;
    SendKey(next == SkipKey::Right ? Qt::Key_Right : Qt::Key_Left);
    --m_skipDepth;
}

void TAdvColumnGrid::moveRowBy(int delta)
{
    // The upper bound never falls below firstDataRow(), so the clamp range stays valid with no
    // data rows.
    const int target = std::clamp(Row() + delta, firstDataRow(), std::max(lastDataRow(), firstDataRow()));
    if (target != Row())
        trySetCurrent(Col(), target);
}

void TAdvColumnGrid::advanceAfterEnter()
{
    // Zero-width columns are never a target for Enter.
    const auto editable = [this](int c, int r) { return m_columns[c]->Width() > 0 && IsEditableCell(c, r); };
    // With no target the cursor stays put.
    if (const auto target = EnterTarget(ColCount(), m_shape.fixedCols, GridCell{Col(), Row()}, lastDataRow(), editable))
        trySetCurrent(target->col, target->row);
}

QModelIndex TAdvColumnGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    if (!next.isValid())
        return next;
    // The base's choice is forced into the data area, left of no fixed column and above the
    // footer; returning the current index lets the view keep the cell actually chosen, or the old
    // one when refused.
    const int col = std::max(next.column(), m_shape.fixedCols);
    const int row = std::min(gridRowOf(next), lastDataRow());
    trySetCurrent(col, row);
    return currentIndex();
}

// ---------------------------------------------------------------------------
// Mouse

void TAdvColumnGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool onCurrent = index.isValid() && index == currentIndex();
    if (index.isValid() && !onCurrent) {
        const int col = index.column();
        const int row = gridRowOf(index);
        // Clicks on fixed cells or the footer are swallowed.
        if (!isDataCell(col, row)) {
            event->accept();
            return;
        }
        if (m_editor)
            commitData(m_editor);
        // A refused move is swallowed, but the grid still takes focus.
        if (!policy().canSelectCell(col, row)) {
            event->accept();
            setFocus();
            return;
        }
    }
    QTableView::mousePressEvent(event);
    // A click on the current cell of a drop-down column opens its list.
    if (onCurrent && event->button() == Qt::LeftButton && isDropDownColumn(index.column()))
        ShowDropDown();
}

void TAdvColumnGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A press moves the current cell before the double-click arrives, so a mismatch means that
    // move was refused, and no editor opens.
    if (indexAt(event->position().toPoint()) != currentIndex()) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}
