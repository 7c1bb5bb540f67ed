// Helpers for the data-service tests: opening a service on a file, calling it
// through the client layer, and a connection of the test's own to look at the
// database file directly.
#pragma once

#include "common/global.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "service/DataServiceFactory.h"
#include "service/SqlDataService.h"
#include "support/TempDir.h"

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

inline DataServiceOptions SqliteOptions(const QString &file, const QString &today = QString(),
                                        const QString &goLive = QString())
{
    DataServiceOptions options;
    options.databaseUrl = QStringLiteral("sqlite:") + file;
    options.today = today;
    options.goLiveMonth = goLive;
    return options;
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

// A connection of the test's own on the same file.
class Inspector {
public:
    explicit Inspector(const QString &file) : m_name(QStringLiteral("inspector-%1").arg(++serial()))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
    }
    ~Inspector()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    Inspector(const Inspector &) = delete;
    Inspector &operator=(const Inspector &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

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

    bool hasTable(const QString &name) const
    {
        return scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and lower(name)=lower('%1')")
                          .arg(name))
                   .toInt()
            == 1;
    }

    // The months (YYYYMM) that have a table tbYYYYMM + suffix, ascending.
    QStringList monthsWith(const QString &suffix) const
    {
        QStringList months;
        for (const QString &name : rows("select name from sqlite_master where type='table' order by name"))
            if (name.size() == 8 + suffix.size() && name.startsWith("tb") && name.endsWith(suffix))
                months.append(name.mid(2, 6));
        return months;
    }

    // The whole file as text: every object's DDL and every table's rows.
    QString dump() const
    {
        QStringList out = rows(QStringLiteral("select type||' '||name||' '||ifnull(sql,'') from sqlite_master order by name"));
        for (const QString &table : rows(QStringLiteral("select name from sqlite_master where type='table' order by name")))
            out += QStringLiteral("[") + table + QStringLiteral("]\n")
                + rows(QStringLiteral("select * from ") + table + QStringLiteral(" order by rowid")).join(QLatin1Char('\n'));
        return out.join(QLatin1Char('\n'));
    }

private:
    static int &serial()
    {
        static int value = 0;
        return value;
    }
    QString m_name;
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

// A test on a new database file, opened with a pinned date.
class ServiceFileTest : public ::testing::Test {
protected:
    void open(const QString &name, const QString &today, const QString &goLive, const QStringList &setup = {})
    {
        file = dir.file(name);
        service = OpenService(SqliteOptions(file, today, goLive));
        ASSERT_TRUE(service);
        if (!setup.isEmpty())
            ExpectBatch(ClientOf(service), setup);
    }

    TempDir dir;
    QString file;
    ServicePtr service;
};
