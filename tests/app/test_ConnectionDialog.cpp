// The host's connection dialog and the database switch: the connection test
// reports the engine's own answer (SQLite here, PostgreSQL on the server
// GOODSBACK_TEST_PG names), and switching closes the forms (asking about
// unsaved rows) so that nothing goes to the old database afterwards.
#include "ConnectionDialog.h"
#include "ConnectionSettings.h"
#include "HostMainWindow.h"
#include "HostSession.h"
#include "UiDriver.h"
#include "host/HostMessage.h"
#include "service/DataServiceFactory.h"
#include "service/DatabaseUrl.h"
#include "service/OperatorChecks.h"
#include "service/SqlDataService.h"
#include "support/ModalWatcher.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextTable>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// Sets up an SQLite (or server) database for the module with operator 001 called `name`.
void initialise(const QString &url, const QString &name)
{
    // Opening with `initialise` set prepares the database at url as of a pinned day and go-live
    // month. ASSERT_NE in this void helper returns only from the helper, so the caller carries on
    // after a failure.
    DataServiceOptions options;
    options.databaseUrl = url;
    options.today = "20050706";
    options.goLiveMonth = "200507";
    options.initialise = DatabaseInitialisation{"001", name};
    QString error;
    HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
    ASSERT_NE(service, nullptr) << error.toStdString();
    service->Release();
}

// What the engine itself answers on a connection of the test's own: the
// first value of `sql`, or the error text when it fails.
struct EngineAnswer {
    QString value;
    QString error;
};
// Parses url and opens a connection of its own under a fixed name. It runs sql and keeps the first
// column of the first row, or else the driver's trimmed error text, whether the open or the query
// failed.
EngineAnswer askEngine(const QString &url, const QString &sql)
{
    EngineAnswer answer;
    DatabaseConnection c;
    QString error;
    EXPECT_TRUE(ParseDatabaseUrl(url, &c, &error)) << error.toStdString();
    {
        QSqlDatabase db = AddDatabaseConnection(c, "engine-answer");
        if (!db.open()) {
            answer.error = db.lastError().databaseText().trimmed();
        } else {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                answer.value = query.value(0).toString();
            else
                answer.error = query.lastError().databaseText().trimmed();
        }
        db.close();
    }
    // The name is removed before returning, so each call can reuse "engine-answer".
    QSqlDatabase::removeDatabase("engine-answer");
    return answer;
}

// The demo database at `url` as of 6 July 2005, one month of bills.
DataServiceOptions demoAt(const QString &url)
{
    // The demo flag makes the open fill the database with demo data.
    DataServiceOptions demo;
    demo.databaseUrl = url;
    demo.demo = true;
    demo.today = "20050706";
    demo.demoMonthsBack = 1;
    return demo;
}

// The user's config folder of these tests: nothing reaches the real one.
class ConnectionDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both native and INI user-scope settings go to m_config, which lives as long as the test.
        // The recent-connections list therefore starts empty each time.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
    }
    TempDir m_config;
};

} // namespace

TEST_F(ConnectionDialogTest, TestConnectionOnSqliteReportsTheEngineOrItsError)
{
    TempDir dir;
    // good.sqlite is initialised. garbage.sqlite is 4096 bytes of 'x', not an SQLite file.
    // foreign.sqlite is a valid SQLite file holding only an unrelated table.
    const QString good = dir.file("goods.sqlite");
    initialise("sqlite:" + good, "张三");
    const QString garbage = dir.file("garbage.sqlite");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    const QString foreign = dir.file("foreign.sqlite");
    ASSERT_TRUE(askEngine("sqlite:" + foreign, "create table other (a int)").error.isEmpty());

    // The expected wording comes from the engine itself: its version for the good file and its
    // error for the garbage file. No engine text is hard-coded.
    const QString version = askEngine("sqlite:" + good, "select sqlite_version()").value;
    const QString notADatabase = askEngine("sqlite:" + garbage, "select count(*) from sqlite_master").error;
    ASSERT_FALSE(version.isEmpty());
    ASSERT_FALSE(notADatabase.isEmpty());

    // new.sqlite does not exist, so the test fails with a note about a new file. An empty path
    // asks the user to fill it in.
    const struct {
        QString path;
        bool ok;
        QStringList fragments; // all shown
    } cases[] = {
        {good, true, {"连接成功", "SQLite " + version, "QSQLITE"}},
        {foreign, true, {"连接成功", "尚未为 GoodsBack 初始化"}},
        {garbage, false, {"连接失败", notADatabase}},
        {dir.file("no-such-folder/goods.sqlite"), false, {"连接失败"}},
        {dir.file("new.sqlite"), false, {"新文件"}},
        {"", false, {"请先填写"}},
    };
    // Each case gets a fresh dialog on the SQLite tab. The text is read after the button's click,
    // and testConnection() is then called for its result.
    for (const auto &c : cases) {
        ConnectionDialog dialog({}, "001");
        dialog.showTab(ConnectionDialog::SqliteTab);
        dialog.findChild<QLineEdit *>("sqlitePath")->setText(c.path);
        dialog.findChild<QAbstractButton *>("testConnection")->click();
        const QString shown = dialog.resultText();
        EXPECT_EQ(dialog.testConnection(), c.ok) << c.path;
        for (const QString &fragment : c.fragments)
            EXPECT_TRUE(shown.contains(fragment)) << c.path << "\n" << shown << "\nlacks " << fragment;
    }
    // A test creates nothing: neither the new file nor one in a missing folder.
    EXPECT_FALSE(QFile::exists(dir.file("new.sqlite")));
    EXPECT_FALSE(QFile::exists(dir.file("no-such-folder/goods.sqlite")));
}

TEST_F(ConnectionDialogTest, TestConnectionOnPostgresShowsTheServersOwnAnswer)
{
    const QString serverUrl = qEnvironmentVariable("GOODSBACK_TEST_PG");
    if (serverUrl.isEmpty())
        GTEST_SKIP() << "no PostgreSQL server named in GOODSBACK_TEST_PG";
    DatabaseConnection server;
    QString error;
    ASSERT_TRUE(ParseDatabaseUrl(serverUrl, &server, &error)) << error;
    // The name is made unique by the process id. It is dropped first in case an earlier run left
    // it behind.
    const QString name = QStringLiteral("gb_dialog_%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(askEngine(serverUrl, "drop database if exists " + name).error.isEmpty());
    ASSERT_TRUE(askEngine(serverUrl, "create database " + name).error.isEmpty());

    DatabaseConnection target = server;
    target.databaseName = name;
    // The URL uses key=value parameters with the password quoted. The server's host, port, user
    // and password are kept, and only dbname changes.
    const QString url = QStringLiteral("postgresql:host=%1 port=%2 dbname=%3 user=%4 password='%5'")
                            .arg(server.hostName).arg(server.port).arg(name, server.userName, server.password);
    initialise(url, "张三");
    const QString version = askEngine(url, "show server_version").value;
    ASSERT_FALSE(version.isEmpty());

    // A port nobody listens on and a database that does not exist: the server's
    // (or libpq's) own words, as a connection of the test's own receives them.
    const int closedPort = server.port == 1 ? 2 : 1;
    // Only the port (or the dbname) part of the URL changes. askEngine then collects the error a
    // plain connection gets for it.
    const QString refusedUrl = QString(url).replace(QStringLiteral("port=%1").arg(server.port), QStringLiteral("port=%1").arg(closedPort));
    const QString missingUrl = QString(url).replace("dbname=" + name, "dbname=" + name + "_missing");
    const struct {
        QString url;
        bool ok;
        QStringList fragments;
    } cases[] = {
        {url, true, {"连接成功", "PostgreSQL " + version, "QPSQL"}},
        {refusedUrl, false, {"连接失败", askEngine(refusedUrl, "select 1").error}},
        {missingUrl, false, {"连接失败", name + "_missing", askEngine(missingUrl, "select 1").error}},
    };
    // setUrl with a postgresql URL must select the PostgreSQL tab.
    for (const auto &c : cases) {
        ConnectionDialog dialog({}, "001");
        dialog.setUrl(c.url);
        EXPECT_EQ(dialog.findChild<QTabWidget *>("connectionTabs")->currentIndex(), int(ConnectionDialog::PostgresTab));
        EXPECT_EQ(dialog.testConnection(), c.ok) << c.url;
        for (const QString &fragment : c.fragments) {
            // An empty fragment would make contains() pass trivially, for example if askEngine
            // unexpectedly succeeded.
            EXPECT_FALSE(fragment.isEmpty());
            EXPECT_TRUE(dialog.resultText().contains(fragment)) << dialog.resultText() << "\nlacks " << fragment;
        }
    }
    EXPECT_TRUE(askEngine(serverUrl, "drop database " + name).error.isEmpty());
}

TEST_F(ConnectionDialogTest, SwitchingClosesTheFormsAndTheNextFormReadsTheNewDatabase)
{
    TempDir dir;
    const QString first = "sqlite:" + dir.file("first.sqlite");
    const QString second = "sqlite:" + dir.file("second.sqlite");
    {
        QString error;
        HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(demoAt(first), &error);
        ASSERT_NE(service, nullptr) << error;
        service->Release();
    }
    initialise(second, "乙测试");
    const QString firstName = askEngine(first, "select f_zymc from tbzyda where f_zybm='001'").value.trimmed();
    ASSERT_FALSE(firstName.isEmpty());

    DataServiceOptions options;
    options.databaseUrl = first;
    options.today = "20050706";
    options.requireInitialised = true;
    HostSession session;
    QString error;
    ASSERT_TRUE(session.open(options, &error)) << error;
    // The sink counts every statement the first service sends. The test's AddRef keeps the object
    // alive after the session and forms let go of it.
    HalvaneMIS_TLB::ICoorDisp *old = session.service();
    int callsToOld = 0;
    dynamic_cast<SqlDataService *>(old)->setStatementLogSink([&](const QString &) { ++callsToOld; });
    old->AddRef(); // the test's own, to see who else still holds it

    // Answers the message boxes that the window raises while this test drives it.
    ModalWatcher answers;
    HostMainWindow window(session, "001");
    window.show();
    EXPECT_TRUE(window.windowTitle().contains("SQLite " + dir.file("first.sqlite"))) << window.windowTitle();
    EXPECT_TRUE(window.windowTitle().contains("操作员 001 " + firstName)) << window.windowTitle();

    // An entry form with a row typed and not saved, and a browser.
    ASSERT_NE(window.openForm(ModuleForm::Input), nullptr);
    // Leaves one grid row typed into the entry form and not saved, which makes switching ask the
    // user.
    QWidget *form = window.tabs()->widget(0)->findChild<QWidget *>("FrmGBackSetInput");
    ASSERT_NE(form, nullptr);
    form->findChild<QTabBar *>("PageControl")->setCurrentIndex(1);
    UiDriver::settle();
    form->findChild<QLineEdit *>("EdtThpsbm")->setFocus();
    UiDriver::type("0101");
    UiDriver::press(Qt::Key_Return);
    auto *grid = form->findChild<QAbstractItemView *>("GridThsp");
    UiDriver::clickCell(grid, 0, 0);
    UiDriver::pickFromDropDown(grid, 2);
    UiDriver::clickCell(grid, 0, 3);
    UiDriver::type("20010001");
    UiDriver::press(Qt::Key_Return);
    ASSERT_NE(window.openForm(ModuleForm::Info), nullptr);
    ASSERT_EQ(window.tabs()->count(), 2);

    // The same options on the other database.
    DataServiceOptions next = options;
    next.databaseUrl = second;

    // The user keeps the unsaved rows: nothing is switched, nothing closed.
    answers.setAnswer([](const QMessageBox &) { return QMessageBox::No; });
    EXPECT_FALSE(window.switchDatabase(next, false, &error));
    EXPECT_TRUE(error.isEmpty()) << error;
    EXPECT_EQ(answers.texts.count("有未保存的数据，确定退出吗？"), 1) << answers.texts.join('|');
    EXPECT_EQ(window.tabs()->count(), 1) << "the browser, closed first, is gone; the entry form stays";
    EXPECT_EQ(session.service(), old);

    // A database that cannot be opened leaves the current one in use.
    answers.setAnswer([](const QMessageBox &) { return QMessageBox::Yes; });
    DataServiceOptions missing = options;
    missing.databaseUrl = "sqlite:" + dir.file("missing.sqlite");
    // The forms are closed before the open fails, so none remain, but the session stays on the old
    // database. A browser is reopened so that the real switch also has a form to close.
    EXPECT_FALSE(window.switchDatabase(missing, false, &error));
    EXPECT_TRUE(error.contains("missing.sqlite")) << error;
    EXPECT_EQ(window.tabs()->count(), 0);
    EXPECT_EQ(session.service(), old);
    ASSERT_NE(window.openForm(ModuleForm::Info), nullptr);

    // Switched: the title names the new database.
    ASSERT_TRUE(window.switchDatabase(next, false, &error)) << error;
    EXPECT_EQ(window.tabs()->count(), 0);
    EXPECT_NE(session.service(), old);
    EXPECT_TRUE(window.windowTitle().contains("SQLite " + dir.file("second.sqlite"))) << window.windowTitle();
    EXPECT_TRUE(window.windowTitle().contains("操作员 001 乙测试")) << window.windowTitle();

    // The icon draws (the SVG icon engine is there), and the about box names
    // the version, Qt and the new database's driver and engine version.
    EXPECT_FALSE(window.windowIcon().pixmap(32, 32).isNull());
    {
        std::unique_ptr<QMessageBox> about(window.createAboutBox());
        const QString text = about->text();
        // The about box names the build's version, the Qt runtime version, the driver, and the new
        // database's own SQLite version.
        for (const QString &fragment : {QStringLiteral(GOODSBACK_VERSION), QString::fromLatin1(qVersion()), QStringLiteral("QSQLITE"),
                                        "SQLite " + askEngine(second, "select sqlite_version()").value})
            EXPECT_TRUE(text.contains(fragment)) << text << "\nlacks " << fragment;
    }

    // Any rise in callsToOld after this point means a statement reached the old database.
    const int oldCallsAtSwitch = callsToOld;
    int callsToNew = 0;
    dynamic_cast<SqlDataService *>(session.service())->setStatementLogSink([&](const QString &) { ++callsToNew; });
    ASSERT_NE(window.openForm(ModuleForm::Input), nullptr);
    ASSERT_NE(window.openForm(ModuleForm::Info), nullptr);
    UiDriver::settle();
    EXPECT_GT(callsToNew, 0);
    EXPECT_EQ(callsToOld, oldCallsAtSwitch) << "a statement went to the old database";
    // The module let go of the old service when a form opened on the new one.
    EXPECT_EQ(old->AddRef(), 2u) << "only the test still holds the old service";
    old->Release();
    EXPECT_TRUE(window.closeAllForms());
    old->Release();
}

TEST_F(ConnectionDialogTest, NewSqliteFileIsSetUpEmptyOrWithTheDemoAsChosen)
{
    // Every case starts from a missing file. Cancel must reject the dialog and leave no file.
    enum class Answer { Initialise, Demo, Cancel };
    const struct {
        Answer answer;
        bool accepted;
    } cases[] = {{Answer::Initialise, true}, {Answer::Demo, true}, {Answer::Cancel, false}};
    for (const auto &c : cases) {
        TempDir dir;
        const QString path = dir.file("new.sqlite");
        // The box is answered by clicking the button whose text matches the case. NoButton is
        // returned because the click has already answered it.
        ModalWatcher answers([&](const QMessageBox &box) {
            const QString wanted = c.answer == Answer::Initialise ? "初始化" : c.answer == Answer::Demo ? "演示数据" : "取消";
            for (QAbstractButton *button : box.buttons())
                if (button->text() == wanted)
                    button->click();
            return QMessageBox::NoButton;
        });
        // The first operator of an initialised database.
        answers.onOtherDialog = [](QWidget *dialog) {
            dialog->findChild<QLineEdit *>("initOperatorCode")->setText("007");
            dialog->findChild<QLineEdit *>("initOperatorName")->setText("新操作员");
            dialog->findChild<QLineEdit *>("initOperatorPassword")->setText("s3cret pass");
            dialog->findChild<QLineEdit *>("initOperatorPasswordAgain")->setText("s3cret pass");
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        };
        ConnectionDialog dialog({}, "001");
        dialog.showTab(ConnectionDialog::SqliteTab);
        dialog.findChild<QLineEdit *>("sqlitePath")->setText(path);
        // Accepting with a path that does not exist raises exactly one box, and it names the path.
        dialog.accept();
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts.first().contains(path)) << answers.texts.first();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        if (!c.accepted) {
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        EXPECT_EQ(dialog.choice().url, "sqlite:" + path);
        EXPECT_EQ(dialog.choice().demo, c.answer == Answer::Demo);
        EXPECT_EQ(dialog.choice().initialise.has_value(), c.answer == Answer::Initialise);

        DataServiceOptions base;
        base.today = "20050706";
        base.demoMonthsBack = 1;
        QString error;
        // OptionsForChoice combines the pinned base with the dialog's choice; opening with it
        // creates the file.
        HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(OptionsForChoice(base, dialog.choice()), &error);
        ASSERT_NE(service, nullptr) << error;
        service->Release();
        // After initialising the goods table is empty ("0"); with the demo it holds rows.
        const QString goods = askEngine("sqlite:" + path, "select count(*) from tbspda").value;
        if (c.answer == Answer::Initialise) {
            EXPECT_EQ(askEngine("sqlite:" + path, "select f_zymc from tbzyda where f_zybm='007'").value.trimmed(), "新操作员");
            // The password typed is kept only as its salted hash.
            const QString stored = askEngine("sqlite:" + path, "select f_mmhash from tbzyda where f_zybm='007'").value;
            // The stored value starts with the encoded argon2id prefix and holds no part of the
            // password.
            EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored;
            EXPECT_FALSE(stored.contains("s3cret")) << stored;
            EXPECT_EQ(goods, "0");
        } else {
            EXPECT_GT(goods.toInt(), 0);
        }
    }
}

// The first operator's name is counted in GBK bytes, as `goodsback init`
// counts it, and refused with the same message; the hints say so.
TEST(ConnectionDialogInit, AnOperatorNameIsCheckedInBytesAsInitChecksIt)
{
    // Counted in GBK, each Chinese character takes 2 bytes against the 20-byte limit. Ten
    // characters make 20 bytes and fit; eleven make 22. 张三 is 4 bytes, and with seventeen letters
    // it makes 21.
    const struct {
        QString name;
        bool fits;
    } cases[] = {{"一二三四五六七八九十", true}, {"一二三四五六七八九十一", false}, {"张三abcdefghijklmnopq", false}};
    for (const auto &c : cases) {
        TempDir dir;
        ModalWatcher answers([](const QMessageBox &box) {
            for (QAbstractButton *button : box.buttons())
                if (button->text() == "初始化")
                    button->click();
            return QMessageBox::NoButton;
        });
        QStringList hints;
        QString refusal;
        // Records both hint texts, fills the dialog and presses OK. The timer set up here catches
        // a refusal box if one opens.
        answers.onOtherDialog = [&](QWidget *dialog) {
            auto *code = dialog->findChild<QLineEdit *>("initOperatorCode");
            auto *name = dialog->findChild<QLineEdit *>("initOperatorName");
            hints = QStringList{code->placeholderText(), name->placeholderText()};
            code->setText("007");
            name->setText(c.name);
            dialog->findChild<QLineEdit *>("initOperatorPassword")->setText("pw");
            dialog->findChild<QLineEdit *>("initOperatorPasswordAgain")->setText("pw");
            // The refusal is a box shown while the dialog waits (the timer
            // goes with the dialog when it accepts without one).
            QTimer::singleShot(0, dialog, [&] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    refusal = box->text();
                    box->accept();
                }
            });
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        };
        ConnectionDialog dialog({}, "001");
        dialog.showTab(ConnectionDialog::SqliteTab);
        dialog.findChild<QLineEdit *>("sqlitePath")->setText(dir.file("new.sqlite"));
        dialog.accept();
        EXPECT_EQ(hints, (QStringList{"最多 10 字节，一个汉字占 2 字节", "最多 20 字节，一个汉字占 2 字节"}));
        // A refusal must be exactly the text OperatorValueTooLong builds for the name field.
        EXPECT_EQ(refusal, c.fits ? QString() : OperatorValueTooLong(OperatorField::Name, "操作员名称", c.name)) << c.name;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.fits) << c.name;
        EXPECT_EQ(dialog.choice().initialise.has_value(), c.fits) << c.name;
        if (c.fits) {
            EXPECT_EQ(dialog.choice().initialise->operatorName, c.name);
        }
    }
}

// The window on a database opened at start (from the command line, or the
// first start's demo) that no one has remembered yet: 最近的连接 names it,
// ticked; the forms' area keeps its height when the first status message
// shows; in 关于 the labels stand apart from their values.
TEST_F(ConnectionDialogTest, TheWindowNamesTheOpenDatabaseAndKeepsItsLayout)
{
    TempDir dir;
    HostSession session;
    QString error;
    ASSERT_TRUE(session.open(demoAt("sqlite:" + dir.file("demo.sqlite")), &error)) << error;
    // No remembered connection exists yet, so anything in 最近的连接 comes from the open database.
    ASSERT_TRUE(ConnectionSettings().recent().isEmpty());
    HostMainWindow window(session, "001");
    window.show();
    UiDriver::settle();

    QMenu *recent = nullptr;
    for (QMenu *menu : window.menuBar()->findChildren<QMenu *>())
        if (menu->title() == "最近的连接(&R)")
            recent = menu;
    ASSERT_NE(recent, nullptr);
    // Emitting aboutToShow fills the menu as opening it would. It must hold one entry, the open
    // database, and that entry must be ticked.
    emit recent->aboutToShow();
    ASSERT_FALSE(recent->actions().isEmpty());
    EXPECT_EQ(recent->actions().first()->text(), "SQLite " + dir.file("demo.sqlite"));
    EXPECT_TRUE(recent->actions().first()->isChecked());
    EXPECT_EQ(recent->actions().size(), 1);

    const int formsHeight = window.tabs()->height();
    // A busy event puts up the first status message.
    HostMessageEvent busy(WM_USER_BUSY, 0, 0);
    QCoreApplication::sendEvent(&window, &busy);
    UiDriver::settle();
    EXPECT_EQ(window.tabs()->height(), formsHeight) << "the status strip took its room from the forms";

    std::unique_ptr<QMessageBox> about(window.createAboutBox());
    auto *label = about->findChild<QLabel *>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    // Lays out the about box's HTML at 800 pixels in the label's font and finds its table, which
    // must have 5 rows.
    QTextDocument text;
    text.setDefaultFont(label->font());
    text.setHtml(label->text());
    text.setTextWidth(800);
    QTextTable *table = nullptr;
    for (QTextFrame *frame : text.rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(frame))
            table = t;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 5);
    for (int row = 0; row < table->rows(); ++row) {
        const QTextBlock name = table->cellAt(row, 0).firstCursorPosition().block();
        const QTextBlock value = table->cellAt(row, 1).firstCursorPosition().block();
        const QRectF nameBox = text.documentLayout()->blockBoundingRect(name);
        const QRectF valueBox = text.documentLayout()->blockBoundingRect(value);
        // The name's text ends at the block's left edge plus its first line's offset and natural
        // width. The value's text must start at least 8 pixels after that.
        const qreal nameEnd = nameBox.left() + name.layout()->lineAt(0).x() + name.layout()->lineAt(0).naturalTextWidth();
        const qreal valueStart = valueBox.left() + value.layout()->lineAt(0).x();
        EXPECT_GE(valueStart - nameEnd, 8) << name.text().toStdString();
    }
}
