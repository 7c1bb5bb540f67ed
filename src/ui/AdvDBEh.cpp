/*
 * Implements a table view over a client dataset, with column objects that each hold their field,
 * caption, width, visibility, footer cell and alignment. Every column setter stores its value and
 * calls the grid's columnChanged, which applies visibility and width to the view and any frozen
 * view and repaints the header and the footer bar. The footer bar sits in a bottom viewport
 * margin. The frozen view is a second table over the same model and selection, laid on the left
 * part. Sort marks live in the grid and are reported either at once or, after a Ctrl-click, when
 * Ctrl is released. Sorting becomes a custom dataset index, and filters and queries are built
 * through the condition dialog.
 */
#include "ui/AdvDBEh.h"

#include "ui/ConditionList.h"

#include "ui/ColorOption.h"
#include "ui/ErrorBox.h"
#include "ui/FlatControls.h"
#include "ui/QueryGridHeader.h"
#include "ui/QueryGridModel.h"
#include "ui/UnitChooseDBFields.h"
#include "ui/UnitQuerySet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

// ---- Columns -----------------------------------------------------------------

void TColumnEh::SetFieldName(const QString &name)
{
    m_fieldName = name;
    // columnChanged applies the new state to the views and repaints the header and footer; it also
    // relays out the frozen view.
    m_grid->columnChanged(m_index);
}

void TColumnEh::SetTitleCaption(const QString &caption)
{
    m_caption = caption;
    m_grid->columnChanged(m_index);
}

void TColumnEh::SetVisible(bool visible)
{
    m_visible = visible;
    m_grid->columnChanged(m_index);
}

void TColumnEh::SetWidth(int width)
{
    // Negative widths are stored as 0.
    m_width = std::max(0, width);
    m_grid->columnChanged(m_index);
}

SortMarker TColumnEh::TitleSortMarker() const
{
    // setMarker keeps at most one mark for each column, so the first match is the only one.
    for (const SortMark &mark : m_grid->m_sortMarks)
        if (mark.column == m_index)
            return mark.marker;
    return SortMarker::None;
}

void TColumnEh::SetTitleSortMarker(SortMarker marker)
{
    m_grid->setMarker(m_index, marker);
}

void TColumnEh::SetFooter(const FooterCell &footer)
{
    m_footer = footer;
    // A footer cell changes only the footer bar's painting, so a repaint is enough here.
    m_grid->FooterBar()->update();
}

void TColumnEh::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    m_grid->columnChanged(m_index);
}

void TColumnEh::SetCheckBox(bool on)
{
    m_checkBox = on;
    m_grid->columnChanged(m_index);
}

// ---- The grid -----------------------------------------------------------------

namespace {

int rowHeightOf(const QWidget *widget)
{
    // Rows are the font's text height plus 6 pixels, e.g. a 16-pixel font gives 22-pixel rows.
    return widget->fontMetrics().height() + 6;
}

// The shared look of the main view and the frozen view over it.
void setUpView(QTableView *view)
{
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(rowHeightOf(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // No user action opens an editor in the view.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setWordWrap(false);
}

} // namespace

TAdvDBGridEh::TAdvDBGridEh(const UiContext &ui, QWidget *parent)
    : QTableView(parent),
      m_ui(ui),
      m_model(new QueryGridModel(this, this)),
      m_header(new QueryGridHeader(this, this)),
      m_footer(new QueryGridFooter(this))
{
    setFont(ModuleFont(12));
    // The odd rows get white; the even rows get the module background colour.
    SetRowColors(Qt::white, ColorFromNumber(kModuleBackground));
    setHorizontalHeader(m_header);
    setModel(m_model);
    setUpView(this);
    // Drags on the main header's sections are stored in the columns.
    connect(m_header, &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) { sectionResized(logical, newSize); });
}

TAdvDBGridEh::~TAdvDBGridEh()
{
    // A Ctrl-click still waiting for its release has an event filter installed on the application,
    // which is taken off here.
    if (m_sortPending)
        qApp->removeEventFilter(this);
    // The views outlive the columns while the widget goes down.
    m_model->detach();
    m_header->detach();
    m_footer->detach();
    if (m_frozenView)
        static_cast<QueryGridHeader *>(m_frozenView->horizontalHeader())->detach();
}

void TAdvDBGridEh::SetDataSet(ClientDataSet *dataSet)
{
    m_dataSet = dataSet;
    refreshRows();
}

void TAdvDBGridEh::DataSetChanged()
{
    ClearSortMarkers();
    refreshRows();
    if (m_showSumCount)
        UpdateCountFooter();
}

void TAdvDBGridEh::SetAllowUpdate(bool on)
{
    m_allowUpdate = on;
    RowsChanged();
}

void TAdvDBGridEh::RowsChanged()
{
    m_model->valuesChanged();
}

TColumnEh *TAdvDBGridEh::Column(int index) const
{
    // Any index out of range gives null, which Column's callers test before use.
    return index >= 0 && index < ColumnCount() ? m_columns[std::size_t(index)].get() : nullptr;
}

TColumnEh *TAdvDBGridEh::ColumnByField(const QString &fieldName) const
{
    // The field match ignores case, and the first match wins.
    for (const auto &column : m_columns)
        if (column->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return column.get();
    return nullptr;
}

TColumnEh *TAdvDBGridEh::AddColumn(const QString &fieldName, const QString &caption, int width)
{
    // The new column's index is its position in m_columns.
    m_columns.push_back(std::unique_ptr<TColumnEh>(new TColumnEh(this, ColumnCount())));
    TColumnEh *column = m_columns.back().get();
    // The fields are written directly rather than through the setters, which avoids one
    // columnChanged each before refreshRows applies all geometry.
    column->m_fieldName = fieldName;
    column->m_caption = caption;
    column->m_width = std::max(0, width);
    refreshRows();
    return column;
}

void TAdvDBGridEh::ClearColumns()
{
    m_columns.clear();
    // The sort marks refer to columns by index, so they go with the columns.
    m_sortMarks.clear();
    refreshRows();
}

void TAdvDBGridEh::SetFrozenCols(int count)
{
    // The frozen view is built on first use and then kept. A later count of 0 leaves it in place,
    // and layOutFrozenView hides it once the frozen width is 0.
    m_frozenCols = std::max(0, count);
    if (m_frozenCols > 0 && !m_frozenView)
        buildFrozenView();
    for (int c = 0; c < ColumnCount(); ++c)
        applyColumnGeometry(c);
    layOutFrozenView();
    m_footer->update();
}

void TAdvDBGridEh::SetRowColors(const QColor &odd, const QColor &even)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, odd);
    p.setColor(QPalette::AlternateBase, even);
    setPalette(p);
    viewport()->update();
}

QColor TAdvDBGridEh::RowColor(int recNo) const
{
    // An odd recNo gets the Base colour and an even one gets AlternateBase; for example, recNo 3
    // gets the first colour given to SetRowColors.
    return palette().color(recNo % 2 == 1 ? QPalette::Base : QPalette::AlternateBase);
}

QColor TAdvDBGridEh::TitleFontColor() const
{
    return m_header->palette().color(QPalette::ButtonText);
}

void TAdvDBGridEh::SetModuleTitleLook(const QColor &footerBackground)
{
    QPalette titles = m_header->palette();
    // The title buttons are painted green.
    titles.setColor(QPalette::Button, QColor(0, 128, 0));
    m_header->setPalette(titles);
    SetTitleFontColor(Qt::white);
    m_header->setFont(ModuleFont(12));
    QPalette footer = FooterBar()->palette();
    footer.setColor(QPalette::Button, footerBackground);
    FooterBar()->setPalette(footer);
}

void TAdvDBGridEh::SetTitleFontColor(const QColor &color)
{
    // The frozen view's header holds its own copy of the palette, so both headers are set.
    for (QHeaderView *header : {static_cast<QHeaderView *>(m_header),
                                m_frozenView ? m_frozenView->horizontalHeader() : nullptr}) {
        if (!header)
            continue;
        QPalette p = header->palette();
        p.setColor(QPalette::ButtonText, color);
        header->setPalette(p);
        header->viewport()->update();
    }
}

// ---- Geometry ----------------------------------------------------------------

void TAdvDBGridEh::columnChanged(int index)
{
    // Geometry comes first so that the model refresh and the header update see the column's new
    // width and visibility.
    applyColumnGeometry(index);
    m_model->refreshColumn(index);
    m_header->updateGeometry();
    updateGeometries();
    m_header->viewport()->update();
    m_footer->update();
    if (m_frozenView)
        m_frozenView->horizontalHeader()->viewport()->update();
}

void TAdvDBGridEh::applyColumnGeometry(int index)
{
    const TColumnEh *column = Column(index);
    if (!column)
        return;
    // setColumnWidth triggers sectionResized; while the flag is set, those programmatic widths are
    // not taken for user drags.
    m_applyingGeometry = true;
    setColumnHidden(index, !column->Visible());
    if (column->Visible())
        setColumnWidth(index, column->Width());
    if (m_frozenView) {
        // A frozen column stays shown in the main view as well, under the frozen view laid over
        // it.
        const bool frozen = index < m_frozenCols && column->Visible();
        m_frozenView->setColumnHidden(index, !frozen);
        if (frozen)
            m_frozenView->setColumnWidth(index, column->Width());
    }
    m_applyingGeometry = false;
    layOutFrozenView();
}

// A width the user drags is kept by the column.
void TAdvDBGridEh::sectionResized(int logical, int newSize)
{
    TColumnEh *column = Column(logical);
    // A size of 0, as when a section is hidden, never overwrites the column's width.
    if (m_applyingGeometry || !column || newSize <= 0)
        return;
    column->m_width = newSize;
    m_applyingGeometry = true;
    // A drag in the frozen header reaches the main view here, and a drag in the main header
    // reaches the frozen view, while the flag stops the echo.
    if (columnWidth(logical) != newSize)
        setColumnWidth(logical, newSize);
    if (m_frozenView && logical < m_frozenCols)
        m_frozenView->setColumnWidth(logical, newSize);
    m_applyingGeometry = false;
    layOutFrozenView();
    m_footer->update();
}

// The rows are read anew; a model reset forgets the sections' state, so the
// columns' visibility and widths are applied again.
void TAdvDBGridEh::refreshRows()
{
    m_model->refresh();
    for (int c = 0; c < ColumnCount(); ++c)
        applyColumnGeometry(c);
    m_header->updateGeometry();
    updateGeometries();
    m_footer->update();
}

// The footer bar takes room under the data rows, above the scroll bar.
void TAdvDBGridEh::updateGeometries()
{
    QTableView::updateGeometries();
    const int footerHeight = m_footer->barHeight();
    const QMargins margins = viewportMargins();
    // The margin is set only when the footer height differs from it.
    if (margins.bottom() != footerHeight)
        setViewportMargins(margins.left(), margins.top(), margins.right(), footerHeight);
    const QRect area = viewport()->geometry();
    // The bar starts right below the viewport and spans its width.
    m_footer->setGeometry(area.left(), area.bottom() + 1, area.width(), footerHeight);
    m_footer->show();
    layOutFrozenView();
}

void TAdvDBGridEh::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The footer bar is repainted on every scroll, since its painting depends on the view's
    // position.
    m_footer->update();
}

// The frozen columns: a second view over the left part of the grid, sharing
// the model and the selection, that never scrolls sideways.
void TAdvDBGridEh::buildFrozenView()
{
    m_frozenView = new QTableView(this);
    m_frozenView->setObjectName(QStringLiteral("FrozenView"));
    m_frozenView->setFont(font());
    m_frozenView->setPalette(palette());
    m_frozenView->setHorizontalHeader(new QueryGridHeader(this, m_frozenView));
    m_frozenView->horizontalHeader()->setPalette(m_header->palette()); // the title colour
    m_frozenView->setModel(m_model);
    // With the shared selection model, selecting a row in either view highlights it in both.
    m_frozenView->setSelectionModel(selectionModel());
    setUpView(m_frozenView);
    m_frozenView->setFocusPolicy(Qt::NoFocus);
    m_frozenView->setFrameShape(QFrame::NoFrame);
    m_frozenView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenView->horizontalHeader()->setFixedHeight(m_header->height());
    connect(m_frozenView->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) { sectionResized(logical, newSize); });
    // The scroll bars follow each other both ways. QAbstractSlider::setValue emits only when the
    // value changes, so the pair does not loop.
    connect(m_frozenView->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozenView->verticalScrollBar(),
            &QAbstractSlider::setValue);
}

void TAdvDBGridEh::layOutFrozenView()
{
    if (!m_frozenView)
        return;
    int width = 0;
    // For example, two frozen columns of 80 and 60 pixels, both visible, make the frozen view 140
    // pixels wide; hidden columns add nothing.
    for (int c = 0; c < std::min(m_frozenCols, ColumnCount()); ++c)
        if (Column(c)->Visible())
            width += Column(c)->Width();
    if (width == 0) {
        m_frozenView->hide();
        return;
    }
    const QRect area = viewport()->geometry();
    m_frozenView->horizontalHeader()->setFixedHeight(m_header->height());
    // The frozen view starts at the header's top and covers the header plus the viewport, over the
    // left of the main view.
    m_frozenView->setGeometry(area.left(), m_header->geometry().top(), width,
                              m_header->height() + area.height());
    // The new position is copied at once, since the scroll link only carries later changes.
    m_frozenView->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_frozenView->show();
    m_frozenView->raise();
}

// ---- Sort markers ------------------------------------------------------------

void TAdvDBGridEh::setMarker(int column, SortMarker marker)
{
    if (!Column(column))
        return;
    // A column's old mark is removed before the new one is appended, so remarking a column moves
    // it to the end of the mark list.
    std::erase_if(m_sortMarks, [column](const SortMark &mark) { return mark.column == column; });
    if (marker != SortMarker::None)
        m_sortMarks.push_back({column, marker});
    m_header->viewport()->update();
    if (m_frozenView)
        m_frozenView->horizontalHeader()->viewport()->update();
}

void TAdvDBGridEh::TitleClick(int column, Qt::KeyboardModifiers modifiers)
{
    const TColumnEh *clicked = Column(column);
    // Clicks on columns without a title button change no marks.
    if (!clicked || !clicked->TitleButton())
        return;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    m_sortMarks = ClickSortTitle(m_sortMarks, column, ctrl);
    m_header->viewport()->update();
    if (m_frozenView)
        m_frozenView->horizontalHeader()->viewport()->update();
    if (!ctrl) {
        // A plain click also ends any Ctrl-click still waiting, since its change is reported now.
        finishPendingSort();
        sortMarkersChanged();
        return;
    }
    // With Ctrl the change is reported when Ctrl is released, wherever the
    // keyboard focus is then.
    if (!m_sortPending) {
        m_sortPending = true;
        qApp->installEventFilter(this);
    }
}

void TAdvDBGridEh::finishPendingSort()
{
    if (!m_sortPending)
        return;
    m_sortPending = false;
    qApp->removeEventFilter(this);
}

bool TAdvDBGridEh::eventFilter(QObject *watched, QEvent *event)
{
    // The application-wide filter also sees the grid's own key events first. It clears
    // m_sortPending there, so keyReleaseEvent does not report the same release a second time.
    if (m_sortPending && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Control) {
        finishPendingSort();
        sortMarkersChanged();
    }
    // The filter never consumes an event.
    return QTableView::eventFilter(watched, event);
}

void TAdvDBGridEh::keyReleaseEvent(QKeyEvent *event)
{
    if (m_sortPending && event->key() == Qt::Key_Control) {
        finishPendingSort();
        sortMarkersChanged();
    }
    QTableView::keyReleaseEvent(event);
}

void TAdvDBGridEh::sortMarkersChanged()
{
    // With auto sorting the grid reorders the dataset itself; otherwise the owner is told and
    // decides.
    if (m_autoSorted)
        ApplySorting();
    else
        emit SortMarkingChanged();
}

void TAdvDBGridEh::ClearSortMarkers()
{
    m_sortMarks.clear();
    m_header->viewport()->update();
    if (m_frozenView)
        m_frozenView->horizontalHeader()->viewport()->update();
}

void TAdvDBGridEh::ApplySorting()
{
    // Without active data or marks nothing happens, and the marks stay as they are.
    if (!m_dataSet || !m_dataSet->isActive() || m_dataSet->recordCount() == 0 || m_sortMarks.empty())
        return;
    std::vector<SortColumn> marked;
    for (const SortMark &mark : m_sortMarks)
        if (const TColumnEh *column = Column(mark.column))
            marked.push_back({column->FieldName(), mark.marker});
    const std::optional<SortTexts> texts = BuildSortTexts(marked);
    if (!texts)
        return;
    const QString name = QString::fromLatin1(kCustomIndexName);
    try {
        // The index name matches regardless of case, and an existing index under that name is
        // dropped before it is built again.
        if (m_dataSet->indexNames().contains(name, Qt::CaseInsensitive))
            m_dataSet->deleteIndex(name);
        m_dataSet->addIndex(name, texts->fieldList, texts->descendingList, true);
        m_dataSet->setIndexName(name);
    } catch (const IndexError &e) {
        // The rows are reread even when building the index fails, before the error is shown.
        refreshRows();
        ShowErrorBox(this, e.message());
        return;
    }
    refreshRows();
}

// ---- Footer --------------------------------------------------------------------

void TAdvDBGridEh::UpdateCountFooter()
{
    if (!m_dataSet || !m_dataSet->isActive())
        return;
    std::vector<FooterColumn> columns;
    // One entry is made for each column, in column order, and the results are written back by
    // position.
    for (const auto &column : m_columns)
        columns.push_back({column->Visible(), column->Footer()});
    const std::vector<FooterCell> cells = UpdateCountFooters(columns, m_dataSet->recordCount());
    for (std::size_t c = 0; c < cells.size() && c < m_columns.size(); ++c)
        m_columns[c]->m_footer = cells[c];
    m_footer->update();
}

// ---- Conditions ------------------------------------------------------------------

ConditionFields TAdvDBGridEh::ConditionFieldList() const
{
    ConditionFields fields;
    if (!m_dataSet || !m_dataSet->isActive()) {
        // Without active data, the field list is the grid's own columns.
        for (const auto &column : m_columns)
            fields.append({column->FieldName(), column->TitleCaption(), true, 0, column->Visible()});
        return fields;
    }
    // With active data, every dataset field is listed, even one without a column. Such a field
    // counts as not visible, and its caption is the described label, else the column caption, else
    // empty.
    for (const FieldDef &def : m_dataSet->fields()) {
        const TColumnEh *column = ColumnByField(def.name);
        QString caption = describedLabel(def.name);
        if (caption.isEmpty() && column)
            caption = column->TitleCaption();
        fields.append({def.name, caption, def.type == FieldType::Text, 0, column && column->Visible()});
    }
    return fields;
}

QString TAdvDBGridEh::describedLabel(const QString &fieldName) const
{
    for (const ConditionField &field : m_describedFields)
        if (field.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return field.displayName;
    return {};
}

bool TAdvDBGridEh::ShowQueryDialog(const QString &title, const QString &fieldMap, const QString &helpText,
                                   const QString &aliasList, QString &conditionText)
{
    // A cancelled dialog leaves the text empty.
    conditionText.clear();
    const std::unique_ptr<TFrmQuerySet> builder =
        TFrmQuerySet::CreateForQuery(m_ui, title, fieldMap, m_queryConditions, helpText, aliasList, this);
    builder->SetFields(ConditionFieldList());
    if (builder->exec() != QDialog::Accepted)
        return false;
    // The chosen conditions are kept, and the next dialog opens with them.
    m_queryConditions = builder->Items();
    conditionText = builder->GeneratedText().trimmed();
    return true;
}

bool TAdvDBGridEh::ShowFilterDialog(const QString &title, const QString &, bool onlyVisibleFields)
{
    if (!m_dataSet)
        return false;
    const std::unique_ptr<TFrmQuerySet> builder =
        TFrmQuerySet::CreateForFilter(m_ui, title, onlyVisibleFields, m_filterConditions, QString(), this);
    builder->SetFields(ConditionFieldList());
    if (builder->exec() != QDialog::Accepted)
        return false;
    m_filterConditions = builder->Items();
    // The rows and the count footer are refreshed whether or not the filter took.
    const bool filtered = applyFilter(builder->Generated());
    refreshRows();
    if (m_showSumCount)
        UpdateCountFooter();
    return filtered;
}

bool TAdvDBGridEh::applyFilter(const GeneratedCondition &generated)
{
    try {
        const QString expression = FinishFilterExpression(generated);
        // The filter is switched off while its text changes and then switched on again.
        m_dataSet->setFiltered(false);
        m_dataSet->setFilterText(expression);
        m_dataSet->setFiltered(true);
    } catch (const FilterError &e) {
        ShowErrorBox(this, e.message());
        return false;
    } catch (const std::exception &e) {
        ShowErrorBox(this, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool TAdvDBGridEh::ApplyFilterConditions()
{
    if (!m_dataSet)
        return false;
    bool filtered = true;
    try {
        m_dataSet->setFiltered(false);
    } catch (const FilterError &) {
        // The kept text named a field the table no longer has; it is
        // replaced just below.
    }
    // With no conditions the filter text is cleared and the filter stays off, which still counts
    // as success.
    if (m_filterConditions.isEmpty()) {
        m_dataSet->setFilterText(QString());
    } else {
        try {
            filtered = applyFilter(
                GenerateCondition(m_filterConditions, ConditionMode::Filter, ConditionFieldList(), QString(), QString()));
        } catch (const ConditionError &e) {
            ShowErrorBox(this, e.message());
            filtered = false;
        }
    }
    refreshRows();
    if (m_showSumCount)
        UpdateCountFooter();
    return filtered;
}

void TAdvDBGridEh::DropConditionsOnMissingFields()
{
    const ConditionFields fields = ConditionFieldList();
    // Conditions on fields the grid no longer offers are dropped from both lists.
    m_queryConditions = KeepConditionsOnFields(m_queryConditions, fields);
    m_filterConditions = KeepConditionsOnFields(m_filterConditions, fields);
}

QString TAdvDBGridEh::GetConditionText(const QString &prefix) const
{
    // The global function is meant here, not this member of the same name.
    return ::GetConditionText(prefix, m_queryConditions, m_filterConditions);
}

// ---- Layout and chooser ---------------------------------------------------------

void TAdvDBGridEh::LoadGridLayout(const QString &fileName, const QString &section, const QString &folder)
{
    for (const auto &column : m_columns) {
        const GridColumnLayout layout =
            ParseGridLayout(ReadGridLayout(m_ui.store(), fileName, section, column->FieldName(), folder));
        // Each setter calls columnChanged, so the grid updates column by column. A stored width is
        // applied only when the layout holds one.
        column->SetVisible(layout.visible);
        if (layout.width)
            column->SetWidth(*layout.width);
    }
}

void TAdvDBGridEh::SaveGridLayout(const QString &fileName, const QString &section, const QString &folder)
{
    for (const auto &column : m_columns)
        WriteGridLayout(m_ui.store(), fileName, section, column->FieldName(),
                        FormatGridLayout(column->Visible(), column->Width()), folder);
}

void TAdvDBGridEh::ChooseColumns()
{
    // The chooser runs modally on this grid.
    TFrmChooseDBFields chooser(this);
    chooser.exec();
}
