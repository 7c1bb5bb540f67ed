/*
 * Checks the code-to-caption maps and the SQL CASE text built from them. A fixture opens an
 * in-memory SQLite connection for each test. Its evaluate() wraps a CASE expression in a select
 * over a one-row derived table, so a real engine runs the generated SQL instead of it being
 * compared as text. A table of rows pairs each expression with a code and its expected caption or
 * NULL. Two plain tests then check CaseExpression's arm order and its refusal of unknown codes,
 * and the two-way CaptionOf/CodeOf lookups with their fallbacks.
 */
#include "common/ReturnCodes.h"
#include "common/SqlText.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace ReturnSchema;

// Runs `caseExpression` on one row whose column `column` (of the table
// `alias`) holds `code`, in an in-memory SQLite database, and gives back what
// the expression yields (a null QVariant for SQL NULL).
class CaseOnSqlite : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixed connection name lets TearDown remove exactly this connection, and ":memory:"
        // gives each test its own empty database.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("return_codes_case"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(m_db.open()) << qPrintable(m_db.lastError().text());
    }
    void TearDown() override
    {
        m_db.close();
        // The handle is reset before removeDatabase, because Qt expects no QSqlDatabase object to
        // still refer to a connection it removes.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("return_codes_case"));
    }

    QVariant evaluate(const QString &caseExpression, const QString &alias, const QString &column, const QString &code)
    {
        QSqlQuery query(m_db);
        // The derived table names its single column and alias exactly as the CASE refers to them.
        // For example, cb.f_czlx in the operation case resolves against (select <quoted code> as
        // f_czlx) cb.
        const QString sql = QStringLiteral("select %1 from (select %2 as %3) %4")
                                .arg(caseExpression, SqlQuote(code), column, alias);
        // A failed exec or an empty result yields a null QVariant, which a row expecting NULL
        // would accept, so ADD_FAILURE keeps such a case from passing silently.
        if (!query.exec(sql) || !query.next()) {
            ADD_FAILURE() << qPrintable(sql) << ": " << qPrintable(query.lastError().text());
            return {};
        }
        return query.value(0);
    }

    QSqlDatabase m_db;
};

// The CASE columns as the query statements build them.
QString operationCase()
{
    return CaseExpression(QStringLiteral("cb.f_czlx"), kOperations);
}

QString billKindCase()
{
    return CaseExpression(QStringLiteral("zb.f_thlb"), kBillKinds,
                          {kKindReturnable, kKindReturnDate, kKindNonReturnable});
}

QString departmentTypeCase()
{
    return DepartmentTypeCase(QStringLiteral("thxx.f_bmlx"));
}

struct CaseRow {
    QString (*expression)();
    const char *alias;
    const char *column;
    const char *code;
    const char *caption; // nullptr: the expression yields NULL, as the old texts did
};

// Each expression is tried with its known codes and with codes that must fall through to NULL.
// These are an out-of-range code, the empty text, " 1" with a leading space (so matching is by
// exact text, not by number), a negative code and a caption given in place of a code.
const CaseRow kCaseRows[] = {
    {operationCase, "cb", "f_czlx", "0", "增加"},
    {operationCase, "cb", "f_czlx", "1", "修改"},
    {operationCase, "cb", "f_czlx", "2", "删除"},
    {operationCase, "cb", "f_czlx", "3", nullptr},
    {operationCase, "cb", "f_czlx", "", nullptr},
    {billKindCase, "zb", "f_thlb", "0", "非退货商品"},
    {billKindCase, "zb", "f_thlb", "1", "退货商品"},
    {billKindCase, "zb", "f_thlb", "2", "退货日期"},
    {billKindCase, "zb", "f_thlb", " 1", nullptr},
    {departmentTypeCase, "thxx", "f_bmlx", "0", "分类"},
    {departmentTypeCase, "thxx", "f_bmlx", "1", "具体"},
    {departmentTypeCase, "thxx", "f_bmlx", "2", "所有"},
    {departmentTypeCase, "thxx", "f_bmlx", "-1", nullptr},
    {departmentTypeCase, "thxx", "f_bmlx", "具体", nullptr},
};

} // namespace

TEST_F(CaseOnSqlite, EachCodeGivesItsCaptionAndAnUnknownCodeGivesNull)
{
    for (const CaseRow &row : kCaseRows) {
        // All rows run inside one test, so the trace tags each failure with its column and code.
        SCOPED_TRACE(std::string(row.column) + " = '" + row.code + "'");
        const QVariant value = evaluate(row.expression(), QLatin1String(row.alias), QLatin1String(row.column),
                                        QString::fromUtf8(row.code));
        if (row.caption)
            EXPECT_EQ(value.toString(), QString::fromUtf8(row.caption));
        else
            EXPECT_TRUE(value.isNull()) << qPrintable(value.toString());
    }
}

// The arms in the order given; a code the map lacks is refused, not written.
TEST(ReturnCodes, CaseExpressionKeepsTheArmOrderAndRefusesUnknownCodes)
{
    // The arms follow the list passed, not the map's order. kDeptAll comes first, so its '2' arm
    // precedes the '0' arm.
    EXPECT_EQ(CaseExpression(QStringLiteral("c"), kDepartmentTypes, {kDeptAll, kDeptClass}),
              QStringLiteral("case c when '2' then '所有' when '0' then '分类' end"));
    EXPECT_THROW(CaseExpression(QStringLiteral("c"), kOperations, {"9"}), std::invalid_argument);
}

// Every map goes both ways, with its own fallbacks for a text it lacks.
TEST(ReturnCodes, CaptionsAndCodesConvertBothWays)
{
    // Wrapping the three maps as CodeMap lets one loop walk them all. Every entry must survive
    // both a code-to-caption and a caption-to-code lookup.
    for (CodeMap map : {CodeMap(kOperations), CodeMap(kDepartmentTypes), CodeMap(kBillKinds)}) {
        for (const CodeCaption &entry : map) {
            const QString caption = CaptionOf(map, QLatin1String(entry.code));
            EXPECT_EQ(caption, QString::fromUtf8(entry.caption));
            EXPECT_EQ(CodeOf(map, caption), QLatin1String(entry.code));
        }
        // With no match, CaptionOf returns the fallback it is given. CodeOf also returns its
        // fallback, or an empty string when none is given.
        EXPECT_EQ(CaptionOf(map, QStringLiteral("9"), QStringLiteral("?")), QStringLiteral("?"));
        EXPECT_EQ(CodeOf(map, QStringLiteral("无此项"), QStringLiteral("-1")), QStringLiteral("-1"));
        EXPECT_TRUE(CodeOf(map, QStringLiteral("无此项")).isEmpty());
    }
    // BillKindCaption takes an integer code: 1 gives the same caption as the code "1", and codes
    // outside the map such as 3 or -1 give empty text.
    EXPECT_EQ(BillKindCaption(1), QStringLiteral("退货商品"));
    EXPECT_TRUE(BillKindCaption(3).isEmpty());
    EXPECT_TRUE(BillKindCaption(-1).isEmpty());
}
