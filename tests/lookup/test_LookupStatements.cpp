// The statements of the department, department-class and goods lookups:
// the established SQL Server and DB2 texts blank for blank, quoting of typed
// text, and the statements of the other dialects.
#include "lookup/DbDialect.h"
#include "lookup/LookupLayout.h"
#include "lookup/LookupStatements.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The type filter handed to the department statements, which put it in parentheses ahead of the
// other conditions, giving "where (f_bmlx='00') and". It equals the filter DepartmentKindFor(5)
// yields, which DistributionCentreNameSearchExample relies on.
const QString kCentres = QStringLiteral("f_bmlx='00'");

// One expected statement. build is called with a LookupStatements made for dialect, and its result
// must equal expected character for character. Rows that call a static builder ignore that
// instance, so for them dialect only labels a failure.
struct StatementCase {
    const char *name;
    const char *dialect;
    std::function<QString(const LookupStatements &)> build;
    // Raw string literals keep every blank the builders produce, including doubled blanks and
    // trailing ones such as the blank after f_kzbz ='0' in the SQL Server department text.
    // EXPECT_EQ compares whole strings, so a single moved blank fails the row.
    const char *expected;
};

// Row limits differ per dialect. SQL Server puts Top 1000 or top 1 right after Select. DB2 appends
// fetch first ... row only at the end, or inside the joined subquery for the pack-barcode read.
// Some DB2 texts also add order by f_bmbm or list the goods columns in another order, so the two
// texts are more than one statement with its limit moved. The stock statement is identical for
// both dialects.
const StatementCase kEstablished[] = {
    {"department by name", "SQLSERVER",
     [](const LookupStatements &s) { return s.departmentByName(kCentres, "abc", "0"); }, R"SQL(Select Top 1000 * from tbbmda where (f_bmlx='00') and  f_bmmc Like '%abc%'  And f_kzbz ='0' )SQL"},
    {"department by name", "DB2",
     [](const LookupStatements &s) { return s.departmentByName(kCentres, "abc", "0"); }, R"SQL(Select * from tbbmda where (f_bmlx='00') and  f_bmmc Like '%abc%'   And f_kzbz ='0' order by f_bmbm fetch first 1000 row only)SQL"},
    {"department min level", "SQLSERVER",
     [](const LookupStatements &) { return LookupStatements::departmentMinLevel(kCentres, "abc", "0"); },
     R"SQL(Select min(f_jb) as m_jb from tbbmda where (f_bmlx='00') and f_bmbm Like 'abc%'  And f_kzbz ='0' )SQL"},
    {"department level", "DB2",
     [](const LookupStatements &) { return LookupStatements::departmentLevel(kCentres, 2, "abc", "0"); },
     R"SQL(Select * from tbbmda where (f_bmlx='00') and f_jb=2 and  f_bmbm Like 'abc%'   And f_kzbz ='0'  order by f_bmbm)SQL"},
    {"department entry", "SQLSERVER",
     [](const LookupStatements &) { return LookupStatements::departmentEntry("0101"); }, R"SQL(select f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_pszq from tbbmda where f_bmbm='0101' order by f_bmbm)SQL"},
    {"class by name", "SQLSERVER", [](const LookupStatements &s) { return s.departmentClassByName("abc"); },
     R"SQL(Select Top 1000 f_bmflbm,f_bmflmc,f_mj from tbbmflda where f_bmflmc Like '%abc%')SQL"},
    {"class by name", "DB2", [](const LookupStatements &s) { return s.departmentClassByName("abc"); },
     R"SQL(Select f_bmflbm,f_bmflmc,f_mj from tbbmflda where f_bmflmc Like '%abc%' fetch first 1000 row only)SQL"},
    {"class min level", "DB2", [](const LookupStatements &) { return LookupStatements::departmentClassMinLevel("abc"); },
     R"SQL(Select min(f_jb) as m_jb from tbbmflda where f_bmflbm Like 'abc%')SQL"},
    {"class level", "SQLSERVER",
     [](const LookupStatements &) { return LookupStatements::departmentClassLevel(2, "abc"); }, R"SQL(Select f_bmflbm,f_bmflmc,f_mj from tbbmflda where f_jb=2 and  f_bmflbm Like 'abc%')SQL"},
    {"class entry", "DB2", [](const LookupStatements &) { return LookupStatements::departmentClassEntry("0101"); },
     R"SQL(select f_bmflbm,f_bmflmc,f_jb,f_mj from tbbmflda where f_bmflbm='0101')SQL"},
    {"goods by name", "SQLSERVER", [](const LookupStatements &s) { return s.goodsByName("abc"); },
     R"SQL(Select distinct top 1000 f_spbm,f_spmc,f_phhs,f_zmqy,f_ggxh,f_mj,f_xsdj,' ' f_zmbm,' ' f_zmmc,' ' f_zmgg,' ' f_sptm  from tbspda where f_spmc Like '%abc%' order by f_spmc)SQL"},
    {"goods by name", "DB2", [](const LookupStatements &s) { return s.goodsByName("abc"); }, R"SQL(Select distinct f_spbm,f_spmc,f_phhs,f_zmqy,f_ggxh,f_mj,f_xsdj,' ' f_sptm,' ' f_zmbm,' ' f_zmmc,' ' f_zmgg from tbspda where f_spmc Like '%abc%' order by f_spmc fetch first 1000 row only)SQL"},
    {"goods min level", "SQLSERVER", [](const LookupStatements &) { return LookupStatements::goodsMinLevel("abc"); },
     R"SQL(Select min(f_jb) as m_jb from tbspda where f_spbm Like 'abc%')SQL"},
    {"goods level", "DB2", [](const LookupStatements &) { return LookupStatements::goodsLevel(2, "abc"); },
     R"SQL(Select distinct f_spbm,f_spmc,f_phhs,f_zmqy,f_sphh,f_ggxh,f_mj,f_xsdj from tbspda where f_jb=2 and f_spbm Like 'abc%' order by f_spbm)SQL"},
    {"goods with pack barcode", "SQLSERVER",
     [](const LookupStatements &s) { return s.goodsWithPackBarcode("0101001"); }, R"SQL(Select top 1 da.f_spbm,da.f_spmc,da.f_sphh,da.f_spcd,f_phhs,f_zmqy,da.f_ggxh,da.f_sl,da.f_xxsl,da.f_jldw,da.f_sccsbm,da.f_bzq,da.f_xsdj,da.f_hyj,da.f_zhjj,da.f_zdsj,da.f_zgkc,da.f_zdkc,da.f_jdrq,da.f_xskz,da.f_spfl,da.f_jb,da.f_mj,isnull(tm.f_sptm,'') f_sptm,isnull(tm.f_zmbm,'') f_zmbm,isnull(tm.f_zmmc,'') f_zmmc,isnull(tm.f_ggxh,'') f_zmgg,isnull(tm.f_sptm,'') f_sptm,isnull(tm.f_xh,0) f_xh,isnull(tm.f_jldw,'') f_jldw_,isnull(tm.f_dwbl,1) f_dwbl,isnull(da.f_xsdj,0) f_xsdj_ from tbspda da left join (Select Top 1 a.*,zm.f_zmmc,zm.f_ggxh f_zmgg from tbsptm a left join tbzmda zm  on a.f_zmbm=zm.f_zmbm and a.f_spbm=zm.f_spbm where a.f_spbm ='0101001' order by f_Dwbl desc ) tm on da.f_spbm=tm.f_spbm  where da.f_spbm ='0101001')SQL"},
    {"goods with pack barcode", "DB2", [](const LookupStatements &s) { return s.goodsWithPackBarcode("0101001"); },
     R"SQL(Select da.f_spbm,da.f_spmc,da.f_sphh,da.f_spcd,f_phhs,f_zmqy,isnull(tm.f_sptm,'') f_sptm,isnull(tm.f_zmbm,'') f_zmbm,isnull(tm.f_zmmc,'') f_zmmc,isnull(tm.f_ggxh,'') f_zmgg,da.f_ggxh,da.f_sl,da.f_xxsl,da.f_jldw,da.f_sccsbm,da.f_bzq,da.f_xsdj,da.f_hyj,da.f_zhjj,da.f_zdsj,da.f_zgkc,da.f_zdkc,da.f_jdrq,da.f_xskz,da.f_spfl,da.f_jb,da.f_mj,isnull(tm.f_sptm,'') f_sptm,isnull(tm.f_xh,0) f_xh,isnull(tm.f_jldw,'') f_jldw_,isnull(tm.f_dwbl,1) f_dwbl,isnull(da.f_xsdj,0) f_xsdj_ from tbspda da left join (Select a.*,zm.f_zmmc,zm.f_ggxh f_zmgg from tbsptm a left join tbzmda zm  on a.f_zmbm=zm.f_zmbm and a.f_spbm=zm.f_spbm where a.f_spbm ='0101001' order by f_Dwbl desc fetch first 1 rows only) tm on da.f_spbm=tm.f_spbm where da.f_spbm ='0101001' )SQL"},
    {"goods entry", "SQLSERVER", [](const LookupStatements &s) { return s.goodsEntry("0101001"); },
     R"SQL(Select top 1 da.f_spbm,da.f_spmc,da.f_sphh,da.f_spcd,f_phhs,f_zmqy,da.f_ggxh,da.f_sl,da.f_xxsl,da.f_jldw,da.f_sccsbm,da.f_bzq,da.f_xsdj,da.f_hyj,da.f_zhjj,da.f_zdsj,da.f_zgkc,da.f_zdkc,da.f_jdrq,da.f_xskz,da.f_spfl,da.f_mj,da.f_jb,isnull(tm.f_sptm,'') f_sptm,isnull(tm.f_xh,0) f_xh,isnull(tm.f_jldw,'') f_jldw_,isnull(tm.f_dwbl,1) f_dwbl,isnull(da.f_xsdj,0) f_xsdj_ from tbspda da left join tbsptm tm on (da.f_spbm=tm.f_spbm and tm.f_dwbl=1 and tm.f_sptm<>'')  where da.f_spbm ='0101001')SQL"},
    {"goods entry", "DB2", [](const LookupStatements &s) { return s.goodsEntry("0101001"); }, R"SQL(Select da.f_spbm,da.f_spmc,da.f_sphh,da.f_spcd,f_phhs,f_zmqy,da.f_ggxh,da.f_sl,da.f_xxsl,da.f_jldw,da.f_sccsbm,da.f_bzq,da.f_xsdj,da.f_hyj,da.f_zhjj,da.f_zdsj,da.f_zgkc,da.f_zdkc,da.f_jdrq,da.f_xskz,da.f_spfl,da.f_mj,da.f_jb,isnull(tm.f_sptm,'') f_sptm,isnull(tm.f_xh,0) f_xh,isnull(tm.f_jldw,'') f_jldw_,isnull(tm.f_dwbl,1) f_dwbl,isnull(da.f_xsdj,0) f_xsdj_ from tbspda da left join tbsptm tm on (da.f_spbm=tm.f_spbm and tm.f_dwbl=1 and tm.f_sptm<>'')  where da.f_spbm ='0101001' fetch first 1 row only)SQL"},
    {"goods stock", "SQLSERVER", [](const LookupStatements &s) { return s.goodsStock("200507", "0101001"); },
     R"SQL(Select isnull(sum(f_qcsl+f_jhsl+f_yrsl+f_brsl+f_sysl+f_pssl-f_xssl-f_ycsl-f_bcsl-f_shsl-f_phsl),0) f_sl from tb200507_ckslyhj where f_ckbm like '%' and f_spbm='0101001')SQL"},
    {"goods stock", "DB2", [](const LookupStatements &s) { return s.goodsStock("200507", "0101001"); },
     R"SQL(Select isnull(sum(f_qcsl+f_jhsl+f_yrsl+f_brsl+f_sysl+f_pssl-f_xssl-f_ycsl-f_bcsl-f_shsl-f_phsl),0) f_sl from tb200507_ckslyhj where f_ckbm like '%' and f_spbm='0101001')SQL"},
};

} // namespace

TEST(LookupStatements, EstablishedTextsForSqlServerAndDb2)
{
    // Every row builds its own LookupStatements, so one row's dialect cannot carry into the next.
    // The name and dialect streamed after EXPECT_EQ label the failing row.
    for (const StatementCase &c : kEstablished) {
        // fromName matches names exactly, in capitals (see PiecesPerDialect), so each row's
        // dialect must be written that way.
        const LookupStatements s(DbDialect::fromName(QString::fromLatin1(c.dialect)));
        // Both sides are compared as std::string so that a mismatch prints the two texts in full.
        EXPECT_EQ(c.build(s).toStdString(), std::string(c.expected)) << c.name << " / " << c.dialect;
    }
}

// Here the filter comes from the kind table rather than from kCentres. Kind 5's filter is
// f_bmlx='00', so the statement must equal the SQL Server department-by-name row of kEstablished.
TEST(LookupStatements, DistributionCentreNameSearchExample)
{
    // The entry form's distribution-centre name edit (kind 5) with the text abc.
    const LookupStatements s(DbDialect::fromName("SQLSERVER"));
    // DepartmentKindFor yields something that tests false for unknown kinds (22 and -1 in
    // DepartmentKinds). Kind 5 is known, so it is dereferenced without a check.
    const QString filter = DepartmentKindFor(5)->typeFilter;
    EXPECT_EQ(s.departmentByName(filter, "abc", "0"),
              QStringLiteral("Select Top 1000 * from tbbmda where (f_bmlx='00') and  f_bmmc Like '%abc%'  And f_kzbz ='0' "));
}

// With flag 0 the department texts end in "'  And f_kzbz ='0' ". A flag of only blanks, or a null
// QString, drops the And f_kzbz clause and leaves just the two blanks that came before it. A blank
// flag therefore acts like no flag at all.
TEST(LookupStatements, BlankControlFlagLeavesASingleBlank)
{
    const LookupStatements s(DbDialect::fromName("SQLSERVER"));
    EXPECT_EQ(LookupStatements::departmentMinLevel(kCentres, "01", "  "),
              QStringLiteral("Select min(f_jb) as m_jb from tbbmda where (f_bmlx='00') and f_bmbm Like '01%'  "));
    EXPECT_EQ(s.departmentByName(kCentres, "x", QString()),
              QStringLiteral("Select Top 1000 * from tbbmda where (f_bmlx='00') and  f_bmmc Like '%x%'  "));
}

// Quotes outside doubled pairs: a statement whose typed text is quoted
// properly has exactly as many as the same statement with plain text.
int structuralQuotes(QString sql)
{
    // Doubled quotes are removed first, so an escaped quote inside a literal and an empty literal
    // such as isnull(tm.f_sptm,'') drop out alike from both texts. Example: "Like '%x'' or
    // ''1''=''1%'" becomes "Like '%x or 1=1%'", which leaves 2 quotes, the same as "Like '%abc%'".
    sql.remove(QStringLiteral("''"));
    // The quotes left over are those that open or close literals in the statement itself.
    return int(sql.count(QLatin1Char('\'')));
}

// Every statement builder runs twice per dialect, once with plain text and once with the text in
// hostile. This shows that typed text stays inside its literal whatever it contains.
TEST(LookupStatements, TypedTextCannotChangeTheStatement)
{
    // Holds four single quotes. Any of them copied undoubled would open or close a literal and
    // change the count that structuralQuotes returns.
    const QString hostile = QStringLiteral("x' or '1'='1");
    // One builder per LookupStatements statement, identified by its position in failure messages.
    // The department-by-name builder passes t as both the name and the control flag, so the flag's
    // quoting is checked too. goodsStock gets a fixed month, because a month it rejects yields an
    // empty statement (see StockStatementRefusesAMalformedMonth).
    const QList<std::function<QString(const LookupStatements &, const QString &)>> builders = {
        [](const LookupStatements &s, const QString &t) { return s.departmentByName(kCentres, t, t); },
        [](const LookupStatements &, const QString &t) { return LookupStatements::departmentMinLevel(kCentres, t, "0"); },
        [](const LookupStatements &, const QString &t) { return LookupStatements::departmentLevel(kCentres, 1, t, "0"); },
        [](const LookupStatements &, const QString &t) { return LookupStatements::departmentEntry(t); },
        [](const LookupStatements &s, const QString &t) { return s.departmentClassByName(t); },
        [](const LookupStatements &, const QString &t) { return LookupStatements::departmentClassMinLevel(t); },
        [](const LookupStatements &, const QString &t) { return LookupStatements::departmentClassLevel(1, t); },
        [](const LookupStatements &, const QString &t) { return LookupStatements::departmentClassEntry(t); },
        [](const LookupStatements &s, const QString &t) { return s.goodsByName(t); },
        [](const LookupStatements &, const QString &t) { return LookupStatements::goodsMinLevel(t); },
        [](const LookupStatements &, const QString &t) { return LookupStatements::goodsLevel(1, t); },
        [](const LookupStatements &s, const QString &t) { return s.goodsWithPackBarcode(t); },
        [](const LookupStatements &s, const QString &t) { return s.goodsEntry(t); },
        [](const LookupStatements &s, const QString &t) { return s.goodsStock("200507", t); },
    };
    // The three further dialects are included because their statements are built differently, as
    // OtherDialectsUseTheirOwnLimitsAndNullReplacement shows.
    for (const char *dialect : {"SQLSERVER", "DB2", "ORACLE", "POSTGRESQL", "SQLITE"}) {
        const LookupStatements s(DbDialect::fromName(QString::fromLatin1(dialect)));
        for (int i = 0; i < builders.size(); ++i) {
            // The plain call fixes the quote count the statement has when nothing needs doubling.
            const QString plain = builders[i](s, QStringLiteral("abc"));
            const QString typed = builders[i](s, hostile);
            EXPECT_EQ(structuralQuotes(typed), structuralQuotes(plain)) << dialect << " builder " << i;
            // An equal count alone would also hold if the typed text were left out entirely.
            // Requiring the doubled form proves the text is present and that each of its quotes is
            // doubled.
            EXPECT_TRUE(typed.contains(QStringLiteral("x'' or ''1''=''1"))) << dialect << " builder " << i;
        }
    }
}

// The month is written into the table name, as in tb200507_ckslyhj, outside any literal, so
// doubling quotes cannot guard it. Instead goodsStock returns an empty string for a month it does
// not accept, as happens for the text with a semicolon and for an empty month.
TEST(LookupStatements, StockStatementRefusesAMalformedMonth)
{
    // SQLite is used so that the accepted case also shows coalesce in place of the isnull that the
    // SQL Server and DB2 texts use.
    const LookupStatements s(DbDialect::fromName("SQLITE"));
    EXPECT_TRUE(s.goodsStock("2005071; drop table tbspda", "1").isEmpty());
    EXPECT_TRUE(s.goodsStock("", "1").isEmpty());
    EXPECT_EQ(s.goodsStock("200507", "1"),
              QStringLiteral("Select coalesce(sum(f_qcsl+f_jhsl+f_yrsl+f_brsl+f_sysl+f_pssl-f_xssl-f_ycsl-f_bcsl-f_shsl-"
                             "f_phsl),0) f_sl from tb200507_ckslyhj where f_ckbm like '%' and f_spbm='1'"));
}

// The dialects beyond SQL Server and DB2 get statements of their own: the
// row limit and null replacement of their engine, never another's.
TEST(LookupStatements, OtherDialectsUseTheirOwnLimitsAndNullReplacement)
{
    // For each dialect: the exact suffix of a 1000-row limit and of a 1-row limit, and the opening
    // of the function that replaces null.
    struct Case {
        const char *dialect;
        const char *limit1000;
        const char *limit1;
        const char *nullFunction;
    } cases[] = {
        {"ORACLE", " fetch first 1000 rows only", " fetch first 1 rows only", "nvl("},
        {"POSTGRESQL", " limit 1000", " limit 1", "coalesce("},
        {"SQLITE", " limit 1000", " limit 1", "coalesce("},
    };
    for (const Case &c : cases) {
        const LookupStatements s(DbDialect::fromName(QString::fromLatin1(c.dialect)));
        const QString limit1000 = QString::fromLatin1(c.limit1000);
        // The name searches are the statements limited to 1000 rows. Each must end with this
        // dialect's limit and contain no top, in any letter case, so the SQL Server form never
        // appears.
        for (const QString &byName : {s.departmentByName(kCentres, "a", "0"), s.departmentClassByName("a"),
                                      s.goodsByName("a")}) {
            EXPECT_TRUE(byName.endsWith(limit1000)) << c.dialect << ": " << byName.toStdString();
            EXPECT_FALSE(byName.contains(QStringLiteral("top "), Qt::CaseInsensitive)) << c.dialect;
        }
        // The two statements that reread one goods row must carry the 1-row limit and the
        // dialect's null function, with no isnull. contains is used rather than endsWith because a
        // pack-barcode text can limit its joined subquery instead of the whole statement, as the
        // DB2 one does.
        for (const QString &reread : {s.goodsWithPackBarcode("1"), s.goodsEntry("1")}) {
            EXPECT_TRUE(reread.contains(QString::fromLatin1(c.limit1))) << c.dialect << ": " << reread.toStdString();
            EXPECT_TRUE(reread.contains(QString::fromLatin1(c.nullFunction))) << c.dialect;
            EXPECT_FALSE(reread.contains(QStringLiteral("isnull("))) << c.dialect;
        }
        // The null replacement in the stock sum also follows the dialect.
        EXPECT_TRUE(s.goodsStock("200507", "1").contains(QString::fromLatin1(c.nullFunction))) << c.dialect;
    }
    // Oracle stores an empty text as null: the barcode test must not compare with ''.
    EXPECT_TRUE(LookupStatements(DbDialect::fromName("ORACLE")).goodsEntry("1").contains("tm.f_sptm is not null"));
    // SQLite keeps the comparison with '' that the SQL Server and DB2 texts make.
    EXPECT_TRUE(LookupStatements(DbDialect::fromName("SQLITE")).goodsEntry("1").contains("tm.f_sptm<>''"));
}

// Checks each DbDialect piece for a count of 5 or a 3-character prefix of a. Among these cases
// topClause is non-empty for SQL Server alone and ends in a blank, so it can sit between Select
// and the columns. limitClause starts with a blank so it can be appended; DB2 says row, while
// Oracle and Standard say rows.
TEST(DbDialect, PiecesPerDialect)
{
    struct Case {
        const char *name;
        DbDialect::Kind kind;
        const char *top;
        const char *limit;
        const char *nullReplace;
        const char *left;
    } cases[] = {
        {"SQLSERVER", DbDialect::Kind::SqlServer, "top 5 ", "", "isnull(a,0)", "left(a,3)"},
        {"DB2", DbDialect::Kind::Db2, "", " fetch first 5 row only", "isnull(a,0)", "left(a,3)"},
        {"ORACLE", DbDialect::Kind::Oracle, "", " fetch first 5 rows only", "nvl(a,0)", "substr(a,1,3)"},
        {"POSTGRESQL", DbDialect::Kind::PostgreSql, "", " limit 5", "coalesce(a,0)", "left(a,3)"},
        {"SQLITE", DbDialect::Kind::Sqlite, "", " limit 5", "coalesce(a,0)", "substr(a,1,3)"},
        // Names are compared exactly, in capitals.
        {"sqlite", DbDialect::Kind::Standard, "", " fetch first 5 rows only", "coalesce(a,0)", "substr(a,1,3)"},
    };
    for (const Case &c : cases) {
        // A name that does not match exactly, such as lowercase sqlite, gives Kind::Standard with
        // fetch first ... rows only, coalesce and substr.
        const DbDialect d = DbDialect::fromName(QString::fromLatin1(c.name));
        EXPECT_EQ(d.kind(), c.kind) << c.name;
        // name() returns the text it was given even when the kind falls back to Standard, so the
        // lowercase row reads back as sqlite.
        EXPECT_EQ(d.name(), QString::fromLatin1(c.name));
        EXPECT_EQ(d.topClause(5), QString::fromLatin1(c.top)) << c.name;
        EXPECT_EQ(d.limitClause(5), QString::fromLatin1(c.limit)) << c.name;
        EXPECT_EQ(d.nullReplace("a", "0"), QString::fromLatin1(c.nullReplace)) << c.name;
        // left becomes substr(a,1,3) for Oracle, SQLite and Standard, and stays left(a,3) for the
        // others.
        EXPECT_EQ(d.left("a", 3), QString::fromLatin1(c.left)) << c.name;
    }
}

// Each listed kind has a code column and a name column. The name column is always 20 characters,
// and the list width is the code width plus 24: for example 16 + 24 = 40 for kinds 4 and 5, and 18
// + 24 = 42 for kind 15. Kinds 0, 3 and 21 join several f_bmlx values with or. The parentheses the
// statements put around the filter keep those or terms from binding with the and that follows.
TEST(LookupLayout, DepartmentKinds)
{
    struct Case {
        int kind;
        const char *codeCaption;
        int codeWidth;
        int listWidth;
        const char *filter;
    } cases[] = {
        {0, "部门编码", 12, 36,
         "f_bmlx='00' or f_bmlx='01' or f_bmlx='02' or f_bmlx='03' or f_bmlx='04' or f_bmlx='10' or f_bmlx='11' or "
         "f_bmlx='12'"},
        {3, "部门编码", 12, 36, "f_bmlx='01' or f_bmlx='02' or f_bmlx='03' or f_bmlx='04' or f_bmlx='10'"},
        {4, "配送中心编码", 16, 40, "f_bmlx='00'"},
        {5, "配送中心编码", 16, 40, "f_bmlx='00'"},
        {7, "连锁店编码", 14, 38, "f_bmlx='01'"},
        {8, "便利店编码", 14, 38, "f_bmlx='02'"},
        {11, "卖场编码", 12, 36, "f_bmlx='03'"},
        {12, "加盟店编码", 14, 38, "f_bmlx='04'"},
        {15, "分商场(部门)编码", 18, 42, "f_bmlx='10'"},
        {16, "柜组编码", 12, 36, "f_bmlx='11'"},
        {19, "仓库编码", 12, 36, "f_bmlx='12'"},
        {21, "柜组仓库编码", 16, 40, "f_bmlx='11' or f_bmlx='12'"},
    };
    for (const Case &c : cases) {
        const auto k = DepartmentKindFor(c.kind);
        // ASSERT ends this test at a missing kind before k is dereferenced below.
        ASSERT_TRUE(k) << c.kind;
        // ASSERT makes sure columns[1] is never read from a shorter list.
        ASSERT_EQ(k->layout.columns.size(), 2);
        EXPECT_EQ(k->layout.columns[0].caption, QString::fromUtf8(c.codeCaption)) << c.kind;
        EXPECT_EQ(k->layout.columns[0].widthChars, c.codeWidth) << c.kind;
        EXPECT_EQ(k->layout.columns[1].widthChars, 20) << c.kind;
        EXPECT_EQ(k->layout.widthChars, c.listWidth) << c.kind;
        EXPECT_EQ(k->typeFilter, QString::fromLatin1(c.filter)) << c.kind;
    }
    EXPECT_EQ(DepartmentKindFor(5)->layout.columns[1].caption, QStringLiteral("配送中心名称"));
    // Kinds outside the table yield nothing. 22 is also the unknown kind that
    // DepartmentFailuresShowTheirMessage expects to fail.
    EXPECT_FALSE(DepartmentKindFor(22));
    EXPECT_FALSE(DepartmentKindFor(-1));
}

// The plain goods list has 4 columns and is 74 characters wide. The stock variant adds a fifth
// column of 10 characters, giving 74 + 10 = 84.
TEST(LookupLayout, GoodsColumnsWithAndWithoutStock)
{
    const ListLayout plain = GoodsLayout(false);
    const ListLayout stock = GoodsLayout(true);
    EXPECT_EQ(plain.columns.size(), 4);
    EXPECT_EQ(plain.widthChars, 74);
    ASSERT_EQ(stock.columns.size(), 5);
    EXPECT_EQ(stock.widthChars, 84);
    EXPECT_EQ(stock.columns[4].caption, QStringLiteral("库存数量"));
    EXPECT_EQ(stock.columns[4].widthChars, 10);
    EXPECT_EQ(DepartmentClassLayout().widthChars, 40);
}

// PlaceInside keeps the requested point unless the list would run past the client area; then it
// moves the list back just enough. For (450, 390) with a 200×150 list in 500×400, x becomes 500 −
// 200 = 300 and y becomes 400 − 150 = 250. In a smaller panel the shift stops at 0: 120 − 200 =
// −80 and 100 − 150 = −50 both end up as 0.
TEST(LookupLayout, ListStaysInsideThePanel)
{
    const QSize list(200, 150);
    const QSize client(500, 400);
    EXPECT_EQ(PlaceInside({100, 50}, list, client), QPoint(100, 50));
    EXPECT_EQ(PlaceInside({300, 50}, list, client), QPoint(300, 50)); // ends exactly at the edge
    // One pixel past the edge: 301 + 200 = 501 > 500, so x is pulled back to 300.
    EXPECT_EQ(PlaceInside({301, 50}, list, client), QPoint(300, 50));
    EXPECT_EQ(PlaceInside({450, 390}, list, client), QPoint(300, 250));
    // A panel narrower than the list keeps the list's left part in view.
    EXPECT_EQ(PlaceInside({50, 10}, list, QSize(120, 100)), QPoint(0, 0));
}

// FormatAmount rounds to two decimals, so 3.456 gives 3.46. -0.001 rounds to zero and shows as
// 0.00 with no minus sign, while -5.5 keeps its sign as -5.50.
TEST(LookupLayout, AmountsShowTwoDecimals)
{
    EXPECT_EQ(FormatAmount(0), "0.00");
    EXPECT_EQ(FormatAmount(12), "12.00");
    EXPECT_EQ(FormatAmount(3.456), "3.46");
    EXPECT_EQ(FormatAmount(-0.001), "0.00");
    EXPECT_EQ(FormatAmount(-5.5), "-5.50");
}
