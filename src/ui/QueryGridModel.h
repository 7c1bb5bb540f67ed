// The query grid's rows as a Qt model: one model column per grid column, one
// model row per record the table shows. data() reads the cell from the
// shared result table through the view's row numbers; nothing is copied.
//
// Where the grid allows updates, a check-box column is ticked in place: the
// value goes into the table, which then holds editable rows (see
// ClientDataSet); the model reads those rows directly from then on, so that
// a tick costs one write and the view keeps its current row.
#pragma once

#include "dataservice/ResultTable.h"

#include <QAbstractTableModel>

#include <vector>

class ClientDataSet;
class QColor;
class TColumnEh;

// What the model reads of the grid it serves (the data set, the column
// descriptions, the row colours, whether ticks are allowed) and what it tells
// it (a tick changed a value; the rows moved and must be read anew).
class QueryGridSource {
public:
    virtual ClientDataSet *gridDataSet() const = 0;
    virtual int gridColumnCount() const = 0;
    virtual const TColumnEh *gridColumn(int index) const = 0;
    virtual QColor gridRowColor(int recNo) const = 0;
    virtual bool gridAllowsTicks() const = 0;
    virtual void valueTicked(int recNo, const QString &fieldName) = 0;
    virtual void rowsMoved() = 0;

protected:
    ~QueryGridSource() = default;
};

class QueryGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    QueryGridModel(QueryGridSource *source, QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Only the check state of a check-box column, and only where the grid
    // allows updates.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The table, its rows or the columns changed: everything is read anew.
    void refresh();
    // One column's field or alignment changed.
    void refreshColumn(int column);
    // Values changed under the model, the rows being the same rows.
    void valuesChanged();
    // The grid is going: the model reads nothing more from it.
    void detach();

private:
    ClientDataSet *dataSet() const;
    int tableRow(int row) const;
    QString cellText(int row, int column) const;
    int fieldColumn(int gridColumn) const;
    bool isCheckColumn(int gridColumn) const;
    // The data set turned its result table into editable rows: read those.
    void followEditableRows();

    QueryGridSource *m_grid;
    ResultTablePtr m_table;
    bool m_editableRows = false; // reading the data set's editable rows
    bool m_tableOrder = false;   // the view shows the table's rows in table order
    std::vector<int> m_fieldColumns; // per grid column: the table column, or -1
};
