// The query grid's rows as a Qt model: one model column per grid column, one
// model row per record the table's view shows. data() reads the cell from the
// shared result table through the view's row numbers; nothing is copied.
#pragma once

#include "dataservice/ResultTable.h"

#include <QAbstractTableModel>

#include <vector>

class TAdvDBGridEh;

class QueryGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryGridModel(TAdvDBGridEh *grid);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The table, its rows or the columns changed: everything is read anew.
    void refresh();
    // One column's field or alignment changed.
    void refreshColumn(int column);
    // The grid is going: the model reads nothing more from it.
    void detach();

private:
    int tableRow(int row) const;

    TAdvDBGridEh *m_grid;
    ResultTablePtr m_table;
    std::vector<int> m_fieldColumns; // per grid column: the table column, or -1
};
