#include "service/RowInserter.h"

#include "service/SqlRun.h"

RowInserter::RowInserter(const QSqlDatabase &db, const QString &table, const QStringList &columns)
    : m_query(db), m_table(table), m_columns(columns.size())
{
    QStringList marks;
    marks.fill(QStringLiteral("?"), columns.size());
    const QString sql = QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(','))
        + QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    if (!m_query.prepare(sql))
        fail(sql);
}

void RowInserter::insert(const QVariantList &values)
{
    if (values.size() != m_columns)
        throw SqlWriteError(QStringLiteral("%1: %2 values for %3 columns").arg(m_table).arg(values.size()).arg(m_columns).toStdString());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        // An empty text is stored as '' (as the module writes it), never as NULL.
        const bool nullText = v.typeId() == QMetaType::QString && v.toString().isNull();
        m_query.bindValue(int(i), nullText ? QVariant(QStringLiteral("")) : v);
    }
    if (!m_query.exec())
        fail(m_table);
}

void RowInserter::fail(const QString &what) const
{
    throw SqlWriteError((what + QStringLiteral(": ") + EngineMessages(m_query.lastError()).join(QLatin1Char(' '))).toStdString());
}
