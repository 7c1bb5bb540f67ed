// 删除记录: the statements that keep a trace of a bulk deletion and read it
// back. Before each DELETE of a bulk deletion goes an INSERT … SELECT with
// the same condition, in the same batch: it copies every row the DELETE is
// about to remove into the audit table, with who deleted it, when and from
// where, so that the trace and the deletion commit or roll back together.
#pragma once

#include <QString>
#include <QStringList>

namespace DeletionAudit {

// Who deletes, when (the data service's clock) and from where.
struct Stamp {
    QString operatorCode;
    QString date;   // YYYYMMDD
    QString time;   // HH:MM:SS
    QString source; // "退货商品成批操作", "load-master --replace goods"
};

// The stamp at the data service's "YYYYMMDDHH:MM:SS" (GetCurrentDateTime).
Stamp StampAt(const QString &serviceDateTime, const QString &operatorCode, const QString &source);

// The audit table's columns, in the order the statements below write them.
const QStringList &Columns();
// The setting fields the audit table keeps of a live settings row.
const QStringList &SettingFields();

// The copy of the rows of the live settings table `table` that match
// `condition` (empty: every row), to run just before their DELETE.
QString RecordSettings(const Stamp &stamp, const QString &table, const QString &condition);
// The same for a master-data table: the row's code (`keyField`), its name
// (`nameField`, may be empty) and, for a second key field, the goods code.
QString RecordMasterRows(const Stamp &stamp, const QString &table, const QString &keyField, const QString &nameField,
                         const QString &goodsField, const QString &condition);

// The audit rows whose date lies from `fromDate` to `toDate` (YYYYMMDD, both
// included), oldest first, with the operator's name joined in.
QString QueryStatement(const QString &fromDate, const QString &toDate);
// Column titles of the query's fields, for the browser and exports.
QString FieldTitle(const QString &field);
// The query's fields in order.
const QStringList &QueryFields();

} // namespace DeletionAudit
