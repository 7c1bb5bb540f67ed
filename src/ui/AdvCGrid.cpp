#include "ui/AdvCGrid.h"

#include "ui/ColumnLayout.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

// ---------------------------------------------------------------------------
// The grid's cells: every grid row (header rows included) is stored; the view
// shows the rows from FixedRows on, the footer row last.
class GridCellModel : public QAbstractTableModel {
public:
    struct Cell {
        QString text;
        bool readOnly = false;
    };

    explicit GridCellModel(TAdvColumnGrid *grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int gridRows() const { return int(m_rows.size()); }
    int fixedRows() const { return m_grid->FixedRows(); }
    int columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : std::max(0, gridRows() - fixedRows());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }

    Cell &cell(int col, int row) { return m_rows[std::size_t(row)][std::size_t(col)]; }
    const Cell &cell(int col, int row) const { return m_rows[std::size_t(row)][std::size_t(col)]; }
    bool contains(int col, int row) const { return col >= 0 && col < m_columns && row >= 0 && row < gridRows(); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int col = index.column();
        const int row = index.row() + fixedRows();
        if (!index.isValid() || !contains(col, row))
            return QVariant();
        switch (role) {
        case Qt::DisplayRole:
            // The footer's texts are painted by the floating footer bar.
            return isFooter(row) ? QString() : cell(col, row).text;
        case Qt::EditRole:
            return cell(col, row).text;
        case Qt::TextAlignmentRole:
            return int(m_grid->Columns()[col]->Alignment());
        case Qt::BackgroundRole:
            if (isFooter(row) || col < m_grid->FixedCols() || m_grid->Columns()[col]->Fixed())
                return m_grid->palette().button();
            return QVariant();
        default:
            return QVariant();
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid())
            return false;
        setText(index.column(), index.row() + fixedRows(), value.toString());
        return true;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= m_columns)
            return QVariant();
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (role != Qt::DisplayRole)
            return QVariant();
        if (fixedRows() == 0)
            return StripTags(m_grid->Columns()[section]->Header());
        QStringList lines;
        for (int r = 0; r < fixedRows() && r < gridRows(); ++r)
            lines.append(StripTags(cell(section, r).text));
        return lines.join(QLatin1Char('\n'));
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        if (isFooter(index.row() + fixedRows()))
            return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }

    bool isFooter(int row) const { return m_grid->FloatingFooterVisible() && row == gridRows() - 1; }

    void setText(int col, int row, const QString &text)
    {
        if (!contains(col, row) || cell(col, row).text == text)
            return;
        cell(col, row).text = text;
        if (row < fixedRows()) {
            emit headerDataChanged(Qt::Horizontal, col, col);
        } else {
            const QModelIndex i = index(row - fixedRows(), col);
            emit dataChanged(i, i);
        }
    }

    void insertGridRows(int row, int count)
    {
        const bool visible = row >= fixedRows();
        if (visible)
            beginInsertRows(QModelIndex(), row - fixedRows(), row - fixedRows() + count - 1);
        m_rows.insert(m_rows.begin() + row, std::size_t(count), std::vector<Cell>(std::size_t(m_columns)));
        if (visible)
            endInsertRows();
    }

    void removeGridRows(int row, int count)
    {
        beginRemoveRows(QModelIndex(), row - fixedRows(), row - fixedRows() + count - 1);
        m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
        endRemoveRows();
    }

    void appendColumn()
    {
        beginInsertColumns(QModelIndex(), m_columns, m_columns);
        ++m_columns;
        for (auto &r : m_rows)
            r.resize(std::size_t(m_columns));
        endInsertColumns();
    }

    // Header rows or the footer changed: the mapping of rows changes.
    template <typename F>
    void reshape(F change)
    {
        beginResetModel();
        change(m_rows);
        endResetModel();
    }

    std::vector<Cell> emptyRow() const { return std::vector<Cell>(std::size_t(m_columns)); }

    void refreshRow(int row)
    {
        if (row >= fixedRows() && row < gridRows() && m_columns > 0)
            emit dataChanged(index(row - fixedRows(), 0), index(row - fixedRows(), m_columns - 1));
    }

    void refreshColumn(int col)
    {
        if (rowCount() > 0)
            emit dataChanged(index(0, col), index(rowCount() - 1, col));
    }

private:
    TAdvColumnGrid *m_grid;
    int m_columns = 0;
    std::vector<std::vector<Cell>> m_rows;
};

// ---------------------------------------------------------------------------
// The in-place editors: a line edit whose text reaches the cell as it is
// typed, or a drop-down list for columns that have list entries. Keys pressed
// in an editor go through the grid's key handling first.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(TAdvColumnGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int col = index.column();
        const int row = index.row() + m_grid->FixedRows();
        TAdvColumnGrid *grid = m_grid;
        QWidget *editor = nullptr;
        const QStringList items = grid->Columns()[col]->ComboItems();
        if (!items.isEmpty()) {
            auto *combo = new QComboBox(parent);
            combo->setFrame(false);
            combo->addItems(items);
            QObject::connect(combo, &QComboBox::activated, grid, [grid, combo, col, row](int item) {
                grid->m_model->setText(col, row, combo->itemText(item));
                emit grid->CellEdited(col, row);
                emit grid->ComboChange(col, row, item);
            });
            editor = combo;
        } else {
            auto *edit = new QLineEdit(parent);
            edit->setFrame(false);
            QObject::connect(edit, &QLineEdit::textEdited, grid, [grid, col, row](const QString &text) {
                grid->m_model->setText(col, row, text);
                emit grid->CellEdited(col, row);
            });
            editor = edit;
        }
        editor->setFont(grid->font());
        grid->m_editor = editor;
        grid->m_editorOriginal = grid->Cells(col, row);
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            if (edit->text() != text)
                edit->setText(text);
        } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            combo->setCurrentIndex(combo->findText(text));
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            model->setData(index, edit->text(), Qt::EditRole);
        else if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->currentIndex() >= 0)
            model->setData(index, combo->currentText(), Qt::EditRole);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        m_grid->editorClosing(editor);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && !m_grid->m_inGridKeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (m_grid->handleKey(key->key(), key->modifiers()))
                return true;
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape)
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TAdvColumnGrid *m_grid;
};

// ---------------------------------------------------------------------------
// The footer row, painted over the bottom of the grid: it stays in sight while
// the data rows scroll, and covers the footer row itself, which only keeps
// room for it below the last data row.
class GridFooterBar : public QWidget {
public:
    explicit GridFooterBar(TAdvColumnGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("FloatingFooter"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_grid->palette().button());
        const int footerRow = m_grid->RowCount() - 1;
        const QColor line = m_grid->palette().color(QPalette::Mid);
        p.setPen(line);
        p.drawLine(0, 0, width(), 0);
        for (int c = 0; c < m_grid->ColCount(); ++c) {
            const int width = m_grid->columnWidth(c);
            if (width <= 0)
                continue;
            const QRect cell(m_grid->columnViewportPosition(c), 0, width, height());
            p.setPen(line);
            p.drawLine(cell.right(), 0, cell.right(), height());
            p.setPen(m_grid->palette().color(QPalette::ButtonText));
            p.drawText(cell.adjusted(3, 1, -3, 0), int(m_grid->Columns()[c]->Alignment()),
                       m_grid->Cells(c, footerRow));
        }
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

private:
    TAdvColumnGrid *m_grid;
};

// ---------------------------------------------------------------------------

TGridColumnItem *TGridColumnCollection::Items(int index) const
{
    return index >= 0 && index < Count() ? m_items[std::size_t(index)].get() : nullptr;
}

TGridColumnItem *TGridColumnCollection::Add()
{
    m_items.push_back(std::unique_ptr<TGridColumnItem>(new TGridColumnItem(m_grid, Count())));
    TGridColumnItem *item = m_items.back().get();
    m_grid->columnAdded(item);
    return item;
}

void TGridColumnItem::SetHeader(const QString &header)
{
    m_header = header;
    if (m_grid->FixedRows() > 0)
        m_grid->SetCells(m_index, 0, header);
    else
        emit m_grid->m_model->headerDataChanged(Qt::Horizontal, m_index, m_index);
}

void TGridColumnItem::SetWidth(int width)
{
    m_width = std::max(0, width);
    m_grid->applyWidth(m_index, m_width);
}

void TGridColumnItem::SetFixed(bool fixed)
{
    m_fixed = fixed;
    m_grid->m_model->refreshColumn(m_index);
}

void TGridColumnItem::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_grid->applyReadOnly(m_index, readOnly);
}

void TGridColumnItem::SetVisible(bool visible)
{
    const VisibilityChange change =
        SetColumnVisible(ColumnVisibility{m_visible, m_width, m_readOnly, m_savedWidth, m_savedReadOnly}, visible);
    m_visible = change.state.visible;
    m_savedWidth = change.state.savedWidth;
    m_savedReadOnly = change.state.savedReadOnly;
    SetWidth(change.state.width);
    if (change.readOnlySetter)
        SetReadOnly(*change.readOnlySetter);
}

void TGridColumnItem::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    m_grid->m_model->refreshColumn(m_index);
}

// ---------------------------------------------------------------------------

TAdvColumnGrid::TAdvColumnGrid(QWidget *parent)
    : QTableView(parent), m_columns(this), m_model(new GridCellModel(this)), m_footerBar(new GridFooterBar(this))
{
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    m_model->reshape([this](auto &rows) { rows.assign(std::size_t(m_fixedRows), m_model->emptyRow()); });

    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setStretchLastSection(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrap(false);
    updateHeaderHeight();

    // A border dragged by the user is copied back into the column item.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (!m_settingWidth && col < ColCount())
            m_columns[col]->m_width = size;
        m_footerBar->update();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, m_footerBar, qOverload<>(&QWidget::update));
}

TAdvColumnGrid::~TAdvColumnGrid() = default;

int TAdvColumnGrid::RowCount() const
{
    return m_model->gridRows();
}

int TAdvColumnGrid::lastDataRow() const
{
    return RowCount() - 1 - (m_footer ? 1 : 0);
}

bool TAdvColumnGrid::isDataCell(int col, int row) const
{
    return col >= m_fixedCols && col < ColCount() && row >= firstDataRow() && row <= lastDataRow();
}

QModelIndex TAdvColumnGrid::indexOf(int col, int row) const
{
    return m_model->index(row - m_fixedRows, col);
}

void TAdvColumnGrid::SetRowCount(int rows)
{
    rows = std::max(rows, m_fixedRows + (m_footer ? 1 : 0));
    const int current = RowCount();
    if (rows > current)
        InsertRows(m_footer ? current - 1 : current, rows - current);
    else if (rows < current)
        RemoveRows(lastDataRow() - (current - rows) + 1, current - rows);
}

void TAdvColumnGrid::SetFixedRows(int rows)
{
    rows = std::max(rows, 0);
    m_model->reshape([&](auto &all) {
        m_fixedRows = rows;
        const std::size_t needed = std::size_t(rows + (m_footer ? 1 : 0));
        if (all.size() < needed)
            all.resize(needed, m_model->emptyRow());
    });
    for (int c = 0; c < ColCount() && rows > 0; ++c)
        m_model->cell(c, 0).text = m_columns[c]->Header();
    updateHeaderHeight();
    if (lastDataRow() >= firstDataRow())
        setCurrentQuietly(m_fixedCols, firstDataRow());
}

void TAdvColumnGrid::SetFixedCols(int cols)
{
    m_fixedCols = std::max(cols, 0);
    for (int c = 0; c < ColCount(); ++c)
        m_model->refreshColumn(c);
    if (Col() < m_fixedCols && isDataCell(m_fixedCols, Row()))
        setCurrentQuietly(m_fixedCols, Row());
}

void TAdvColumnGrid::SetDefaultRowHeight(int height)
{
    m_rowHeight = std::max(height, 1);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    updateHeaderHeight();
}

void TAdvColumnGrid::updateHeaderHeight()
{
    horizontalHeader()->setVisible(m_fixedRows > 0);
    horizontalHeader()->setFixedHeight(m_rowHeight * std::max(m_fixedRows, 1) + 2);
}

void TAdvColumnGrid::SetFloatingFooterVisible(bool visible)
{
    if (visible == m_footer)
        return;
    const int col = Col();
    const int row = Row();
    m_model->reshape([&](auto &all) {
        m_footer = visible;
        const std::size_t needed = std::size_t(m_fixedRows + (visible ? 1 : 0));
        if (all.size() < needed)
            all.resize(needed, m_model->emptyRow());
    });
    if (lastDataRow() >= firstDataRow())
        setCurrentQuietly(std::max(col, m_fixedCols), std::clamp(row, firstDataRow(), lastDataRow()));
    placeFooter();
}

void TAdvColumnGrid::placeFooter()
{
    if (!m_footer || m_model->rowCount() == 0) {
        m_footerBar->hide();
        return;
    }
    const QRect area = viewport()->geometry();
    int top = area.bottom() + 1 - m_rowHeight;
    // With few rows the bar sits right below the last data row.
    const int footerTop = rowViewportPosition(m_model->rowCount() - 1);
    if (footerTop >= 0)
        top = std::min(top, area.top() + footerTop);
    m_footerBar->setGeometry(area.left(), top, area.width(), m_rowHeight);
    m_footerBar->show();
    m_footerBar->raise();
    m_footerBar->update();
}

void TAdvColumnGrid::updateGeometries()
{
    QTableView::updateGeometries();
    placeFooter();
}

void TAdvColumnGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    placeFooter();
}

void TAdvColumnGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    if (!m_footer || !index.isValid())
        return;
    // Keep the cell clear of the floating footer.
    const int bottom = rowViewportPosition(index.row()) + rowHeight(index.row());
    const int limit = viewport()->height() - m_rowHeight;
    if (bottom > limit)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + bottom - limit);
}

QString TAdvColumnGrid::Cells(int col, int row) const
{
    return m_model->contains(col, row) ? m_model->cell(col, row).text : QString();
}

void TAdvColumnGrid::SetCells(int col, int row, const QString &text)
{
    m_model->setText(col, row, text);
}

bool TAdvColumnGrid::ReadOnlyCell(int col, int row) const
{
    return m_model->contains(col, row) && m_model->cell(col, row).readOnly;
}

void TAdvColumnGrid::SetReadOnlyCell(int col, int row, bool readOnly)
{
    if (m_model->contains(col, row))
        m_model->cell(col, row).readOnly = readOnly;
}

void TAdvColumnGrid::InsertRows(int row, int count)
{
    if (count <= 0)
        return;
    // The footer stays the last row: nothing is inserted below it.
    const int highest = m_footer ? RowCount() - 1 : RowCount();
    row = std::clamp(row, m_fixedRows, std::max(highest, m_fixedRows));
    m_model->insertGridRows(row, count);
    if (!currentIndex().isValid() && lastDataRow() >= firstDataRow())
        setCurrentQuietly(m_fixedCols, firstDataRow());
}

void TAdvColumnGrid::RemoveRows(int row, int count)
{
    const int first = std::max(row, firstDataRow());
    const int last = std::min(row + count - 1, lastDataRow());
    if (last < first)
        return;
    if (EditorMode())
        HideInplaceEdit();
    m_model->removeGridRows(first, last - first + 1);
    if (!currentIndex().isValid() && lastDataRow() >= firstDataRow())
        setCurrentQuietly(m_fixedCols, std::min(first, lastDataRow()));
}

int TAdvColumnGrid::Col() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : m_fixedCols;
}

int TAdvColumnGrid::Row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + m_fixedRows : m_fixedRows;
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
    const QModelIndex target = indexOf(col, row);
    if (target == currentIndex())
        return true;
    if (m_editor)
        commitData(m_editor);
    bool canSelect = true;
    emit SelectCell(col, row, canSelect);
    if (!canSelect)
        return false;
    setCurrentQuietly(col, row);
    return true;
}

void TAdvColumnGrid::setCurrentQuietly(int col, int row)
{
    const QModelIndex target = indexOf(col, row);
    if (target.isValid())
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
}

bool TAdvColumnGrid::IsEditableCell(int col, int row)
{
    if (!isDataCell(col, row))
        return false;
    const TGridColumnItem *column = m_columns[col];
    if (column->ReadOnly() || column->Fixed() || ReadOnlyCell(col, row))
        return false;
    bool canEdit = true;
    emit CanEditCell(col, row, canEdit);
    return canEdit;
}

bool TAdvColumnGrid::ShowInplaceEdit()
{
    if (EditorMode())
        return true;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return false;
    QTableView::edit(current);
    return EditorMode();
}

void TAdvColumnGrid::HideInplaceEdit()
{
    if (QWidget *editor = m_editor) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool TAdvColumnGrid::EditorMode() const
{
    return state() == QAbstractItemView::EditingState && m_editor;
}

void TAdvColumnGrid::editorClosing(QWidget *editor)
{
    if (m_editor == editor)
        m_editor = nullptr;
}

bool TAdvColumnGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool wanted = trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger);
    if (wanted && index.isValid() && !IsEditableCell(index.column(), index.row() + m_fixedRows))
        return false;
    return QTableView::edit(index, trigger, event);
}

void TAdvColumnGrid::MoveToEditableCol(int col)
{
    std::vector<ColumnFlags> flags;
    for (int c = 0; c < ColCount(); ++c) {
        const TGridColumnItem *item = m_columns[c];
        flags.push_back(ColumnFlags{item->ReadOnly(), item->Fixed() || c < m_fixedCols, item->Visible()});
    }
    for (const int c : MoveToEditableColPath(flags, col, Col()))
        SetCol(c);
}

void TAdvColumnGrid::AppendRow()
{
    InsertRows(m_footer ? RowCount() - 1 : RowCount(), 1);
    for (int c = 0; c < ColCount(); ++c)
        if (m_columns[c]->ReadOnly())
            m_columns[c]->SetReadOnly(true);
}

QString TAdvColumnGrid::StripTags(const QString &text)
{
    return ::StripTags(text);
}

void TAdvColumnGrid::LoadColumnLayout(const SettingsStore &settings, const QString &iniFile, const QString &section,
                                      const QString &folder)
{
    for (int c = 0; c < ColCount(); ++c) {
        TGridColumnItem *column = m_columns[c];
        const QString key = ColumnLayoutKey(column->Header(), m_fixedRows, Cells(c, 1));
        const StoredLayout stored = ApplyStoredLayout(column->Visible(), ReadLayoutValue(settings, iniFile, section, key, folder));
        column->SetVisible(stored.visible);
        // A hidden column keeps width 0; its width comes back from SavedWidth.
        if (stored.visible && stored.width)
            column->SetWidth(*stored.width);
    }
}

void TAdvColumnGrid::SaveColumnLayout(SettingsStore &settings, const QString &iniFile, const QString &section,
                                      const QString &folder)
{
    for (int c = 0; c < ColCount(); ++c) {
        const TGridColumnItem *column = m_columns[c];
        const QString key = ColumnLayoutKey(column->Header(), m_fixedRows, Cells(c, 1));
        WriteLayoutValue(settings, iniFile, section, key, FormatLayoutValue(column->Visible(), column->Width()), folder);
    }
}

void TAdvColumnGrid::columnAdded(TGridColumnItem *item)
{
    m_model->appendColumn();
    applyWidth(item->Index(), item->Width());
}

void TAdvColumnGrid::applyWidth(int col, int width)
{
    m_settingWidth = true;
    horizontalHeader()->setSectionResizeMode(col, width == 0 ? QHeaderView::Fixed : QHeaderView::Interactive);
    horizontalHeader()->resizeSection(col, width);
    m_settingWidth = false;
}

void TAdvColumnGrid::applyReadOnly(int col, bool readOnly)
{
    for (int r = 0; r < RowCount(); ++r)
        m_model->cell(col, r).readOnly = readOnly;
}

// ---------------------------------------------------------------------------
// Keys

void TAdvColumnGrid::SendKey(int key, Qt::KeyboardModifiers modifiers)
{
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
    bool consumed = false;
    emit KeyDown(key, modifiers, consumed);
    if (consumed)
        return true;
    const bool editing = EditorMode();
    const bool plain = !(modifiers & (Qt::AltModifier | Qt::ControlModifier));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (editing)
            HideInplaceEdit();
        if (m_advanceOnEnter)
            advanceAfterEnter();
        else if (!editing)
            ShowInplaceEdit();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!plain || (editing && !m_cursorWalkEditor))
            return false;
        arrowColumn(key == Qt::Key_Right);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!plain)
            return false;
        moveRowBy(key == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Escape:
        if (!editing)
            return false;
        if (QWidget *editor = m_editor) {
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

void TAdvColumnGrid::arrowColumn(bool right)
{
    const int before = Col();
    const int target = right ? before + 1 : before - 1;
    if (right ? target < ColCount() : target >= m_fixedCols)
        trySetCurrent(target, Row());

    std::vector<bool> visible;
    for (int c = 0; c < ColCount(); ++c)
        visible.push_back(m_columns[c]->Visible());
    const SkipKey next = HiddenColumnSkip(right, Col(), m_fixedCols, visible);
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
    const int target = std::clamp(Row() + delta, firstDataRow(), std::max(lastDataRow(), firstDataRow()));
    if (target != Row())
        trySetCurrent(Col(), target);
}

void TAdvColumnGrid::advanceAfterEnter()
{
    auto enterable = [this](int c) { return m_columns[c]->Width() > 0 && !m_columns[c]->Fixed(); };
    for (int c = Col() + 1; c < ColCount(); ++c)
        if (enterable(c)) {
            trySetCurrent(c, Row());
            return;
        }
    if (Row() >= lastDataRow())
        return;
    for (int c = m_fixedCols; c < ColCount(); ++c)
        if (enterable(c)) {
            trySetCurrent(c, Row() + 1);
            return;
        }
}

QModelIndex TAdvColumnGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    if (!next.isValid())
        return next;
    const int col = std::max(next.column(), m_fixedCols);
    const int row = std::min(next.row() + m_fixedRows, lastDataRow());
    trySetCurrent(col, row);
    return currentIndex();
}

// ---------------------------------------------------------------------------
// Mouse

void TAdvColumnGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index != currentIndex()) {
        const int col = index.column();
        const int row = index.row() + m_fixedRows;
        if (!isDataCell(col, row)) {
            event->accept();
            return;
        }
        if (m_editor)
            commitData(m_editor);
        bool canSelect = true;
        emit SelectCell(col, row, canSelect);
        if (!canSelect) {
            event->accept();
            setFocus();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void TAdvColumnGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (indexAt(event->position().toPoint()) != currentIndex()) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}
