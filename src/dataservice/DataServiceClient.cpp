/*
 * Each operation goes through invoke(), which forwards a dispatch id and arguments to the
 * service's Invoke. Answers come back through by-reference arguments, and the returned variant,
 * read as a Boolean, tells success. Exceptions from Invoke reach the caller, except in
 * GetDatabaseType. Table answers are loaded with ClientDataSet::loadPacket.
 */
#include "dataservice/DataServiceClient.h"

#include "common/global.h"

#include <exception>

using namespace HalvaneMIS_TLB;

QVariant DataServiceClient::invoke(std::int32_t dispId, const DispArgs &args) const
{
    // An unassigned client throws instead of dereferencing a null service.
    if (!m_service)
        throw DispatchError("the data service is not assigned");
    return m_service->Invoke(dispId, args);
}

bool DataServiceClient::QueryData(const QString &sql, ClientDataSet &table, QVariant *errors) const
{
    QVariant data;
    // On success `data` comes back holding the packet; on failure it holds the service's error
    // answer.
    const bool ok = invoke(DISPID_QueryData, {DispArg::byValue(sql), DispArg::byRef(&data)}).toBool();
    if (!ok) {
        if (errors)
            *errors = data;
        return false;
    }
    // A packet that does not load is reported as a one-message list, the same shape as the
    // service's errors.
    if (!table.loadPacket(data)) {
        if (errors)
            *errors = QVariantList{QStringLiteral("数据服务返回的数据格式无效")};
        return false;
    }
    return true;
}

bool DataServiceClient::ExecuteBatch(const QStringList &statements, QString *errorText) const
{
    if (statements.isEmpty())
        return true;
    QVariant batch = statements.size() == 1 ? QVariant(statements.first()) : StringsToVariantArray(statements);
    // The batch goes by reference, so whatever the service leaves in it is what BuildErrorText
    // reads.
    const bool ok = invoke(DISPID_ExecuteBatch, {DispArg::byRef(&batch)}).toBool();
    if (!ok && errorText)
        *errorText = BuildErrorText(batch, QString());
    return ok;
}

bool DataServiceClient::callForValue(std::int32_t dispId, QString *out) const
{
    QVariant value;
    const bool ok = invoke(dispId, {DispArg::byRef(&value)}).toBool();
    // `out` is written only on success.
    if (ok)
        *out = value.toString();
    return ok;
}

bool DataServiceClient::GetCurrentYearMonth(QString *yearMonth) const
{
    return callForValue(DISPID_GetCurrentYearMonth, yearMonth);
}

bool DataServiceClient::GetCurrentDate(QString *date) const
{
    QString value;
    // A value of 14 characters keeps its first 8; a shorter one is kept whole.
    if (!callForValue(DISPID_GetCurrentDate, &value))
        return false;
    *date = value.left(8);
    return true;
}

bool DataServiceClient::GetCurrentDateTime(QString *dateTime) const
{
    return callForValue(DISPID_GetCurrentDateTime, dateTime);
}

bool DataServiceClient::GetOperatorInfo(int selector, const QString &operatorCode, ClientDataSet &table) const
{
    // The operator code goes in the same variant the packet comes back in.
    QVariant data = operatorCode;
    const bool ok = invoke(DISPID_GetOperatorInfo, {DispArg::byValue(qint32(selector)), DispArg::byRef(&data)}).toBool();
    // The packet is loaded only when the call succeeded.
    return ok && table.loadPacket(data);
}

QString DataServiceClient::GetDatabaseType(const std::function<void(const QString &)> &warn) const
{
    try {
        return invoke(DISPID_GetDatabaseType, {}).toString();
    } catch (const std::exception &) {
        if (warn)
            warn(QString::fromUtf8(kDatabaseTypeFailed));
        return QString::fromLatin1(kDefaultDatabaseType);
    }
}

bool DataServiceClient::GetSystemParameters(ClientDataSet &table) const
{
    QVariant data;
    const bool ok = invoke(DISPID_GetSystemParameters, {DispArg::byRef(&data)}).toBool();
    return ok && table.loadPacket(data);
}
