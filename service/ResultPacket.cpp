#include "service/ResultPacket.h"

#include "common/GbkText.h"
#include "dataservice/DataPacket.h"
#include "dataservice/ResultTableBuilder.h"
#include "service/SchemaModel.h"
#include "service/SqlRun.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#include <dlfcn.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <vector>

namespace {

constexpr int kDefaultTextSize = 255;

enum class ValueKind { Unknown, Integer, Float, Text };

ValueKind kindOfType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return ValueKind::Integer;
    case QMetaType::Double:
        return ValueKind::Float;
    case QMetaType::UnknownType:
        return ValueKind::Unknown;
    default:
        return ValueKind::Text;
    }
}

FieldType fieldType(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Integer: return FieldType::Integer;
    case ValueKind::Float: return FieldType::Float;
    case ValueKind::Unknown:
    case ValueKind::Text: break;
    }
    return FieldType::Text;
}

// The narrowest type that holds both: integers widen to floats, anything
// mixed with text is text.
FieldType widen(FieldType a, FieldType b)
{
    if (a == b)
        return a;
    if (a == FieldType::Text || b == FieldType::Text)
        return FieldType::Text;
    return FieldType::Float;
}

// Fills a result table value by value. The engine reports each column's
// declared type, or for an expression the type of its first value; the
// values themselves settle what the column holds, so a column widens
// (integer, float, text) when a value does not fit it. A column of unknown
// type takes the type of its first value and is text when it holds no value.
class TableCollector {
public:
    explicit TableCollector(const QSqlRecord &record)
        : m_builder(fieldsOf(record))
    {
        for (int c = 0; c < record.count(); ++c) {
            m_unknown.push_back(kindOfType(record.field(c).metaType().id()) == ValueKind::Unknown);
            m_names.append(record.fieldName(c));
        }
    }

    int columnCount() const { return m_builder.columnCount(); }
    void integer(int column, qint64 value)
    {
        fit(column, FieldType::Integer);
        m_builder.appendInteger(column, value);
    }
    void real(int column, double value)
    {
        fit(column, FieldType::Float);
        m_builder.appendFloat(column, value);
    }
    void text(int column, QStringView value)
    {
        fit(column, FieldType::Text);
        m_builder.appendText(column, value);
    }
    void utf8Text(int column, const char *text, int bytes)
    {
        fit(column, FieldType::Text);
        m_builder.appendUtf8(column, text, bytes);
    }
    void null(int column) { m_builder.appendNull(column); }
    void value(int column, const QVariant &v);
    void finishRow() { m_builder.finishRow(); }
    // Whether the reader goes on to the next row: always, for a whole table.
    bool wantsMore() const { return true; }
    int rowCount() const { return m_builder.rowCount(); }

    ResultTablePtr finish();

private:
    static QList<FieldDef> fieldsOf(const QSqlRecord &record);
    // Makes `column` hold values of `type`: mostly it already does.
    void fit(int column, FieldType type)
    {
        if (m_unknown[std::size_t(column)] || m_builder.columnType(column) != type)
            refit(column, type);
    }
    void refit(int column, FieldType type);
    int textSize(int column) const;

    ResultTableBuilder m_builder;
    std::vector<char> m_unknown; // no value has told the column's type yet
    QStringList m_names;
};

QList<FieldDef> TableCollector::fieldsOf(const QSqlRecord &record)
{
    QList<FieldDef> fields;
    for (int c = 0; c < record.count(); ++c) {
        const QSqlField field = record.field(c);
        const ValueKind kind = kindOfType(field.metaType().id());
        // An unknown column collects as integers until a value says otherwise.
        fields.append(FieldDef{field.name(), kind == ValueKind::Unknown ? FieldType::Integer : fieldType(kind), 0});
    }
    return fields;
}

void TableCollector::refit(int column, FieldType type)
{
    const FieldType current = m_builder.columnType(column);
    const FieldType wanted = m_unknown[std::size_t(column)] ? type : widen(current, type);
    m_unknown[std::size_t(column)] = false;
    if (wanted != current)
        m_builder.widenColumn(column, wanted);
}

void TableCollector::value(int column, const QVariant &v)
{
    if (v.isNull()) {
        null(column);
        return;
    }
    switch (kindOfType(v.typeId())) {
    case ValueKind::Integer:
        integer(column, v.toLongLong());
        return;
    case ValueKind::Float:
        real(column, v.toDouble());
        return;
    case ValueKind::Unknown:
    case ValueKind::Text:
        break;
    }
    text(column, v.toString());
}

// The declared width of a column of that name, widened to the longest value
// (measured once per distinct value).
int TableCollector::textSize(int column) const
{
    const int declared = SchemaTextSize(m_names.at(column));
    int size = declared > 0 ? declared : kDefaultTextSize;
    m_builder.forEachDistinctText(column, [&size](QStringView text) {
        size = std::max(size, GbkLength(text.toString()));
    });
    return size;
}

ResultTablePtr TableCollector::finish()
{
    for (int c = 0; c < columnCount(); ++c) {
        if (m_unknown[std::size_t(c)])
            m_builder.widenColumn(c, FieldType::Text);
        if (m_builder.columnType(c) == FieldType::Text)
            m_builder.setFieldSize(c, textSize(c));
    }
    return m_builder.build();
}

// Collects the rows in tables of at most `chunkRows` rows and hands each
// full table to the sink as soon as it is complete, so that a reader of the
// rows holds one chunk at a time. The sink answers false to stop reading.
class ChunkCollector {
public:
    ChunkCollector(const QSqlRecord &record, int chunkRows, const ResultChunkSink &sink)
        : m_record(record), m_chunkRows(std::max(1, chunkRows)), m_sink(sink),
          m_current(std::make_unique<TableCollector>(record))
    {
    }

    int columnCount() const { return m_current->columnCount(); }
    void integer(int column, qint64 value) { m_current->integer(column, value); }
    void real(int column, double value) { m_current->real(column, value); }
    void utf8Text(int column, const char *text, int bytes) { m_current->utf8Text(column, text, bytes); }
    void null(int column) { m_current->null(column); }
    void value(int column, const QVariant &v) { m_current->value(column, v); }
    void finishRow()
    {
        m_current->finishRow();
        ++m_rows;
        if (m_current->rowCount() >= m_chunkRows)
            flush();
    }
    bool wantsMore() const { return m_going; }
    int rowCount() const { return m_rows; }

    // Hands over the rows collected since the last chunk (at least one, or
    // the empty first chunk, so that the sink always learns the columns).
    void flush()
    {
        if (!m_going || (m_current->rowCount() == 0 && m_flushed))
            return;
        m_flushed = true;
        m_going = m_sink(m_current->finish());
        m_current = std::make_unique<TableCollector>(m_record);
    }
    bool stopped() const { return !m_going; }

private:
    QSqlRecord m_record;
    int m_chunkRows;
    const ResultChunkSink &m_sink;
    std::unique_ptr<TableCollector> m_current;
    int m_rows = 0;
    bool m_going = true;
    bool m_flushed = false;
};

// Any driver: the rows through QSqlQuery, each value boxed in a QVariant.
template <class Collector>
QStringList collectRows(QSqlQuery &query, Collector &collector)
{
    const int columns = collector.columnCount();
    while (collector.wantsMore() && query.next()) {
        for (int c = 0; c < columns; ++c)
            collector.value(c, query.value(c));
        collector.finishRow();
    }
    return query.lastError().isValid() ? EngineMessages(query.lastError()) : QStringList();
}

// The SQLite statement behind `query` when its current row is the first one,
// not yet read: the driver steps once while executing and keeps that row.
sqlite3_stmt *sqliteStatement(const QSqlQuery &query)
{
    if (!query.driver() || query.driver()->dbmsType() != QSqlDriver::SQLite || query.at() != QSql::BeforeFirstRow)
        return nullptr;
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

// Whether the connection keeps its text as UTF-8 (the default; a database
// may have been made UTF-16). Then a text value's bytes are read as the
// statement holds them (sqlite3_column_blob): sqlite3_column_text would
// first copy each one to end it with a nul, which the reader does not need.
bool storesUtf8(sqlite3 *db)
{
    sqlite3_stmt *pragma = nullptr;
    if (sqlite3_prepare_v2(db, "pragma encoding", -1, &pragma, nullptr) != SQLITE_OK)
        return false;
    const bool utf8 = sqlite3_step(pragma) == SQLITE_ROW
        && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(pragma, 0)), "UTF-8") == 0;
    sqlite3_finalize(pragma);
    return utf8;
}

// SQLite: the rows straight from the statement, without boxing a value.
// Values are read as the Qt driver reads them: integers, floats, nulls, and
// everything else as text. Each value is taken once from the statement and
// read through its sqlite3_value: the sqlite3_column_* calls would lock the
// connection for each call. Such a value is not to be shared between
// threads, and it is not: the rows are read by the thread that steps them.
template <class Collector>
QStringList collectSqliteRows(sqlite3_stmt *statement, Collector &collector)
{
    if (!sqlite3_stmt_busy(statement)) // the first step found no row
        return {};
    const int columns = std::min(collector.columnCount(), sqlite3_column_count(statement));
    // Not for the first row: the driver has read its values as UTF-16 while
    // executing, which converts them in place.
    const bool utf8Rows = storesUtf8(sqlite3_db_handle(statement));
    bool utf8 = false;
    int status = SQLITE_ROW;
    for (; status == SQLITE_ROW; utf8 = utf8Rows) {
        for (int c = 0; c < columns; ++c) {
            sqlite3_value *value = sqlite3_column_value(statement, c);
            switch (sqlite3_value_type(value)) {
            case SQLITE_INTEGER:
                collector.integer(c, sqlite3_value_int64(value));
                break;
            case SQLITE_FLOAT:
                collector.real(c, sqlite3_value_double(value));
                break;
            case SQLITE_NULL:
                collector.null(c);
                break;
            default: {
                const void *text = utf8 ? sqlite3_value_blob(value) : sqlite3_value_text(value);
                collector.utf8Text(c, static_cast<const char *>(text), sqlite3_value_bytes(value));
                break;
            }
            }
        }
        collector.finishRow();
        if (!collector.wantsMore())
            return {};
        status = sqlite3_step(statement);
    }
    if (status == SQLITE_DONE)
        return {};
    return {QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement)))};
}

// PostgreSQL: the functions of the client library that the Qt driver has
// loaded, found at run time, so that the program does not link the library
// itself (a command on SQLite loads nothing more). The library stays loaded
// once found: the functions are kept.
struct PgClient {
    using Result = const void *;
    int (*ntuples)(Result) = nullptr;
    int (*nfields)(Result) = nullptr;
    unsigned (*ftype)(Result, int) = nullptr;
    char *(*getvalue)(Result, int, int) = nullptr;
    int (*getlength)(Result, int, int) = nullptr;
    int (*getisnull)(Result, int, int) = nullptr;

    bool ready() const { return ntuples && nfields && ftype && getvalue && getlength && getisnull; }
    // Only once the driver has run a query: before, the library is not there.
    static const PgClient &loaded();
};

template <class F>
void bind(void *library, const char *name, F &function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
}

const PgClient &PgClient::loaded()
{
    static const PgClient client = [] {
        PgClient c;
        if (void *library = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD)) {
            bind(library, "PQntuples", c.ntuples);
            bind(library, "PQnfields", c.nfields);
            bind(library, "PQftype", c.ftype);
            bind(library, "PQgetvalue", c.getvalue);
            bind(library, "PQgetlength", c.getlength);
            bind(library, "PQgetisnull", c.getisnull);
        }
        return c;
    }();
    return client;
}

// How a column's values are read: as the Qt driver reads a column of that
// engine type (text as UTF-8, integers, booleans as 0 and 1).
enum class PgColumn { Text, Integer, Boolean, Other };

PgColumn pgColumnOf(unsigned typeOid)
{
    switch (typeOid) {
    case 16: return PgColumn::Boolean; // bool
    case 20: // int8
    case 21: // int2
    case 23: return PgColumn::Integer; // int4
    case 19: // name
    case 25: // text
    case 705: // unknown (a literal's)
    case 1042: // bpchar
    case 1043: return PgColumn::Text; // varchar
    default: return PgColumn::Other;
    }
}

// How each column of a PostgreSQL result is read; learnt from the first row.
struct PgRowShape {
    std::vector<PgColumn> columns;
    bool learnt = false;
    bool direct = false; // every column of a type read straight from the result
};

// The engine's result behind the current row of a forward-only query: the
// driver asks for the rows one result a row, which the engine sends while
// the rows before are read. Null when a column is of a type not read here:
// such rows go through QSqlQuery::value().
const void *pgRowResult(const QSqlQuery &query, PgRowShape &shape)
{
    if (shape.learnt && !shape.direct)
        return nullptr;
    const QVariant handle = query.result()->handle();
    // The driver's type is PGresult*, a name for struct pg_result *.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGresult*") != 0 && qstrcmp(handle.typeName(), "pg_result*") != 0))
        return nullptr;
    const void *result = *static_cast<const void *const *>(handle.constData());
    const PgClient &pq = PgClient::loaded();
    if (!result || !pq.ready() || pq.ntuples(result) != 1)
        return nullptr;
    if (!shape.learnt) {
        shape.learnt = true;
        for (int c = 0; c < pq.nfields(result); ++c)
            shape.columns.push_back(pgColumnOf(pq.ftype(result, c)));
        shape.direct = std::none_of(shape.columns.begin(), shape.columns.end(),
                                    [](PgColumn k) { return k == PgColumn::Other; });
    }
    return shape.direct ? result : nullptr;
}

// The values of the one row of `result`, as the driver would give them.
template <class Collector>
void readPgRow(const void *result, const std::vector<PgColumn> &kinds, Collector &collector)
{
    const PgClient &pq = PgClient::loaded();
    const int columns = std::min(collector.columnCount(), int(kinds.size()));
    for (int c = 0; c < columns; ++c) {
        if (pq.getisnull(result, 0, c)) {
            collector.null(c);
            continue;
        }
        const char *text = pq.getvalue(result, 0, c);
        const int bytes = pq.getlength(result, 0, c);
        qint64 number = 0;
        switch (kinds[std::size_t(c)]) {
        case PgColumn::Boolean:
            collector.integer(c, text[0] == 't' ? 1 : 0);
            break;
        case PgColumn::Integer:
            if (std::from_chars(text, text + bytes, number).ec == std::errc())
                collector.integer(c, number);
            else
                collector.utf8Text(c, text, bytes);
            break;
        case PgColumn::Text:
        case PgColumn::Other:
            collector.utf8Text(c, text, bytes);
            break;
        }
    }
}

// PostgreSQL, forward-only: each row read straight from its engine result,
// without boxing a value.
template <class Collector>
QStringList collectPgRows(QSqlQuery &query, Collector &collector)
{
    PgRowShape shape;
    while (collector.wantsMore() && query.next()) {
        if (const void *result = pgRowResult(query, shape)) {
            readPgRow(result, shape.columns, collector);
        } else {
            for (int c = 0; c < collector.columnCount(); ++c)
                collector.value(c, query.value(c));
        }
        collector.finishRow();
    }
    return query.lastError().isValid() ? EngineMessages(query.lastError()) : QStringList();
}

// The rows of one executed query, read the fastest way its driver allows.
template <class Collector>
QStringList collectQueryRows(QSqlQuery &query, Collector &collector)
{
    if (sqlite3_stmt *statement = sqliteStatement(query))
        return collectSqliteRows(statement, collector);
    if (query.isForwardOnly() && query.driver() && query.driver()->dbmsType() == QSqlDriver::PostgreSQL)
        return collectPgRows(query, collector);
    return collectRows(query, collector);
}

QVariant packetOf(TableCollector &collector, const QStringList &failure, int *rowCount, QStringList *errors)
{
    if (rowCount)
        *rowCount = collector.rowCount();
    if (!failure.isEmpty()) {
        if (errors)
            *errors = failure;
        return QVariant();
    }
    return DataPacket::fromTable(collector.finish());
}

} // namespace

QVariant ResultPacketFromQuery(QSqlQuery &query, int *rowCount, QStringList *errors)
{
    TableCollector collector(query.record());
    return packetOf(collector, collectQueryRows(query, collector), rowCount, errors);
}

QVariant ResultPacketFromQueryValues(QSqlQuery &query, int *rowCount, QStringList *errors)
{
    TableCollector collector(query.record());
    return packetOf(collector, collectRows(query, collector), rowCount, errors);
}

bool ResultChunksFromQuery(QSqlQuery &query, int chunkRows, const ResultChunkSink &sink, int *rowCount,
                           QStringList *errors)
{
    ChunkCollector collector(query.record(), chunkRows, sink);
    const QStringList failure = collectQueryRows(query, collector);
    if (rowCount)
        *rowCount = collector.rowCount();
    if (!failure.isEmpty()) {
        if (errors)
            *errors = failure;
        return false;
    }
    collector.flush();
    return true;
}
