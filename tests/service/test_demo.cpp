// The demo database: its shape (the facts other tests rely on), its
// consistency (the live settings are exactly the effect of the bills),
// determinism, creation only when the database is new, and the statements
// the module sends (lookups, entry form, saving, loading by supplier, bill
// search, browser, operation dialog, import), in their SQLite forms.
#include "ServiceTestSupport.h"

#include "common/SqlText.h"
#include "queries/QueryStatements.h"
#include "service/MonthRange.h"
#include "support/TempDir.h"

#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>

namespace {

const QString kToday = "20250215";
const QString kFirstMonth = "202302";
const QString kMonth = "202502";

DataServiceOptions DemoOptions(const QString &url, const QString &today = kToday)
{
    DataServiceOptions options = TestOptions(url, today);
    options.demo = true;
    return options;
}

// The module's SQLite form of a statement in the engine's dialect: on
// PostgreSQL the module replaces nulls with coalesce.
QString EngineForm(QString sql)
{
    return OnPostgres() ? sql.replace("ifnull(", "coalesce(") : sql;
}

ClientDataSet EngineQuery(const DataServiceClient &client, const QString &sql)
{
    return Query(client, EngineForm(sql));
}

class DemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!TestEngineUnavailable().isEmpty())
            return;
        s_master = std::make_unique<TestDatabase>("master");
        ServicePtr creator = OpenService(DemoOptions(s_master->url()));
    }
    static void TearDownTestSuite() { s_master.reset(); }
    static const TestDatabase &master() { return *s_master; }

    // Each test works on its own copy of the demo.
    void SetUp() override
    {
        SKIP_WITHOUT_TEST_ENGINE();
        database = std::make_unique<TestDatabase>("demo", master());
        service = OpenService(DemoOptions(database->url()));
        ASSERT_TRUE(service);
        client = ClientOf(service);
    }

    QStringList column(const QString &sql, const QString &field)
    {
        const ClientDataSet table = EngineQuery(client, sql);
        QStringList values;
        for (int r = 1; r <= table.recordCount(); ++r)
            values.append(table.asString(r, field));
        return values;
    }

    static inline std::unique_ptr<TestDatabase> s_master;
    TempDir dir;
    std::unique_ptr<TestDatabase> database;
    ServicePtr service;
    DataServiceClient client;
};

bool AllHaveChineseNames(const QStringList &names)
{
    for (const QString &name : names) {
        bool han = false;
        for (QChar c : name)
            han = han || c.script() == QChar::Script_Han;
        if (!han)
            return false;
    }
    return !names.isEmpty();
}

TEST_F(DemoTest, DepartmentsAndClassesFormTwoLevelTrees)
{
    Inspector db(*database);
    EXPECT_EQ(db.rows("select f_bmbm||' '||f_bmmc from tbbmda where f_bmlx='00' and f_mj=1 order by 1"),
              QStringList({"0101 华东配送中心", "0102 华南配送中心"}));
    for (const char *type : {"01", "02", "03", "04", "10", "11", "12"})
        EXPECT_GE(db.scalar(QString("select count(*) from tbbmda where f_mj=1 and f_jb=2 and f_bmlx='%1'").arg(type)).toInt(), 2)
            << type;
    EXPECT_EQ(db.rows("select f_bmbm from tbbmda where f_kzbz<>'0' order by 1"), QStringList({"0205", "0304", "0503", "0704"}));
    for (const char *table : {"tbbmda", "tbbmflda"}) {
        const QString code = QString(table) == "tbbmda" ? "f_bmbm" : "f_bmflbm";
        EXPECT_EQ(db.scalar(QString("select count(*) from %1 c where c.f_jb=2 and c.f_mj=1 and not exists "
                                    "(select 1 from %1 p where p.f_jb=1 and p.f_mj=0 and c.%2 like p.%2||'%%')")
                                .arg(table, code))
                      .toInt(),
                  0)
            << table;
        EXPECT_EQ(db.scalar(QString("select count(distinct f_jb) from %1").arg(table)).toInt(), 2) << table;
    }
    EXPECT_EQ(db.rows("select f_bmflbm from tbbmflda where f_mj=1 order by 1"),
              QStringList({"0101", "0102", "0201", "0202", "0301", "0302"}));
}

TEST_F(DemoTest, GoodsFormAThreeLevelTreeWithBarcodesPacksAndSubCodes)
{
    Inspector db(*database);
    EXPECT_EQ(db.rows("select f_jb||':'||count(*) from tbspda group by f_jb order by f_jb"), QStringList({"1:5", "2:20", "3:2000"}));
    EXPECT_EQ(db.scalar("select count(*) from tbspda where f_mj=1 and f_jb<>3").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from tbspda c where c.f_jb>1 and not exists (select 1 from tbspda p "
                        "where p.f_jb=c.f_jb-1 and p.f_mj=0 and c.f_spbm like p.f_spbm||'%')")
                  .toInt(),
              0);
    EXPECT_TRUE(AllHaveChineseNames(db.rows("select f_spmc from tbspda")));
    EXPECT_EQ(db.scalar("select count(*) from tbspda da where f_mj=1 and not exists (select 1 from tbsptm t where t.f_spbm=da.f_spbm)").toInt(), 0);
    EXPECT_GT(db.scalar("select count(*) from tbsptm where f_dwbl>1").toInt(), 100);
    EXPECT_EQ(db.rows("select f_xh||' '||f_sptm||' '||f_jldw||' '||f_dwbl from tbsptm where f_spbm='10010001' order by f_xh"),
              OnPostgres() ? QStringList({"1 6900100000013 瓶 1", "2 16900100000010 箱 24"})
                           : QStringList({"1 6900100000013 瓶 1.0", "2 16900100000010 箱 24.0"}));
    EXPECT_EQ(db.scalar("select count(*) from tbsptm").toInt(), db.scalar("select count(distinct f_sptm) from tbsptm").toInt());
    EXPECT_EQ(db.rows("select f_zmbm from tbzmda where f_spbm='30010001' order by 1"), QStringList({"01", "02", "03"}));
    EXPECT_EQ(db.scalar("select count(*) from tbsptm t where f_zmbm<>'' and not exists "
                        "(select 1 from tbzmda z where z.f_spbm=t.f_spbm and z.f_zmbm=t.f_zmbm)")
                  .toInt(),
              0);
    EXPECT_EQ(db.scalar("select count(*) from tbspda where f_zmqy=1").toInt(),
              db.scalar("select count(distinct f_spbm) from tbzmda").toInt());
}

TEST_F(DemoTest, SuppliersStockOperatorsAndParameters)
{
    Inspector db(*database);
    EXPECT_EQ(db.scalar("select count(*) from tbgysda").toInt(), 50);
    EXPECT_EQ(db.scalar("select count(*) from tbspda da where f_mj=1 and not exists (select 1 from tbgysdz z where z.f_spbm=da.f_spbm)").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from tbgysdz z where not exists (select 1 from tbgysda s where s.f_gysbm=z.f_gysbm)").toInt(), 0);
    EXPECT_GT(db.scalar("select count(*) from tb202502_ckslyhj").toInt(), 1500);
    EXPECT_EQ(db.scalar("select count(*) from tb202501_ckslyhj").toInt(), 0);
    EXPECT_EQ(db.scalar("select min(f_qcsl+f_jhsl+f_yrsl+f_brsl+f_sysl+f_pssl-f_xssl-f_ycsl-f_bcsl-f_shsl-f_phsl) from tb202502_ckslyhj").toDouble(), 0.0);
    EXPECT_EQ(db.rows("select f_zybm||' '||f_zymc from tbzyda order by 1"), QStringList({"001 系统管理员", "002 王晓红", "003 李建国"}));

    ClientDataSet parameters;
    ASSERT_TRUE(client.GetSystemParameters(parameters));
    QMap<QString, QString> values;
    for (int r = 1; r <= parameters.recordCount(); ++r)
        values.insert(parameters.asString(r, "f_Csmc"), parameters.asString(r, "f_csz"));
    EXPECT_EQ(values.value("dwlx"), "00");
    EXPECT_EQ(values.value("qyny"), kFirstMonth);
    EXPECT_EQ(values.value("dqny"), kMonth);
    EXPECT_EQ(values.value("lxckkc"), "1");
    EXPECT_EQ(values.value("dybm"), "01");
    for (const char *key : {"dwmc", "sh", "dz", "lxdh", "khh", "zh", "sljd", "lskz", "cskz", "rqssj", "ysqr", "hsdwh"})
        EXPECT_FALSE(values.value(key).isEmpty()) << key;
    ClientDataSet op;
    ASSERT_TRUE(client.GetOperatorInfo(1, "001", op));
    EXPECT_EQ(op.asString(1, "f_zymc"), "系统管理员");
}

// Replays every bill line in order; the result must be the live tables.
TEST_F(DemoTest, TheLiveSettingsAreExactlyTheEffectOfTheBills)
{
    Inspector db(*database);
    std::map<QString, QString> live[3];
    for (const QString &month : MonthsFromTo(kFirstMonth, kMonth)) {
        const QStringList bills = db.rows(QString("select f_djh||' '||f_zdrq||' '||f_thlb from tb%1_ddzx_thszdzb order by f_djh").arg(month));
        ASSERT_FALSE(bills.isEmpty()) << month.toStdString();
        for (int i = 0; i < bills.size(); ++i) {
            EXPECT_EQ(bills.at(i).left(10), ZeroPadNumber(10, true, i + 1));
            EXPECT_EQ(bills.at(i).mid(11, 6), month);
            EXPECT_LE(bills.at(i).mid(11, 8), kToday);
        }
        QSqlQuery lines(db.db());
        ASSERT_TRUE(lines.exec(QString("select zb.f_thlb, cb.f_czlx, cb.f_dcbm, cb.f_bmlx, cb.f_bmbm, cb.f_spbm, cb.f_qsrq, "
                                       "cb.f_jsrq, cb.f_bz, cb.f_thrq from tb%1_ddzx_thszdcb cb join tb%1_ddzx_thszdzb zb "
                                       "on cb.f_djh=zb.f_djh order by cb.f_djh, cb.f_dnxh")
                                   .arg(month)));
        while (lines.next()) {
            QStringList v;
            for (int c = 0; c < 10; ++c)
                v.append(lines.value(c).toString());
            const int kind = v.at(0).toInt();
            const QString key = kind == 0 ? v.at(2) + "|" + v.at(5)
                : kind == 1               ? v.at(2) + "|" + v.at(3) + "|" + v.at(4) + "|" + v.at(5)
                                          : v.at(2) + "|" + v.at(3) + "|" + v.at(4);
            const QString values = kind == 1 ? v.at(6) + "|" + v.at(7) + "|" + v.at(8) : kind == 2 ? v.at(9) : QString();
            if (v.at(1) == "0") {
                EXPECT_FALSE(live[kind].count(key)) << "added twice: " << key.toStdString();
                live[kind][key] = values;
            } else if (v.at(1) == "1") {
                EXPECT_TRUE(live[kind].count(key)) << "changed but absent: " << key.toStdString();
                live[kind][key] = values;
            } else {
                EXPECT_EQ(live[kind].erase(key), 1u) << "deleted but absent: " << key.toStdString();
                EXPECT_TRUE(v.at(6).isEmpty() && v.at(7).isEmpty() && v.at(9).isEmpty());
            }
            if (kind == 0) {
                EXPECT_TRUE(v.at(3).isEmpty() && v.at(4).isEmpty() && v.at(6).isEmpty() && v.at(9).isEmpty());
            } else if (kind == 2) {
                EXPECT_TRUE(v.at(5).isEmpty() && v.at(3) != "2");
            }
        }
    }
    const QStringList tables{"select f_dcbm||'|'||f_spbm, '' from tbddzx_nothsp",
                             "select f_dcbm||'|'||f_bmlx||'|'||f_bmbm||'|'||f_spbm, f_qsrq||'|'||f_jsrq||'|'||f_bz from tbddzx_thsp",
                             "select f_dcbm||'|'||f_bmlx||'|'||f_bmbm, f_thrq from tbddzx_thrq"};
    for (int kind = 0; kind < 3; ++kind) {
        std::map<QString, QString> stored;
        QSqlQuery rows(db.db());
        ASSERT_TRUE(rows.exec(tables.at(kind)));
        while (rows.next())
            stored[rows.value(0).toString()] = rows.value(1).toString();
        EXPECT_FALSE(stored.empty()) << kind;
        EXPECT_TRUE(stored == live[kind]) << "kind " << kind << ": " << stored.size() << " stored, " << live[kind].size() << " replayed";
    }
}

// A newcomer's first search over any month finds bills of every kind, made
// by more than one operator, with every department type a kind allows.
TEST_F(DemoTest, BillsOfEveryKindInEveryMonthOfTwoYears)
{
    Inspector db(*database);
    const QStringList months = MonthsFromTo(kFirstMonth, kMonth);
    EXPECT_EQ(months.size(), 25);
    EXPECT_EQ(db.monthsWith("_ddzx_thszdzb"), months);
    QSet<QString> operators;
    QMap<QString, QSet<QString>> departmentTypes; // kind -> f_bmlx seen
    for (const QString &month : months) {
        SCOPED_TRACE(month.toStdString());
        const QString lines = QString("select zb.f_thlb, cb.f_bmlx, zb.f_zdrbm, zb.f_zdrmc, count(*) from tb%1_ddzx_thszdcb cb "
                                      "join tb%1_ddzx_thszdzb zb on cb.f_djh=zb.f_djh group by 1, 2, 3, 4").arg(month);
        QSet<QString> kinds;
        for (const QString &row : db.rows(lines)) {
            const QStringList v = row.split('|');
            kinds.insert(v.at(0));
            departmentTypes[v.at(0)].insert(v.at(1));
            operators.insert(v.at(2) + " " + v.at(3));
        }
        EXPECT_EQ(kinds, QSet<QString>({"0", "1", "2"}));
        EXPECT_GE(db.scalar(QString("select count(*) from tb%1_ddzx_thszdzb").arg(month)).toInt(), month == kMonth ? 5 : 15);
    }
    EXPECT_EQ(operators, QSet<QString>({"001 系统管理员", "002 王晓红", "003 李建国"}));
    EXPECT_EQ(departmentTypes.value("0"), QSet<QString>({""}));
    EXPECT_EQ(departmentTypes.value("1"), QSet<QString>({"0", "1", "2"}));
    EXPECT_EQ(departmentTypes.value("2"), QSet<QString>({"0", "1"})); // return dates name no "all departments"
}

TEST_F(DemoTest, TheScaleMultipliesTheBills)
{
    const auto billsAndLines = [this](int scale) {
        const TestDatabase other(QString("scale%1").arg(scale));
        DataServiceOptions options = DemoOptions(other.url());
        options.demoScale = scale;
        options.demoMonthsBack = 2;
        ServicePtr opened = OpenService(options);
        Inspector db(other);
        double bills = 0, lines = 0;
        for (const QString &month : MonthsFromTo("202412", kMonth)) {
            bills += db.scalar(QString("select count(*) from tb%1_ddzx_thszdzb").arg(month)).toDouble();
            lines += db.scalar(QString("select count(*) from tb%1_ddzx_thszdcb").arg(month)).toDouble();
        }
        return std::pair{bills, lines};
    };
    const auto [bills1, lines1] = billsAndLines(1);
    const auto [bills3, lines3] = billsAndLines(3);
    ASSERT_GT(bills1, 0);
    EXPECT_NEAR(bills3 / bills1, 3.0, 0.15);
    EXPECT_NEAR(lines3 / lines1, 3.0, 0.6);
}

TEST_F(DemoTest, TheSameDateGivesTheSameDemo)
{
    const TestDatabase other("other");
    ServicePtr second = OpenService(DemoOptions(other.url()));
    ASSERT_TRUE(second);
    EXPECT_EQ(Inspector(other).dump(), Inspector(master()).dump());
    master().disconnect();
}

TEST_F(DemoTest, AnExistingDatabaseIsNeverFilledAgain)
{
    QString error;
    ASSERT_TRUE(client.ExecuteBatch({"delete from tbddzx_thrq"}, &error));
    service.reset();
    ServicePtr again = OpenService(DemoOptions(database->url()));
    Inspector db(*database);
    EXPECT_EQ(db.scalar("select count(*) from tbddzx_thrq").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from tbspda where f_mj=1").toInt(), 2000);

    // A database with data of its own is no demo database either.
    const TestDatabase own("own");
    {
        ServicePtr plain = OpenService(TestOptions(own.url(), kToday));
        ASSERT_TRUE(ClientOf(plain).ExecuteBatch({"insert into tbbmda (f_bmbm,f_bmmc) values('9','自有')"}, &error));
    }
    ServicePtr demo = OpenService(DemoOptions(own.url()));
    EXPECT_EQ(Inspector(own).scalar("select count(*) from tbspda").toInt(), 0);
}

TEST_F(DemoTest, TheDemoFollowsTheServicesDate)
{
    const TestDatabase other("march");
    ServicePtr march = OpenService(DemoOptions(other.url(), "20240310"));
    ASSERT_TRUE(march);
    Inspector db(other);
    EXPECT_EQ(db.scalar("select f_csz from tbSysMsg where f_Csmc='qyny'").toString(), "202203");
    EXPECT_EQ(db.scalar("select f_csz from tbSysMsg where f_Csmc='dqny'").toString(), "202403");
    EXPECT_GT(db.scalar("select count(*) from tb202403_ckslyhj").toInt(), 0);
    EXPECT_GT(db.scalar("select count(*) from tb202203_ddzx_thszdzb").toInt(), 0);
    EXPECT_EQ(db.scalar("select max(f_zdrq) <= '20240310' from tb202403_ddzx_thszdzb").toInt(), 1);
    EXPECT_FALSE(db.hasTable("tb202202_ddzx_thszdzb"));
}

TEST(DemoLocation, WithoutADatabaseTheDemoLivesInTheUsersDataFolder)
{
    SQLITE_ONLY();
    QStandardPaths::setTestModeEnabled(true);
    const QString path = DefaultDemoDatabasePath();
    EXPECT_TRUE(path.endsWith("/goodsback-demo.sqlite"));
    QFile::remove(path);
    DataServiceOptions options;
    options.demo = true;
    options.today = kToday;
    {
        ServicePtr service = OpenService(options);
        ASSERT_TRUE(service);
        EXPECT_EQ(ClientOf(service).GetDatabaseType(), "SQLITE");
    }
    EXPECT_TRUE(QFile::exists(path));
    {
        const TestDatabase file(TestDatabase::SqliteFile{path});
        Inspector db(file);
        EXPECT_EQ(db.scalar("select count(*) from tbbmda where f_bmlx='00' and f_mj=1").toInt(), 2);
    }
    QFile::remove(path);
    QStandardPaths::setTestModeEnabled(false);
}

// ---- The module's statements, in the forms the "SQLITE" dialect gives them
// (on PostgreSQL its null replacement is coalesce) ----

const QString kStoreTypes = "f_bmlx='01' or f_bmlx='02' or f_bmlx='03' or f_bmlx='04' or f_bmlx='10'";

TEST_F(DemoTest, DepartmentAndClassLookupStatements)
{
    EXPECT_EQ(column("Select * from tbbmda where (f_bmlx='00') and  f_bmmc Like '%配送%'  And f_kzbz ='0' order by f_bmbm limit 1000", "f_bmbm"),
              QStringList({"01", "0101", "0102"}));
    EXPECT_EQ(column("Select min(f_jb) as m_jb from tbbmda where (" + kStoreTypes + ") and f_bmbm Like '02%'  And f_kzbz ='0' ", "m_jb"),
              QStringList({"1"}));
    const ClientDataSet none = EngineQuery(client, "Select min(f_jb) as m_jb from tbbmda where (" + kStoreTypes + ") and f_bmbm Like '99%'  And f_kzbz ='0' ");
    ASSERT_EQ(none.recordCount(), 1);
    EXPECT_TRUE(none.value(1, "m_jb").isNull());
    EXPECT_EQ(column("Select * from tbbmda where (" + kStoreTypes + ") and f_jb=2 and  f_bmbm Like '02%'   And f_kzbz ='0'  order by f_bmbm", "f_bmbm"),
              QStringList({"0201", "0202", "0203", "0204"}));
    const ClientDataSet chosen = EngineQuery(client, "select f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_pszq from tbbmda where f_bmbm='0201' order by f_bmbm");
    EXPECT_EQ(chosen.asString(1, "f_bmmc"), "人民路连锁店");
    EXPECT_EQ(chosen.asInteger(1, "f_pszq"), 7);
    EXPECT_EQ(chosen.asInteger(1, "f_mj"), 1);

    EXPECT_EQ(column("Select f_bmflbm,f_bmflmc,f_mj from tbbmflda where f_bmflmc Like '%加盟%' limit 1000", "f_bmflbm"),
              QStringList({"02", "0201", "0202"}));
    EXPECT_EQ(column("Select min(f_jb) as m_jb from tbbmflda where f_bmflbm Like '01%'", "m_jb"), QStringList({"1"}));
    EXPECT_EQ(column("Select f_bmflbm,f_bmflmc,f_mj from tbbmflda where f_jb=2 and  f_bmflbm Like '01%'", "f_bmflbm"),
              QStringList({"0101", "0102"}));
}

QString GoodsRowStatement(const QString &code)
{
    const QString c = SqlEscape(code);
    QString statement = "Select da.f_spbm,da.f_spmc,da.f_sphh,da.f_spcd,f_phhs,f_zmqy,da.f_ggxh,da.f_sl,da.f_xxsl,da.f_jldw,da.f_sccsbm,"
           "da.f_bzq,da.f_xsdj,da.f_hyj,da.f_zhjj,da.f_zdsj,da.f_zgkc,da.f_zdkc,da.f_jdrq,da.f_xskz,da.f_spfl,da.f_jb,da.f_mj,"
           "ifnull(tm.f_sptm,'') f_sptm,ifnull(tm.f_zmbm,'') f_zmbm,ifnull(tm.f_zmmc,'') f_zmmc,ifnull(tm.f_ggxh,'') f_zmgg,"
           "ifnull(tm.f_sptm,'') f_sptm,ifnull(tm.f_xh,0) f_xh,ifnull(tm.f_jldw,'') f_jldw_,ifnull(tm.f_dwbl,1) f_dwbl,"
           "ifnull(da.f_xsdj,0) f_xsdj_ from tbspda da left join (Select a.*,zm.f_zmmc,zm.f_ggxh f_zmgg from tbsptm a "
           "left join tbzmda zm  on a.f_zmbm=zm.f_zmbm and a.f_spbm=zm.f_spbm where a.f_spbm ='" + c +
           "' order by f_Dwbl desc limit 1) tm on da.f_spbm=tm.f_spbm  where da.f_spbm ='" + c + "' limit 1";
    return statement;
}

TEST_F(DemoTest, GoodsLookupStatements)
{
    EXPECT_EQ(column("Select f_csmc,f_Csz from tbSysMsg Where f_Csmc='dqny' or f_Csmc='lxckkc' ", "f_csz").size(), 2);
    const QStringList names = column("Select distinct f_spbm,f_spmc,f_phhs,f_zmqy,f_ggxh,f_mj,f_xsdj,' ' f_sptm,' ' f_zmbm,"
                                     "' ' f_zmmc,' ' f_zmgg from tbspda where f_spmc Like '%矿泉水%' order by f_spmc limit 1000", "f_spmc");
    ASSERT_FALSE(names.isEmpty());
    for (const QString &n : names)
        EXPECT_TRUE(n.contains("矿泉水"));
    EXPECT_EQ(EngineQuery(client, "Select distinct f_spbm,f_spmc,f_phhs,f_zmqy,f_ggxh,f_mj,f_xsdj from tbspda where f_spmc Like '%%' "
                            "order by f_spmc limit 1000").recordCount(), 1000);
    EXPECT_EQ(column("Select min(f_jb) as m_jb from tbspda where f_spbm Like '1001%'", "m_jb"), QStringList({"2"}));
    EXPECT_EQ(EngineQuery(client, "Select distinct f_spbm,f_spmc,f_phhs,f_zmqy,f_sphh,f_ggxh,f_mj,f_xsdj from tbspda where f_jb=3 "
                            "and f_spbm Like '1001%' order by f_spbm").recordCount(), 100);

    // Statement P: the barcode with the highest ratio, and its sub-code.
    const ClientDataSet pack = EngineQuery(client, GoodsRowStatement("10010001"));
    ASSERT_EQ(pack.recordCount(), 1);
    EXPECT_EQ(pack.asString(1, "f_sptm"), "16900100000010");
    EXPECT_EQ(pack.asFloat(1, "f_dwbl"), 24.0);
    EXPECT_EQ(pack.asString(1, "f_jldw_"), "箱");
    EXPECT_EQ(pack.asString(1, "f_zmbm"), "");
    EXPECT_EQ(pack.asInteger(1, "f_mj"), 1);
    const ClientDataSet coloured = EngineQuery(client, GoodsRowStatement("30010001"));
    EXPECT_FALSE(coloured.asString(1, "f_zmbm").isEmpty());
    EXPECT_EQ(Inspector(*database).scalar("select f_zmmc from tbzmda where f_spbm='30010001' and f_zmbm='" +
                                     coloured.asString(1, "f_zmbm") + "'").toString(),
              coloured.asString(1, "f_zmmc"));

    // Acceptance from the list: the base-unit barcode.
    const ClientDataSet base = EngineQuery(client,
        "Select da.f_spbm,da.f_spmc,da.f_sphh,da.f_spcd,f_phhs,f_zmqy,da.f_ggxh,da.f_sl,da.f_xxsl,da.f_jldw,da.f_sccsbm,da.f_bzq,"
        "da.f_xsdj,da.f_hyj,da.f_zhjj,da.f_zdsj,da.f_zgkc,da.f_zdkc,da.f_jdrq,da.f_xskz,da.f_spfl,da.f_mj,da.f_jb,"
        "ifnull(tm.f_sptm,'') f_sptm,ifnull(tm.f_xh,0) f_xh,ifnull(tm.f_jldw,'') f_jldw_,ifnull(tm.f_dwbl,1) f_dwbl,"
        "ifnull(da.f_xsdj,0) f_xsdj_ from tbspda da left join tbsptm tm on (da.f_spbm=tm.f_spbm and tm.f_dwbl=1 and "
        "tm.f_sptm<>'')  where da.f_spbm ='10010001' limit 1");
    EXPECT_EQ(base.asString(1, "f_sptm"), "6900100000013");
    EXPECT_EQ(base.asFloat(1, "f_dwbl"), 1.0);

    // The stock of a goods item in the current month; a month without tables fails.
    const QString stock = "Select ifnull(sum(f_qcsl+f_jhsl+f_yrsl+f_brsl+f_sysl+f_pssl-f_xssl-f_ycsl-f_bcsl-f_shsl-f_phsl),0) f_sl "
                          "from tb%1_ckslyhj where f_ckbm like '%' and f_spbm='10010001'";
    const double expected = Inspector(*database).scalar("select sum(f_qcsl+f_jhsl+f_yrsl+f_brsl+f_sysl+f_pssl-f_xssl-f_ycsl-f_bcsl-f_shsl-f_phsl) "
                                                    "from tb202502_ckslyhj where f_spbm='10010001'").toDouble();
    EXPECT_GT(expected, 0.0);
    EXPECT_EQ(EngineQuery(client, stock.arg(kMonth)).asFloat(1, "f_sl"), expected);
    ClientDataSet missing;
    EXPECT_FALSE(client.QueryData(stock.arg("202201"), missing)) << "no such month";
}

TEST_F(DemoTest, TheEntryFormSavesABillAsOneBatch)
{
    const QString next = "select Max(f_djh) f_Djh from tb" + kMonth + "_ddzx_thszdzb ";
    const qint64 last = EngineQuery(client, next).asInteger(1, "f_Djh");
    ASSERT_GT(last, 0);
    const QString number = ZeroPadNumber(10, true, last + 1);
    Inspector db(*database);
    const QStringList changed = db.rows("select f_bmlx, f_bmbm, f_spbm from tbddzx_thsp where f_dcbm='0101' order by f_bmlx, f_bmbm, f_spbm limit 2");
    ASSERT_EQ(changed.size(), 2);
    const QStringList upd = changed.at(0).split('|');
    const QStringList del = changed.at(1).split('|');
    // The edit-type check for the first row finds it.
    EXPECT_EQ(EngineQuery(client, "select 1 from tbddzx_thsp where  f_bmlx=" + SqlQuote(upd.at(0)) + " and f_dcbm='0101' and f_bmbm=" +
                            SqlQuote(upd.at(1)) + " and f_spbm=" + SqlQuote(upd.at(2))).recordCount(), 1);

    const QString fresh = db.scalar("select f_spbm from tbspda where f_mj=1 and f_spbm not in (select f_spbm from tbddzx_thsp "
                                    "where f_dcbm='0101' and f_bmlx='2') order by f_spbm desc limit 1").toString();
    ASSERT_FALSE(fresh.isEmpty());
    const QString remark = "厂家'特批'";
    const QString detail = " insert into tb" + kMonth + "_ddzx_thszdcb  (f_djh,f_dnxh,f_czlx,f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz,f_thrq) values(";
    const QStringList batch{
        " insert into tb" + kMonth + "_ddzx_thszdzb  (f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb) values('20250215'," + SqlQuote(number) + ",'001','系统管理员','1')",
        detail + SqlQuote(number) + ",1,'0','0101','2',''," + SqlQuote(fresh) + ",'20250215','20250331'," + SqlQuote(remark) + ",'')",
        " insert into tbddzx_thsp  (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) values('0101','2',''," + SqlQuote(fresh) + ",'20250215','20250331'," + SqlQuote(remark) + ")",
        detail + SqlQuote(number) + ",2,'1','0101'," + SqlQuote(upd.at(0)) + "," + SqlQuote(upd.at(1)) + "," + SqlQuote(upd.at(2)) + ",'20250301','20250401','改期','')",
        " update tbddzx_thsp    set f_qsrq='20250301'      ,f_jsrq='20250401'      ,  f_bz='改期' where f_spbm=" + SqlQuote(upd.at(2)) +
            "   and f_dcbm='0101'   and f_bmlx=" + SqlQuote(upd.at(0)) + "   and f_bmbm=" + SqlQuote(upd.at(1)),
        detail + SqlQuote(number) + ",3,'2','0101'," + SqlQuote(del.at(0)) + "," + SqlQuote(del.at(1)) + "," + SqlQuote(del.at(2)) + ",'','','','')",
        " delete from tbddzx_thsp  where f_spbm=" + SqlQuote(del.at(2)) + "   and f_dcbm='0101'   and f_bmlx=" + SqlQuote(del.at(0)) +
            "   and f_bmbm=" + SqlQuote(del.at(1))};
    const int before = db.scalar("select count(*) from tbddzx_thsp").toInt();
    QString error;
    ASSERT_TRUE(client.ExecuteBatch(batch, &error)) << error.toStdString();
    EXPECT_EQ(db.scalar("select count(*) from tbddzx_thsp").toInt(), before); // one added, one deleted
    EXPECT_EQ(db.scalar("select f_bz from tbddzx_thsp where f_dcbm='0101' and f_bmlx='2' and f_spbm=" + SqlQuote(fresh)).toString(), remark);
    EXPECT_EQ(db.scalar("select f_qsrq||f_jsrq||f_bz from tbddzx_thsp where f_spbm=" + SqlQuote(upd.at(2)) + " and f_dcbm='0101' and f_bmlx=" +
                        SqlQuote(upd.at(0)) + " and f_bmbm=" + SqlQuote(upd.at(1))).toString(), "2025030120250401改期");
    EXPECT_EQ(EngineQuery(client, next).asString(1, "f_djh"), number);

    // A second workstation that computed the same number cannot save over it.
    const QString dumpBefore = db.dump();
    EXPECT_FALSE(client.ExecuteBatch({batch.at(0), detail + SqlQuote(number) + ",1,'0','0102','','','10010001','','','','')",
                                      " insert into tbddzx_nothsp  (f_dcbm,f_spbm) values('0102','10010001')"},
                                     &error));
    EXPECT_TRUE(error.contains("第 1 条")) << error.toStdString();
    EXPECT_EQ(db.dump(), dumpBefore);
}

TEST_F(DemoTest, LoadingGoodsBySupplier)
{
    const QString head = "select sp.f_spmc,dz.f_spbm from tbgysdz dz left join tbspda sp on dz.f_spbm=sp.f_spbm where ";
    Inspector db(*database);
    const ClientDataSet prefix = EngineQuery(client, head + " (substr(f_gysbm,1,3)='000')");
    EXPECT_EQ(prefix.recordCount(), db.scalar("select count(*) from tbgysdz where f_gysbm like '000%'").toInt());
    EXPECT_GT(prefix.recordCount(), 0);
    EXPECT_FALSE(prefix.asString(1, "f_spmc").isEmpty());
    const ClientDataSet range = EngineQuery(client, head + " (substr(f_gysbm,1,3) Between '001' and '002') or  (substr(f_gysbm,1,4)='0040')");
    EXPECT_EQ(range.recordCount(),
              db.scalar("select count(*) from tbgysdz where f_gysbm between '0010' and '0029' or f_gysbm='0040'").toInt());
}

// The bill search statement built from its pieces for kind k over months,
// with the user's condition `condition` (empty: none).
QString BillSearch(int k, const QString &b, const QString &e, const QString &condition = QString())
{
    const QString head = " select zb.f_djh,cb.f_dnxh,zb.f_zdrbm,zb.f_zdrmc,zb.f_zdrq,cb.f_dcbm,ps.f_bmmc f_dcmc, case cb.f_czlx when '0' then '增加' when '1' then '修改' when '2' then '删除' end f_czlx, case zb.f_thlb when '1' then '退货商品' when '2' then '退货日期' when '0' then '非退货商品' end f_thlb,";
    const QStringList cols{" cb.f_spbm,sp.f_spmc ",
                           "case cb.f_bmlx when '1' then '具体' when '0' then '分类' when '2' then '所有' end f_bmlx,cb.f_bmbm,bm.f_bmmc ,cb.f_spbm,sp.f_spmc,cb.f_qsrq,cb.f_jsrq,cb.f_bz",
                           "case cb.f_bmlx when '1' then '具体' when '0' then '分类' when '2' then '所有' end f_bmlx,cb.f_bmbm,bm.f_bmmc ,cb.f_thrq"};
    const QString from = " from tb000000_ddzx_thszdcb cb left join tb000000_ddzx_thszdzb zb on cb.f_djh=zb.f_djh ";
    const QString ps = " left join tbbmda ps on cb.f_dcbm=ps.f_bmbm ";
    const QString bm = " left join tbbmda bm on cb.f_bmbm=bm.f_bmbm ";
    const QString sp = " left join tbspda sp on cb.f_spbm=sp.f_spbm ";
    const QString where = " where zb.f_zdrq>='" + b + "' and zb.f_zdrq<='" + e + "' " + " and zb.f_thlb='" + QString::number(k) + "'";
    QString sql = head + cols.at(k) + from + ps + (k != 0 ? bm : QString()) + (k != 2 ? sp : QString()) + where;
    if (k != 0)
        sql += "and (cb.f_bmlx='1' or cb.f_bmlx='2') " + ("union  " + head.mid(1)) + QString(cols.at(k)).replace("bm.f_bmmc", "bm.f_bmflmc f_bmmc") +
            from + ps + " left join tbbmflda bm on cb.f_bmbm=bm.f_bmflbm " + (k != 2 ? sp : QString()) + where + " and cb.f_bmlx='0' ";
    QString wrapped = "select * from (" + sql + ") thd  where '1'='1' ";
    if (!condition.isEmpty())
        wrapped += "and (" + condition + ")";
    return "select * from (" + UnionOverMonths(wrapped, b.left(6), e.left(6), false) + ") stemp order by f_zdrq,f_djh,f_dnxh ";
}

TEST_F(DemoTest, TheBillSearchReadsEveryMonthOfTheRange)
{
    Inspector db(*database);
    const QStringList expectedColumns[3] = {
        {"f_djh", "f_dnxh", "f_zdrbm", "f_zdrmc", "f_zdrq", "f_dcbm", "f_dcmc", "f_czlx", "f_thlb", "f_spbm", "f_spmc"},
        {"f_djh", "f_dnxh", "f_zdrbm", "f_zdrmc", "f_zdrq", "f_dcbm", "f_dcmc", "f_czlx", "f_thlb", "f_bmlx", "f_bmbm", "f_bmmc",
         "f_spbm", "f_spmc", "f_qsrq", "f_jsrq", "f_bz"},
        {"f_djh", "f_dnxh", "f_zdrbm", "f_zdrmc", "f_zdrq", "f_dcbm", "f_dcmc", "f_czlx", "f_thlb", "f_bmlx", "f_bmbm", "f_bmmc", "f_thrq"}};
    for (int k = 0; k < 3; ++k) {
        int lines = 0;
        for (const QString &month : MonthsFromTo(kFirstMonth, kMonth))
            lines += db.scalar(QString("select count(*) from tb%1_ddzx_thszdcb cb join tb%1_ddzx_thszdzb zb on cb.f_djh=zb.f_djh "
                                       "where zb.f_thlb='%2'").arg(month).arg(k)).toInt();
        const ClientDataSet rows = EngineQuery(client, BillSearch(k, kFirstMonth + "01", kToday));
        EXPECT_EQ(rows.recordCount(), lines) << "kind " << k;
        QStringList names;
        for (const FieldDef &f : rows.fields())
            names.append(f.name);
        EXPECT_EQ(names, expectedColumns[k]);
        EXPECT_TRUE(AllHaveChineseNames({rows.asString(1, "f_dcmc"), rows.asString(1, "f_czlx"), rows.asString(1, "f_zdrmc")}));
        EXPECT_LE(rows.asString(1, "f_zdrq"), rows.asString(rows.recordCount(), "f_zdrq"));
    }
    // A class line takes the class's name, a line for all departments none.
    const ClientDataSet returnable = EngineQuery(client, BillSearch(1, "20250101", kToday));
    for (int r = 1; r <= returnable.recordCount(); ++r) {
        const QString type = returnable.asString(r, "f_bmlx");
        if (type == "所有")
            EXPECT_TRUE(returnable.asString(r, "f_bmmc").isEmpty());
        else
            EXPECT_FALSE(returnable.asString(r, "f_bmmc").isEmpty()) << type.toStdString();
    }
}

// Every row of a result, in order, each as its values joined by "|".
QStringList RowTexts(const ClientDataSet &rows)
{
    QStringList texts;
    for (int r = 1; r <= rows.recordCount(); ++r) {
        QStringList values;
        for (const FieldDef &f : rows.fields())
            values.append(rows.value(r, f.name).isValid() ? rows.asString(r, f.name) : QStringLiteral("<null>"));
        texts.append(values.join(QLatin1Char('|')));
    }
    return texts;
}

// Our dialects' bill search (the months' lines first, the names joined once)
// gives the rows of the established text in the same order, with and without
// the conditions people give most: a goods item, a store, a distribution
// centre, a department type, a department's or goods item's name, an operation.
TEST_F(DemoTest, OurBillSearchGivesTheRowsOfTheEstablishedOne)
{
    const QString begin = kFirstMonth + "01";
    for (int k = 0; k < 3; ++k) {
        const ClientDataSet all = EngineQuery(client, BillSearch(k, begin, kToday));
        ASSERT_GT(all.recordCount(), 10) << "kind " << k;
        // Values taken from the middle of the result, so that each condition
        // keeps some rows and drops others.
        const int middle = all.recordCount() / 2;
        QStringList conditions{QString()};
        conditions << "f_dcbm=" + SqlQuote(all.asString(middle, "f_dcbm"));
        if (k != 2)
            conditions << "f_spbm=" + SqlQuote(all.asString(middle, "f_spbm"));
        if (k != 2)
            conditions << "f_spmc=" + SqlQuote(all.asString(middle, "f_spmc"));
        if (k != 0) {
            conditions << "f_bmbm=" + SqlQuote(all.asString(middle, "f_bmbm")) << "f_bmlx='分类'"
                       << "f_bmlx='具体' or f_bmlx='所有'";
            // A name from either table: a class's and a department's.
            for (const char *type : {"分类", "具体"}) {
                for (int r = middle; r <= all.recordCount(); ++r) {
                    if (all.asString(r, "f_bmlx") == QString::fromUtf8(type) && !all.asString(r, "f_bmmc").isEmpty()) {
                        conditions << "f_bmmc=" + SqlQuote(all.asString(r, "f_bmmc"));
                        break;
                    }
                }
            }
        }
        for (const QString &condition : conditions) {
            const QString ours =
                SettingsQuery::BillSearchStatement(k, begin, kToday, condition, SettingsQuery::SearchShape::Indexed);
            EXPECT_EQ(ours.count("tbbmda ps"), 1) << "the names are joined once, outside the months";
            const QStringList expected = RowTexts(EngineQuery(client, BillSearch(k, begin, kToday, condition)));
            const QStringList actual = RowTexts(EngineQuery(client, ours));
            EXPECT_FALSE(expected.isEmpty()) << k << condition.toStdString();
            if (!condition.isEmpty()) {
                EXPECT_LT(expected.size(), all.recordCount()) << k << condition.toStdString();
            }
            EXPECT_EQ(actual, expected) << "kind " << k << " where " << condition.toStdString();
        }
    }
}

TEST_F(DemoTest, TheBrowserAndTheOperationDialogReadTheLiveTables)
{
    const QString cols1 = " case thxx.f_bmlx when '1' then '具体' when '0' then '分类' when '2' then '所有' end f_bmlx,thxx.f_bmbm, case thxx.f_bmlx when '1' then bm.f_bmmc when '0' then bmfl.f_bmflmc else '' end f_bmmc  , thxx.f_spbm,sp.f_spmc ,f_qsrq,f_jsrq,f_bz ";
    const QString cols2 = " case thxx.f_bmlx when '1' then '具体' when '0' then '分类' when '2' then '所有' end f_bmlx,thxx.f_bmbm, case thxx.f_bmlx when '1' then bm.f_bmmc when '0' then bmfl.f_bmflmc else '' end f_bmmc  ,f_thrq ";
    const QStringList statements{
        "select '0' f_select,f_dcbm,ps.f_bmmc f_dcmc, thxx.f_spbm,sp.f_spmc  from tbddzx_nothsp thxx left join tbbmda ps on thxx.f_dcbm=ps.f_bmbm left join tbspda sp on sp.f_spbm=thxx.f_spbm ",
        "select '0' f_select, f_dcbm,ps.f_bmmc f_dcmc, " + cols1 + " from tbddzx_thsp thxx  left join tbbmda ps on thxx.f_dcbm=ps.f_bmbm  left join tbbmda bm on bm.f_bmbm=thxx.f_bmbm  left join tbbmflda bmfl on thxx.f_bmbm=bmfl.f_bmflbm  left join tbspda sp on sp.f_spbm=thxx.f_spbm ",
        "select '0' f_select, f_dcbm,ps.f_bmmc f_dcmc, " + cols2 + " from tbddzx_thrq thxx left join tbbmda ps on thxx.f_dcbm=ps.f_bmbm left join tbbmflda bmfl on thxx.f_bmbm=bmfl.f_bmflbm left join tbbmda bm on bm.f_bmbm=thxx.f_bmbm "};
    const QStringList tables{"tbddzx_nothsp", "tbddzx_thsp", "tbddzx_thrq"};
    Inspector db(*database);
    for (int k = 0; k < 3; ++k) {
        const ClientDataSet rows = EngineQuery(client, "select * from (select * from (" + statements.at(k) + ") thd  where '1'='1' ) stemp ");
        EXPECT_EQ(rows.recordCount(), db.scalar("select count(*) from " + tables.at(k)).toInt()) << k;
        for (int r = 1; r <= rows.recordCount(); ++r) {
            EXPECT_FALSE(rows.asString(r, "f_dcmc").isEmpty());
            if (k > 0) {
                EXPECT_EQ(rows.asString(r, "f_bmmc").isEmpty(), rows.asString(r, "f_bmlx") == "所有") << k << " row " << r;
            }
        }
    }

    // The operation dialog lists the returnable goods and deletes ticked rows in one statement.
    const ClientDataSet listed = EngineQuery(client, "select '0' f_cz, f_dcbm f_pszxbm,ps.f_bmmc f_pszxmc, " + cols1 +
                                                   " from tbddzx_thsp thxx  left join tbbmda ps on thxx.f_dcbm=ps.f_bmbm "
                                                   " left join tbbmda bm on bm.f_bmbm=thxx.f_bmbm "
                                                   " left join tbbmflda bmfl on thxx.f_bmbm=bmfl.f_bmflbm "
                                                   " left join tbspda sp on sp.f_spbm=thxx.f_spbm ");
    ASSERT_GE(listed.recordCount(), 2);
    const QMap<QString, QString> typeCode{{"具体", "1"}, {"分类", "0"}, {"所有", "2"}};
    QStringList terms;
    for (int r = 1; r <= 2; ++r)
        terms.append("( f_spbm=" + SqlQuote(listed.asString(r, "f_spbm")) + " and f_bmbm=" + SqlQuote(listed.asString(r, "f_bmbm")) +
                     " and f_dcbm=" + SqlQuote(listed.asString(r, "f_pszxbm")) + "  and f_bmlx=" +
                     SqlQuote(typeCode.value(listed.asString(r, "f_bmlx"))) + " )");
    QString error;
    ASSERT_TRUE(client.ExecuteBatch({"delete from tbddzx_thsp where " + terms.join(" or ")}, &error)) << error.toStdString();
    EXPECT_EQ(db.scalar("select count(*) from tbddzx_thsp").toInt(), listed.recordCount() - 2);
}

TEST_F(DemoTest, TheImportReadsDepartmentsClassesAndGoods)
{
    EXPECT_EQ(EngineQuery(client, "select f_bmbm,f_bmmc from tbbmda where " + kStoreTypes + " ").recordCount(),
              Inspector(*database).scalar("select count(*) from tbbmda where f_bmlx in ('01','02','03','04','10')").toInt());
    EXPECT_EQ(column("select f_bmflbm,f_bmflmc from tbbmflda where f_mj=1 ", "f_bmflbm").size(), 6);
    EXPECT_EQ(column("select f_spbm,f_spmc from tbspda where f_mj=1 and f_spbm='10010001'", "f_spmc"), QStringList({"康师傅矿泉水500ml"}));
    EXPECT_TRUE(column("select f_spbm,f_spmc from tbspda where f_mj=1 and f_spbm='1001'", "f_spmc").isEmpty());
}

} // namespace
