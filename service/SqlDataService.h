// The data service over QtSql: answers the eight operations of ICoorDisp
// against one database connection, keeps the month tables up to the current
// month and logs every call when asked to.
#pragma once

#include "dataservice/HalvaneMIS_TLB.h"
#include "dataservice/QueryStreaming.h"
#include "service/BillNumberReservation.h"
#include "service/DatabaseInit.h"
#include "service/DatabaseUrl.h"
#include "service/OperatorAccounts.h"
#include "service/ServiceClock.h"
#include "service/SqlDialect.h"
#include "service/StatementLog.h"
#include "service/TransactionGuard.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

struct ServiceOpenSettings {
    DatabaseConnection connection;
    QString dialect;       // states the engine's dialect; empty: the connection's, else asked of the engine
    QString today;         // YYYYMMDD pins the date; empty: the engine's clock
    QString goLiveMonth;   // qyny of a new, non-demo database; empty: twelve months back
    bool demo = false;     // a new database receives the demo data
    // Refuse a database without the module's parameters and operator, and create nothing in it.
    bool requireInitialised = false;
    // Never write: no DDL, no rows; batches are refused.
    bool readOnly = false;
    // Set the database up for the module (parameters, first operator).
    std::optional<DatabaseInitialisation> initialise;
    int demoScale = 1;
    int demoMonthsBack = 24;
};

class SqlDataService final : public HalvaneMIS_TLB::ICoorDisp, public QueryStreaming {
public:
    // The new object carries one reference, owned by the caller.
    SqlDataService();

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    QVariant Invoke(std::int32_t dispId, const HalvaneMIS_TLB::DispArgs &args) override;
    // QueryData's rows as they arrive; logged as a QueryData call.
    bool StreamQuery(const QString &sql, int chunkRows, const ChunkSink &sink, QStringList *errors) override;

    // Connects, creates what the schema lacks (and the demo data for a new
    // demo database) and the month tables up to the current month.
    bool open(const ServiceOpenSettings &settings, QString *error);

    // Every later call is appended to `path` (empty: no file).
    bool setStatementLog(const QString &path, QString *error = nullptr);
    // Every later call's log block is also handed to `sink` (tests).
    void setStatementLogSink(std::function<void(const QString &block)> sink);
    // Pins the service's date (YYYYMMDD) or, with an empty text, unpins it.
    bool pinDate(const QString &yyyymmdd);

    QString connectionName() const { return m_connectionName; }
    // The database as it may be shown: never the password.
    QString displayName() const { return m_display; }
    const SqlDialect &dialect() const { return *m_dialect; }
    // The operators' sign-in and passwords on this connection, logged in its statement log.
    OperatorAccounts operatorAccounts() { return OperatorAccounts(m_db, &m_log); }
    // PostgreSQL only: creates the three roles and their grants (PostgresRoles.h)
    // in one transaction. False with *error on another engine or a refusal.
    bool createPostgresRoles(QString *error);

private:
    ~SqlDataService() override;

    QVariant dispatch(std::int32_t dispId, const HalvaneMIS_TLB::DispArgs &args, LogEntry &entry);
    bool queryData(const HalvaneMIS_TLB::DispArgs &args, LogEntry &entry);
    bool executeBatch(const HalvaneMIS_TLB::DispArgs &args, LogEntry &entry);
    bool currentTime(const HalvaneMIS_TLB::DispArgs &args, const QString &format, LogEntry &entry);
    bool operatorInfo(const HalvaneMIS_TLB::DispArgs &args, LogEntry &entry);
    bool systemParameters(const HalvaneMIS_TLB::DispArgs &args, LogEntry &entry);

    // Runs the batch as one transaction, again (at most kBatchAttempts times)
    // when another session's conflict made it fail; *tries: how many times.
    bool runBatch(const QStringList &statements, QStringList *errors, int *tries);
    bool runInTransaction(TransactionGuard &transaction, const QStringList &statements, QStringList *errors,
                          QSqlError *failure);
    static constexpr int kBatchAttempts = 6;
    bool connect(const ServiceOpenSettings &settings, QString *error);
    // The dialect of the engine behind an ODBC connection.
    QString engineDialect() const;
    bool answerQuery(const QString &sql, QVariant *out, LogEntry &entry);
    bool prepareSchema(const ServiceOpenSettings &settings, QString *error);
    // Whether the database has the current schema, its parameters and every
    // month table up to `month`: then opening it changes nothing.
    bool schemaIsCurrent(const QString &month) const;
    bool writeStartParameters(const ServiceOpenSettings &settings, const QDate &today, QString *error);
    bool databaseIsEmpty() const;
    QString goLiveMonth() const;
    // Creates the current month's tables (and any month since the go-live
    // month that lacks them) before a statement may need them.
    void ensureMonthTables();
    // Creates the empty tables of a month up to the current one whose bill
    // tables `sql` names and the database lacks (months before the go-live
    // month, tables dropped or never restored), so that a search over such
    // months finds no bills instead of failing.
    void ensureBillTablesNamedIn(const QString &sql);

    std::atomic<std::uint32_t> m_refs{1};
    std::unique_ptr<SqlDialect> m_dialect;
    QString m_connectionName;
    QSqlDatabase m_db;
    ServiceClock m_clock;
    BillNumberReservation m_reservation;
    StatementLog m_log;
    QString m_monthsReadyFor; // the month whose tables are known to exist
    bool m_readOnly = false;
    QString m_display;        // the connection, without its password
};
