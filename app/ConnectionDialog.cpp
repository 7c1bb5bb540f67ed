/*
 * Builds the three connection tabs, turns whichever tab is current into a database URL, and opens
 * such a URL on a separate connection to test it. url() is where the fields become a URL.
 * testConnection(), isNewSqliteFile() and accept() all start from it, while setUrl() goes the
 * other way and fills one tab from a parsed URL. The tab index is used directly as the Tab value,
 * so tabs must be added in the order SqliteTab, PostgresTab, OdbcTab. accept() resets and fills
 * m_choice before closing; when the SQLite file is absent or empty, it first asks through
 * chooseNewFileContents() and FirstOperatorDialog.
 */
#include "ConnectionDialog.h"

#include "FirstOperatorDialog.h"

#include "service/DatabaseUrl.h"
#include "service/EngineInfo.h"
#include "service/SqlRun.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kDefaultPostgresPort = 5432;

QLineEdit *lineEdit(const char *name, const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(placeholder);
    return edit;
}

// A libpq key=value value, quoted when it must be.
QString keyword(const char *key, const QString &value)
{
    QString quoted = value;
    // Only empty values and values holding whitespace, a quote or a backslash are quoted.
    // Backslashes are doubled before quotes are escaped, so the added escapes are not doubled
    // again. Example: user a'b gives user='a\'b', and an empty name gives dbname=''.
    if (quoted.isEmpty() || quoted.contains(QRegularExpression(QStringLiteral("[\\s'\\\\]")))) {
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        quoted = QLatin1Char('\'') + quoted + QLatin1Char('\'');
    }
    return QLatin1String(key) + QLatin1Char('=') + quoted;
}

} // namespace

// A URL that does not parse returns opened false with the parser's error. Otherwise the engine
// description and the initialised flag are read only after a successful open, and the connection
// is removed before returning.
ConnectionProbe ProbeConnection(const QString &url)
{
    ConnectionProbe probe;
    DatabaseConnection connection;
    if (!ParseDatabaseUrl(url, &connection, &probe.error))
        return probe;
    // A test changes nothing: an SQLite file is opened read-only (and so never created).
    if (connection.driver == QLatin1String("QSQLITE"))
        connection.connectOptions += QStringLiteral(";QSQLITE_OPEN_READONLY");
    // Each probe gets a fresh name (…-1, …-2), so it does not reuse a connection name left by an
    // earlier probe.
    static int serial = 0;
    const QString name = QStringLiteral("goodsback-connection-test-%1").arg(++serial);
    {
        // The block ends the lifetimes of db and the query before removeDatabase(name), so no
        // handle to the connection is alive when its name is dropped.
        QSqlDatabase db = AddDatabaseConnection(connection, name);
        if (!db.isValid()) {
            // An invalid handle means the URL's driver could not be loaded, and the message names
            // that driver.
            probe.error = QStringLiteral("Qt 的数据库驱动 %1 没有安装").arg(connection.driver);
        } else if (!db.open()) {
            probe.error = EngineMessages(db.lastError()).join(QLatin1Char(' '));
        } else {
            // SQLite reads the file only at the first statement.
            QSqlQuery query(db);
            // The count on sqlite_master forces the file to be read, so a file that is not an
            // SQLite database fails here instead of being reported as opened. Other drivers skip
            // this query.
            if (connection.driver == QLatin1String("QSQLITE") && !query.exec(QStringLiteral("select count(*) from sqlite_master"))) {
                probe.error = EngineMessages(query.lastError()).join(QLatin1Char(' '));
            } else {
                probe.opened = true;
                probe.engine = DescribeEngine(db);
                probe.initialised = IsInitialised(db);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return probe;
}

ConnectionDialog::ConnectionDialog(const QStringList &recent, QString operatorCode, QWidget *parent)
    : QDialog(parent), m_operatorCode(std::move(operatorCode)), m_tabs(new QTabWidget(this)),
      m_recent(new QListWidget(this)), m_message(new QLabel(this)), m_result(new QLabel(this)),
      m_test(new QPushButton(QStringLiteral("测试连接"), this))
{
    setWindowTitle(QStringLiteral("连接数据库"));
    m_tabs->setObjectName(QStringLiteral("connectionTabs"));
    // The order of addTab must match the Tab enum, because showTab() and url() convert between the
    // enum and the tab index directly.
    m_tabs->addTab(buildSqliteTab(), QStringLiteral("SQLite"));
    m_tabs->addTab(buildPostgresTab(), QStringLiteral("PostgreSQL"));
    m_tabs->addTab(buildOdbcTab(), QStringLiteral("ODBC"));

    m_recent->setObjectName(QStringLiteral("recentConnections"));
    // Each recent URL is shown by its display name, while the full stored URL rides along in
    // Qt::UserRole for pickRecent() to read back.
    for (const QString &url : recent) {
        auto *item = new QListWidgetItem(ConnectionDisplayName(url), m_recent);
        item->setData(Qt::UserRole, url);
    }
    m_recent->setMaximumHeight(110);
    connect(m_recent, &QListWidget::itemClicked, this, &ConnectionDialog::pickRecent);
    // A double click fills the fields and then goes through the overridden accept(). The same
    // blank-field, folder and new-file checks therefore apply as for the OK button.
    connect(m_recent, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        pickRecent(item);
        accept();
    });

    m_message->setObjectName(QStringLiteral("connectionMessage"));
    m_message->setWordWrap(true);
    // The label stays hidden until setMessage() gives it text.
    m_message->hide();
    m_result->setObjectName(QStringLiteral("connectionResult"));
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_test->setObjectName(QStringLiteral("testConnection"));
    connect(m_test, &QPushButton::clicked, this, &ConnectionDialog::testConnection);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // With ActionRole the test button emits neither accepted nor rejected, so pressing it runs
    // testConnection() and leaves the dialog open.
    buttons->addButton(m_test, QDialogButtonBox::ActionRole);
    // This connects to the accept() override, not QDialog's, so OK is refused while a required
    // field is blank.
    connect(buttons, &QDialogButtonBox::accepted, this, &ConnectionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ConnectionDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_tabs);
    layout->addWidget(new QLabel(QStringLiteral("最近的连接："), this));
    layout->addWidget(m_recent);
    layout->addWidget(m_result);
    layout->addWidget(buttons);
    resize(520, 420);
}

QWidget *ConnectionDialog::buildSqliteTab()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    m_sqlitePath = lineEdit("sqlitePath", QStringLiteral("/home/…/goods.sqlite"), page);
    auto *browse = new QPushButton(QStringLiteral("浏览…"), page);
    browse->setObjectName(QStringLiteral("sqliteBrowse"));
    connect(browse, &QPushButton::clicked, this, &ConnectionDialog::browseSqliteFile);
    auto *row = new QHBoxLayout;
    row->addWidget(m_sqlitePath);
    row->addWidget(browse);
    form->addRow(QStringLiteral("数据库文件"), row);
    auto *note = new QLabel(QStringLiteral("新文件（不存在或为空）可在“确定”后初始化，或建成演示数据库。"), page);
    note->setWordWrap(true);
    form->addRow(note);
    return page;
}

QWidget *ConnectionDialog::buildPostgresTab()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    m_pgHost = lineEdit("pgHost", QStringLiteral("localhost"), page);
    m_pgPort = new QSpinBox(page);
    m_pgPort->setObjectName(QStringLiteral("pgPort"));
    // The port box always holds a value in 1..65535 and starts at 5432; url() writes port= from it
    // even when the host is blank.
    m_pgPort->setRange(1, 65535);
    m_pgPort->setValue(kDefaultPostgresPort);
    m_pgDatabase = lineEdit("pgDatabase", QString(), page);
    m_pgUser = lineEdit("pgUser", QString(), page);
    m_pgPassword = lineEdit("pgPassword", QStringLiteral("不保存；每次连接时填写"), page);
    m_pgPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("主机"), m_pgHost);
    form->addRow(QStringLiteral("端口"), m_pgPort);
    form->addRow(QStringLiteral("数据库"), m_pgDatabase);
    form->addRow(QStringLiteral("用户"), m_pgUser);
    form->addRow(QStringLiteral("密码"), m_pgPassword);
    return page;
}

QWidget *ConnectionDialog::buildOdbcTab()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    m_odbc = lineEdit("odbcString", QStringLiteral("DSN=goods;UID=me  或  Driver={…};Server=…"), page);
    form->addRow(QStringLiteral("连接串或数据源名"), m_odbc);
    auto *note = new QLabel(QStringLiteral("PWD= 不会被保存：下次连接时需重新填写。"), page);
    note->setWordWrap(true);
    form->addRow(note);
    return page;
}

void ConnectionDialog::showTab(Tab tab)
{
    m_tabs->setCurrentIndex(int(tab));
}

void ConnectionDialog::setMessage(const QString &text)
{
    m_message->setText(text);
    // An empty text hides the label again, so no blank space is left above the tabs.
    m_message->setVisible(!text.isEmpty());
}

void ConnectionDialog::setUrl(const QString &url)
{
    DatabaseConnection c;
    QString error;
    // A URL that does not parse leaves every field as it was.
    if (!ParseDatabaseUrl(url, &c, &error))
        return;
    if (c.driver == QLatin1String("QSQLITE")) {
        m_sqlitePath->setText(c.databaseName);
        showTab(SqliteTab);
    } else if (c.driver == QLatin1String("QPSQL")) {
        m_pgHost->setText(c.hostName);
        // A URL without a positive port falls back to 5432.
        m_pgPort->setValue(c.port > 0 ? c.port : kDefaultPostgresPort);
        m_pgDatabase->setText(c.databaseName);
        m_pgUser->setText(c.userName);
        m_pgPassword->setText(c.password);
        showTab(PostgresTab);
    } else {
        // Any driver other than QSQLITE and QPSQL is treated as ODBC, whose connection string is
        // held in databaseName.
        m_odbc->setText(c.databaseName);
        showTab(OdbcTab);
    }
}

QString ConnectionDialog::url() const
{
    // An index outside the enum, such as -1 when there is no tab, reaches the final return and
    // yields an empty URL.
    switch (Tab(m_tabs->currentIndex())) {
    case SqliteTab: {
        const QString path = m_sqlitePath->text().trimmed();
        // The path is made absolute against the current folder. Example: goods.sqlite typed while
        // running in /home/u becomes sqlite:/home/u/goods.sqlite.
        return path.isEmpty() ? QString() : QStringLiteral("sqlite:") + QFileInfo(path).absoluteFilePath();
    }
    case PostgresTab: {
        // The database name is the only required PostgreSQL field; host and user are left out when
        // blank.
        if (m_pgDatabase->text().trimmed().isEmpty())
            return QString();
        QStringList parts;
        if (!m_pgHost->text().trimmed().isEmpty())
            parts << keyword("host", m_pgHost->text().trimmed());
        // Example: host db1, port 5432, database goods, no user and password pw give
        // postgresql:host=db1 port=5432 dbname=goods, which DatabaseUrlWithPassword() extends with
        // password=pw.
        parts << QStringLiteral("port=%1").arg(m_pgPort->value());
        parts << keyword("dbname", m_pgDatabase->text().trimmed());
        if (!m_pgUser->text().trimmed().isEmpty())
            parts << keyword("user", m_pgUser->text().trimmed());
        return DatabaseUrlWithPassword(QStringLiteral("postgresql:") + parts.join(QLatin1Char(' ')), m_pgPassword->text());
    }
    case OdbcTab:
        // The ODBC text is passed on trimmed but otherwise unchanged, including any PWD= item.
        return m_odbc->text().trimmed().isEmpty() ? QString() : QStringLiteral("odbc:") + m_odbc->text().trimmed();
    }
    return QString();
}

void ConnectionDialog::browseSqliteFile()
{
    // A name that does not exist yet is allowed: it becomes a new database.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("选择 SQLite 数据库文件"), m_sqlitePath->text(),
                                                      QStringLiteral("SQLite 数据库 (*.sqlite *.db *.sqlite3);;所有文件 (*)"),
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    // An empty path means the file dialog was cancelled, and the field keeps its text.
    if (!path.isEmpty())
        m_sqlitePath->setText(path);
}

void ConnectionDialog::pickRecent(QListWidgetItem *item)
{
    if (!item)
        return;
    setUrl(item->data(Qt::UserRole).toString());
    // Clears any earlier test result, since it described the previous fields.
    showResult(QString(), true);
}

bool ConnectionDialog::isNewSqliteFile() const
{
    // Only the SQLite tab with a filled path can name a new file.
    if (m_tabs->currentIndex() != SqliteTab || url().isEmpty())
        return false;
    // A file in a folder that does not exist is no new database but a mistake.
    const QFileInfo file(m_sqlitePath->text().trimmed());
    // Example: a missing file, or an existing 0-byte file, in an existing folder counts as new. A
    // non-empty file, a directory, or any path whose folder is missing does not.
    return QFileInfo(file.absolutePath()).isDir() && (!file.exists() || (file.isFile() && file.size() == 0));
}

void ConnectionDialog::showResult(const QString &text, bool ok)
{
    m_result->setText(text);
    // Green marks success and notes; red marks failures.
    m_result->setStyleSheet(ok ? QStringLiteral("color: #1a7f37;") : QStringLiteral("color: #b42318;"));
}

QString ConnectionDialog::resultText() const
{
    return m_result->text();
}

bool ConnectionDialog::testConnection()
{
    const QString chosen = url();
    if (chosen.isEmpty()) {
        showResult(QStringLiteral("请先填写数据库。"), false);
        return false;
    }
    // A new file is not probed, because the read-only open cannot create it. The note uses the
    // success colour, but the method still returns false because nothing was opened.
    if (isNewSqliteFile()) {
        showResult(QStringLiteral("这是一个新文件：按“确定”后可选择初始化或建成演示数据库。"), true);
        return false;
    }
    const ConnectionProbe probe = ProbeConnection(chosen);
    if (!probe.opened) {
        showResult(QStringLiteral("连接失败：%1").arg(probe.error), false);
        return false;
    }
    QString text = QStringLiteral("连接成功：%1").arg(EngineSummary(probe.engine));
    // An opened but uninitialised database still counts as success; the text adds how to set it up
    // with the init command.
    if (!probe.initialised)
        text += QStringLiteral("\n但这个数据库尚未为 GoodsBack 初始化（goodsback init --database … --operator 编码 --operator-name 名称）。");
    showResult(text, true);
    return true;
}

bool ConnectionDialog::chooseNewFileContents()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("新数据库文件"),
                    QStringLiteral("%1 是一个新文件。\n初始化：建立空的数据库，只有第一位操作员；\n演示数据：建成带演示数据的数据库。")
                        .arg(QFileInfo(m_sqlitePath->text().trimmed()).absoluteFilePath()),
                    QMessageBox::NoButton, this);
    // Both choice buttons carry AcceptRole, so clickedButton(), not exec()'s result, tells them
    // apart.
    QPushButton *init = box.addButton(QStringLiteral("初始化"), QMessageBox::AcceptRole);
    QPushButton *demo = box.addButton(QStringLiteral("演示数据"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(init);
    box.exec();
    // Demo needs nothing further; m_choice.demo later makes OptionsForChoice() skip
    // requireInitialised.
    if (box.clickedButton() == demo) {
        m_choice.demo = true;
        return true;
    }
    // Cancel, or closing the box without a button, returns false, so accept() keeps the connection
    // dialog open.
    if (box.clickedButton() != init)
        return false;
    // The first-operator dialog is prefilled with the constructor's operator code; cancelling it
    // also cancels the whole acceptance.
    FirstOperatorDialog first(m_operatorCode, this);
    if (first.exec() != QDialog::Accepted)
        return false;
    m_choice.initialise = first.initialisation();
    return true;
}

void ConnectionDialog::accept()
{
    // Reset first, so a demo or initialisation picked in an earlier abandoned attempt cannot carry
    // into this one.
    m_choice = ConnectionChoice();
    m_choice.url = url();
    if (m_choice.url.isEmpty()) {
        showResult(QStringLiteral("请先填写数据库。"), false);
        return;
    }
    const QString folder = QFileInfo(m_sqlitePath->text().trimmed()).absolutePath();
    // A missing folder is refused here because isNewSqliteFile() reports false for it, and the
    // path would otherwise pass as an existing database.
    if (m_tabs->currentIndex() == SqliteTab && !QFileInfo(folder).isDir()) {
        showResult(QStringLiteral("文件夹 %1 不存在。").arg(folder), false);
        return;
    }
    // An existing database is accepted without asking; for a new file, cancelling the question
    // keeps the dialog open.
    if (isNewSqliteFile() && !chooseNewFileContents())
        return;
    QDialog::accept();
}
