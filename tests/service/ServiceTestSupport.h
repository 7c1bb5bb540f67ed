// Helpers for the data-service tests: opening a service on a test database
// (SQLite or PostgreSQL, as the run asks), calling it through the client
// layer, and a connection of the test's own to look at the database directly.
#pragma once

#include "common/global.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "service/DataServiceFactory.h"
#include "service/SqlDataService.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

struct ServiceReleaser {
    void operator()(SqlDataService *service) const { service->Release(); }
};
using ServicePtr = std::unique_ptr<SqlDataService, ServiceReleaser>;

// The options that open `url` (a test database's) with a pinned date.
inline DataServiceOptions TestOptions(const QString &url, const QString &today = QString(),
                                      const QString &goLive = QString())
{
    DataServiceOptions options;
    options.databaseUrl = url;
    options.today = today;
    options.goLiveMonth = goLive;
    return options;
}

inline DataServiceOptions SqliteOptions(const QString &file, const QString &today = QString(),
                                        const QString &goLive = QString())
{
    return TestOptions(QStringLiteral("sqlite:") + file, today, goLive);
}

inline ServicePtr OpenService(const DataServiceOptions &options)
{
    QString error;
    HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
    EXPECT_NE(service, nullptr) << error.toStdString();
    return ServicePtr(static_cast<SqlDataService *>(service));
}

// The client layer the module uses, holding its own reference.
inline DataServiceClient ClientOf(const ServicePtr &service)
{
    return DataServiceClient(service.get());
}

// Looks at a test database through a connection of the test's own.
class Inspector {
public:
    explicit Inspector(const TestDatabase &database) : m_database(database) {}

    QSqlDatabase db() const { return m_database.connection(); }

    QVariant scalar(const QString &sql) const
    {
        QSqlQuery query(db());
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
        return query.next() ? query.value(0) : QVariant();
    }

    // Every row, each as its values joined by "|".
    QStringList rows(const QString &sql) const
    {
        QSqlQuery query(db());
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
        QStringList result;
        while (query.next()) {
            QStringList values;
            for (int c = 0; c < query.record().count(); ++c)
                values.append(query.value(c).toString());
            result.append(values.join(QLatin1Char('|')));
        }
        return result;
    }

    bool hasTable(const QString &name) const { return m_database.tables().contains(name.toLower()); }

    // The months (YYYYMM) that have a table tbYYYYMM + suffix, ascending.
    QStringList monthsWith(const QString &suffix) const
    {
        QStringList months;
        for (const QString &name : m_database.tables())
            if (name.size() == 8 + suffix.size() && name.startsWith("tb") && name.endsWith(suffix.toLower()))
                months.append(name.mid(2, 6));
        return months;
    }

    // The whole database as text: its indexes, every table's columns and
    // its rows in a stable order.
    QString dump() const
    {
        QStringList out = m_database.indexes();
        for (const QString &table : m_database.tables()) {
            const QSqlRecord record = db().record(table);
            QStringList columns;
            for (int c = 0; c < record.count(); ++c)
                columns.append(record.fieldName(c).toLower());
            QStringList content = rows(QStringLiteral("select * from ") + table);
            content.sort();
            out += QStringLiteral("[") + table + QStringLiteral("] ") + columns.join(QLatin1Char(',')) + QLatin1Char('\n')
                + content.join(QLatin1Char('\n'));
        }
        return out.join(QLatin1Char('\n'));
    }

private:
    const TestDatabase &m_database;
};

// Runs one statement that must succeed through the service's QueryData.
inline ClientDataSet Query(const DataServiceClient &client, const QString &sql)
{
    ClientDataSet table;
    QVariant errors;
    EXPECT_TRUE(client.QueryData(sql, table, &errors))
        << sql.toStdString() << "\n" << BuildErrorText(errors, QString()).toStdString();
    return table;
}

// Runs statements that must succeed as one batch.
inline void ExpectBatch(const DataServiceClient &client, const QStringList &statements)
{
    QString error;
    EXPECT_TRUE(client.ExecuteBatch(statements, &error)) << error.toStdString();
}

// A test on a new database of the run's engine, opened with a pinned date.
class ServiceFileTest : public ::testing::Test {
protected:
    void SetUp() override { SKIP_WITHOUT_TEST_ENGINE(); }

    void open(const QString &name, const QString &today, const QString &goLive, const QStringList &setup = {})
    {
        SKIP_WITHOUT_TEST_ENGINE();
        database = std::make_unique<TestDatabase>(name);
        url = database->url();
        service = OpenService(TestOptions(url, today, goLive));
        ASSERT_TRUE(service);
        if (!setup.isEmpty())
            ExpectBatch(ClientOf(service), setup);
    }

    TempDir dir;
    std::unique_ptr<TestDatabase> database;
    QString url;
    ServicePtr service;
};
