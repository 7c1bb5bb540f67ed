// The session operations on a real SQLite file: the clock (pinned and the
// engine's own), the operator, the system parameters and the dialect name.
#include "ServiceTestSupport.h"
#include "common/SqlText.h"

#include <QRegularExpression>
#include <QSqlError>

using namespace HalvaneMIS_TLB;

namespace {

// Fixture whose open() makes session.sqlite with `today` pinned (or unpinned when empty), go-live
// month 200501, two operators and two parameter rows.
class SessionTest : public ServiceFileTest {
protected:
    void open(const QString &today)
    {
        // Operators 001 and 002 go in, plus the parameters dwlx and LXCKKC; with qyny and dqny
        // written at creation, the parameter table holds four rows.
        ServiceFileTest::open("session.sqlite", today, "200501",
                              {"insert into tbzyda (f_zybm,f_zymc) values('001','系统管理员')", "insert into tbzyda (f_zybm,f_zymc) values('002','王晓红')",
                               "insert into tbSysMsg values('dwlx','00')", "insert into tbSysMsg values('LXCKKC','1')"});
    }
};

TEST_F(SessionTest, APinnedDateIsTheServicesDateWhileTheTimeOfDayRuns)
{
    open("20050706");
    const DataServiceClient client = ClientOf(service);
    QString month, date, dateTime;
    ASSERT_TRUE(client.GetCurrentYearMonth(&month));
    ASSERT_TRUE(client.GetCurrentDate(&date));
    ASSERT_TRUE(client.GetCurrentDateTime(&dateTime));
    EXPECT_EQ(month, "200507");
    EXPECT_EQ(date, "20050706");
    // Characters 9 to 16 are the time of day, as the printed reports take it.
    EXPECT_TRUE(QRegularExpression("^20050706\\d\\d:\\d\\d:\\d\\d$").match(dateTime).hasMatch()) << dateTime.toStdString();
    // The eight characters after the yyyyMMdd prefix are the time, so "2005070614:03:27" gives
    // "14:03:27".
    const QTime time = QTime::fromString(dateTime.mid(8, 8), "HH:mm:ss");
    // secsTo is signed, hence abs; five minutes of slack lets a slow run pass.
    EXPECT_LE(std::abs(time.secsTo(QTime::currentTime())), 5 * 60) << "the time of day comes from the clock";

    // A new pin takes effect on the running service, and the next date call answers it.
    EXPECT_TRUE(service->pinDate("20060101"));
    ASSERT_TRUE(client.GetCurrentDate(&date));
    EXPECT_EQ(date, "20060101");
    // Refused because 31 February is no calendar date, though it has eight digits.
    EXPECT_FALSE(service->pinDate("20060231"));
    // Refused for its length: seven digits, where a date needs eight.
    EXPECT_FALSE(service->pinDate("2006011"));
}

TEST_F(SessionTest, WithoutAPinTheEnginesClockAnswers)
{
    // An empty `today` sets no pin, so the date comes from the engine's own clock.
    open(QString());
    // The host date is read before and after the calls, so a run that crosses midnight passes with
    // either day.
    const QDate before = QDate::currentDate();
    QString date, month;
    ASSERT_TRUE(ClientOf(service).GetCurrentDate(&date));
    ASSERT_TRUE(ClientOf(service).GetCurrentYearMonth(&month));
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(date == before.toString("yyyyMMdd") || date == after.toString("yyyyMMdd")) << date.toStdString();
    // The year-month is the date's first six characters, e.g. 20050706 gives 200507.
    EXPECT_EQ(month, date.left(6));
}

TEST_F(SessionTest, TheOperatorIsFoundByCode)
{
    open("20050706");
    ClientDataSet table;
    ASSERT_TRUE(ClientOf(service).GetOperatorInfo(1, "002", table));
    ASSERT_EQ(table.recordCount(), 1);
    EXPECT_EQ(table.asString(1, "f_zymc"), "王晓红");

    struct Miss {
        int selector;
        QString code;
    };
    // Every case must fail: an unknown code, an empty code, a code with quotes that is matched as
    // plain text and finds no operator, and selector 2 even with an existing code.
    for (const Miss &miss : {Miss{1, "009"}, Miss{1, ""}, Miss{1, "001' or '1'='1"}, Miss{2, "001"}}) {
        QVariant data = miss.code;
        // Raw Invoke is used so the by-reference argument can be inspected after the call.
        EXPECT_FALSE(service->Invoke(DISPID_GetOperatorInfo, {DispArg::byValue(miss.selector), DispArg::byRef(&data)}).toBool())
            << miss.selector << " " << miss.code.toStdString();
        // Even on failure the by-reference argument comes back as a list, not the code string that
        // went in.
        EXPECT_EQ(data.typeId(), QMetaType::QVariantList);
    }
    QVariant data = QString("001");
    // A selector of the wrong type throws DispatchError instead of returning false.
    EXPECT_THROW(service->Invoke(DISPID_GetOperatorInfo, {DispArg::byValue(QString("one")), DispArg::byRef(&data)}),
                 DispatchError);
    // The data passed by value instead of by reference is refused with a throw.
    EXPECT_THROW(service->Invoke(DISPID_GetOperatorInfo, {DispArg::byValue(1), DispArg::byValue(QString("001"))}),
                 DispatchError);
}

TEST_F(SessionTest, SystemParametersAreEveryRowOfTheTable)
{
    open("20050706");
    ClientDataSet table;
    ASSERT_TRUE(ClientOf(service).GetSystemParameters(table));
    ASSERT_TRUE(table.hasField("f_Csmc"));
    ASSERT_TRUE(table.hasField("f_csz"));
    QStringList pairs;
    for (int r = 1; r <= table.recordCount(); ++r)
        pairs.append(table.asString(r, "f_Csmc") + "=" + table.asString(r, "f_csz"));
    // Sorted because the test does not rely on the order the rows come back in.
    pairs.sort();
    // qyny and dqny were written when the database was new.
    EXPECT_EQ(pairs, QStringList({"LXCKKC=1", "dqny=200507", "dwlx=00", "qyny=200501"}));
}

TEST_F(SessionTest, TheDialectIsTheEngines)
{
    open("20050706");
    EXPECT_EQ(ClientOf(service).GetDatabaseType(), OnPostgres() ? "POSTGRESQL" : "SQLITE");
    QVariant extra;
    // GetDatabaseType takes no arguments, so an extra one throws.
    EXPECT_THROW(service->Invoke(DISPID_GetDatabaseType, {DispArg::byRef(&extra)}), DispatchError);
}

TEST(SessionOptions, BadOptionsAreRefusedWithAReason)
{
    SQLITE_ONLY();
    TempDir dir;
    struct Bad {
        DataServiceOptions options;
        const char *reason;
    };
    // Default options name no database at all.
    DataServiceOptions noDatabase;
    DataServiceOptions otherEngine;
    otherEngine.databaseUrl = "oracle:x";
    // Month 13 makes the pinned date invalid.
    DataServiceOptions badDate = SqliteOptions(dir.file("a.sqlite"), "20051301");
    // No date is pinned here; the go-live month 200513 is what is rejected.
    DataServiceOptions badMonth = SqliteOptions(dir.file("a.sqlite"), QString(), "200513");
    DataServiceOptions emptyPath;
    emptyPath.databaseUrl = "sqlite:";
    // Each case must return null and put its reason word into the error text.
    for (const Bad &bad : {Bad{noDatabase, "database"}, Bad{otherEngine, "unsupported"}, Bad{badDate, "YYYYMMDD"},
                           Bad{badMonth, "YYYYMM"}, Bad{emptyPath, "no file"}}) {
        QString error;
        EXPECT_EQ(OpenDataService(bad.options, &error), nullptr) << bad.reason;
        EXPECT_TRUE(error.contains(bad.reason)) << error.toStdString();
    }
    // No refused option leaves a database file behind, including the two that named a.sqlite.
    EXPECT_FALSE(QFile::exists(dir.file("a.sqlite")));
}

TEST(SessionOptions, AFileThatIsNoDatabaseIsRefusedAndLeftAlone)
{
    SQLITE_ONLY();
    TempDir dir;
    const QString file = dir.file("notes.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    QString error;
    EXPECT_EQ(OpenDataService(SqliteOptions(file, "20250101"), &error), nullptr);
    EXPECT_TRUE(error.contains("not a database")) << error.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes are unchanged, so the failed open neither wrote to the file nor truncated it.
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'x'));
}

TEST(SessionOptions, AMissingFolderIsAnErrorAndIsNotCreated)
{
    SQLITE_ONLY();
    TempDir dir;
    const QString file = dir.file("deeper/still/db.sqlite");
    QString error;
    EXPECT_EQ(OpenDataService(SqliteOptions(file, "20250101"), &error), nullptr);
    EXPECT_TRUE(error.contains("does not exist")) << error.toStdString();
    // Opening must not make the missing folders on its way to the file.
    EXPECT_FALSE(QFile::exists(dir.file("deeper")));
}

} // namespace

// A database whose default reads a backslash in a literal as an escape: the
// service's own sessions still read it as itself, so the quoting routine,
// which doubles single quotes only, keeps every text whole.
TEST(SessionOnPostgres, BackslashesStayPlainWhereTheDatabaseDefaultIsOff)
{
    if (!OnPostgres())
        GTEST_SKIP() << "a PostgreSQL setting";
    TestDatabase db(QStringLiteral("escapes"));
    {
        QSqlQuery alter(db.connection());
        ASSERT_TRUE(alter.exec(QStringLiteral("do $$ begin execute format("
                                              "'alter database %I set standard_conforming_strings = off', "
                                              "current_database()); end $$")))
            << alter.lastError().text().toStdString();
    }
    // The new default applies only to sessions that start later, so the existing connection is
    // dropped.
    db.disconnect();
    {
        // A plain connection now starts with the setting off.
        QSqlDatabase own = db.newConnection(QStringLiteral("escapes-own"));
        QSqlQuery q(own);
        ASSERT_TRUE(q.exec(QStringLiteral("select current_setting('standard_conforming_strings')")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("off"));
        // The query is released before close and the connection is removed after its scope ends,
        // so no live query is left on it.
        q = QSqlQuery();
        own.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("escapes-own"));

    const DataServiceClient client = db.openService(QStringLiteral("20050706"), QStringLiteral("200501"));
    ClientDataSet rows;
    ASSERT_TRUE(client.QueryData(QStringLiteral("select current_setting('standard_conforming_strings') s"), rows));
    // The service's session reports on even though the database default is off.
    EXPECT_EQ(rows.asString(1, QStringLiteral("s")), QStringLiteral("on"));
    // Each text puts backslashes next to quotes; with the setting on, a backslash is literal, so
    // doubling quotes alone brings every text back unchanged.
    for (const QString &text : {QStringLiteral("a\\'b"), QStringLiteral("\\"), QStringLiteral("x\\\\';--")}) {
        ASSERT_TRUE(client.QueryData(QStringLiteral("select ") + SqlQuote(text) + QStringLiteral(" t"), rows));
        EXPECT_EQ(rows.asString(1, QStringLiteral("t")), text);
    }
}
