// The error of a filter expression that cannot be read or does not fit the
// table: it names the character position (counted from 1) and the reason.
#pragma once

#include <QString>

#include <stdexcept>

class FilterError : public std::runtime_error {
public:
    FilterError(qsizetype position, const QString &reason);

    qsizetype position() const { return m_position; }
    const QString &reason() const { return m_reason; }
    // The whole message, e.g. "过滤条件第 12 个字符处有错误：缺少右括号".
    QString message() const { return QString::fromUtf8(what()); }

private:
    qsizetype m_position;
    QString m_reason;
};
