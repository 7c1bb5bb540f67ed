// The statement log: one readable block per call, with the operation, the
// statement texts exactly as received, the outcome and the time it took.
#include "ServiceTestSupport.h"

#include "support/TempDir.h"

#include <QFile>
#include <QRegularExpression>

using namespace HalvaneMIS_TLB;

namespace {

// EXPECT rather than ASSERT, because the helper returns a value; if the open fails the result is
// an empty string.
QString readUtf8(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

TEST(StatementLog, EveryCallIsWrittenWithItsStatementsAndOutcome)
{
    TempDir dir;
    // A new file, so the service creates its tables as it opens and logs them first.
    DataServiceOptions options = SqliteOptions(dir.file("log.sqlite"), "20250215", "202501");
    options.sqlLogFile = dir.file("sql.log");
    ServicePtr service = OpenService(options);
    ASSERT_TRUE(service);
    const DataServiceClient client = ClientOf(service);

    // The line break and multibyte text check that the log keeps the statement exactly as
    // received.
    const QString query = "select f_bmbm,\n       f_bmmc from tbbmda where f_bmmc like '%配送%'";
    Query(client, query);
    const QString good = " insert into tbbmda (f_bmbm,f_bmmc) values('0101','华东配送中心')";
    const QString bad = " insert into tbnothere values(1)";
    QString error;
    // The second statement names a missing table, so the whole batch fails and its block ends in
    // failed.
    ASSERT_FALSE(client.ExecuteBatch({good, bad}, &error));
    QString date;
    ASSERT_TRUE(client.GetCurrentDate(&date));
    ClientDataSet op;
    EXPECT_FALSE(client.GetOperatorInfo(1, "007", op));

    const QString log = readUtf8(options.sqlLogFile);
    // Blocks are separated by a blank line.
    QStringList blocks = log.split("\n\n", Qt::SkipEmptyParts);
    // The new database's tables, created as it opened, come first.
    QStringList schema;
    // Schema blocks are recognised by the Schema tag in their head and set aside.
    while (!blocks.isEmpty() && blocks.first().contains("  Schema  "))
        schema << blocks.takeFirst();
    const QString created = schema.join("\n");
    // The monthly table is the one for February 2025, the pinned date's month.
    for (const char *statement : {"sql: create table if not exists tbbmda (", "sql: create table if not exists tb202502_ddzx_thszdzb (",
                                  "sql: create index if not exists ix_tbspda_f_spmc on tbspda"})
        EXPECT_TRUE(created.contains(QLatin1String(statement))) << statement;
    ASSERT_EQ(blocks.size(), 4) << log.toStdString();
    // The head holds a millisecond timestamp, the operation name and the duration.
    const QRegularExpression head("^=== \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  (\\w+)  \\(\\d+ ms\\)\n");
    QStringList operations;
    for (const QString &block : blocks) {
        const QRegularExpressionMatch m = head.match(block);
        ASSERT_TRUE(m.hasMatch()) << block.toStdString();
        operations.append(m.captured(1));
    }
    EXPECT_EQ(operations, QStringList({"QueryData", "ExecuteBatch", "GetCurrentDate", "GetOperatorInfo"}));
    EXPECT_TRUE(blocks.at(0).contains("sql: " + query + "\n=> 0 row(s)")) << blocks.at(0).toStdString();
    // Batch statements are numbered n/total in the order sent.
    EXPECT_TRUE(blocks.at(1).contains("sql 1/2: " + good + "\nsql 2/2: " + bad + "\n=> failed")) << blocks.at(1).toStdString();
    EXPECT_TRUE(blocks.at(1).contains("no such table: tbnothere"));
    // The failure text names the statement that failed, here the second.
    EXPECT_TRUE(blocks.at(1).contains("第 2 条"));
    EXPECT_TRUE(blocks.at(2).contains("=> 20250215"));
    // The arguments of GetOperatorInfo are logged with their names.
    EXPECT_TRUE(blocks.at(3).contains("argument: selector 1, operator 007"));
    EXPECT_TRUE(blocks.at(3).contains("=> failed"));
}

TEST(StatementLog, TheSwitchesTurnTheLogOnAndOff)
{
    TempDir dir;
    ServicePtr service = OpenService(SqliteOptions(dir.file("switch.sqlite"), "20250215"));
    ASSERT_TRUE(service);
    QStringList blocks;
    // The sink gets every block as a string, whether or not a file is set.
    service->setStatementLogSink([&blocks](const QString &block) { blocks.append(block); });
    ASSERT_TRUE(service->setStatementLog(dir.file("a.log")));
    QVariant data;
    // A call refused for a by-value argument is still logged, as a call refused block.
    EXPECT_THROW(service->Invoke(DISPID_QueryData, {DispArg::byValue(QString("select 1"))}), DispatchError);
    Query(ClientOf(service), "select 1 a");
    // An empty path turns the file off, but the sink keeps receiving blocks.
    ASSERT_TRUE(service->setStatementLog(QString()));
    Query(ClientOf(service), "select 2 b");

    ASSERT_EQ(blocks.size(), 3);
    EXPECT_TRUE(blocks.at(0).contains("call refused"));
    EXPECT_TRUE(blocks.at(2).contains("sql: select 2 b"));
    // The file got the first two blocks only, in the same words.
    EXPECT_EQ(readUtf8(dir.file("a.log")), blocks.at(0) + blocks.at(1));
    // A path in a missing folder is refused with false.
    EXPECT_FALSE(service->setStatementLog(dir.file("no/such/folder/a.log")));
}

// Opening a database that lacks nothing sends nothing of its own; a month
// later, the tables the service makes for the new month are in the log
// before the batch that needs them.
TEST(StatementLog, TheTablesTheServiceCreatesAreInTheLog)
{
    TempDir dir;
    const QString file = dir.file("months.sqlite");
    // The first open creates the database and its tables, and the service is released at the end
    // of the statement.
    ASSERT_TRUE(OpenService(SqliteOptions(file, "20250215", "202501")));
    DataServiceOptions options = SqliteOptions(file, "20250215");
    options.sqlLogFile = dir.file("again.log");
    {
        // The scope closes the service before its log is read.
        ServicePtr service = OpenService(options);
        ASSERT_TRUE(service);
        Query(ClientOf(service), "select 1 a");
    }
    const QStringList again = readUtf8(options.sqlLogFile).split("\n\n", Qt::SkipEmptyParts);
    // The database lacks nothing, so only the QueryData block is written.
    ASSERT_EQ(again.size(), 1) << again.join("\n\n").toStdString();
    EXPECT_TRUE(again.first().contains("QueryData"));

    // Moving to March makes the service need a table for the new month.
    options.today = "20250310";
    options.sqlLogFile = dir.file("march.log");
    ServicePtr service = OpenService(options);
    ASSERT_TRUE(service);
    QString error;
    ASSERT_TRUE(ClientOf(service).ExecuteBatch(
        {"insert into tb202503_ddzx_thszdzb (f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb) values('20250310','0000000001','001','x','0')"},
        &error))
        << error.toStdString();
    const QString log = readUtf8(options.sqlLogFile);
    const qsizetype created = log.indexOf("sql: create table if not exists tb202503_ddzx_thszdzb (");
    EXPECT_GE(created, 0) << log.toStdString();
    // The table is created before the batch that inserts into it.
    EXPECT_LT(created, log.indexOf("ExecuteBatch"));
    // The February table from the first open is not made again.
    EXPECT_FALSE(log.contains("tb202502_ddzx_thszdzb (")) << "what exists is not made again";
}

} // namespace
