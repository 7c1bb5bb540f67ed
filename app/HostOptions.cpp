#include "HostOptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>

bool ParseHostOptions(const QStringList &arguments, HostOptions *options, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("GoodsBack host: return settings of the distribution centres"));
    parser.addHelpOption();
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Database: sqlite:PATH, postgresql://user:password@host:port/dbname, postgresql:KEY=VALUE..., odbc:CONNECTION-STRING."), QStringLiteral("url"));
    const QCommandLineOption dialect(QStringLiteral("dialect"), QStringLiteral("SQL dialect of the engine behind odbc: (SQLSERVER, DB2, ORACLE, POSTGRESQL, SQLITE); default: asked of the engine."), QStringLiteral("name"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Use (and create when absent) the demo database."));
    const QCommandLineOption demoScale(QStringLiteral("demo-scale"), QStringLiteral("Size factor of new demo data."), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption operatorCode(QStringLiteral("operator"), QStringLiteral("Operator code offered at sign-in (default GOODSBACK_OPERATOR, else 001)."), QStringLiteral("code"));
    const QCommandLineOption bindOperator(QStringLiteral("bind-operator"), QStringLiteral("PostgreSQL: work as the operator bound to the database login; no password of the module is asked."));
    const QCommandLineOption today(QStringLiteral("today"), QStringLiteral("Pin the data service's date."), QStringLiteral("YYYYMMDD"));
    const QCommandLineOption sqlLog(QStringLiteral("sql-log"), QStringLiteral("Log every data-service call to this file."), QStringLiteral("file"));
    const QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Open a form at start: input, search or browse."), QStringLiteral("form"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Write screenshots into DIR and exit."), QStringLiteral("dir"));
    parser.addOptions({database, dialect, demo, demoScale, operatorCode, bindOperator, today, sqlLog, open, screenshot});
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        *error = parser.helpText();
        return false;
    }
    options->service.databaseUrl = parser.value(database);
    options->service.dialect = parser.value(dialect).toUpper();
    options->service.demo = parser.isSet(demo);
    bool scaleOk = false;
    options->service.demoScale = parser.value(demoScale).toInt(&scaleOk);
    options->service.today = parser.value(today);
    options->service.sqlLogFile = parser.value(sqlLog);
    options->operatorCode = parser.isSet(operatorCode) ? parser.value(operatorCode)
        : qEnvironmentVariableIsSet("GOODSBACK_OPERATOR") ? qEnvironmentVariable("GOODSBACK_OPERATOR").trimmed()
                                                           : QStringLiteral("001");
    if (options->operatorCode.isEmpty())
        options->operatorCode = QStringLiteral("001");
    options->service.bindOperator = parser.isSet(bindOperator);
    options->openForm = parser.value(open);
    options->screenshotDir = parser.value(screenshot);

    if (!scaleOk || options->service.demoScale < 1) {
        *error = QStringLiteral("--demo-scale takes a whole number from 1 up");
        return false;
    }
    if (!options->service.today.isEmpty()
        && !QRegularExpression(QStringLiteral("^\\d{8}$")).match(options->service.today).hasMatch()) {
        *error = QStringLiteral("--today takes a date YYYYMMDD");
        return false;
    }
    if (!options->openForm.isEmpty()
        && !QStringList{QStringLiteral("input"), QStringLiteral("search"), QStringLiteral("browse")}.contains(options->openForm)) {
        *error = QStringLiteral("--open takes input, search or browse");
        return false;
    }
    options->databaseGiven = !options->service.databaseUrl.isEmpty() || options->service.demo;
    if (options->service.databaseUrl.isEmpty() && !options->service.demo)
        options->service.demo = true; // nothing chosen: the embedded demo database
    // A database of one's own must have been set up with `goodsback init`.
    options->service.requireInitialised = !options->service.demo;
    return true;
}
