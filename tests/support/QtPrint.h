// Readable GoogleTest output for Qt values.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

// Qt text streamed into a failure message.
inline std::ostream &operator<<(std::ostream &os, const QString &text)
{
    // Lets QString go into GoogleTest failure messages with <<, as UTF-8 text.
    return os << text.toStdString();
}

// Quoted, so empty and whitespace-only strings stay visible in failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Prints {"a", "b"}; an empty list prints {}.
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list.at(i).toStdString() << '"';
    *os << '}';
}

// A type with no string conversion shows an empty text after its type name.
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << "QVariant(" << v.typeName() << ", \"" << v.toString().toStdString() << "\")";
}
