#include "service/DatabaseUrl.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

bool startsWith(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// A libpq connect-option value: quoted when it holds a space, a quote or a
// backslash, so that the driver reads it back as one value.
QString optionValue(const QString &value)
{
    if (!value.isEmpty() && !value.contains(QRegularExpression(QStringLiteral("[\\s'\\\\]"))))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Puts one libpq keyword into the connection: the ones QtSql names go into
// its fields, the others into the connect options.
bool setPostgresKey(DatabaseConnection *out, const QString &key, const QString &value, QString *error)
{
    const QString k = key.toLower();
    if (k == QLatin1String("host") || k == QLatin1String("hostaddr")) {
        out->hostName = value;
    } else if (k == QLatin1String("port")) {
        bool ok = false;
        out->port = value.toInt(&ok);
        if (!ok || out->port <= 0 || out->port > 65535) {
            *error = QStringLiteral("the port is not a number from 1 to 65535: %1").arg(value);
            return false;
        }
    } else if (k == QLatin1String("dbname")) {
        out->databaseName = value;
    } else if (k == QLatin1String("user")) {
        out->userName = value;
    } else if (k == QLatin1String("password")) {
        out->password = value;
    } else if (!k.contains(QRegularExpression(QStringLiteral("^[a-z_]+$")))) {
        *error = QStringLiteral("not a connection keyword: %1").arg(key);
        return false;
    } else {
        if (!out->connectOptions.isEmpty())
            out->connectOptions += QLatin1Char(' ');
        out->connectOptions += k + QLatin1Char('=') + optionValue(value);
    }
    return true;
}

// postgresql://user:password@host:port/dbname?key=value&...
bool parsePostgresUrl(const QString &text, DatabaseConnection *out, QString *error)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        *error = QStringLiteral("not a valid PostgreSQL URL (postgresql://user:password@host:port/dbname)");
        return false;
    }
    out->hostName = url.host();
    out->port = url.port(-1);
    out->userName = url.userName();
    out->password = url.password();
    out->databaseName = url.path().mid(1);
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto &item : items)
        if (!setPostgresKey(out, item.first, item.second, error))
            return false;
    return true;
}

// host=localhost port=5432 dbname=goods user=me password='a b'
bool parsePostgresKeywords(const QString &text, DatabaseConnection *out, QString *error)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            return true;
        const qsizetype keyStart = i;
        while (i < n && text.at(i) != QLatin1Char('=') && !text.at(i).isSpace())
            ++i;
        const QString key = text.mid(keyStart, i - keyStart);
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n || text.at(i) != QLatin1Char('=')) {
            *error = QStringLiteral("expected key=value in the connection text at \"%1\"").arg(key);
            return false;
        }
        ++i;
        while (i < n && text.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && text.at(i) == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i++);
                if (c == QLatin1Char('\\') && i < n) {
                    value += text.at(i++);
                } else if (c == QLatin1Char('\'')) {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed) {
                *error = QStringLiteral("unterminated quoted value for \"%1\"").arg(key);
                return false;
            }
        } else {
            while (i < n && !text.at(i).isSpace()) {
                if (text.at(i) == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += text.at(i++);
            }
        }
        if (!setPostgresKey(out, key, value, error))
            return false;
    }
}

QString postgresDisplay(const DatabaseConnection &c)
{
    QString where = c.hostName.isEmpty() ? QStringLiteral("local socket") : c.hostName;
    if (c.port > 0)
        where += QLatin1Char(':') + QString::number(c.port);
    return QStringLiteral("postgresql://%1%2/%3")
        .arg(c.userName.isEmpty() ? QString() : c.userName + QLatin1Char('@'), where, c.databaseName);
}

// The ODBC text with every PWD=... (or Password=...) value hidden.
QString odbcDisplay(const QString &text)
{
    QString shown = text;
    static const QRegularExpression password(QStringLiteral("(\\b(?:PWD|PASSWORD)\\s*=\\s*)(\\{[^}]*\\}|[^;]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    shown.replace(password, QStringLiteral("\\1***"));
    return QStringLiteral("odbc:") + shown;
}

} // namespace

bool ParseDatabaseUrl(const QString &url, DatabaseConnection *out, QString *error)
{
    const QString text = url.trimmed();
    *out = DatabaseConnection();
    if (startsWith(text, "sqlite:")) {
        out->driver = QStringLiteral("QSQLITE");
        out->dialect = QStringLiteral("SQLITE");
        out->databaseName = text.mid(int(qstrlen("sqlite:")));
        // A second connection writing at the same moment waits instead of failing at once.
        out->connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
        out->display = text;
        if (out->databaseName.isEmpty()) {
            *error = QStringLiteral("the database URL names no file: %1").arg(text);
            return false;
        }
        return true;
    }
    if (startsWith(text, "postgresql:") || startsWith(text, "postgres:")) {
        out->driver = QStringLiteral("QPSQL");
        out->dialect = QStringLiteral("POSTGRESQL");
        const QString rest = text.mid(text.indexOf(QLatin1Char(':')) + 1);
        const bool ok = rest.startsWith(QLatin1String("//")) ? parsePostgresUrl(text, out, error)
                                                             : parsePostgresKeywords(rest, out, error);
        out->display = postgresDisplay(*out);
        return ok;
    }
    if (startsWith(text, "odbc:")) {
        out->driver = QStringLiteral("QODBC");
        out->databaseName = text.mid(int(qstrlen("odbc:"))).trimmed();
        out->display = odbcDisplay(out->databaseName);
        if (out->databaseName.isEmpty()) {
            *error = QStringLiteral("odbc: needs a connection string or a data source name");
            return false;
        }
        return true;
    }
    *error = QStringLiteral("unsupported database \"%1\": use sqlite:PATH, postgresql://user@host:port/dbname "
                            "or odbc:CONNECTION-STRING")
                 .arg(text.section(QLatin1Char(':'), 0, 0));
    return false;
}

QString DialectForEngineName(const QString &engineName)
{
    const QString name = engineName.trimmed();
    static const struct {
        const char *prefix;
        const char *dialect;
    } engines[] = {
        {"Microsoft SQL Server", "SQLSERVER"}, {"DB2", "DB2"}, {"Oracle", "ORACLE"},
        {"PostgreSQL", "POSTGRESQL"},          {"SQLite", "SQLITE"},
    };
    for (const auto &engine : engines)
        if (name.startsWith(QLatin1String(engine.prefix), Qt::CaseInsensitive))
            return QString::fromLatin1(engine.dialect);
    return QString();
}

bool IsKnownDialect(const QString &name)
{
    return QStringList{QStringLiteral("SQLSERVER"), QStringLiteral("DB2"), QStringLiteral("ORACLE"),
                       QStringLiteral("POSTGRESQL"), QStringLiteral("SQLITE")}
        .contains(name);
}

QSqlDatabase AddDatabaseConnection(const DatabaseConnection &connection, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(connection.driver, connectionName);
    db.setDatabaseName(connection.databaseName);
    db.setHostName(connection.hostName);
    db.setPort(connection.port);
    db.setUserName(connection.userName);
    db.setPassword(connection.password);
    db.setConnectOptions(connection.connectOptions);
    return db;
}
