/*
 * Turns database URLs into forms that can be stored and listed without passwords, puts a typed
 * password back in, and keeps the last and recent connections in QSettings. StorableDatabaseUrl()
 * is the common key: remember() and forget() store and compare only its output.
 * ChooseStartupDatabase() compares the remembered URL with the storable form of the default demo
 * path. Passwords are stripped by regular expressions: *password= items from PostgreSQL options
 * and PWD=/PASSWORD= items from ODBC strings. OptionsForChoice() and ChooseStartupDatabase()
 * derive DataServiceOptions and decide whether the database must already be initialised.
 */
#include "ConnectionSettings.h"

#include "service/DatabaseUrl.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kLastKey = QStringLiteral("connections/last");
const QString kRecentKey = QStringLiteral("connections/recent");

// A libpq key=value value, quoted when it is empty or holds a space, a quote
// or a backslash.
QString keywordValue(const QString &value)
{
    static const QRegularExpression needsQuotes(QStringLiteral("[\\s'\\\\]"));
    // Example: goods passes unchanged, my db becomes 'my db', and an empty value becomes ''.
    if (!value.isEmpty() && !value.contains(needsQuotes))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The further libpq options without any *password= value (sslpassword, …).
QString withoutPasswordOptions(QString options)
{
    // Matches any word ending in password, at the start or after whitespace, with a quoted value
    // (escapes allowed) or a run of non-spaces. Example: sslmode=require sslpassword='a b' becomes
    // sslmode=require once simplified() collapses the leftover spaces.
    static const QRegularExpression password(QStringLiteral("(^|\\s)\\w*password\\s*=\\s*('(?:\\\\.|[^'\\\\])*'|\\S+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    options.replace(password, QStringLiteral(" "));
    return options.simplified();
}

QString storablePostgres(const DatabaseConnection &c)
{
    QStringList parts;
    if (!c.hostName.isEmpty())
        parts << QStringLiteral("host=") + keywordValue(c.hostName);
    // A port of 0 or less is left out.
    if (c.port > 0)
        parts << QStringLiteral("port=%1").arg(c.port);
    if (!c.databaseName.isEmpty())
        parts << QStringLiteral("dbname=") + keywordValue(c.databaseName);
    if (!c.userName.isEmpty())
        parts << QStringLiteral("user=") + keywordValue(c.userName);
    const QString options = withoutPasswordOptions(c.connectOptions);
    if (!options.isEmpty())
        parts << options;
    return QStringLiteral("postgresql:") + parts.join(QLatin1Char(' '));
}

// The ODBC connection string without its PWD=/Password= items.
QString withoutOdbcPassword(const QString &text)
{
    static const QRegularExpression password(QStringLiteral("(^|;)\\s*(?:PWD|PASSWORD)\\s*=\\s*(?:\\{(?:[^}]|\\}\\})*\\}|[^;]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString shown = text;
    // The captured leading ';' replaces each removed item, and the next lines collapse runs of ';'
    // and strip outer ones. Example: DSN=goods;PWD=x;UID=me becomes DSN=goods;;UID=me and then
    // DSN=goods;UID=me. A braced value such as PWD={a;b}} c} is removed whole.
    shown.replace(password, QStringLiteral("\\1"));
    shown.replace(QRegularExpression(QStringLiteral(";{2,}")), QStringLiteral(";"));
    shown = shown.trimmed();
    while (shown.startsWith(QLatin1Char(';')))
        shown.remove(0, 1);
    while (shown.endsWith(QLatin1Char(';')))
        shown.chop(1);
    return shown;
}

} // namespace

QString StorableDatabaseUrl(const QString &url)
{
    DatabaseConnection c;
    QString error;
    // An unparseable URL gives an empty result, which remember() refuses.
    if (!ParseDatabaseUrl(url, &c, &error))
        return QString();
    if (c.driver == QLatin1String("QSQLITE"))
        return QStringLiteral("sqlite:") + QFileInfo(c.databaseName).absoluteFilePath();
    if (c.driver == QLatin1String("QPSQL"))
        return storablePostgres(c);
    // Every driver other than QSQLITE and QPSQL is stored as ODBC.
    return QStringLiteral("odbc:") + withoutOdbcPassword(c.databaseName);
}

QString ConnectionDisplayName(const QString &url)
{
    DatabaseConnection c;
    QString error;
    if (!ParseDatabaseUrl(url, &c, &error))
        return url.section(QLatin1Char(':'), 0, 0);
    if (c.driver == QLatin1String("QSQLITE"))
        return QStringLiteral("SQLite ") + QFileInfo(c.databaseName).absoluteFilePath();
    if (c.driver == QLatin1String("QPSQL")) {
        // Example: user goods, no host, port 5432 and database demo give PostgreSQL
        // goods@localhost:5432/demo.
        QString where = c.hostName.isEmpty() ? QStringLiteral("localhost") : c.hostName;
        if (c.port > 0)
            where += QLatin1Char(':') + QString::number(c.port);
        const QString user = c.userName.isEmpty() ? QString() : c.userName + QLatin1Char('@');
        return QStringLiteral("PostgreSQL %1%2/%3").arg(user, where, c.databaseName);
    }
    return QStringLiteral("ODBC ") + withoutOdbcPassword(c.databaseName);
}

QString DatabaseUrlWithPassword(const QString &url, const QString &password)
{
    // An empty password returns url untouched, not even trimmed.
    if (password.isEmpty())
        return url;
    const QString text = url.trimmed();
    if (text.startsWith(QLatin1String("odbc:"), Qt::CaseInsensitive)) {
        // Braces let the value hold ';'; a '}' inside is written twice.
        QString value = password;
        value.replace(QLatin1Char('}'), QLatin1String("}}"));
        QString base = text;
        if (!base.endsWith(QLatin1Char(';')))
            base += QLatin1Char(';');
        // Example: odbc:DSN=goods with password a}b gives odbc:DSN=goods;PWD={a}}b}.
        return base + QStringLiteral("PWD={%1}").arg(value);
    }
    const QString rest = text.mid(text.indexOf(QLatin1Char(':')) + 1);
    // The URL form with // gets the password through QUrl; the key=value form gets a password=
    // item, quoted by keywordValue() when needed.
    if (rest.startsWith(QLatin1String("//"))) {
        QUrl withPassword(text);
        withPassword.setPassword(password);
        return withPassword.toString(QUrl::FullyEncoded);
    }
    return text + QStringLiteral(" password=") + keywordValue(password);
}

DataServiceOptions OptionsForChoice(const DataServiceOptions &base, const ConnectionChoice &choice)
{
    DataServiceOptions options = base;
    options.databaseUrl = choice.url;
    options.dialect.clear();
    options.demo = choice.demo;
    options.initialise = choice.initialise;
    // A database of one's own must be set up already unless it is being set up now.
    options.requireInitialised = !choice.demo && !choice.initialise;
    return options;
}

ConnectionSettings::ConnectionSettings()
    : m_settings(std::make_unique<QSettings>(QCoreApplication::organizationName(), QCoreApplication::applicationName()))
{
}

ConnectionSettings::ConnectionSettings(const QString &path)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

QString ConnectionSettings::last() const
{
    return m_settings->value(kLastKey).toString();
}

QStringList ConnectionSettings::recent() const
{
    return m_settings->value(kRecentKey).toStringList();
}

bool ConnectionSettings::remember(const QString &url)
{
    const QString storable = StorableDatabaseUrl(url);
    if (storable.isEmpty())
        return false;
    QStringList list = recent();
    // Removing before prepending keeps each URL once. With 8 stored and a new one added, the
    // oldest is dropped.
    list.removeAll(storable);
    list.prepend(storable);
    while (list.size() > kMaxRecent)
        list.removeLast();
    m_settings->setValue(kLastKey, storable);
    m_settings->setValue(kRecentKey, list);
    m_settings->sync();
    // False when writing the settings reported an error.
    return m_settings->status() == QSettings::NoError;
}

void ConnectionSettings::forget(const QString &url)
{
    const QString storable = StorableDatabaseUrl(url);
    QStringList list = recent();
    list.removeAll(storable);
    m_settings->setValue(kRecentKey, list);
    // The last key is removed only when it names the forgotten connection.
    if (last() == storable)
        m_settings->remove(kLastKey);
    m_settings->sync();
}

StartupDatabase ChooseStartupDatabase(const HostOptions &options, const ConnectionSettings &settings)
{
    StartupDatabase chosen;
    chosen.service = options.service;
    if (options.databaseGiven) {
        chosen.source = StartupDatabase::Source::CommandLine;
        return chosen;
    }
    // Screenshot mode ignores the remembered connection and falls to the demo branch.
    const QString last = options.screenshotDir.isEmpty() ? settings.last() : QString();
    if (last.isEmpty()) {
        chosen.source = StartupDatabase::Source::Demo;
        chosen.service.databaseUrl.clear();
        chosen.service.demo = true;
        chosen.service.requireInitialised = false;
        return chosen;
    }
    chosen.source = StartupDatabase::Source::Remembered;
    chosen.service.databaseUrl = last;
    // The demo database is made again when its file has gone.
    chosen.service.demo = last == StorableDatabaseUrl(QStringLiteral("sqlite:") + DefaultDemoDatabasePath());
    // Only a remembered connection that is not the demo file must already be initialised.
    chosen.service.requireInitialised = !chosen.service.demo;
    return chosen;
}
