// The options of every command that opens the data service: --database,
// --dialect, --today and --sql-log, declared once so that the commands name
// and read them alike.
#pragma once

#include "service/DataServiceFactory.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

class ServiceOptions {
public:
    // `todayHelp`: what pinning the date means for the command.
    explicit ServiceOptions(const QString &todayHelp = QStringLiteral("Pin the service's date."));

    const QCommandLineOption database;
    const QCommandLineOption dialect;
    const QCommandLineOption today;
    const QCommandLineOption sqlLog;

    QList<QCommandLineOption> all() const { return {database, dialect, today, sqlLog}; }
    // The four values into `options` (the URL trimmed, the dialect upper case).
    void read(const QCommandLineParser &parser, DataServiceOptions *options) const;
};
