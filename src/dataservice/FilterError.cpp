/*
 * Builds the full message once for std::runtime_error, and keeps the position and reason apart for
 * callers that format their own.
 */
#include "dataservice/FilterError.h"

namespace {

QString describe(qsizetype position, const QString &reason)
{
    return QStringLiteral("过滤条件第 %1 个字符处有错误：%2").arg(position).arg(reason);
}

} // namespace

FilterError::FilterError(qsizetype position, const QString &reason)
    : std::runtime_error(describe(position, reason).toStdString())
    , m_position(position)
    , m_reason(reason)
{
}
