// 删除记录: the settings browser's view of the trace of bulk deletions (the
// operation dialog, load-master --replace): the rows deleted from one day to
// another, with who deleted them, when and from where.
#pragma once

#include "dataservice/DataServiceClient.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QTableWidget;

class DeletionAuditDialog : public QDialog {
    Q_OBJECT
public:
    // `today`: YYYYMMDD, the service's date; the range starts as its month.
    DeletionAuditDialog(const DataServiceClient &service, const QString &today, QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }
    void setRange(const QDate &from, const QDate &to);
    // Reads the rows of the range; false with the service's message shown.
    bool query();

private:
    DataServiceClient m_service;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QTableWidget *m_table;
    QLabel *m_status;
};
