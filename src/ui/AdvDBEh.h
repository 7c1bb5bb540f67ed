// The query grid of the query forms and the operation dialog: a table view
// over the rows of an in-memory table, with two-level titles ("group|title"),
// sort markers set by clicking titles, a footer row, frozen columns at the
// left and alternating row colours, and the module's additions: sorting the
// loaded rows when the markers change, the record-count footer, the query and
// filter conditions edited in the condition builder, the column layout kept
// in the INI file and the column chooser.
//
// The grid reads straight from the table through the view's row numbers; a
// load costs nothing per row. The form tells the grid about each load or
// close of the table with DataSetChanged().
#pragma once

#include "dataservice/ClientDataSet.h"
#include "ui/ConditionItem.h"
#include "ui/QueryConditions.h"
#include "ui/QueryGridModel.h"
#include "ui/QueryGridRules.h"
#include "ui/UiContext.h"

#include <QTableView>

#include <memory>
#include <vector>

class TAdvDBGridEh;
class QueryGridHeader;
class QueryGridFooter;

// One column of the query grid, in display order.
class TColumnEh {
public:
    int Index() const { return m_index; }

    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // "group|title" is drawn as a two-level title: the group above.
    QString TitleCaption() const { return m_caption; }
    void SetTitleCaption(const QString &caption);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    // Width in pixels; a hidden column keeps its width.
    int Width() const { return m_width; }
    void SetWidth(int width);
    // The column chooser lists only columns whose tag is 0.
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // Only a title with the title-button flag takes sort-marker clicks.
    bool TitleButton() const { return m_titleButton; }
    void SetTitleButton(bool on) { m_titleButton = on; }
    SortMarker TitleSortMarker() const;
    // Marks the column (at the end of the marking order) or unmarks it; the
    // grid is not sorted by this.
    void SetTitleSortMarker(SortMarker marker);
    FooterCell Footer() const { return m_footer; }
    void SetFooter(const FooterCell &footer);
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment);
    // A check-box column shows a tick for the value "1" and none for any
    // other; where the grid allows updates, the user ticks it in place and
    // the table receives "1" or "0".
    bool CheckBox() const { return m_checkBox; }
    void SetCheckBox(bool on);

private:
    friend class TAdvDBGridEh;
    TColumnEh(TAdvDBGridEh *grid, int index) : m_grid(grid), m_index(index) {}

    TAdvDBGridEh *m_grid;
    int m_index;
    QString m_fieldName;
    QString m_caption;
    bool m_visible = true;
    int m_width = 64;
    int m_tag = 0;
    bool m_titleButton = false;
    FooterCell m_footer;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_checkBox = false;
};

class TAdvDBGridEh : public QTableView, private QueryGridSource {
    Q_OBJECT
public:
    // `ui` gives the owner of the grid's dialogs and the settings store.
    explicit TAdvDBGridEh(const UiContext &ui, QWidget *parent = nullptr);
    ~TAdvDBGridEh() override;

    // ---- Binding and columns ----
    // The table shown; not owned, may be null.
    void SetDataSet(ClientDataSet *dataSet);
    ClientDataSet *DataSet() const { return m_dataSet; }
    // The binding changed (a table loaded or closed): markers cleared, the
    // rows shown again and, with ShowSumCount, the count footer updated.
    void DataSetChanged();

    int ColumnCount() const { return int(m_columns.size()); }
    TColumnEh *Column(int index) const;
    TColumnEh *ColumnByField(const QString &fieldName) const;
    TColumnEh *AddColumn(const QString &fieldName, const QString &caption, int width = 64);
    void ClearColumns();

    int FrozenCols() const { return m_frozenCols; }
    void SetFrozenCols(int count);

    // Rows by record number: odd records in the first colour, even ones in the second.
    void SetRowColors(const QColor &odd, const QColor &even);
    QColor RowColor(int recNo) const;
    // Colour of the title texts: the query forms show white titles on green,
    // the report switches them to black while it runs.
    QColor TitleFontColor() const;
    void SetTitleFontColor(const QColor &color);
    // The module's look of the titles: a green title row with white titles
    // in the module font, and a footer row on `footerBackground`.
    void SetModuleTitleLook(const QColor &footerBackground);

    // Values change in place (the check boxes; the other columns stay read
    // only); rows are never added or deleted through the grid. Off by default.
    bool AllowUpdate() const { return m_allowUpdate; }
    void SetAllowUpdate(bool on);
    // Values of the table changed under the grid (the rows stay the same
    // rows): every cell is read again, the current row and scroll position
    // stay.
    void RowsChanged();

    // ---- The module's additions ----
    bool AutoSorted() const { return m_autoSorted; }
    void SetAutoSorted(bool on) { m_autoSorted = on; }
    bool ShowSumCount() const { return m_showSumCount; }
    void SetShowSumCount(bool on) { m_showSumCount = on; }

    const ConditionItems &QueryConditions() const { return m_queryConditions; }
    void SetQueryConditions(const ConditionItems &items) { m_queryConditions = items; }
    const ConditionItems &FilterConditions() const { return m_filterConditions; }
    void SetFilterConditions(const ConditionItems &items) { m_filterConditions = items; }

    // The fields of the table as the condition builder offers them, in the
    // table's order: each under the display label its owner described (see
    // SetConditionFields), else its column's title; hidden columns and fields
    // without a column marked not visible.
    ConditionFields ConditionFieldList() const;
    // The display labels of the table's fields, as the form that defines the
    // fields knows them; a field without a column (and so without a title)
    // keeps its label in the builder's and the filter's lists.
    void SetConditionFields(const ConditionFields &fields) { m_describedFields = fields; }

    // Runs the builder in query mode on a copy of QueryConditions; on OK the
    // list is taken back and `conditionText` receives the trimmed condition.
    bool ShowQueryDialog(const QString &title, const QString &fieldMap, const QString &helpText,
                         const QString &aliasList, QString &conditionText);
    // Runs the builder in filter mode on a copy of FilterConditions; on OK the
    // table is filtered by the generated expression. A filter the table
    // refuses is shown in a box "错误" and gives false (the new conditions stay).
    bool ShowFilterDialog(const QString &title, const QString &helpText, bool onlyVisibleFields);
    QString GetConditionText(const QString &prefix) const;
    // Filters the table by FilterConditions again (after a load, which comes
    // unfiltered), or switches filtering off when there are none. A condition
    // or filter the table refuses is shown in a box "错误" and gives false.
    bool ApplyFilterConditions();
    // Drops the query and filter expressions that name a field the table no
    // longer has (the fields changed under kept conditions).
    void DropConditionsOnMissingFields();

    // Visibility and width per column under its field name.
    void LoadGridLayout(const QString &fileName, const QString &section, const QString &folder);
    void SaveGridLayout(const QString &fileName, const QString &section, const QString &folder);

    void UpdateCountFooter();
    void ClearSortMarkers();
    // Sorts the rows by the marked columns (index "customindex").
    void ApplySorting();
    void ChooseColumns();

    // The sort-marked columns in marking order.
    const SortMarks &SortMarkedColumns() const { return m_sortMarks; }
    // A click on the title of `column`, as the title bar reports it.
    void TitleClick(int column, Qt::KeyboardModifiers modifiers);

    const UiContext &Ui() const { return m_ui; }
    QueryGridModel *GridModel() const { return m_model; }
    QueryGridHeader *TitleBar() const { return m_header; }
    QueryGridFooter *FooterBar() const { return m_footer; }
    QTableView *FrozenView() const { return m_frozenView; }

signals:
    // The sort markers changed (after Ctrl was released for Ctrl-clicks).
    void SortMarkingChanged();
    // The user changed a value in place: record `recNo` of the table, field
    // `fieldName`.
    void CellValueChanged(int recNo, const QString &fieldName);

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TColumnEh;
    // QueryGridSource
    ClientDataSet *gridDataSet() const override { return DataSet(); }
    int gridColumnCount() const override { return ColumnCount(); }
    const TColumnEh *gridColumn(int index) const override { return Column(index); }
    QColor gridRowColor(int recNo) const override { return RowColor(recNo); }
    bool gridAllowsTicks() const override { return AllowUpdate(); }
    void valueTicked(int recNo, const QString &fieldName) override { emit CellValueChanged(recNo, fieldName); }
    void rowsMoved() override { refreshRows(); }
    void columnChanged(int index);
    void setMarker(int column, SortMarker marker);
    void sortMarkersChanged();
    void finishPendingSort();
    void applyColumnGeometry(int index);
    QString describedLabel(const QString &fieldName) const;
    void refreshRows();
    void layOutFrozenView();
    void buildFrozenView();
    void sectionResized(int logical, int newSize);
    bool applyFilter(const GeneratedCondition &generated);

    UiContext m_ui;
    ClientDataSet *m_dataSet = nullptr;
    std::vector<std::unique_ptr<TColumnEh>> m_columns;
    SortMarks m_sortMarks;
    bool m_sortPending = false;
    int m_frozenCols = 0;
    bool m_autoSorted = false;
    bool m_showSumCount = false;
    bool m_allowUpdate = false;
    bool m_applyingGeometry = false;
    ConditionItems m_queryConditions;
    ConditionItems m_filterConditions;
    ConditionFields m_describedFields;
    QueryGridModel *m_model;
    QueryGridHeader *m_header;
    QueryGridFooter *m_footer;
    QTableView *m_frozenView = nullptr;
};
