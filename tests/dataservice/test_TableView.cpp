/*
 * Tests TableView, which shows a ResultTable's rows through an optional filter and a named index,
 * and the sortRows function that orders rows by a list of keys. A view maps 1-based record numbers
 * to 0-based table rows. addIndex only declares an index, and the order changes once
 * setCurrentIndex selects it. A filter text is checked when it is set but applies only after
 * setFiltered(true). The checks cover null placement, case folding, ties, what survives setTable,
 * and that bad filters or index definitions throw FilterError or IndexError while what is shown
 * stays the same.
 */
#include "dataservice/RowSorter.h"
#include "dataservice/TableView.h"

#include <gtest/gtest.h>

namespace {

// Four columns, one for each kind of value. The rows below mix letter case, repeat keys, and leave
// one row null except for its name, so ties, case folding and null placement each decide some
// order.
const QList<FieldDef> kViewFields{
    {QStringLiteral("f_code"), FieldType::Text, 4},
    {QStringLiteral("f_name"), FieldType::Text, 20},
    {QStringLiteral("f_qty"), FieldType::Integer, 0},
    {QStringLiteral("f_price"), FieldType::Float, 0},
};

ResultTablePtr fruitTable()
{
    // Every expected order below uses these 0-based rows: 0 b/apple, 1 A/Banana, 2 a/cherry, 3
    // null/date, 4 B/apple, 5 a/Apple.
    return ResultTable::fromRows(kViewFields, {
        {QStringLiteral("b"), QStringLiteral("apple"), 2, 2.5},
        {QStringLiteral("A"), QStringLiteral("Banana"), 1, -1.0},
        {QStringLiteral("a"), QStringLiteral("cherry"), 2, 10.0},
        {QVariant(), QStringLiteral("date"), QVariant(), QVariant()},
        {QStringLiteral("B"), QStringLiteral("apple"), 3, 2.5},
        {QStringLiteral("a"), QStringLiteral("Apple"), 1, 0.0},
    });
}

// Lists the table row behind each record number from 1 to recordCount, so "3,1,2" means record 1
// shows table row 3. Every expected order is written in this form.
std::string shownRows(const TableView &view)
{
    QStringList rows;
    for (int recNo = 1; recNo <= view.recordCount(); ++recNo)
        rows << QString::number(view.rowAt(recNo));
    return rows.join(u',').toStdString();
}

// One parameter: a semicolon list of index fields, the subset of them sorted descending, whether
// text compares without case, and the expected shownRows text.
struct IndexCase {
    const char *fields;
    const char *descending;
    bool caseInsensitive;
    const char *rows;
};

// Lets gtest name a failing case by its fields and flags, not by the raw bytes of the struct.
void PrintTo(const IndexCase &c, std::ostream *os)
{
    *os << c.fields << " desc[" << c.descending << "] ci=" << c.caseInsensitive;
}

class ViewIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(ViewIndex, OrdersTheRows)
{
    const IndexCase c = GetParam();
    TableView view(fruitTable());
    // The index takes effect only once the next line makes it current.
    view.addIndex(QStringLiteral("customindex"), QString::fromUtf8(c.fields), QString::fromUtf8(c.descending),
                  c.caseInsensitive);
    view.setCurrentIndex(QStringLiteral("customindex"));
    EXPECT_EQ(shownRows(view), c.rows);
}

// For case-insensitive f_code, null row 3 comes first, then A, a, a as rows 1,2,5 in table order,
// then b, B as 0,4. Case-sensitive, uppercase A and B sort before lowercase a and b, giving
// 3,1,4,2,5,0. Field names also ignore spaces and case, so " F_QTY ; f_NAME " gives the same order
// as f_qty;f_name.
INSTANTIATE_TEST_SUITE_P(Indexes, ViewIndex, ::testing::Values(
    // nulls first, equal keys keep table order
    IndexCase{"f_code", "", true, "3,1,2,5,0,4"},
    IndexCase{"f_code", "", false, "3,1,4,2,5,0"},
    // descending: the null, as the lowest value, comes last
    IndexCase{"f_code", "f_code", true, "0,4,1,2,5,3"},
    IndexCase{"f_qty;f_name", "f_qty", true, "4,0,2,5,1,3"},
    IndexCase{" F_QTY ; f_NAME ", "f_Qty", true, "4,0,2,5,1,3"},
    IndexCase{"f_name;f_code", "", true, "5,0,4,1,2,3"},
    IndexCase{"f_name;f_code", "f_code", true, "0,4,5,1,2,3"},
    IndexCase{"f_name", "", false, "5,1,0,4,2,3"},
    IndexCase{"f_price", "", false, "3,1,5,0,4,2"},
    IndexCase{"f_price;f_code", "f_price;f_code", false, "2,0,4,5,1,3"}));

TEST(RowSorter, ManyKeysGiveTheSameOrderAsFew)
{
    // Thirty keys do not fit one packed 64-bit key; the fallback must agree.
    const ResultTablePtr table = fruitTable();
    // The expected order 4,0,2,5,1,3 is the one the f_qty;f_name index with f_qty descending gives
    // in the cases above.
    const std::vector<SortKey> few{{2, true, false}, {1, false, true}, {0, true, true}};
    std::vector<SortKey> many;
    // Ten copies of the same three keys add no new information, so the order must not change.
    for (int i = 0; i < 10; ++i)
        many.insert(many.end(), few.begin(), few.end());
    EXPECT_EQ(sortRows(*table, few), sortRows(*table, many));
    EXPECT_EQ(sortRows(*table, few), (std::vector<int>{4, 0, 2, 5, 1, 3}));
}

TEST(RowSorter, LargeIntegersKeepTheirExactOrder)
{
    // Neighbours that are equal as doubles must still sort apart.
    const qint64 big = (qint64(1) << 60);
    const ResultTablePtr table = ResultTable::fromRows({{QStringLiteral("n"), FieldType::Integer, 0}},
                                                       {{big + 1}, {big}, {big + 2}, {-big}});
    EXPECT_EQ(sortRows(*table, {{0, false, false}}), (std::vector<int>{3, 1, 0, 2}));
}

class TableViewTest : public ::testing::Test {
protected:
    // Each test starts with a freshly built fruitTable in table order, with no filter and no
    // index.
    TableView view{fruitTable()};
};

TEST_F(TableViewTest, NaturalOrderAndRecordNumbersFromOne)
{
    // Record numbers run from 1 to recordCount. Record 0 and anything past the end map to row -1.
    EXPECT_EQ(view.recordCount(), 6);
    EXPECT_EQ(view.rowAt(1), 0);
    EXPECT_EQ(view.rowAt(6), 5);
    EXPECT_EQ(view.rowAt(0), -1);
    EXPECT_EQ(view.rowAt(7), -1);
}

TEST_F(TableViewTest, FilterAndIndexWorkTogether)
{
    view.addIndex(QStringLiteral("byQty"), QStringLiteral("f_qty;f_name"), QStringLiteral("f_qty"), true);
    // Index names match without regard to case.
    view.setCurrentIndex(QStringLiteral("BYQTY"));
    view.setFilterText(QStringLiteral("( f_qty >= 2 )"));
    EXPECT_EQ(shownRows(view), "4,0,2,5,1,3"); // not filtered yet
    view.setFiltered(true);
    EXPECT_EQ(shownRows(view), "4,0,2");
    view.setFiltered(false);
    EXPECT_EQ(shownRows(view), "4,0,2,5,1,3");
    // An empty name drops the index but keeps the filter, so the f_qty >= 2 rows return in table
    // order.
    view.setCurrentIndex(QString());
    view.setFiltered(true);
    EXPECT_EQ(shownRows(view), "0,2,4");
    EXPECT_EQ(view.currentIndex(), QString());
}

TEST_F(TableViewTest, EmptyFilterSwitchedOnShowsEveryRow)
{
    // An empty filter text that is switched on hides nothing.
    view.setFilterText(QString());
    view.setFiltered(true);
    EXPECT_EQ(view.recordCount(), 6);
}

TEST_F(TableViewTest, NewTableKeepsTheFilterAndTheIndexDefinitions)
{
    view.addIndex(QStringLiteral("customindex"), QStringLiteral("f_name"), QString(), true);
    view.setCurrentIndex(QStringLiteral("customindex"));
    view.setFilterText(QStringLiteral("f_name LIKE '%a%'"));
    view.setFiltered(true);
    // Pear (row 1) and "fig a" (row 3) contain an a, so these are the rows the kept filter shows.
    view.setTable(ResultTable::fromRows(kViewFields, {{QStringLiteral("x"), QStringLiteral("plum")},
                                                  {QStringLiteral("y"), QStringLiteral("pear")},
                                                  {QStringLiteral("z"), QStringLiteral("kiwi")},
                                                  {QStringLiteral("w"), QStringLiteral("fig a")}}));
    EXPECT_TRUE(view.isFiltered());
    EXPECT_EQ(view.filterText(), QStringLiteral("f_name LIKE '%a%'"));
    EXPECT_EQ(shownRows(view), "1,3"); // filtered, in the new table's own order
    // A new table starts with no current index, but the definitions stay. Selecting customindex
    // again sorts by name, and "fig a" comes before pear, hence 3,1.
    EXPECT_EQ(view.currentIndex(), QString());
    EXPECT_EQ(view.indexNames(), QStringList{QStringLiteral("customindex")});
    view.setCurrentIndex(QStringLiteral("customindex"));
    EXPECT_EQ(shownRows(view), "3,1");
}

TEST_F(TableViewTest, NewTableWithoutTheFilteredFieldSwitchesFilteringOff)
{
    view.setFilterText(QStringLiteral("f_name = 'apple'"));
    view.setFiltered(true);
    const ResultTablePtr other = ResultTable::fromRows({{QStringLiteral("f_other"), FieldType::Text, 0}},
                                                       {{QStringLiteral("1")}, {QStringLiteral("2")}});
    // The new table is installed even though the filter then fails against it, so after the throw
    // the view shows that table unfiltered.
    EXPECT_THROW(view.setTable(other), FilterError);
    EXPECT_EQ(view.table(), other);
    EXPECT_FALSE(view.isFiltered());
    EXPECT_EQ(view.recordCount(), 2);
}

TEST_F(TableViewTest, BadFilterLeavesTheViewAsItWas)
{
    view.setFilterText(QStringLiteral("f_qty = 1"));
    view.setFiltered(true);
    // An unknown field and an unbalanced bracket are both rejected, and the earlier f_qty = 1
    // filter stays applied to rows 1 and 5.
    EXPECT_THROW(view.setFilterText(QStringLiteral("f_none = 1")), FilterError);
    EXPECT_THROW(view.setFilterText(QStringLiteral("( f_qty = 1")), FilterError);
    EXPECT_EQ(view.filterText(), QStringLiteral("f_qty = 1"));
    EXPECT_EQ(shownRows(view), "1,5");
}

TEST_F(TableViewTest, IndexFaultsThrowAndChangeNothing)
{
    // Adding an index does not select it, so the final order below stays table order.
    view.addIndex(QStringLiteral("customindex"), QStringLiteral("f_code"));
    EXPECT_THROW(view.addIndex(QStringLiteral("x"), QStringLiteral("f_code;f_none")), IndexError);
    EXPECT_THROW(view.addIndex(QStringLiteral("x"), QStringLiteral("f_code"), QStringLiteral("f_none")), IndexError);
    // A name that differs only in case counts as a duplicate.
    EXPECT_THROW(view.addIndex(QStringLiteral("CustomIndex"), QStringLiteral("f_name")), IndexError);
    // A list of only blanks and separators names no field.
    EXPECT_THROW(view.addIndex(QStringLiteral("x"), QStringLiteral(" ; ")), IndexError);
    EXPECT_THROW(view.setCurrentIndex(QStringLiteral("nosuch")), IndexError);
    EXPECT_THROW(view.deleteIndex(QStringLiteral("nosuch")), IndexError);
    EXPECT_EQ(view.indexNames(), QStringList{QStringLiteral("customindex")});
    EXPECT_EQ(shownRows(view), "0,1,2,3,4,5");
    // The error message names the field it could not find.
    try {
        view.addIndex(QStringLiteral("x"), QStringLiteral("f_none"));
    } catch (const IndexError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("f_none")));
    }
}

TEST_F(TableViewTest, ReplacingTheCustomIndexAsTheGridDoes)
{
    // Deletes and re-adds the index under one name, as the grid does. Only the last definition
    // counts: f_qty;f_code with f_qty descending.
    for (const char *fields : {"f_code", "f_qty;f_code"}) {
        if (view.indexNames().contains(QStringLiteral("customindex")))
            view.deleteIndex(QStringLiteral("customindex"));
        view.addIndex(QStringLiteral("customindex"), QString::fromUtf8(fields), QStringLiteral("f_qty"), true);
        view.setCurrentIndex(QStringLiteral("customindex"));
    }
    // qty 3 is row 4. qty 2 gives row 2 (a) before row 0 (b). qty 1 gives rows 1 (A) and 5 (a),
    // which tie without case and keep table order. The null qty in row 3 comes last.
    EXPECT_EQ(shownRows(view), "4,2,0,1,5,3");
    view.deleteIndex(QStringLiteral("customindex")); // deleting the current index: table order
    EXPECT_EQ(shownRows(view), "0,1,2,3,4,5");
    EXPECT_EQ(view.currentIndex(), QString());
}

TEST_F(TableViewTest, PartialMismatchFilterBuiltFromTheProbe)
{
    // The grid filters by the probe, lists the matching values, then excludes them.
    view.setFilterText(QStringLiteral("f_name LIKE '%pp%'"));
    view.setFiltered(true);
    QStringList exclusions;
    for (int recNo = 1; recNo <= view.recordCount(); ++recNo)
        exclusions << QStringLiteral("f_name<>'%1'").arg(view.table()->text(view.rowAt(recNo), 1));
    view.setFiltered(false);
    // Every name here passes the first term, so only the exclusions decide, and Banana, cherry and
    // date remain.
    view.setFilterText(QStringLiteral("( f_name<>'temp@temp@temp' ) and (") + exclusions.join(QStringLiteral(" and "))
                       + QStringLiteral(")"));
    view.setFiltered(true);
    EXPECT_EQ(shownRows(view), "1,2,3");
}

TEST(TableViewWithoutTable, ShowsNothingAndKeepsSettings)
{
    // With no table, the view still stores filter and index settings but shows nothing.
    TableView view;
    view.setFilterText(QStringLiteral("f_code = 'a'"));
    view.setFiltered(true);
    view.addIndex(QStringLiteral("i"), QStringLiteral("f_code"));
    EXPECT_EQ(view.recordCount(), 0);
    EXPECT_EQ(view.rowAt(1), -1);
    // Filter syntax is checked even with no fields to check against.
    EXPECT_THROW(view.setFilterText(QStringLiteral("f_code = ")), FilterError);
    view.setTable(fruitTable());
    // The stored filter applies once a table arrives. Only rows 2 and 5 hold a, and row 1's A does
    // not match, so = compares with case.
    EXPECT_EQ(shownRows(view), "2,5");
}

} // namespace
