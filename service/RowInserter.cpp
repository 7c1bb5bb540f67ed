/*
 * Buffers each inserted row's values and sends them as multi-row INSERTs. insert() appends a row
 * to m_pending. Once a full batch is buffered, insert() binds it to m_full, which is prepared on
 * first use and reused after that. finish() sends whatever is left through a statement prepared
 * for exactly that many rows, and the destructor calls finish() when no new exception is in
 * flight. Every engine failure goes through fail(), which throws.
 */
#include "service/RowInserter.h"

#include "service/SqlRun.h"

#include <exception>

namespace {

// Rows per statement where the engine takes many rows in one VALUES list;
// at 100 rows even the widest table stays far below the engines' limits on
// bound values (SQLite 32766, PostgreSQL 65535).
constexpr qsizetype kRowsPerStatement = 100;

} // namespace

// m_full is bound to the connection here but prepared only when the first full batch is ready.
// Other drivers keep the batch size of 1.
RowInserter::RowInserter(const QSqlDatabase &db, const QString &table, const QStringList &columns)
    : m_db(db), m_table(table), m_columnNames(columns), m_full(db), m_exceptionsAtStart(std::uncaught_exceptions())
{
    const QString driver = db.driverName();
    if (driver == QLatin1String("QSQLITE") || driver == QLatin1String("QPSQL"))
        m_rowsPerStatement = kRowsPerStatement;
}

RowInserter::~RowInserter() noexcept(false)
{
    // Comparing with the count at construction, rather than with zero, still flushes an inserter
    // made inside a catch block. During unwinding the rows are dropped, so the destructor never
    // throws a second exception.
    if (std::uncaught_exceptions() == m_exceptionsAtStart)
        finish();
}

// One "(?,...)" group per row. For example, two columns and three rows give "values
// (?,?),(?,?),(?,?)" and six values to bind. Table and column names go in unquoted.
QString RowInserter::statementFor(qsizetype rows) const
{
    QStringList marks;
    marks.fill(QStringLiteral("?"), m_columnNames.size());
    const QString row = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList values;
    values.fill(row, rows);
    return QStringLiteral("insert into ") + m_table + QStringLiteral(" (") + m_columnNames.join(QLatin1Char(','))
        + QStringLiteral(") values ") + values.join(QLatin1Char(','));
}

void RowInserter::insert(const QVariantList &values)
{
    // A wrong count would shift m_pending off row boundaries, and both the division in finish()
    // and the positional binding in send() depend on those boundaries.
    if (values.size() != m_columnNames.size())
        throw SqlWriteError(QStringLiteral("%1: %2 values for %3 columns")
                                .arg(m_table)
                                .arg(values.size())
                                .arg(m_columnNames.size())
                                .toStdString());
    for (const QVariant &v : values) {
        // An empty text is stored as '' (as the module writes it), never as NULL.
        const bool nullText = v.typeId() == QMetaType::QString && v.toString().isNull();
        // Only a null QString is replaced. Null variants of other types pass through unchanged.
        m_pending.append(nullText ? QVariant(QStringLiteral("")) : v);
    }
    // A batch is sent exactly when it fills. With one row per statement, every insert sends at
    // once. With three columns on SQLite, the 100th row brings m_pending to 300 values.
    if (m_pending.size() < m_rowsPerStatement * m_columnNames.size())
        return;
    if (!m_fullPrepared) {
        if (!m_full.prepare(statementFor(m_rowsPerStatement)))
            fail(m_full, m_table);
        m_fullPrepared = true;
    }
    send(m_full, m_rowsPerStatement);
}

void RowInserter::finish()
{
    if (m_pending.isEmpty())
        return;
    // Fewer than a full batch of whole rows remain here, so the division is exact. For example,
    // 250 rows on SQLite leave 50 rows after two batches.
    const qsizetype rows = m_pending.size() / m_columnNames.size();
    QSqlQuery rest(m_db);
    if (!rest.prepare(statementFor(rows)))
        fail(rest, m_table);
    send(rest, rows);
}

void RowInserter::send(QSqlQuery &query, qsizetype rows)
{
    const qsizetype count = rows * m_columnNames.size();
    for (qsizetype i = 0; i < count; ++i)
        query.bindValue(int(i), m_pending.at(i));
    // The values are removed before exec, so a failed batch is not sent again by a later finish().
    m_pending.remove(0, count);
    if (!query.exec())
        fail(query, m_table);
}

void RowInserter::fail(const QSqlQuery &query, const QString &what) const
{
    throw SqlWriteError((what + QStringLiteral(": ") + EngineMessages(query.lastError()).join(QLatin1Char(' '))).toStdString());
}
