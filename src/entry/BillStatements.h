// The statements of a settings bill: the live-table statement of each row,
// the master and detail inserts, the bill-number query and the edit-type
// queries. Every value goes through SqlQuote.
#pragma once

#include "dataservice/ClientDataSet.h"

#include <QString>
#include <QStringList>

struct BillHeader {
    QString yearMonth;    // the service's current year-month: the month tables written
    QString date;         // the service's current date: f_zdrq
    QString operatorCode;
    QString operatorName;
};

namespace BillStatements {

// Live-table statement for record `rec` of a page's row table and distribution centre `dc`.
QString FthspStatement(const ClientDataSet &rows, int rec, const QString &dc);
QString ThspStatement(const ClientDataSet &rows, int rec, const QString &dc);
QString ThrqStatement(const ClientDataSet &rows, int rec, const QString &dc);
QString LiveStatement(int page, const ClientDataSet &rows, int rec, const QString &dc);

QString MasterInsert(const BillHeader &header, const QString &billNumber, int page);
QString DetailInsert(const BillHeader &header, const QString &billNumber, const ClientDataSet &rows, int rec,
                     const QString &dc);
// The master row, then each row's detail line followed by its live statement.
QStringList PageBatch(const BillHeader &header, const QString &billNumber, int page, const ClientDataSet &rows,
                      const QString &dc);

// "select Max(f_djh) f_Djh from tbYYYYMM_ddzx_thszdzb " (with the trailing blank).
QString MaxBillNumberQuery(const QString &yearMonth);

// Queries asking whether a row's key is already in force for `dc`.
QString FthspEditTypeQuery(const QString &goods, const QString &dc);
QString ThspEditTypeQuery(const QString &deptType, const QString &dept, const QString &goods, const QString &dc);
QString ThrqEditTypeQuery(const QString &deptType, const QString &dept, const QString &dc);
// The keys of every setting of page `page` in force for `dc`, in one query:
// f_spbm; f_bmlx, f_bmbm, f_spbm; or f_bmlx, f_bmbm.
QString LiveKeysQuery(int page, const QString &dc);

} // namespace BillStatements
