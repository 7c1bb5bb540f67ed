// ExecuteBatch on a real SQLite file: all statements or none, the failing
// statement named in the answer, statements that would break the batch's
// transaction refused, wrong arguments raised, and two service objects on one
// file side by side.
#include "ServiceTestSupport.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace HalvaneMIS_TLB;

namespace {

class BatchTest : public ServiceFileTest {
protected:
    void SetUp() override
    {
        open("batch.sqlite", "20250215", "202501",
             {"insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj) values('0101','华东配送中心','00',1,1)",
              "insert into tbddzx_nothsp values('0101','10010001')"});
    }

    // Runs `statements` as the module does (one text alone, more as an array)
    // and returns the argument as the service left it.
    bool run(const QVariant &statements, QVariant *argument)
    {
        *argument = statements;
        return service->Invoke(DISPID_ExecuteBatch, {DispArg::byRef(argument)}).toBool();
    }

    QString dump() const { return Inspector(*database).dump(); }
};

TEST_F(BatchTest, AFailingThirdStatementLeavesTheDatabaseExactlyAsBefore)
{
    const QString before = dump();
    const QString third = " insert into tbddzx_nothsp  (f_dcbm,f_spbm) values('0101','10010001')";
    const QVariantList batch{
        " insert into tb202502_ddzx_thszdzb  (f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb) values('20250215','0000000001','001','管理员','0')",
        " update tbbmda set f_bmmc='改名' where f_bmbm='0101'", third,
        " delete from tbddzx_nothsp"};
    QVariant argument;
    EXPECT_FALSE(run(batch, &argument));
    EXPECT_EQ(dump(), before);

    ASSERT_EQ(argument.typeId(), QMetaType::QVariantList);
    const QStringList messages = argument.toStringList();
    ASSERT_GE(messages.size(), 3);
    EXPECT_TRUE(messages.at(0).contains("第 3 条")) << messages.at(0).toStdString();
    EXPECT_TRUE(messages.at(0).contains("共 4 条"));
    EXPECT_EQ(messages.at(1), "语句: " + third);
    EXPECT_TRUE(messages.join('\n').contains(OnPostgres() ? "duplicate key value violates unique constraint \"tbddzx_nothsp_pkey\""
                                                           : "UNIQUE constraint failed: tbddzx_nothsp.f_dcbm, tbddzx_nothsp.f_spbm"))
        << messages.join('\n').toStdString();

    // The module turns the answer into its error text.
    QString errorText;
    EXPECT_FALSE(ClientOf(service).ExecuteBatch(QVariant(batch).toStringList(), &errorText));
    EXPECT_TRUE(errorText.contains("第 3 条"));
    EXPECT_EQ(dump(), before);
}

TEST_F(BatchTest, ASuccessfulBatchAppliesEveryStatementAndKeepsItsArgument)
{
    const QVariantList batch{
        " insert into tb202502_ddzx_thszdzb  (f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb) values('20250215','0000000001','001','管理员','1')",
        " insert into tb202502_ddzx_thszdcb  (f_djh,f_dnxh,f_czlx,f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz,f_thrq) "
        "values('0000000001',1,'0','0101','2','','10010001','20250215','20250315','厂家''特批''','')",
        " insert into tbddzx_thsp  (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) values('0101','2','','10010001','20250215','20250315','厂家''特批''')",
        " delete from tbddzx_nothsp  where f_spbm='10010001' and f_dcbm='0101'"};
    QVariant argument;
    ASSERT_TRUE(run(batch, &argument));
    EXPECT_EQ(argument, QVariant(batch));
    Inspector db(*database);
    EXPECT_EQ(db.rows("select f_djh, f_dnxh, f_bz from tb202502_ddzx_thszdcb"), QStringList({"0000000001|1|厂家'特批'"}));
    EXPECT_EQ(db.rows("select f_bmlx, f_bmbm, f_bz from tbddzx_thsp"), QStringList({"2||厂家'特批'"}));
    EXPECT_EQ(db.scalar("select count(*) from tbddzx_nothsp").toInt(), 0);
}

TEST_F(BatchTest, OneStatementTravelsAsText)
{
    QVariant argument;
    ASSERT_TRUE(run(QString("delete from tbddzx_nothsp where ( f_spbm='10010001' and f_dcbm='0101' )"), &argument));
    EXPECT_EQ(Inspector(*database).scalar("select count(*) from tbddzx_nothsp").toInt(), 0);

    EXPECT_FALSE(run(QString("delete from tbnothere"), &argument));
    ASSERT_EQ(argument.typeId(), QMetaType::QVariantList);
    EXPECT_TRUE(argument.toStringList().join('\n').contains(OnPostgres() ? "relation \"tbnothere\" does not exist"
                                                                          : "no such table: tbnothere"));
}

TEST_F(BatchTest, AnEmptyArrayIsDone)
{
    QVariant argument;
    EXPECT_TRUE(run(QVariantList(), &argument));
}

TEST_F(BatchTest, StatementsThatWouldBreakTheTransactionAreRefusedBeforeAnythingRuns)
{
    const QString before = dump();
    const QStringList intruders{"commit", "  ROLLBACK", "begin transaction", "end", "savepoint s1", "release s1",
                                "   ", "/* nothing */ Commit"};
    for (const QString &intruder : intruders) {
        QVariant argument;
        EXPECT_FALSE(run(QVariantList{"delete from tbddzx_nothsp", intruder, "delete from tbbmda"}, &argument))
            << intruder.toStdString();
        EXPECT_TRUE(argument.toStringList().value(0).contains("第 2 条")) << intruder.toStdString();
        EXPECT_EQ(dump(), before) << intruder.toStdString();
    }
}

TEST_F(BatchTest, TwoStatementsInOneElementAreRefused)
{
    const QString before = dump();
    QVariant argument;
    EXPECT_FALSE(run(QVariantList{"delete from tbddzx_nothsp; delete from tbbmda"}, &argument));
    EXPECT_TRUE(argument.toStringList().value(0).contains("含有多条语句")) << argument.toStringList().value(0).toStdString();
    EXPECT_EQ(dump(), before);
    // A ';' inside a text, or ending the one statement, is no second statement.
    EXPECT_TRUE(run(QVariantList{"update tbbmda set f_bmmc='a; delete from tbbmda' where f_bmbm='0101';"}, &argument))
        << argument.toStringList().join('\n').toStdString();
    EXPECT_EQ(Inspector(*database).scalar("select f_bmmc from tbbmda where f_bmbm='0101'").toString(),
              "a; delete from tbbmda");
}

TEST_F(BatchTest, WrongArgumentsRaise)
{
    QVariant holder = QString("delete from tbddzx_nothsp");
    QVariant number = 5;
    QVariant mixed = QVariantList{QString("delete from tbddzx_nothsp"), 7};
    QVariant nothing;
    const QList<DispArgs> wrong{
        {DispArg::byValue(QString("delete from tbddzx_nothsp"))},
        {},
        {DispArg::byRef(&holder), DispArg::byRef(&holder)},
        {DispArg::byRef(&number)},
        {DispArg::byRef(&mixed)},
        {DispArg::byRef(&nothing)},
    };
    for (const DispArgs &args : wrong)
        EXPECT_THROW(service->Invoke(DISPID_ExecuteBatch, args), DispatchError);
    EXPECT_EQ(Inspector(*database).scalar("select count(*) from tbddzx_nothsp").toInt(), 1);
}

TEST_F(BatchTest, TwoServiceObjectsOnOneFileWorkSideBySide)
{
    ServicePtr second = OpenService(TestOptions(url, "20250215"));
    ASSERT_TRUE(second);
    EXPECT_NE(second->connectionName(), service->connectionName());
    ExpectBatch(ClientOf(second), {"insert into tbddzx_nothsp values('0102','10010002')"});
    ExpectBatch(ClientOf(service), {"insert into tbddzx_nothsp values('0102','10010003')"});
    QString error;
    // Both see each other's rows; the key still holds across connections.
    EXPECT_EQ(Query(ClientOf(service), "select count(*) n from tbddzx_nothsp").asInteger(1, "n"), 3);
    EXPECT_FALSE(ClientOf(second).ExecuteBatch({"insert into tbddzx_nothsp values('0102','10010003')"}, &error));
    second.reset();
    EXPECT_EQ(Query(ClientOf(service), "select count(*) n from tbddzx_nothsp").asInteger(1, "n"), 3);
}

} // namespace

namespace {

// Another workstation's write transaction on the same row, held for a while.
class HeldWrite {
public:
    HeldWrite(const TestDatabase &database, int milliseconds)
        : m_thread([&database, milliseconds, this] {
              const QString name = QStringLiteral("held-write");
              {
                  QSqlDatabase db = database.newConnection(name);
                  QSqlQuery query(db);
                  m_began = query.exec(OnPostgres() ? "begin" : "begin immediate")
                      && query.exec("update tbbmda set f_bmmc='第一' where f_bmbm='0101'");
                  m_holding = true;
                  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
                  m_committed = query.exec("commit");
                  db.close();
              }
              QSqlDatabase::removeDatabase(name);
          })
    {
        while (!m_holding)
            std::this_thread::yield();
    }
    ~HeldWrite() { finish(); }
    bool began() const { return m_began; }
    bool committed()
    {
        finish();
        return m_committed;
    }

private:
    void finish()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    std::atomic<bool> m_holding{false};
    bool m_began = false;
    bool m_committed = false;
    std::thread m_thread;
};

} // namespace

TEST_F(BatchTest, ABatchWaitsForAnotherWorkstationsWriteInsteadOfFailing)
{
    if (!OnPostgres()) {
        // The write-ahead log lets the readers go on meanwhile.
        EXPECT_EQ(Inspector(*database).scalar("pragma journal_mode").toString(), "wal");
    }
    QElapsedTimer waited;
    {
        HeldWrite other(*database, 700);
        ASSERT_TRUE(other.began());
        waited.start();
        QString error;
        EXPECT_TRUE(ClientOf(service).ExecuteBatch({"update tbbmda set f_bmmc='第二' where f_bmbm='0101'"}, &error))
            << error.toStdString();
        EXPECT_TRUE(other.committed());
    }
    EXPECT_GE(waited.elapsed(), 300) << "the batch waited for the other write to end";
    EXPECT_EQ(Inspector(*database).scalar("select f_bmmc from tbbmda where f_bmbm='0101'").toString(), "第二");
}
