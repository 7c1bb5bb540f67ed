/*
 * Serves dispatch calls over one Qt SQL connection. Invoke routes each identifier to a handler,
 * which either answers through a by-reference argument and returns true, or puts an array of
 * messages there and returns false; malformed calls throw DispatchError instead. open must succeed
 * first: it connects, resolves the dialect the handlers use and, unless read-only, brings the
 * schema and month tables up to date. A query reading bill numbers can leave m_reservation holding
 * that month's write transaction for the same saver's next batch. Later queries, the end of each
 * batch and a change of month release it.
 */
#include "service/SqlDataService.h"

#include "common/ReturnSchema.h"
#include "service/BillNumberReservation.h"
#include "service/DemoDatabase.h"
#include "service/MonthRange.h"
#include "service/PostgresRoles.h"
#include "service/ResultPacket.h"
#include "service/RowInserter.h"
#include "service/SchemaBuilder.h"
#include "service/SqlRun.h"
#include "service/SqliteWaiting.h"
#include "service/StatementCheck.h"
#include "service/TransactionGuard.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>

using namespace HalvaneMIS_TLB;

namespace {

// Numbers the instances so that each registers its own named Qt connection. Connection names are
// process-wide, so a shared one would let one instance's destructor remove another's database.
std::atomic<int> g_connectionSerial{0};

QString operationName(std::int32_t dispId)
{
    switch (dispId) {
    case DISPID_QueryData: return QStringLiteral("QueryData");
    case DISPID_ExecuteBatch: return QStringLiteral("ExecuteBatch");
    case DISPID_GetCurrentYearMonth: return QStringLiteral("GetCurrentYearMonth");
    case DISPID_GetCurrentDate: return QStringLiteral("GetCurrentDate");
    case DISPID_GetCurrentDateTime: return QStringLiteral("GetCurrentDateTime");
    case DISPID_GetOperatorInfo: return QStringLiteral("GetOperatorInfo");
    case DISPID_GetDatabaseType: return QStringLiteral("GetDatabaseType");
    case DISPID_GetSystemParameters: return QStringLiteral("GetSystemParameters");
    default: break;
    }
    // Unknown identifiers appear in the log in hex. A negative id is shown as its unsigned bits,
    // so -1 reads dispatch id 0xffffffff.
    return QStringLiteral("dispatch id 0x%1").arg(quint32(dispId), 0, 16);
}

// Used for calls that are malformed in themselves: wrong count, wrong type or wrong passing mode.
// Invoke logs these as refused and rethrows them, whereas problems with the statement or the data
// are answered through fail and a false result.
[[noreturn]] void refuse(const QString &operation, const QString &why)
{
    throw DispatchError((operation + QStringLiteral(": ") + why).toStdString());
}

void requireCount(const DispArgs &args, qsizetype count, const QString &operation)
{
    if (args.size() != count)
        refuse(operation, QStringLiteral("takes %1 argument(s), got %2").arg(count).arg(args.size()));
}

// Results travel back through the caller's variable, so an argument passed by value cannot receive
// one and the call is refused outright.
QVariant *byRef(const DispArgs &args, qsizetype index, const QString &operation)
{
    if (!args.at(index).ref)
        refuse(operation, QStringLiteral("argument %1 must be passed by reference").arg(index + 1));
    return args.at(index).ref;
}

QString text(const QVariant &value, const QString &operation, const QString &what)
{
    if (value.typeId() != QMetaType::QString)
        refuse(operation, what + QStringLiteral(" must be a text"));
    return value.toString();
}

// One text, or an array of texts, as ExecuteBatch receives them.
QStringList batchStatements(const QVariant &batch)
{
    const QString operation = QStringLiteral("ExecuteBatch");
    // A single text is one statement. An empty array gives no statements, which executeBatch
    // treats as a successful no-op.
    if (batch.typeId() == QMetaType::QString)
        return {batch.toString()};
    if (batch.typeId() == QMetaType::QStringList)
        return batch.toStringList();
    if (batch.typeId() != QMetaType::QVariantList)
        refuse(operation, QStringLiteral("expects a statement text or an array of statement texts"));
    QStringList statements;
    for (const QVariant &element : batch.toList())
        statements.append(text(element, operation, QStringLiteral("every element of the array")));
    return statements;
}

// The months (YYYYMM) whose bill tables `sql` names outside its quoted texts
// (a doubled quote inside a text only splits it into two quoted runs).
QStringList billMonthsNamedIn(const QString &sql)
{
    // Blanking the quoted texts first keeps a table name written inside a literal from counting as
    // a table the statement uses.
    static const QRegularExpression quoted(QStringLiteral("'[^']*'"));
    // Matches the month prefix, six digits and either bill suffix as a whole word, in any letter
    // case, and captures the six digits.
    static const QRegularExpression billTable(
        QStringLiteral("\\b%1(\\d{6})(?:%2|%3)\\b")
            .arg(QRegularExpression::escape(QLatin1String(ReturnSchema::kMonthPrefix)),
                 QRegularExpression::escape(QLatin1String(ReturnSchema::kBillMasterSuffix)),
                 QRegularExpression::escape(QLatin1String(ReturnSchema::kBillDetailSuffix))),
        QRegularExpression::CaseInsensitiveOption);
    QString unquoted = sql;
    unquoted.replace(quoted, QStringLiteral("''"));
    QStringList months;
    for (const QRegularExpressionMatch &m : billTable.globalMatch(unquoted)) {
        const QString month = m.captured(1);
        // Six digits that are no valid month, such as 202413, are dropped. Each month is listed
        // once, in order of first appearance.
        if (IsYearMonth(month) && !months.contains(month))
            months.append(month);
    }
    return months;
}

QVariantList messageArray(const QStringList &messages)
{
    QVariantList array;
    for (const QString &m : messages)
        array.append(m);
    return array;
}

// Answers false: the by-reference argument receives the messages.
bool fail(QVariant *out, LogEntry &entry, const QStringList &messages)
{
    *out = messageArray(messages);
    entry.ok = false;
    entry.errors = messages;
    return false;
}

// A statement that must not run inside a batch, with the reason; empty when it may.
QString batchRefusal(const QString &statement, qsizetype position, qsizetype count)
{
    // Each check refuses the whole batch before any statement runs, with positions counted from 1:
    // the third of five statements is reported with 3 and 5. Transaction control inside a
    // statement would end the service's transaction part way, so a later failure could no longer
    // undo the whole batch.
    if (statement.trimmed().isEmpty())
        return QStringLiteral("第 %1 条语句（本批共 %2 条）为空，本批语句均未执行。").arg(position).arg(count);
    if (HoldsSeveralStatements(statement))
        return QStringLiteral("第 %1 条语句（本批共 %2 条）含有多条语句，本批语句均未执行。").arg(position).arg(count);
    if (IsTransactionControl(statement))
        return QStringLiteral("第 %1 条语句（本批共 %2 条）是事务控制语句，批处理中不允许，本批语句均未执行。")
            .arg(position)
            .arg(count);
    return QString();
}

} // namespace

SqlDataService::SqlDataService()
    : m_connectionName(QStringLiteral("goodsback-service-%1").arg(++g_connectionSerial))
{
}

// The hold is released while the connection still exists, since it may own a transaction on it.
// The handle is reset before removeDatabase because Qt expects no QSqlDatabase copies of a
// connection to remain when it is removed.
SqlDataService::~SqlDataService()
{
    m_reservation.release();
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

std::uint32_t SqlDataService::AddRef()
{
    return ++m_refs;
}

// The object deletes itself when the count reaches zero. The returned count is a local copy, so no
// member is touched after the delete.
std::uint32_t SqlDataService::Release()
{
    const std::uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

bool SqlDataService::setStatementLog(const QString &path, QString *error)
{
    return m_log.setFile(path, error);
}

void SqlDataService::setStatementLogSink(std::function<void(const QString &)> sink)
{
    m_log.setSink(std::move(sink));
}

// Refused on every engine but PostgreSQL. Otherwise runs the statements from
// PostgresRoleStatements in one transaction, logged as a CreateRoles entry. error must point to a
// string, since it is written without a check.
bool SqlDataService::createPostgresRoles(QString *error)
{
    if (m_dialect->name() != QLatin1String("POSTGRESQL")) {
        *error = QStringLiteral("roles are PostgreSQL's: on %1 the file's permissions decide who may do what")
                     .arg(m_dialect->name());
        return false;
    }
    LogEntry entry;
    entry.at = QDateTime::currentDateTime();
    entry.operation = QStringLiteral("CreateRoles");
    entry.statements = PostgresRoleStatements();
    TransactionGuard transaction(m_db, *m_dialect);
    QSqlError failure;
    QStringList errors;
    // Committed by runInTransaction when every statement ran.
    entry.ok = transaction.begin(error) && runInTransaction(transaction, entry.statements, &errors, &failure);
    // When begin failed, errors is empty and error already holds begin's message. A failed
    // statement or commit replaces it with the collected messages.
    if (!errors.isEmpty())
        *error = errors.join(QLatin1Char(' '));
    entry.outcome = entry.ok ? QStringLiteral("ok") : QString();
    entry.errors = entry.ok ? QStringList() : QStringList{*error};
    m_log.write(entry);
    return entry.ok;
}

bool SqlDataService::pinDate(const QString &yyyymmdd)
{
    return m_clock.pin(yyyymmdd);
}

// A call that returns, or is refused with DispatchError, leaves one log entry with its elapsed
// time. The refusal is then rethrown to the caller.
QVariant SqlDataService::Invoke(std::int32_t dispId, const DispArgs &args)
{
    LogEntry entry;
    entry.at = QDateTime::currentDateTime();
    entry.operation = operationName(dispId);
    QElapsedTimer timer;
    timer.start();
    try {
        const QVariant result = dispatch(dispId, args, entry);
        entry.elapsedMs = timer.elapsed();
        m_log.write(entry);
        return result;
    } catch (const DispatchError &e) {
        entry.ok = false;
        entry.outcome = QStringLiteral("call refused");
        entry.errors = {QString::fromStdString(e.what())};
        entry.elapsedMs = timer.elapsed();
        m_log.write(entry);
        throw;
    }
}

// Each handler returns a success flag and puts its answer in a by-reference argument.
// GetDatabaseType alone returns its answer, the dialect's name, as the result.
QVariant SqlDataService::dispatch(std::int32_t dispId, const DispArgs &args, LogEntry &entry)
{
    switch (dispId) {
    case DISPID_QueryData: return queryData(args, entry);
    case DISPID_ExecuteBatch: return executeBatch(args, entry);
    case DISPID_GetCurrentYearMonth: return currentTime(args, QStringLiteral("yyyyMM"), entry);
    case DISPID_GetCurrentDate: return currentTime(args, QStringLiteral("yyyyMMdd"), entry);
    // The date and the time run together, so that characters 9 to 16 (what
    // the printed reports show as the time) are the time of day.
    case DISPID_GetCurrentDateTime: return currentTime(args, QStringLiteral("yyyyMMddHH:mm:ss"), entry);
    case DISPID_GetOperatorInfo: return operatorInfo(args, entry);
    case DISPID_GetSystemParameters: return systemParameters(args, entry);
    case DISPID_GetDatabaseType:
        requireCount(args, 0, entry.operation);
        entry.outcome = m_dialect->name();
        return m_dialect->name();
    default: break;
    }
    refuse(entry.operation, QStringLiteral("unknown dispatch identifier"));
}

bool SqlDataService::queryData(const DispArgs &args, LogEntry &entry)
{
    requireCount(args, 2, entry.operation);
    QVariant *out = byRef(args, 1, entry.operation);
    const QString sql = text(args.at(0).get(), entry.operation, QStringLiteral("the statement"));
    entry.statements = {sql};
    m_reservation.release(); // whoever held a month has moved on without saving
    // Checked before any table is created or month held, so a refused statement leaves the
    // database untouched.
    if (!IsSingleSelect(sql))
        return fail(out, entry, {QStringLiteral("查询只接受一条 SELECT 语句，此语句未执行。")});
    // A writable service first creates the current month's tables and any bill tables the
    // statement names, up to the current month. This way the query does not fail merely because a
    // month has no tables yet.
    if (!m_readOnly) {
        ensureMonthTables();
        ensureBillTablesNamedIn(sql);
    }
    const QString billMonth = BillNumberReservation::MonthReadBy(sql);
    // A statement reading a month's bill numbers takes that month's hold. The saver's next batch
    // then runs in the same write transaction, and no other session can write meanwhile. When the
    // hold cannot be taken, the query is still answered without it.
    const bool held = !billMonth.isEmpty() && !m_readOnly && m_reservation.take(m_db, *m_dialect, billMonth);
    // A failed query gives the hold back at once, so a failed read leaves no write transaction
    // open.
    if (!answerQuery(sql, out, entry)) {
        m_reservation.release();
        return false;
    }
    if (held)
        entry.outcome += QStringLiteral(", month %1 held for this saver's next batch").arg(billMonth);
    return true;
}

// Forward-only, the rows are read once in order without being kept by the query. On any failure
// the by-reference argument receives messages instead of a packet.
bool SqlDataService::answerQuery(const QString &sql, QVariant *out, LogEntry &entry)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        return fail(out, entry, EngineMessages(query.lastError()));
    int rows = 0;
    QStringList errors;
    QVariant packet = ResultPacketFromQuery(query, &rows, &errors);
    if (!packet.isValid()) // the engine stopped part way through the rows
        return fail(out, entry, errors);
    *out = std::move(packet);
    entry.outcome = QStringLiteral("%1 row(s)").arg(rows);
    return true;
}

// Answers like QueryData, but hands the rows to sink in chunks of chunkRows and never takes a
// month hold, though it does release one. Since it is not reached through Invoke, it writes its
// own log entry through logged, which also copies the messages to errors when errors is given.
bool SqlDataService::StreamQuery(const QString &sql, int chunkRows, const ChunkSink &sink, QStringList *errors)
{
    LogEntry entry;
    entry.at = QDateTime::currentDateTime();
    entry.operation = operationName(DISPID_QueryData);
    entry.statements = {sql};
    QElapsedTimer timer;
    timer.start();
    const auto logged = [&](bool ok, const QStringList &messages) {
        entry.ok = ok;
        entry.errors = messages;
        entry.elapsedMs = timer.elapsed();
        m_log.write(entry);
        if (!ok && errors)
            *errors = messages;
        return ok;
    };
    m_reservation.release();
    if (!IsSingleSelect(sql))
        return logged(false, {QStringLiteral("查询只接受一条 SELECT 语句，此语句未执行。")});
    if (!m_readOnly) {
        ensureMonthTables();
        ensureBillTablesNamedIn(sql);
    }
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        return logged(false, EngineMessages(query.lastError()));
    int rows = 0;
    QStringList failure;
    if (!ResultChunksFromQuery(query, chunkRows, sink, &rows, &failure))
        return logged(false, failure);
    entry.outcome = QStringLiteral("%1 row(s)").arg(rows);
    return logged(true, {});
}

// The batch argument doubles as the answer: it is left as sent on success and replaced by the
// messages on failure.
bool SqlDataService::executeBatch(const DispArgs &args, LogEntry &entry)
{
    requireCount(args, 1, entry.operation);
    QVariant *batch = byRef(args, 0, entry.operation);
    const QStringList statements = batchStatements(*batch);
    entry.statements = statements;
    // A month held for this saver is given back once its batch is through, whatever the outcome.
    const auto giveBack = qScopeGuard([this] { m_reservation.release(); });
    if (statements.isEmpty()) {
        entry.outcome = QStringLiteral("ok, nothing to run");
        return true;
    }
    if (m_readOnly)
        return fail(batch, entry, {QStringLiteral("此程序只读取数据库，本批语句未执行。")});
    ensureMonthTables();
    QStringList errors;
    int tries = 0;
    if (!runBatch(statements, &errors, &tries))
        return fail(batch, entry, errors);
    entry.outcome = QStringLiteral("ok, %1 statement(s) committed").arg(statements.size());
    if (tries > 1)
        entry.outcome += QStringLiteral(" (at the %1th try: the database was busy)").arg(tries);
    return true;
}

bool SqlDataService::runBatch(const QStringList &statements, QStringList *errors, int *tries)
{
    const qsizetype count = statements.size();
    // All statements are checked before the first runs, so one refused statement leaves nothing
    // executed.
    for (qsizetype i = 0; i < count; ++i) {
        const QString refusal = batchRefusal(statements.at(i), i + 1, count);
        if (!refusal.isEmpty()) {
            *errors = {refusal, QStringLiteral("语句: ") + statements.at(i)};
            return false;
        }
    }
    // The saver holding its month's write transaction runs in it: nobody
    // else can write meanwhile, so nothing is tried twice.
    if (TransactionGuard *held = m_reservation.transaction()) {
        *tries = 1;
        QSqlError failure;
        // A failure in the held transaction is not retried; runInTransaction has already rolled it
        // back.
        return runInTransaction(*held, statements, errors, &failure);
    }
    // A conflict with another session (a deadlock, a busy database) leaves
    // nothing behind: the whole batch is tried again after a random pause.
    for (int attempt = 1;; ++attempt) {
        *tries = attempt;
        TransactionGuard transaction(m_db, *m_dialect);
        QSqlError failure;
        QString error;
        bool done = false;
        if (!transaction.begin(&error)) {
            failure = transaction.lastFailure();
            *errors = {QStringLiteral("无法开始事务，本批语句均未执行。"), error};
        } else {
            done = runInTransaction(transaction, statements, errors, &failure);
        }
        if (done)
            return true;
        // Only failures that IsTransientFailure accepts are retried. Any other failure returns at
        // once with the messages from runInTransaction or begin.
        if (!IsTransientFailure(failure))
            return false;
        // After the last allowed attempt, the final try's messages give way to a busy notice and
        // the engine's text.
        if (attempt >= kBatchAttempts) {
            *errors = {QStringLiteral("数据库繁忙，保存未完成，请稍后重试"), EngineText(failure)};
            return false;
        }
        // Rolling back before the pause means this session holds no locks while it waits.
        transaction.rollback();
        // The pause grows with the attempt and is random, so competing sessions do not retry in
        // step. Attempt 1 waits 10 to 40 ms and attempt 3 waits 30 to 120 ms, since the upper
        // bound is exclusive.
        QThread::msleep(QRandomGenerator::global()->bounded(10 * attempt, 40 * attempt + 1));
    }
}

// Runs the statements in order in the caller's transaction. The first failure rolls everything
// back and reports the statement by its 1-based position with the engine's messages, and a failed
// commit is rolled back too. On success the transaction is committed here, so the caller need not
// commit.
bool SqlDataService::runInTransaction(TransactionGuard &transaction, const QStringList &statements,
                                      QStringList *errors, QSqlError *failure)
{
    const qsizetype count = statements.size();
    for (qsizetype i = 0; i < count; ++i) {
        QSqlQuery query(m_db);
        if (!query.exec(statements.at(i))) {
            *failure = query.lastError();
            *errors = QStringList{QStringLiteral("执行第 %1 条语句时出错（本批共 %2 条），本批语句已全部撤销。").arg(i + 1).arg(count),
                                  QStringLiteral("语句: ") + statements.at(i)}
                + EngineMessages(*failure);
            // PostgreSQL's insufficient_privilege: the login's role may not write here.
            if (failure->nativeErrorCode() == QLatin1String("42501"))
                errors->prepend(QStringLiteral("数据库登录“%1”没有写入这些数据的权限（只读的角色不能保存），什么也没有写入。")
                                    .arg(m_db.userName()));
            transaction.rollback();
            return false;
        }
    }
    QString error;
    if (!transaction.commit(&error)) {
        *failure = transaction.lastFailure();
        *errors = {QStringLiteral("提交事务失败，本批语句已全部撤销。"), error};
        transaction.rollback();
        return false;
    }
    return true;
}

// Returns the engine's clock, or the pinned date with the engine's time, formatted as the call
// asks: yyyyMM, yyyyMMdd, or the date run together with HH:mm:ss.
bool SqlDataService::currentTime(const DispArgs &args, const QString &format, LogEntry &entry)
{
    requireCount(args, 1, entry.operation);
    QVariant *out = byRef(args, 0, entry.operation);
    QString error;
    const QDateTime now = m_clock.now(m_db, *m_dialect, &error);
    if (!now.isValid())
        return fail(out, entry, {QStringLiteral("取不到数据库的当前时间。"), error});
    *out = now.toString(format);
    entry.outcome = out->toString();
    return true;
}

bool SqlDataService::operatorInfo(const DispArgs &args, LogEntry &entry)
{
    requireCount(args, 2, entry.operation);
    bool isNumber = false;
    // The selector is taken by value and converted, so a text such as "1" is accepted. Only a
    // value that converts to an integer passes.
    const int selector = args.at(0).get().toInt(&isNumber);
    if (!isNumber)
        refuse(entry.operation, QStringLiteral("the selector must be an integer"));
    // The second argument carries the operator code in and, on success, the result packet out.
    QVariant *data = byRef(args, 1, entry.operation);
    const QString code = text(*data, entry.operation, QStringLiteral("the operator code"));
    entry.argument = QStringLiteral("selector %1, operator %2").arg(selector).arg(code);
    // Only selector 1 is answered. Any other is reported through fail rather than refused.
    if (selector != 1)
        return fail(data, entry, {QStringLiteral("不支持的操作员信息类别: %1").arg(selector)});
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select f_zybm,f_zymc from %1 where f_zybm=?")
                      .arg(QLatin1String(ReturnSchema::kOperatorTable)));
    query.addBindValue(code);
    if (!query.exec())
        return fail(data, entry, EngineMessages(query.lastError()));
    int rows = 0;
    QStringList errors;
    const QVariant packet = ResultPacketFromQuery(query, &rows, &errors);
    if (!packet.isValid())
        return fail(data, entry, errors);
    if (rows == 0)
        return fail(data, entry, {QStringLiteral("操作员“%1”不存在。").arg(code)});
    *data = packet;
    entry.outcome = QStringLiteral("%1 row(s)").arg(rows);
    return true;
}

bool SqlDataService::systemParameters(const DispArgs &args, LogEntry &entry)
{
    requireCount(args, 1, entry.operation);
    QVariant *out = byRef(args, 0, entry.operation);
    // Reads every row of the parameter table through the same path as an ordinary query, without
    // the SELECT check or the month tables.
    return answerQuery(QStringLiteral("select f_Csmc,f_csz from %1").arg(QLatin1String(ReturnSchema::kParameterTable)),
                       out, entry);
}

// Order matters. A bad pinned date fails before connecting, and the initialised and holds-data
// guards run before anything is written. A read-only service stops after them, so it never takes a
// lock or runs DDL.
bool SqlDataService::open(const ServiceOpenSettings &settings, QString *error)
{
    if (!m_clock.pin(settings.today)) {
        *error = QStringLiteral("not a date YYYYMMDD: %1").arg(settings.today);
        return false;
    }
    m_display = settings.connection.display;
    if (!connect(settings, error))
        return false;
    // Nothing is created in a database that is not the module's to set up.
    if (settings.requireInitialised && !IsInitialised(m_db)) {
        *error = NotInitialisedMessage(m_display);
        return false;
    }
    if (settings.initialise && !settings.initialise->force && HoldsData(m_db)) {
        *error = HoldsDataMessage(m_display);
        return false;
    }
    if (settings.readOnly) {
        // Whatever the date says: a month without tables simply has no rows.
        m_readOnly = true;
        return true;
    }
    QString why;
    if (!prepareSchema(settings, &why)) {
        *error = QStringLiteral("cannot prepare the database %1: %2").arg(m_display, why);
        return false;
    }
    return true;
}

bool SqlDataService::connect(const ServiceOpenSettings &settings, QString *error)
{
    const DatabaseConnection &c = settings.connection;
    // Registered under this instance's own connection name. An invalid handle means the Qt driver
    // could not be loaded.
    m_db = AddDatabaseConnection(c, m_connectionName);
    if (!m_db.isValid()) {
        *error = QStringLiteral("the Qt SQL driver %1 is not available").arg(c.driver);
        return false;
    }
    if (!m_db.open()) {
        *error = QStringLiteral("cannot open the database %1: %2")
                     .arg(m_display, EngineMessages(m_db.lastError()).join(QLatin1Char(' ')));
        return false;
    }
    // The dialect is the one the settings give, else the connection's, else one guessed from the
    // engine.
    QString dialect = settings.dialect.isEmpty() ? c.dialect : settings.dialect;
    if (dialect.isEmpty())
        dialect = engineDialect();
    m_dialect = MakeDialect(dialect);
    if (!m_dialect) {
        *error = dialect.isEmpty()
            ? QStringLiteral("cannot tell which engine is behind %1: state it with --dialect "
                             "(SQLSERVER, DB2, ORACLE, POSTGRESQL, SQLITE)").arg(m_display)
            : QStringLiteral("unknown dialect \"%1\": use SQLSERVER, DB2, ORACLE, POSTGRESQL or SQLITE").arg(dialect);
        return false;
    }
    // ODBC connections use the driver's transactions, and SQLite connections wait briefly on
    // locks. The dialect's session statements then run in order, and the first failure fails the
    // connect.
    if (c.driver == QLatin1String("QODBC"))
        m_dialect->useDriverTransactions();
    if (c.driver == QLatin1String("QSQLITE"))
        WaitBrieflyForLocks(m_db);
    for (const QString &statement : m_dialect->sessionStatements()) {
        QString why;
        if (!RunStatement(m_db, statement, &why)) {
            *error = QStringLiteral("cannot set up the connection to %1: %2: %3").arg(m_display, statement, why);
            return false;
        }
    }
    return true;
}

// Uses the driver's own engine type when it names one. Otherwise it tries each probe in turn and
// takes the first that runs and returns a row; a probe failing on the wrong engine simply moves
// on. When none fits, the answer is empty and connect asks for --dialect.
QString SqlDataService::engineDialect() const
{
    switch (m_db.driver()->dbmsType()) {
    case QSqlDriver::MSSqlServer: return QStringLiteral("SQLSERVER");
    case QSqlDriver::PostgreSQL: return QStringLiteral("POSTGRESQL");
    case QSqlDriver::Oracle: return QStringLiteral("ORACLE");
    case QSqlDriver::DB2: return QStringLiteral("DB2");
    case QSqlDriver::SQLite: return QStringLiteral("SQLITE");
    default: break;
    }
    // Drivers that do not name their engine: ask it for its version.
    static const struct {
        const char *probe;
        const char *dialect;
    } probes[] = {
        {"select sqlite_version()", "SQLITE"},
        {"select version()", "POSTGRESQL"},
        {"select 1 from sysibm.sysdummy1", "DB2"},
        {"select banner from v$version", "ORACLE"},
        {"select @@version", "SQLSERVER"},
    };
    for (const auto &p : probes) {
        QSqlQuery query(m_db);
        if (!query.exec(QString::fromLatin1(p.probe)) || !query.next())
            continue;
        const QString answer = query.value(0).toString();
        const QString dialect = QString::fromLatin1(p.dialect);
        // "select version()" also answers on other engines: trust it only for PostgreSQL.
        if (dialect != QLatin1String("POSTGRESQL") || answer.startsWith(QLatin1String("PostgreSQL")))
            return dialect;
    }
    return QString();
}

// Brings the database to this schema and makes the month tables from the go-live month to the
// current one. All of this happens inside one schema-change transaction, committed only at the
// end.
bool SqlDataService::prepareSchema(const ServiceOpenSettings &settings, QString *error)
{
    const QDateTime now = m_clock.now(m_db, *m_dialect, error);
    if (!now.isValid())
        return false;
    const QString month = YearMonthOf(now.date());
    // A database already brought up to this schema, with its parameters and
    // this month's tables, needs nothing: no lock, no DDL, no write, so that
    // opening it never waits for, or gets in the way of, a save under way.
    if (!settings.initialise && schemaIsCurrent(month)) {
        m_monthsReadyFor = month;
        return true;
    }
    TransactionGuard transaction(m_db, *m_dialect);
    if (!transaction.beginSchemaChange(error))
        return false;
    // Looked at under the lock: another service may just have created what was missing.
    const SchemaBuilder::Existing existing = SchemaBuilder(m_db, *m_dialect).storedFingerprint() == SchemaFingerprint()
        ? SchemaBuilder::Existing::Skip      // only whole tables can be missing
        : SchemaBuilder::Existing::Complete; // a new or older database: columns and indexes too
    if (!SchemaBuilder(m_db, *m_dialect, &m_log).createBaseTables(error, existing))
        return false;
    if (settings.initialise) {
        // Initialising writes the given initial rows, taking the current month as go-live month
        // when none is set.
        const QString goLive = settings.goLiveMonth.isEmpty() ? month : settings.goLiveMonth;
        if (!WriteInitialRows(m_db, *settings.initialise, goLive, month, error))
            return false;
    } else if (databaseIsEmpty()) {
        const bool filled = settings.demo
            ? CreateDemoData(m_db, *m_dialect, {now.date(), settings.demoScale, settings.demoMonthsBack}, error)
            : writeStartParameters(settings, now.date(), error);
        if (!filled)
            return false;
    }
    QString first = goLiveMonth();
    // A go-live month that is missing, not YYYYMM, or after the current month falls back to the
    // current month, so at least that month's tables exist. The text comparison orders months
    // correctly because both are six digits.
    if (!IsYearMonth(first) || first > month)
        first = month;
    SchemaBuilder months(m_db, *m_dialect, &m_log); // sees the tables the demo data made
    if (!months.createMonthTables(first, month, error, existing) || !months.storeFingerprint(error)
        || !transaction.commit(error))
        return false;
    m_monthsReadyFor = month;
    return true;
}

// The fast path requires three things: the stored fingerprint matches, every table from the
// go-live month to month exists, and the start tables are not empty. So a database with all its
// tables but no start rows still goes through set-up.
bool SqlDataService::schemaIsCurrent(const QString &month) const
{
    const SchemaBuilder builder(m_db, *m_dialect);
    if (builder.storedFingerprint() != SchemaFingerprint())
        return false;
    QString first = goLiveMonth();
    if (!IsYearMonth(first) || first > month)
        first = month;
    return builder.hasAllTables(first, month) && !databaseIsEmpty();
}

// A new database learns when it went into use and its current month.
bool SqlDataService::writeStartParameters(const ServiceOpenSettings &settings, const QDate &today, QString *error)
{
    // Without a configured go-live month, the database is taken to have gone into use twelve
    // months before today, and month tables are made from that month on.
    const QString goLive = settings.goLiveMonth.isEmpty() ? YearMonthOf(today.addMonths(-12)) : settings.goLiveMonth;
    // RowInserter reports a failed insert by throwing SqlWriteError, which is turned here into the
    // error text.
    try {
        RowInserter rows(m_db, QLatin1String(ReturnSchema::kParameterTable),
                         {QStringLiteral("f_Csmc"), QStringLiteral("f_csz")});
        rows.insert({QStringLiteral("qyny"), goLive});
        rows.insert({QStringLiteral("dqny"), YearMonthOf(today)});
        return true;
    } catch (const SqlWriteError &e) {
        *error = QString::fromStdString(e.what());
        return false;
    }
}

// Empty means the parameter, department and goods tables hold no rows between them. A failing
// query counts as not empty, so it never leads to demo or start data being written.
bool SqlDataService::databaseIsEmpty() const
{
    QSqlQuery query(m_db);
    return query.exec(QStringLiteral("select (select count(*) from %1) + (select count(*) from %2)"
                                     " + (select count(*) from %3)")
                          .arg(QLatin1String(ReturnSchema::kParameterTable),
                               QLatin1String(ReturnSchema::kDepartmentTable), QLatin1String(ReturnSchema::kGoodsTable)))
        && query.next() && query.value(0).toLongLong() == 0;
}

// The parameter name is matched in any letter case and the value is trimmed. No row, or a failed
// query, gives an empty text, which callers replace with the current month.
QString SqlDataService::goLiveMonth() const
{
    QSqlQuery query(m_db);
    const QString sql = QStringLiteral("select f_csz from %1 where lower(f_Csmc)='qyny'")
                            .arg(QLatin1String(ReturnSchema::kParameterTable));
    if (query.exec(sql) && query.next())
        return query.value(0).toString().trimmed();
    return QString();
}

// Runs before queries and batches, costing one clock query while the month is unchanged. The month
// is marked ready only after a successful commit, so after a failure the next call tries again.
void SqlDataService::ensureMonthTables()
{
    const QDateTime now = m_clock.now(m_db, *m_dialect);
    if (!now.isValid())
        return;
    const QString month = YearMonthOf(now.date());
    if (month == m_monthsReadyFor)
        return;
    // The date has turned since a bill number was read: that saver's hold
    // gives way to the new month's tables (it may have to take the next number).
    m_reservation.release();
    QString first = goLiveMonth();
    if (!IsYearMonth(first) || first > month)
        first = month;
    // A failure here is not reported: the statement that needs the table
    // will fail with the engine's own message.
    TransactionGuard transaction(m_db, *m_dialect);
    QString error;
    if (transaction.beginSchemaChange(&error)
        && SchemaBuilder(m_db, *m_dialect, &m_log).createMonthTables(first, month, &error, SchemaBuilder::Existing::Skip)
        && transaction.commit(&error))
        m_monthsReadyFor = month;
}

// Creates the tables of the bill months a statement names, up to the current month. Later months
// are left alone, so a statement on them fails with the engine's message. All missing months are
// created in one transaction, and the first failure abandons the rest without a commit.
void SqlDataService::ensureBillTablesNamedIn(const QString &sql)
{
    const QStringList named = billMonthsNamedIn(sql);
    if (named.isEmpty())
        return;
    const QDateTime now = m_clock.now(m_db, *m_dialect);
    if (!now.isValid())
        return;
    const QString current = YearMonthOf(now.date());
    SchemaBuilder builder(m_db, *m_dialect, &m_log);
    QStringList missing;
    for (const QString &month : named)
        if (month <= current && !builder.hasMonthTables(month))
            missing.append(month);
    if (missing.isEmpty())
        return;
    // As above: a failure leaves the engine to report the missing table.
    TransactionGuard transaction(m_db, *m_dialect);
    QString error;
    if (!transaction.beginSchemaChange(&error))
        return;
    for (const QString &month : std::as_const(missing))
        if (!builder.createMonthTables(month, month, &error, SchemaBuilder::Existing::Skip))
            return;
    transaction.commit(&error);
}
