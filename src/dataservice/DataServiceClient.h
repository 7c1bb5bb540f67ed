// The client side of the host's data service: each operation of ICoorDisp as
// a typed call. Operations answer by a Boolean; a call that itself fails
// raises (std::exception) to the caller, except the database-type request.
#pragma once

#include "dataservice/ClientDataSet.h"
#include "dataservice/DispatchRef.h"
#include "dataservice/HalvaneMIS_TLB.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

inline constexpr char kDatabaseTypeFailed[] = "获取数据库类型失败!";
inline constexpr char kDefaultDatabaseType[] = "SQLSERVER";

class DataServiceClient {
public:
    DataServiceClient() = default;
    explicit DataServiceClient(HalvaneMIS_TLB::ICoorDisp *service) : m_service(service) {}

    bool isAssigned() const { return bool(m_service); }
    HalvaneMIS_TLB::ICoorDisp *service() const { return m_service.get(); }

    // Runs one SELECT. On true the rows replace what `table` held; on false
    // the table keeps its contents and `errors` (when given) receives the
    // service's answer (normally an array of messages).
    bool QueryData(const QString &sql, ClientDataSet &table, QVariant *errors = nullptr) const;
    // Runs the statements as one batch: one statement travels as text, more as
    // an array. An empty list is not sent and counts as done. On false
    // `errorText` receives the messages joined by BuildErrorText.
    bool ExecuteBatch(const QStringList &statements, QString *errorText = nullptr) const;

    bool GetCurrentYearMonth(QString *yearMonth) const;
    // The first 8 characters (YYYYMMDD) of the service's current date.
    bool GetCurrentDate(QString *date) const;
    bool GetCurrentDateTime(QString *dateTime) const;
    bool GetOperatorInfo(int selector, const QString &operatorCode, ClientDataSet &table) const;
    // The dialect name. When the call raises, `warn` receives
    // "获取数据库类型失败!" and the answer is "SQLSERVER".
    QString GetDatabaseType(const std::function<void(const QString &)> &warn = {}) const;
    bool GetSystemParameters(ClientDataSet &table) const;

private:
    bool callForValue(std::int32_t dispId, QString *out) const;
    QVariant invoke(std::int32_t dispId, const HalvaneMIS_TLB::DispArgs &args) const;

    DispatchRef<HalvaneMIS_TLB::ICoorDisp> m_service;
};
