// The host's "connect to a database" dialog: an SQLite file, a PostgreSQL
// server or an ODBC connection, the recent connections, a connection test
// that reports the engine's own answer, and for a new SQLite file the choice
// of setting it up empty or with the demo data.
#pragma once

#include "ConnectionSettings.h"
#include "service/EngineInfo.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QTabWidget;

// The outcome of opening a connection to test it.
struct ConnectionProbe {
    bool opened = false;
    bool initialised = false; // set up for the module (parameters and an operator)
    EngineInfo engine;
    QString error; // the engine's own text when it did not open
};

// Opens `url` on a connection of its own, creating and changing nothing,
// and closes it again.
ConnectionProbe ProbeConnection(const QString &url);

class ConnectionDialog : public QDialog {
    Q_OBJECT
public:
    enum Tab { SqliteTab, PostgresTab, OdbcTab };

    // `recent`: stored URLs, most recent first; `operatorCode`: offered as
    // the first operator of a new database.
    ConnectionDialog(const QStringList &recent, QString operatorCode, QWidget *parent = nullptr);

    // Fills the fields from a URL (the password field stays empty unless the
    // URL carries one) and shows its tab.
    void setUrl(const QString &url);
    void showTab(Tab tab);
    // A note above the buttons, e.g. why the last connection did not open.
    void setMessage(const QString &text);

    // The connection the fields describe, with the password typed; empty
    // when a required field is blank.
    QString url() const;
    // What to open once accepted.
    const ConnectionChoice &choice() const { return m_choice; }

    // Opens the connection (nothing is created or changed in it),
    // shows "连接成功" with the engine and its version or the engine's own
    // error text, and returns whether it opened.
    bool testConnection();
    QString resultText() const;

    // Accepts an existing database; a new SQLite file (absent or empty)
    // first asks whether to set it up empty (初始化) or with the demo data.
    void accept() override;

private:
    QWidget *buildSqliteTab();
    QWidget *buildPostgresTab();
    QWidget *buildOdbcTab();
    void browseSqliteFile();
    void pickRecent(QListWidgetItem *item);
    bool isNewSqliteFile() const;
    // Asks how to fill a new SQLite file; false when the user cancels.
    bool chooseNewFileContents();
    void showResult(const QString &text, bool ok);

    QString m_operatorCode;
    ConnectionChoice m_choice;
    QTabWidget *m_tabs;
    QLineEdit *m_sqlitePath;
    QLineEdit *m_pgHost;
    QSpinBox *m_pgPort;
    QLineEdit *m_pgDatabase;
    QLineEdit *m_pgUser;
    QLineEdit *m_pgPassword;
    QLineEdit *m_odbc;
    QListWidget *m_recent;
    QLabel *m_message;
    QLabel *m_result;
    QPushButton *m_test;
};
