// Times the data service on a scaled demo database: creating it, then the
// statements the module sends most (lookups, stock, bill number, a save, the
// bill search over every month, the browser).
//
//   bench_service [--scale N] [--months M] [--file PATH] [--repeat R]
//
// An existing file is reused, so a large demo is built once.
#include "common/global.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "service/DataServiceFactory.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

// One result line: the label left-aligned in 34 columns, the milliseconds right-aligned in 8, then
// the detail.
void report(const char *what, qint64 ms, const QString &detail = QString())
{
    std::printf("%-34s %8lld ms  %s\n", what, static_cast<long long>(ms), qPrintable(detail));
}

// Runs `step` `repeat` times and reports the mean.
void measure(const char *what, int repeat, const std::function<QString()> &step)
{
    QElapsedTimer timer;
    timer.start();
    QString detail;
    for (int i = 0; i < repeat; ++i)
        detail = step();
    // Integer division, so a total of 29 ms over 5 runs reports 5 ms. The detail shown comes from
    // the last run.
    report(what, timer.elapsed() / repeat, detail);
}

// Runs a query and describes its result as a row count. A failure returns its error text instead
// of stopping, so later measurements still run.
QString rows(const DataServiceClient &client, const QString &sql)
{
    ClientDataSet table;
    QVariant errors;
    if (!client.QueryData(sql, table, &errors))
        return QStringLiteral("FAILED: ") + BuildErrorText(errors, QString());
    return QStringLiteral("%1 rows").arg(table.recordCount());
}

// Builds the returnable-goods bill search as a union of two selects. One covers lines whose f_bmlx
// is '1' or '2', with names from tbbmda; the other covers f_bmlx '0', with names from tbbmflda.
// Both keep only bills with f_thlb '1' made from the first day of first's month to today.
QString billSearch(const QString &first, const QString &today)
{
    const QString head = QStringLiteral(
        " select zb.f_djh,cb.f_dnxh,zb.f_zdrbm,zb.f_zdrmc,zb.f_zdrq,cb.f_dcbm,ps.f_bmmc f_dcmc, case cb.f_czlx when '0' "
        "then '增加' when '1' then '修改' when '2' then '删除' end f_czlx, case zb.f_thlb when '1' then '退货商品' when '2' "
        "then '退货日期' when '0' then '非退货商品' end f_thlb,");
    const QString cols = QStringLiteral("case cb.f_bmlx when '1' then '具体' when '0' then '分类' when '2' then '所有' end "
                                        "f_bmlx,cb.f_bmbm,bm.f_bmmc ,cb.f_spbm,sp.f_spmc,cb.f_qsrq,cb.f_jsrq,cb.f_bz");
    const QString from = QStringLiteral(" from tb000000_ddzx_thszdcb cb left join tb000000_ddzx_thszdzb zb on cb.f_djh=zb.f_djh "
                                        " left join tbbmda ps on cb.f_dcbm=ps.f_bmbm ");
    // first is yyyyMM, so appending "01" gives the first day of that month, comparable with f_zdrq
    // as yyyyMMdd text.
    const QString where = QStringLiteral(" where zb.f_zdrq>='%1' and zb.f_zdrq<='%2'  and zb.f_thlb='1'").arg(first + "01", today);
    const QString sp = QStringLiteral(" left join tbspda sp on cb.f_spbm=sp.f_spbm ");
    // head.mid(1) drops head's leading space after "union". The replace renames the category name
    // column to f_bmmc, so both halves have the same columns.
    const QString sql = head + cols + from + QStringLiteral(" left join tbbmda bm on cb.f_bmbm=bm.f_bmbm ") + sp + where
        + QStringLiteral("and (cb.f_bmlx='1' or cb.f_bmlx='2') union  ") + head.mid(1)
        + QString(cols).replace(QStringLiteral("bm.f_bmmc"), QStringLiteral("bm.f_bmflmc f_bmmc")) + from
        + QStringLiteral(" left join tbbmflda bm on cb.f_bmbm=bm.f_bmflbm ") + sp + where + QStringLiteral(" and cb.f_bmlx='0' ");
    // Wrapping the union as a subquery narrows it to goods codes beginning with 1001.
    const QString wrapped = QStringLiteral("select * from (") + sql
        + QStringLiteral(") thd  where '1'='1' and (f_spbm like '1001%')");
    // UnionOverMonths spreads the wrapped statement from first's month to today's month. The
    // result is sorted by bill date, bill number and line.
    return QStringLiteral("select * from (") + UnionOverMonths(wrapped, first, today.left(6), false)
        + QStringLiteral(") stemp order by f_zdrq,f_djh,f_dnxh ");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // Scale 50 and 24 months by default.
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("Demo size factor."), QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption months(QStringLiteral("months"), QStringLiteral("Months of bills."), QStringLiteral("m"), QStringLiteral("24"));
    const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("Database file."), QStringLiteral("path"));
    const QCommandLineOption repeat(QStringLiteral("repeat"), QStringLiteral("Runs per statement."), QStringLiteral("r"), QStringLiteral("5"));
    parser.addOptions({scale, months, file, repeat});
    parser.process(app);

    DataServiceOptions options;
    options.demo = true;
    options.demoScale = parser.value(scale).toInt();
    options.demoMonthsBack = parser.value(months).toInt();
    // Without --file, the path names the scale and months, e.g. goodsback-bench-50x24.sqlite in
    // the temp folder, so each size gets its own reusable file.
    const QString path = parser.isSet(file) ? parser.value(file)
                                            : QDir::temp().filePath(QStringLiteral("goodsback-bench-%1x%2.sqlite")
                                                                        .arg(options.demoScale)
                                                                        .arg(options.demoMonthsBack));
    options.databaseUrl = QStringLiteral("sqlite:") + path;
    // At least one run, even for --repeat 0 or for text that is not a number.
    const int runs = std::max(1, parser.value(repeat).toInt());

    // Times the open on its own, which includes creating the demo when the file is new.
    QElapsedTimer timer;
    timer.start();
    QString error;
    HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
    if (!service) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    report("open (create when new)", timer.elapsed(), path);
    const DataServiceClient client(service);
    service->Release(); // the client holds its own reference

    // The month and date come from the service and name the monthly tables queried below.
    QString month, today;
    client.GetCurrentYearMonth(&month);
    client.GetCurrentDate(&today);
    // With 24 months back, the first month is the same calendar month two years before today's.
    const QString first = QDate::fromString(today, QStringLiteral("yyyyMMdd"))
                              .addMonths(-options.demoMonthsBack)
                              .toString(QStringLiteral("yyyyMM"));

    measure("department code list", runs, [&] {
        return rows(client, QStringLiteral("Select * from tbbmda where (f_bmlx='01' or f_bmlx='02') and f_jb=2 and  f_bmbm Like "
                                           "'02%'   And f_kzbz ='0'  order by f_bmbm"));
    });
    measure("goods name search (1000)", runs, [&] {
        return rows(client, QStringLiteral("Select distinct f_spbm,f_spmc,f_phhs,f_zmqy,f_ggxh,f_mj,f_xsdj from tbspda where "
                                           "f_spmc Like '%矿泉水%' order by f_spmc limit 1000"));
    });
    measure("goods code level list", runs, [&] {
        return rows(client, QStringLiteral("Select distinct f_spbm,f_spmc,f_phhs,f_zmqy,f_sphh,f_ggxh,f_mj,f_xsdj from tbspda "
                                           "where f_jb=3 and f_spbm Like '1001%' order by f_spbm"));
    });
    // A single stock lookup is quick, so it gets 20 times the runs for a measurable mean. The
    // table name carries the current month.
    measure("stock of one goods item", runs * 20, [&] {
        return rows(client, QStringLiteral("Select ifnull(sum(f_qcsl+f_jhsl+f_yrsl+f_brsl+f_sysl+f_pssl-f_xssl-f_ycsl-f_bcsl-"
                                           "f_shsl-f_phsl),0) f_sl from tb%1_ckslyhj where f_ckbm like '%' and "
                                           "f_spbm='10010001'").arg(month));
    });
    measure("next bill number", runs, [&] {
        return rows(client, QStringLiteral("select Max(f_djh) f_Djh from tb%1_ddzx_thszdzb ").arg(month));
    });
    // Each run reads the highest bill number and writes the next one with a header and 100 lines.
    // Every run therefore adds a bill, and a reused file keeps growing.
    measure("save a bill of 100 lines", runs, [&] {
        ClientDataSet next;
        client.QueryData(QStringLiteral("select Max(f_djh) f_Djh from tb%1_ddzx_thszdzb ").arg(month), next);
        const QString number = ZeroPadNumber(10, true, next.asInteger(1, QStringLiteral("f_Djh")) + 1);
        QStringList batch{QStringLiteral(" insert into tb%1_ddzx_thszdzb  (f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb) values('%2','%3','001','系统管理员','0')")
                              .arg(month, today, number)};
        for (int line = 1; line <= 100; ++line)
            batch.append(QStringLiteral(" insert into tb%1_ddzx_thszdcb  (f_djh,f_dnxh,f_czlx,f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz,f_thrq) values('%2',%3,'0','0101','','','BENCH%3','','','','')")
                             .arg(month, number)
                             .arg(line));
        QString why;
        // Reports "ok", or the reason the batch failed.
        return client.ExecuteBatch(batch, &why) ? QStringLiteral("ok") : why;
    });
    // The two long statements run a fifth as often, at least once; the default of 5 runs gives 1.
    measure("bill search, returnable, all months", std::max(1, runs / 5), [&] { return rows(client, billSearch(first, today)); });
    // The browser statement reads all of tbddzx_thsp with its name joins, with no condition beyond
    // '1'='1'.
    measure("browser, returnable goods", std::max(1, runs / 5), [&] {
        return rows(client, QStringLiteral(
            "select * from (select * from (select '0' f_select, f_dcbm,ps.f_bmmc f_dcmc,  case thxx.f_bmlx when '1' then '具体' "
            "when '0' then '分类' when '2' then '所有' end f_bmlx,thxx.f_bmbm, case thxx.f_bmlx when '1' then bm.f_bmmc when "
            "'0' then bmfl.f_bmflmc else '' end f_bmmc  , thxx.f_spbm,sp.f_spmc ,f_qsrq,f_jsrq,f_bz  from tbddzx_thsp thxx  "
            "left join tbbmda ps on thxx.f_dcbm=ps.f_bmbm  left join tbbmda bm on bm.f_bmbm=thxx.f_bmbm  left join tbbmflda "
            "bmfl on thxx.f_bmbm=bmfl.f_bmflbm  left join tbspda sp on sp.f_spbm=thxx.f_spbm ) thd  where '1'='1' ) stemp "));
    });
    return 0;
}
