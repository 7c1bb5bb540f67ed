// Bill searches over months whose bill tables are missing: months before the
// go-live month, tables dropped before the service opened or while it is
// open. The service creates the empty tables and the search finds no bills
// there instead of failing.
#include "ServiceTestSupport.h"

#include "queries/QueryStatements.h"
#include "service/MonthRange.h"

namespace {

const QString kMonthTablesToday = "20250315";
const QString kGoLive = "202501";

// The bill search of returnable goods as the form sends it with no condition.
QString ReturnableSearch(const QString &begin, const QString &end)
{
    using namespace SettingsQuery;
    return BillSearchFinal(WrapWithCondition(BillSearchBase(1, begin, end), QString()), begin, end);
}

class MissingMonthTables : public ServiceFileTest {
protected:
    void SetUp() override
    {
        // One returnable-goods bill of two lines in February.
        open("months.sqlite", kMonthTablesToday, kGoLive,
             {"insert into tb202502_ddzx_thszdzb (f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb) "
              "values('20250210','0000000001','001','管理员','1')",
              "insert into tb202502_ddzx_thszdcb (f_djh,f_dnxh,f_czlx,f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz,f_thrq) "
              "values('0000000001',1,'0','0101','2','','10010001','20250210','20250310','',''),"
              "('0000000001',2,'0','0101','0','0101','10010002','20250210','20250310','','')"});
    }

    void dropBillTables(const QString &month)
    {
        Inspector db(*database);
        QSqlQuery query(db.db());
        for (const QString &table : {ReturnSchema::BillMasterTable(month), ReturnSchema::BillDetailTable(month)})
            ASSERT_TRUE(query.exec("drop table " + table)) << table.toStdString();
    }

    void reopen()
    {
        service.reset();
        service = OpenService(TestOptions(url, kMonthTablesToday, kGoLive));
        ASSERT_TRUE(service);
    }

    // Runs the search, which must succeed, and gives its row count.
    int searchRows(const QString &begin, const QString &end)
    {
        ClientDataSet rows;
        QVariant errors;
        const bool ok = ClientOf(service).QueryData(ReturnableSearch(begin, end), rows, &errors);
        EXPECT_TRUE(ok) << begin.toStdString() << ".." << end.toStdString() << ": "
                        << BuildErrorText(errors, QString()).toStdString();
        return ok ? rows.recordCount() : -1;
    }

    bool hasBillTables(const QString &month) const
    {
        Inspector db(*database);
        return db.hasTable(ReturnSchema::BillMasterTable(month)) && db.hasTable(ReturnSchema::BillDetailTable(month));
    }
};

TEST_F(MissingMonthTables, ASearchOverMonthsWithoutBillTablesFindsNoBills)
{
    struct Case {
        const char *name;
        QString begin, end;
        int rows;
        QStringList created; // months whose tables the search must leave behind
    };
    const QList<Case> cases{
        {"months before the go-live month", "20241001", "20241231", 0, MonthsFromTo("202410", "202412")},
        {"a range reaching back before the go-live month", "20240701", kMonthTablesToday, 2, {"202407", "202408", "202409"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &month : c.created)
            ASSERT_FALSE(hasBillTables(month)) << month.toStdString();
        EXPECT_EQ(searchRows(c.begin, c.end), c.rows);
        for (const QString &month : c.created)
            EXPECT_TRUE(hasBillTables(month)) << month.toStdString();
    }
}

TEST_F(MissingMonthTables, TablesDroppedBeforeOpeningAreThereAgain)
{
    service.reset();
    dropBillTables("202501");
    dropBillTables("202502");
    reopen();
    EXPECT_TRUE(hasBillTables("202501"));
    EXPECT_EQ(searchRows("20250101", "20250228"), 0); // February's bill went with its tables
}

TEST_F(MissingMonthTables, TablesDroppedWhileTheServiceIsOpenAreCreatedByTheSearch)
{
    EXPECT_EQ(searchRows("20250101", kMonthTablesToday), 2); // the service has seen every month
    dropBillTables("202501");
    dropBillTables("202503");
    EXPECT_EQ(searchRows("20250101", kMonthTablesToday), 2);
    EXPECT_TRUE(hasBillTables("202501"));
    EXPECT_TRUE(hasBillTables("202503"));
}

TEST_F(MissingMonthTables, OnlyPastMonthsNamedAsTablesAreCreated)
{
    const DataServiceClient client = ClientOf(service);
    // A table name inside a quoted text is a value, not a table.
    EXPECT_EQ(Query(client, "select f_djh from tb202502_ddzx_thszdzb where f_zdrmc<>'tb202301_ddzx_thszdzb'").recordCount(), 1);
    EXPECT_FALSE(Inspector(*database).hasTable("tb202301_ddzx_thszdzb"));

    // A month after the current one gets no tables: the engine reports the statement's fault.
    ClientDataSet rows;
    QVariant errors;
    EXPECT_FALSE(client.QueryData(ReturnableSearch("20250301", "20250430"), rows, &errors));
    EXPECT_TRUE(BuildErrorText(errors, QString()).contains("tb202504_ddzx_thszd")) << BuildErrorText(errors, QString()).toStdString();
    EXPECT_FALSE(hasBillTables("202504"));
}

} // namespace
