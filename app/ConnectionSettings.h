// The database connections a user has chosen in the host, remembered in the
// user's config folder (QSettings, organization "GoodsBack", application
// "goodsback"): the last one and a short list of recent ones, most recent
// first. Passwords are never written: a PostgreSQL connection is kept
// without its password, an ODBC string without PWD=/Password=.
#pragma once

#include "HostOptions.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// `url` without any password, in a form that names the same database
// (PostgreSQL in the key=value form, SQLite with an absolute path); empty
// when `url` is not a database URL.
QString StorableDatabaseUrl(const QString &url);

// The connection as the host lists it: "SQLite /home/x/goods.sqlite",
// "PostgreSQL goods@db1:5432/goodsdemo", "ODBC DSN=goods;UID=me".
QString ConnectionDisplayName(const QString &url);

// `url` (a PostgreSQL or ODBC URL as stored) with `password` put in.
QString DatabaseUrlWithPassword(const QString &url, const QString &password);

// A database picked in the connection dialog.
struct ConnectionChoice {
    QString url;          // with the password typed, if any
    bool demo = false;    // a new SQLite file filled with the demo data
    std::optional<DatabaseInitialisation> initialise; // a new SQLite file set up empty
};

// The options to open `choice` with: the run's date pin and statement log
// from `base`, the rest from the choice (the command line's dialect belongs
// to the command line's database and is dropped).
DataServiceOptions OptionsForChoice(const DataServiceOptions &base, const ConnectionChoice &choice);

class ConnectionSettings {
public:
    static constexpr int kMaxRecent = 8;

    // The user's settings of the application (QCoreApplication's names).
    ConnectionSettings();
    // The settings in the INI file `path` (tests, other tools).
    explicit ConnectionSettings(const QString &path);

    // The last connection opened from the host, as stored; empty when none.
    QString last() const;
    // The recent connections, most recent first, as stored.
    QStringList recent() const;
    // Makes `url` the last connection and moves it to the front of the
    // recent list (stored without its password); false for a bad URL.
    bool remember(const QString &url);
    // Drops `url` from the recent list (and as the last connection).
    void forget(const QString &url);
    // The settings file.
    QString fileName() const { return m_settings->fileName(); }

private:
    std::unique_ptr<QSettings> m_settings;
};

// Where the host's database comes from at start.
struct StartupDatabase {
    enum class Source { CommandLine, Remembered, Demo };
    Source source = Source::Demo;
    DataServiceOptions service; // the options to open it with
};

// `--database` or `--demo` on the command line win; else the last
// remembered connection (not in the screenshot mode, whose pictures must not
// depend on the user); else the demo database.
StartupDatabase ChooseStartupDatabase(const HostOptions &options, const ConnectionSettings &settings);
