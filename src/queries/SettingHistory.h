// The history of one return setting: every bill line, over the months from
// the go-live month to today, that touched the same setting (the same
// centre, kind and key), oldest first; and what that history says was in
// force on a given day. The lines come from one statement over all months,
// on the month tables' indexes.
//
// A setting's key: the goods for 非退货商品; the department type, the
// department (store or class; none for all stores) and the goods for
// 退货商品; the department type and the department for 退货日期.
#pragma once

#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace SettingHistory {

struct SettingKey {
    int kind = 1;       // 0 非退货商品, 1 退货商品, 2 退货日期
    QString centre;     // f_dcbm
    QString type;       // f_bmlx for kinds 1 and 2: '1' a store, '0' a class, '2' all stores
    QString department; // f_bmbm: the store's or class's code; empty for all stores
    QString goods;      // f_spbm for kinds 0 and 1
};

// Why the key cannot be asked (a missing code, an unknown kind or type, a
// text no statement may carry); empty when it can.
QString CheckKey(const SettingKey &key);

// The statement of the key's lines in the months `firstMonth` to
// `lastMonth` (YYYYMM): per month the detail lines joined to their bill
// heads, `Union All` between the months, ordered by date, bill and line.
QString HistoryStatement(const SettingKey &key, const QString &firstMonth, const QString &lastMonth);

// One bill line of the history.
struct HistoryLine {
    QString bill;       // f_djh
    int line = 0;       // f_dnxh
    QString date;       // f_zdrq, YYYYMMDD
    QString makerCode;  // f_zdrbm
    QString makerName;  // f_zdrmc
    QString operation;  // f_czlx: '0' 增加, '1' 修改, '2' 删除
    QString type;       // f_bmlx
    QString department; // f_bmbm
    QString goods;      // f_spbm
    QString from;       // f_qsrq
    QString to;         // f_jsrq
    QString remark;     // f_bz
    QString returnDay;  // f_thrq

    // The month of the bill's tables: its date's (a bill's number is unique in its month).
    QString billMonth() const { return date.left(6); }
    QString operationCaption() const;
    bool removes() const;
    QJsonObject toJson() const;
};

// The lines of a result of HistoryStatement, in its order.
QList<HistoryLine> LinesFrom(const ClientDataSet &rows);

// The go-live month (YYYYMM) the database names, where every history starts;
// empty with the reason in *message.
QString GoLiveMonth(const DataServiceClient &service, QString *message);
// The key's lines in the months `firstMonth` to `lastMonth`, by one query;
// false with the service's messages in *message.
bool ReadLines(const DataServiceClient &service, const SettingKey &key, const QString &firstMonth,
               const QString &lastMonth, QList<HistoryLine> *lines, QString *message);

// What the history says of a day: the last line on or before it decides; a
// deletion removes the setting. A day before the first line has no record:
// the setting may be older than the bills kept, and is not guessed.
struct InForce {
    enum class State { NoRecord, Removed, InForce };
    State state = State::NoRecord;
    std::optional<HistoryLine> line; // the deciding line; none for NoRecord

    // "无记录", "已删除（单据 …）" or what the line set.
    QString text() const;
    QJsonObject toJson() const;
};
InForce InForceOn(const QList<HistoryLine> &lines, const QString &date);

} // namespace SettingHistory
