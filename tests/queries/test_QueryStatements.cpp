// The statements of the bill search and the settings browser, character for
// character, the month union, and the checks of the search's date range.
#include "queries/QueryKinds.h"
#include "queries/QueryStatements.h"

#include <gtest/gtest.h>

using namespace SettingsQuery;

namespace {

// Every bill search kind starts with this select list, which turns the operation code and the
// return category code into display text through two case expressions.
const QString kHead = QStringLiteral(
    " select zb.f_djh,cb.f_dnxh,zb.f_zdrbm,zb.f_zdrmc,zb.f_zdrq,cb.f_dcbm,ps.f_bmmc f_dcmc, case cb.f_czlx when '0' then "
    "'增加' when '1' then '修改' when '2' then '删除' end f_czlx, case zb.f_thlb when '1' then '退货商品' when '2' then "
    "'退货日期' when '0' then '非退货商品' end f_thlb,");
// The detail table cb joins its header zb on f_djh and tbbmda for the distribution centre's name.
// The tb000000 prefix is a month placeholder: BillSearchFinal replaces it with each yyyymm of the
// range.
const QString kFrom = QStringLiteral(
    " from tb000000_ddzx_thszdcb cb left join tb000000_ddzx_thszdzb zb on cb.f_djh=zb.f_djh  left join tbbmda ps on "
    "cb.f_dcbm=ps.f_bmbm ");

// Builds the fixed date range and the kind filter. Its text ends on the quoted kind, with no
// trailing space, so the department clauses of kinds 1 and 2 must begin with "and" directly. One
// stray space anywhere fails the exact comparison.
QString where(const char *kind)
{
    return QStringLiteral(" where zb.f_zdrq>='20051201' and zb.f_zdrq<='20060210'  and zb.f_thlb='%1'")
        .arg(QLatin1String(kind));
}

// name becomes the test's suffix through the lambda at the end of the instantiation. actual is
// built by the code under test when the suite is instantiated.
struct StatementCase {
    const char *name;
    QString actual;
    QString expected;
};

class Statements : public ::testing::TestWithParam<StatementCase> {};

TEST_P(Statements, AreWrittenExactly)
{
    // The comparison is exact: whitespace, double spaces and trailing blanks all count.
    EXPECT_EQ(GetParam().actual, GetParam().expected);
}

// The department columns for rows whose f_bmlx is '1' or '2', which take their name from tbbmda
// through bm.
const QString kDept1 = QStringLiteral(
    "case cb.f_bmlx when '1' then '具体' when '0' then '分类' when '2' then '所有' end f_bmlx,cb.f_bmbm,bm.f_bmmc ,");
// The same columns for f_bmlx '0', whose name is the category table's f_bmflmc aliased to f_bmmc.
// The alias keeps both halves of the union column-compatible.
const QString kDept0 = QStringLiteral(
    "case cb.f_bmlx when '1' then '具体' when '0' then '分类' when '2' then '所有' end f_bmlx,cb.f_bmbm,bm.f_bmflmc "
    "f_bmmc ,");
// The browser uses one statement joining both name tables and picks the name by case on f_bmlx,
// giving '' for '2', instead of the search's two-half union.
const QString kBrowserDept = QStringLiteral(
    " case thxx.f_bmlx when '1' then '具体' when '0' then '分类' when '2' then '所有' end f_bmlx,thxx.f_bmbm, case "
    "thxx.f_bmlx when '1' then bm.f_bmmc when '0' then bmfl.f_bmflmc else '' end f_bmmc  ");

// Kind 0 has no department columns, kind 1 adds dates and a note, and kind 2 adds f_thrq. Kinds 1
// and 2 union an f_bmlx '1'/'2' half with an f_bmlx '0' half. A whitespace-only condition such as
// "  " adds no "and" clause, while a real one is parenthesised. BrowserFinal wraps the text as
// stemp without any ordering.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, Statements,
    ::testing::Values(
        StatementCase{"search0", BillSearchBase(0, "20051201", "20060210"),
                      kHead + " cb.f_spbm,sp.f_spmc " + kFrom + " left join tbspda sp on cb.f_spbm=sp.f_spbm "
                          + where("0")},
        StatementCase{"search1", BillSearchBase(1, "20051201", "20060210"),
                      kHead + kDept1 + "cb.f_spbm,sp.f_spmc,cb.f_qsrq,cb.f_jsrq,cb.f_bz" + kFrom
                          + " left join tbbmda bm on cb.f_bmbm=bm.f_bmbm  left join tbspda sp on cb.f_spbm=sp.f_spbm "
                          + where("1") + "and (cb.f_bmlx='1' or cb.f_bmlx='2') union " + kHead + kDept0
                          + "cb.f_spbm,sp.f_spmc,cb.f_qsrq,cb.f_jsrq,cb.f_bz" + kFrom
                          + " left join tbbmflda bm on cb.f_bmbm=bm.f_bmflbm  left join tbspda sp on "
                            "cb.f_spbm=sp.f_spbm "
                          + where("1") + " and cb.f_bmlx='0' "},
        StatementCase{"search2", BillSearchBase(2, "20051201", "20060210"),
                      kHead + kDept1 + "cb.f_thrq" + kFrom + " left join tbbmda bm on cb.f_bmbm=bm.f_bmbm " + where("2")
                          + "and (cb.f_bmlx='1' or cb.f_bmlx='2') union " + kHead + kDept0 + "cb.f_thrq" + kFrom
                          + " left join tbbmflda bm on cb.f_bmbm=bm.f_bmflbm " + where("2") + " and cb.f_bmlx='0' "},
        StatementCase{"browser0", BrowserBase(0),
                      "select '0' f_select,f_dcbm,ps.f_bmmc f_dcmc, thxx.f_spbm,sp.f_spmc  from tbddzx_nothsp thxx "
                      "left join tbbmda ps on thxx.f_dcbm=ps.f_bmbm left join tbspda sp on sp.f_spbm=thxx.f_spbm "},
        StatementCase{"browser1", BrowserBase(1),
                      "select '0' f_select, f_dcbm,ps.f_bmmc f_dcmc, " + kBrowserDept
                          + ", thxx.f_spbm,sp.f_spmc ,f_qsrq,f_jsrq,f_bz  from tbddzx_thsp thxx  left join tbbmda ps on "
                            "thxx.f_dcbm=ps.f_bmbm  left join tbbmda bm on bm.f_bmbm=thxx.f_bmbm  left join tbbmflda "
                            "bmfl on thxx.f_bmbm=bmfl.f_bmflbm  left join tbspda sp on sp.f_spbm=thxx.f_spbm "},
        StatementCase{"browser2", BrowserBase(2),
                      "select '0' f_select, f_dcbm,ps.f_bmmc f_dcmc, " + kBrowserDept
                          + ",f_thrq  from tbddzx_thrq thxx left join tbbmda ps on thxx.f_dcbm=ps.f_bmbm left join "
                            "tbbmflda bmfl on thxx.f_bmbm=bmfl.f_bmflbm left join tbbmda bm on bm.f_bmbm=thxx.f_bmbm "},
        StatementCase{"wrapNoCondition", WrapWithCondition("S", "  "), "select * from (S) thd  where '1'='1' "},
        StatementCase{"wrapCondition", WrapWithCondition("S", "f_dcbm='001'"),
                      "select * from (S) thd  where '1'='1' and (f_dcbm='001')"},
        StatementCase{"browserFinal", BrowserFinal(WrapWithCondition("S", "")),
                      "select * from (select * from (S) thd  where '1'='1' ) stemp "}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BillSearchFinal, RepeatsTheStatementOverEveryMonthOfTheRange)
{
    // Only the tb000000 prefix is expected to change; the rest of the text is copied for each
    // month.
    const QString wrapped = QStringLiteral("select * from tb000000_x where '1'='1' ");
    // The range from 20051201 to 20060210 crosses a year end: 200512, 200601 and 200602 give three
    // copies joined by two " Union All ". The result is wrapped as stemp and ordered by date, bill
    // number and line.
    EXPECT_EQ(BillSearchFinal(wrapped, "20051201", "20060210"),
              "select * from (select * from tb200512_x where '1'='1'  Union All select * from tb200601_x where '1'='1' "
              " Union All select * from tb200602_x where '1'='1' ) stemp order by f_zdrq,f_djh,f_dnxh ");
    // Begin and end in the same month give a single copy with no " Union All ".
    EXPECT_EQ(BillSearchFinal(wrapped, "20050701", "20050706"),
              "select * from (select * from tb200507_x where '1'='1' ) stemp order by f_zdrq,f_djh,f_dnxh ");
}

// SQLITE and POSTGRESQL read the months' lines first and join the names
// once, under the condition; the other dialects keep the established text.
TEST(BillSearchStatements, OurDialectsReadTheMonthsLinesFirst)
{
    struct DialectCase {
        const char *dialect;
        SearchShape shape;
    };
    // The dialect name is matched exactly. Lower-case "sqlite" and the empty name fall back to
    // Established; only "SQLITE" and "POSTGRESQL" map to Indexed.
    for (const DialectCase &c : {DialectCase{"SQLSERVER", SearchShape::Established},
                                 DialectCase{"DB2", SearchShape::Established},
                                 DialectCase{"ORACLE", SearchShape::Established},
                                 DialectCase{"sqlite", SearchShape::Established},
                                 DialectCase{"", SearchShape::Established},
                                 DialectCase{"SQLITE", SearchShape::Indexed},
                                 DialectCase{"POSTGRESQL", SearchShape::Indexed}})
        EXPECT_EQ(SearchShapeFor(c.dialect), c.shape) << c.dialect;
    const QString condition = QStringLiteral("f_spbm='10010001'");
    for (int kind = 0; kind < kKindCount; ++kind) {
        // For every kind, the established shape must equal the three-step pipeline of base,
        // condition wrapper and month union, so the two paths cannot drift apart.
        EXPECT_EQ(BillSearchStatement(kind, "20051201", "20060210", condition, SearchShape::Established),
                  BillSearchFinal(WrapWithCondition(BillSearchBase(kind, "20051201", "20060210"), condition),
                                  "20051201", "20060210"))
            << kind;
        // Over three months the indexed text reads each month's detail table once and unions them.
        // It applies the condition and the name join only once, and never splits kinds 1 and 2
        // with a lower-case "union " (count and contains are case-sensitive here).
        const QString indexed = BillSearchStatement(kind, "20051201", "20060210", condition, SearchShape::Indexed);
        EXPECT_EQ(indexed.count(QStringLiteral(" Union All ")), 2) << kind;
        EXPECT_EQ(indexed.count(QStringLiteral("_ddzx_thszdcb cb")), 3) << kind;
        EXPECT_EQ(indexed.count(condition), 1) << kind;
        EXPECT_EQ(indexed.count(QStringLiteral("left join tbbmda ps")), 1) << kind;
        EXPECT_FALSE(indexed.contains(QStringLiteral("union "))) << kind;
    }
    // One month's raw lines: codes only, no names. The date range, the kind and f_bmlx in
    // ('0','1','2') are filtered inside each month, and %1 is the month.
    const QString monthLines = QStringLiteral(
        " select zb.f_djh,cb.f_dnxh,zb.f_zdrbm,zb.f_zdrmc,zb.f_zdrq,cb.f_dcbm,cb.f_czlx,zb.f_thlb,cb.f_bmlx,cb.f_bmbm,"
        "cb.f_spbm,cb.f_qsrq,cb.f_jsrq,cb.f_bz from tb%1_ddzx_thszdcb cb left join tb%1_ddzx_thszdzb zb on "
        "cb.f_djh=zb.f_djh  where zb.f_zdrq>='20051201' and zb.f_zdrq<='20060110'  and zb.f_thlb='1' and cb.f_bmlx in "
        "('0','1','2') ");
    // From 20051201 to 20060110 gives two months and one " Union All ". The union is aliased cb,
    // so the outer select can read cb.f_zdrq and others. That select turns codes into labels,
    // chooses the category name when f_bmlx is '0', and joins the name tables once before the
    // condition and ordering wrappers.
    EXPECT_EQ(BillSearchStatement(1, "20051201", "20060110", condition, SearchShape::Indexed),
              "select * from (select * from ( select cb.f_djh,cb.f_dnxh,cb.f_zdrbm,cb.f_zdrmc,cb.f_zdrq,cb.f_dcbm,"
              "ps.f_bmmc f_dcmc, case cb.f_czlx when '0' then '增加' when '1' then '修改' when '2' then '删除' end "
              "f_czlx, case cb.f_thlb when '1' then '退货商品' when '2' then '退货日期' when '0' then '非退货商品' end "
              "f_thlb,case cb.f_bmlx when '1' then '具体' when '0' then '分类' when '2' then '所有' end f_bmlx,"
              "cb.f_bmbm,case cb.f_bmlx when '0' then bmfl.f_bmflmc else bm.f_bmmc end f_bmmc ,cb.f_spbm,sp.f_spmc,"
              "cb.f_qsrq,cb.f_jsrq,cb.f_bz from ("
                  + monthLines.arg("200512") + " Union All " + monthLines.arg("200601")
                  + ") cb  left join tbbmda ps on cb.f_dcbm=ps.f_bmbm  left join tbbmda bm on cb.f_bmbm=bm.f_bmbm  "
                    "left join tbbmflda bmfl on cb.f_bmbm=bmfl.f_bmflbm  left join tbspda sp on cb.f_spbm=sp.f_spbm ) "
                    "thd  where '1'='1' and (f_spbm='10010001')) stemp order by f_zdrq,f_djh,f_dnxh ");
    // The indexed path checks the date and the kind just as the base statement does.
    EXPECT_THROW(BillSearchStatement(1, "2005'--01", "20050706", "", SearchShape::Indexed), StatementError);
    EXPECT_THROW(BillSearchStatement(3, "20050701", "20050706", "", SearchShape::Indexed), StatementError);
}

TEST(BillSearchStatements, RefuseWhatIsNoDateOrKind)
{
    // A date reaches the statement only as a real day written YYYYMMDD.
    EXPECT_THROW(BillSearchBase(1, "2005'--01", "20050706"), StatementError);
    // All digits but no real day (February 30), so it is refused as well.
    EXPECT_THROW(BillSearchBase(1, "20050230", "20050706"), StatementError);
    // Kind 3 is refused, as is a negative browser kind.
    EXPECT_THROW(BillSearchBase(3, "20050701", "20050706"), StatementError);
    EXPECT_THROW(BrowserBase(-1), StatementError);
    // A seven-digit end date is refused by BillSearchFinal too, so each entry point checks its
    // dates itself.
    EXPECT_THROW(BillSearchFinal("x", "20050701", "2005070"), StatementError);
}

struct RangeCase {
    const char *begin;
    const char *end;
    const char *message; // empty: accepted
    const char *caption;
};

class SearchRange : public ::testing::TestWithParam<RangeCase> {};

// Every case uses the same go-live month 200506 and today 20050706.
TEST_P(SearchRange, IsCheckedAgainstGoLiveMonthAndToday)
{
    const RangeCase &c = GetParam();
    const auto problem = CheckBillSearchRange(c.begin, c.end, "200506", "20050706");
    // An empty message marks a range that must be accepted.
    if (QString::fromUtf8(c.message).isEmpty()) {
        // The streamed message is built only when the expectation fails, that is, only when a
        // problem exists.
        EXPECT_FALSE(problem.has_value()) << problem->message.toStdString();
        return;
    }
    // ASSERT stops the test before problem is dereferenced when no problem came back.
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->message, QString::fromUtf8(c.message));
    EXPECT_EQ(problem->caption, QString::fromUtf8(c.caption));
}

// 20050531 lies one day before the go-live month and 20050707 one day after today. A begin date
// later than the end date gets its own warning. An empty begin date gives the "错误" caption instead
// of "警告".
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchRange,
    ::testing::Values(RangeCase{"20050601", "20050706", "", ""}, // go-live month and today are inside
                      RangeCase{"20050531", "20050706", "起始的制单年月不能小于启用年月!", "警告"},
                      RangeCase{"20050601", "20050707", "结束制单日期不能大于当前日期!", "警告"},
                      RangeCase{"20050705", "20050704", "起始制单日期不能大于结束制单日期!", "警告"},
                      RangeCase{"", "20050704", "录入的数据有误!", "错误"}));

TEST(QueryKinds, FieldsFollowTheKind)
{
    // Lists field names in order, marking with "*" each field that has no column (f_dnxh in every
    // search kind).
    const auto names = [](Form form, int kind) {
        QStringList list;
        for (const ResultField &f : Fields(form, kind))
            list << f.def.name + (f.hasColumn ? "" : "*");
        return list.join(',');
    };
    EXPECT_EQ(names(Form::BillSearch, 0), "f_djh,f_dnxh*,f_zdrq,f_czlx,f_dcbm,f_dcmc,f_zdrbm,f_zdrmc,f_spbm,f_spmc");
    EXPECT_EQ(names(Form::BillSearch, 1), "f_djh,f_dnxh*,f_zdrq,f_czlx,f_dcbm,f_dcmc,f_zdrbm,f_zdrmc,f_bmlx,f_bmbm,"
                                          "f_bmmc,f_spbm,f_spmc,f_qsrq,f_jsrq,f_bz");
    EXPECT_EQ(names(Form::BillSearch, 2),
              "f_djh,f_dnxh*,f_zdrq,f_czlx,f_dcbm,f_dcmc,f_zdrbm,f_zdrmc,f_bmlx,f_bmbm,f_bmmc,f_thrq");
    EXPECT_EQ(names(Form::Browser, 0), "f_dcbm,f_dcmc,f_spbm,f_spmc");
    EXPECT_EQ(names(Form::Browser, 2), "f_dcbm,f_dcmc,f_bmlx,f_bmbm,f_bmmc,f_thrq");
    // A kind beyond the browser's kinds yields an empty field list rather than an error.
    EXPECT_TRUE(Fields(Form::Browser, 3).isEmpty());
    // f_dnxh is the one field checked for its type: it is typed Integer.
    EXPECT_EQ(Fields(Form::BillSearch, 1).at(1).def.type, FieldType::Integer);
    EXPECT_EQ(Title(Form::BillSearch, 2), "设置单(退货日期)明细查询");
    EXPECT_EQ(Title(Form::Browser, 1), "退货商品查询");
}

} // namespace
