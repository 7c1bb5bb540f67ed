// QueryData on a real SQLite file: the packet's column names, types and sizes,
// an empty answer, an engine error, the refusal of anything but one SELECT,
// and the calls that raise. The result reader on its own: types learnt from
// the values, text sizes widened to the longest value, nulls, and the SQLite
// reader agreeing with the reader for every other driver.
#include "ServiceTestSupport.h"

#include "dataservice/DataPacket.h"
#include "service/ResultPacket.h"

using namespace HalvaneMIS_TLB;

namespace {

const QString kOverflowAtRowTwo = "select abs(x) a from (select 1 x union all select -9223372036854775807-1) t";
// What the engine says about it.
const char *overflowMessage()
{
    return OnPostgres() ? "bigint out of range" : "integer overflow";
}

class QueryTest : public ServiceFileTest {
protected:
    void SetUp() override
    {
        open("query.sqlite", "20250215", "202501",
             {"insert into tbspda (f_spbm,f_spmc,f_xsdj,f_jb,f_mj) values('10','食品',0,1,0)",
              "insert into tbspda (f_spbm,f_spmc,f_xsdj,f_jb,f_mj) values('10010001','农夫山泉矿泉水550ml',2.5,2,1)",
              "insert into tbsptm (f_spbm,f_xh,f_sptm,f_dwbl) values('10010001',1,'6900000000017',1)"});
    }

    bool query(const QString &sql, QVariant *data)
    {
        return service->Invoke(DISPID_QueryData, {DispArg::byValue(sql), DispArg::byRef(data)}).toBool();
    }
};

TEST_F(QueryTest, APacketCarriesTheStatementsNamesTypesAndSizes)
{
    QVariant data;
    ASSERT_TRUE(query("Select da.f_spbm, da.f_spmc Name, da.f_jb, da.f_xsdj, coalesce(tm.f_sptm,'') f_sptm, "
                      "tm.f_zmbm, coalesce(tm.f_dwbl,1) f_dwbl, case da.f_mj when 1 then '叶子' else '' end kind "
                      "from tbspda da left join tbsptm tm on da.f_spbm=tm.f_spbm order by da.f_spbm",
                      &data));
    ASSERT_TRUE(DataPacket::isTablePacket(data)) << "the rows travel as a shared table";
    QList<FieldDef> fields;
    QList<QVariantList> rows;
    ASSERT_TRUE(DataPacket::read(data, &fields, &rows));
    QStringList names;
    for (const FieldDef &f : fields)
        names.append(f.name);
    EXPECT_EQ(names, QStringList({"f_spbm", OnPostgres() ? "name" : "Name", "f_jb", "f_xsdj", "f_sptm", "f_zmbm", "f_dwbl", "kind"}));
    EXPECT_EQ(fields.at(0).type, FieldType::Text);
    EXPECT_EQ(fields.at(0).size, 15);
    EXPECT_EQ(fields.at(1).size, 255); // an alias of no schema column
    EXPECT_EQ(fields.at(2).type, FieldType::Integer);
    EXPECT_EQ(fields.at(3).type, FieldType::Float);
    EXPECT_EQ(fields.at(4).type, FieldType::Text);
    EXPECT_EQ(fields.at(6).type, FieldType::Float); // 1 for the class, 1.0 for the leaf
    EXPECT_EQ(fields.at(7).type, FieldType::Text);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).at(4).toString(), "");
    EXPECT_FALSE(rows.at(0).at(4).isNull());
    EXPECT_TRUE(rows.at(0).at(5).isNull()); // no barcode row: a null, not an empty text
    EXPECT_EQ(rows.at(1).at(1).toString(), "农夫山泉矿泉水550ml");
    EXPECT_DOUBLE_EQ(rows.at(1).at(3).toDouble(), 2.5);
    EXPECT_EQ(rows.at(1).at(7).toString(), "叶子");

    // Through the module's client: fields found in any letter case.
    const ClientDataSet table = Query(ClientOf(service), "select f_spbm F_SPBM, f_spmc from tbspda where f_mj=1");
    EXPECT_EQ(table.asString(1, "f_spbm"), "10010001");
}

TEST_F(QueryTest, AnEmptyAnswerIsAnswerToo)
{
    QVariant data;
    ASSERT_TRUE(query("select f_spbm, f_xsdj from tbspda where f_spbm='nothing'", &data));
    QList<FieldDef> fields;
    QList<QVariantList> rows;
    ASSERT_TRUE(DataPacket::read(data, &fields, &rows));
    EXPECT_EQ(fields.size(), 2);
    EXPECT_EQ(fields.at(1).type, FieldType::Float);
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(QueryTest, AnEngineErrorAnswersFalseWithItsMessages)
{
    QVariant data;
    EXPECT_FALSE(query("select * from tb209901_ddzx_thszdzb", &data));
    ASSERT_EQ(data.typeId(), QMetaType::QVariantList);
    EXPECT_TRUE(data.toStringList().join('\n').contains(OnPostgres() ? "relation \"tb209901_ddzx_thszdzb\" does not exist"
                                                                      : "no such table: tb209901_ddzx_thszdzb"));
    // The engine may also fail part way through the rows.
    EXPECT_FALSE(query(kOverflowAtRowTwo, &data));
    ASSERT_EQ(data.typeId(), QMetaType::QVariantList);
    EXPECT_TRUE(data.toStringList().join('\n').contains(overflowMessage())) << data.toStringList().join('\n').toStdString();

    // The module's client keeps the table's rows on failure.
    ClientDataSet table = Query(ClientOf(service), "select f_spbm from tbspda");
    QVariant errors;
    EXPECT_FALSE(ClientOf(service).QueryData("select isnull(f_spbm,'') from tbspda", table, &errors));
    EXPECT_EQ(table.recordCount(), 2);
    EXPECT_FALSE(BuildErrorText(errors, QString()).isEmpty());
}

TEST_F(QueryTest, OnlyOneSelectIsRun)
{
    const QStringList refused{
        "delete from tbspda",
        " update tbspda set f_spmc=''",
        "insert into tbspda (f_spbm) values('x')",
        "select 1; delete from tbspda",
        "select 1 ; /* */ delete from tbspda",
        "with x as (select 1) delete from tbspda",
        "with x as (select 1 a) insert into tbspda (f_spbm) select a from x",
        "create table tbx (a)",
        "drop table tbspda",
        "select * into tbcopy from tbspda",
        "pragma writable_schema=1",
        "",
        "   -- only a comment",
    };
    for (const QString &sql : refused) {
        QVariant data;
        EXPECT_FALSE(query(sql, &data)) << sql.toStdString();
        EXPECT_EQ(data.typeId(), QMetaType::QVariantList) << sql.toStdString();
    }
    EXPECT_EQ(Inspector(*database).scalar("select count(*) from tbspda").toInt(), 2);

    const QStringList accepted{
        "select 1 a;",
        "  -- note\n SELECT 1 a",
        "/* c */ select 1 a",
        "with x as (select 1 a) select a from x",
        "select 'delete from tbspda; drop table x' a",
        "select \"f_spbm\" from tbspda where f_spmc like '%;%'",
        "select * from (select f_spbm from tbspda) t where '1'='1' ",
    };
    for (const QString &sql : accepted) {
        QVariant data;
        EXPECT_TRUE(query(sql, &data)) << sql.toStdString() << " " << data.toStringList().join(' ').toStdString();
    }
}

TEST_F(QueryTest, CallsThatCannotBeAnsweredRaise)
{
    QVariant data;
    EXPECT_THROW(service->Invoke(0x7777, {}), DispatchError);
    EXPECT_THROW(service->Invoke(DISPID_QueryData, {DispArg::byValue(QString("select 1")), DispArg::byValue(QVariant())}),
                 DispatchError);
    EXPECT_THROW(service->Invoke(DISPID_QueryData, {DispArg::byValue(QString("select 1"))}), DispatchError);
    EXPECT_THROW(service->Invoke(DISPID_QueryData, {DispArg::byValue(42), DispArg::byRef(&data)}), DispatchError);
    // A statement passed by reference is read all the same.
    QVariant sql = QString("select 1 a");
    EXPECT_TRUE(service->Invoke(DISPID_QueryData, {DispArg::byRef(&sql), DispArg::byRef(&data)}).toBool());
}

// The first column of a result: its type, its size and its values ("<null>" for a null).
struct ColumnCase {
    const char *sql;
    FieldType type;
    int size;
    const char *values;
};

void PrintTo(const ColumnCase &c, std::ostream *os)
{
    *os << c.sql;
}

class ReaderTest : public ServiceFileTest {
protected:
    void SetUp() override
    {
        SQLITE_ONLY(); // the readers on SQLite's own values; PostgreSQL's reach the any-driver reader
        open("reader.sqlite", "20250215", "202501",
             {"insert into tbspda (f_spbm,f_spmc,f_xsdj,f_jb,f_mj) values('10','食品',0,1,0)",
              "insert into tbspda (f_spbm,f_spmc,f_xsdj,f_jb,f_mj) values('10010001','农夫山泉矿泉水550ml',2.5,2,1)",
              "insert into tbsptm (f_spbm,f_xh,f_sptm,f_dwbl) values('10010001',1,'6900000000017',1)"});
    }
};

class ResultReader : public ReaderTest, public ::testing::WithParamInterface<ColumnCase> {};

// Reads `sql` on a connection of the test's own with `reader`.
ResultTablePtr readWith(const Inspector &db, const QString &sql,
                        QVariant (*reader)(QSqlQuery &, int *, QStringList *), QStringList *errors = nullptr)
{
    QSqlQuery query(db.db());
    query.setForwardOnly(true);
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
    int rows = -1;
    const QVariant packet = reader(query, &rows, errors);
    const ResultTablePtr table = ResultTable::fromVariant(packet);
    if (table) {
        EXPECT_EQ(rows, table->rowCount());
    }
    return table;
}

QString firstColumn(const ResultTable &table)
{
    QStringList values;
    for (int row = 0; row < table.rowCount(); ++row)
        values << (table.isNull(row, 0) ? QStringLiteral("<null>") : table.text(row, 0));
    return values.join(u'|');
}

TEST_P(ResultReader, LearnsTypesAndSizesFromTheValues)
{
    const ColumnCase c = GetParam();
    const Inspector db(*database);
    for (auto reader : {&ResultPacketFromQuery, &ResultPacketFromQueryValues}) {
        SCOPED_TRACE(reader == &ResultPacketFromQuery ? "SQLite reader" : "any-driver reader");
        const ResultTablePtr table = readWith(db, QString::fromUtf8(c.sql), reader);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->field(0).type, c.type);
        EXPECT_EQ(table->field(0).size, c.size);
        EXPECT_EQ(firstColumn(*table), QString::fromUtf8(c.values));
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, ResultReader, ::testing::Values(
    ColumnCase{"select f_spmc from tbspda order by f_spbm", FieldType::Text, 60, "食品|农夫山泉矿泉水550ml"},
    // a value longer than the schema's width widens the size (GBK bytes)
    ColumnCase{"select f_spmc||f_spmc||f_spmc||f_spmc f_spmc from tbspda where f_jb=2", FieldType::Text, 76,
               "农夫山泉矿泉水550ml农夫山泉矿泉水550ml农夫山泉矿泉水550ml农夫山泉矿泉水550ml"},
    ColumnCase{"select hex(zeroblob(150)) f_nosuch", FieldType::Text, 300,
               "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"},
    ColumnCase{"select 'abc' f_nosuch", FieldType::Text, 255, "abc"},
    ColumnCase{"select tm.f_zmbm from tbspda da left join tbsptm tm on da.f_spbm=tm.f_spbm order by da.f_spbm",
               FieldType::Text, 10, "<null>|"}, // no barcode row: null; a barcode without a colour code: ""
    ColumnCase{"select f_jb from tbspda order by f_spbm", FieldType::Integer, 0, "1|2"},
    ColumnCase{"select f_xsdj from tbspda order by f_spbm", FieldType::Float, 0, "0|2.5"},
    ColumnCase{"select f_jb from tbspda where 0", FieldType::Integer, 0, ""},
    ColumnCase{"select f_spmc from tbspda where 0", FieldType::Text, 60, ""},
    // an expression's type comes from its values, widening as they come
    ColumnCase{"select 1 a union all select 2 union all select 2.5", FieldType::Float, 0, "1|2|2.5"},
    ColumnCase{"select 1 a union all select 'x'", FieldType::Text, 255, "1|x"},
    ColumnCase{"select 2.5 a union all select null union all select 'x'", FieldType::Text, 255, "2.5|<null>|x"},
    ColumnCase{"select null a union all select 3", FieldType::Integer, 0, "<null>|3"},
    ColumnCase{"select null a", FieldType::Text, 255, "<null>"},
    // a declared text column keeps numbers as their text
    ColumnCase{"select f_spbm from tbspda where f_jb=1 union all select 7", FieldType::Text, 15, "10|7"}));

TEST_F(ReaderTest, AFailureAfterTheFirstRowGivesTheEnginesMessage)
{
    const Inspector db(*database);
    for (auto reader : {&ResultPacketFromQuery, &ResultPacketFromQueryValues}) {
        QStringList errors;
        EXPECT_EQ(readWith(db, kOverflowAtRowTwo, reader, &errors), nullptr);
        EXPECT_TRUE(errors.join(' ').contains(overflowMessage())) << errors.join(' ').toStdString();
    }
}

} // namespace

namespace {

// Every cell of both tables, "<null>" for a null, for comparing whole tables.
QStringList cells(const ResultTable &table)
{
    QStringList all;
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column)
            all << (table.isNull(row, column) ? QStringLiteral("<null>") : table.text(row, column));
    }
    return all;
}

// The SQLite reader reads the engine's bytes itself; on a result with runs,
// repeated sequences, scattered values, empty texts, nulls, blobs and more
// distinct values than its lookup tables start with, it agrees with the
// reader for every other driver cell by cell, the first row included (the
// driver has read that one already while executing).
TEST_F(ReaderTest, TheSqliteReaderAgreesWithTheOtherOnAVariedResult)
{
    const QString sql = QStringLiteral(
        "with recursive n(i) as (select 0 union all select i+1 from n where i < 5999) "
        "select '食品' || (i / 50) run, 'g' || (i % 1500) || '纯牛奶' sequence, "
        "char(19968 + (i * 7919) % 2500) || (i % 3) scattered, "
        "case i % 4 when 0 then '' when 1 then null else 'x' || (i % 2) end sparse, "
        "cast('奶' || (i % 5) as blob) bytes, "
        "printf('%013d', (i * 104729) % 4000) code from n");
    const Inspector db(*database);
    const ResultTablePtr fast = readWith(db, sql, &ResultPacketFromQuery);
    const ResultTablePtr other = readWith(db, sql, &ResultPacketFromQueryValues);
    ASSERT_NE(fast, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(fast->rowCount(), 6000);
    EXPECT_EQ(fast->text(0, 0), QStringLiteral("食品0"));
    EXPECT_EQ(fast->text(0, 1), QStringLiteral("g0纯牛奶"));
    EXPECT_EQ(fast->text(5999, 4), QStringLiteral("奶4"));
    for (int column = 0; column < fast->columnCount(); ++column) {
        EXPECT_EQ(fast->field(column).type, FieldType::Text) << column;
        EXPECT_EQ(fast->field(column).size, other->field(column).size) << column;
    }
    EXPECT_EQ(cells(*fast), cells(*other));
}

// A database kept in UTF-16 hands over text the reader must not take as
// UTF-8 bytes.
TEST_F(ReaderTest, AUtf16DatabaseReadsAsItsText)
{
    SQLITE_ONLY();
    const TestDatabase file(TestDatabase::SqliteFile{dir.file("utf16.sqlite")});
    const Inspector db(file);
    for (const char *sql : {"pragma encoding = 'UTF-16le'", "create table t (k integer, name text)",
                            "insert into t values (1, '农夫山泉'), (2, 'abc'), (3, ''), (4, null), (5, '农夫山泉')"}) {
        QSqlQuery query(db.db());
        ASSERT_TRUE(query.exec(QString::fromUtf8(sql))) << sql;
    }
    ASSERT_EQ(db.scalar("pragma encoding").toString(), QStringLiteral("UTF-16le"));
    for (auto reader : {&ResultPacketFromQuery, &ResultPacketFromQueryValues}) {
        SCOPED_TRACE(reader == &ResultPacketFromQuery ? "SQLite reader" : "any-driver reader");
        const ResultTablePtr table = readWith(db, "select name from t order by k", reader);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(firstColumn(*table), QStringLiteral("农夫山泉|abc||<null>|农夫山泉"));
    }
}

} // namespace

namespace {

class PgReaderTest : public ServiceFileTest {
protected:
    void SetUp() override
    {
        if (!OnPostgres())
            GTEST_SKIP() << "PostgreSQL only: its rows are read straight from the engine's results";
        open("pgreader.sqlite", "20250215", "202501", {});
    }
};

// PostgreSQL rows read straight from the engine's results agree cell by cell,
// and in the columns' types and sizes, with the rows read value by value:
// text of every kind, integers of every width, booleans, nulls, empty texts,
// literals; columns of other types (numbers with decimals, dates) are read
// value by value, and so agree too.
TEST_F(PgReaderTest, TheDirectReaderAgreesWithTheOther)
{
    const Inspector db(*database);
    const char *statements[] = {
        "select 'g' || (i % 1500) || '纯牛奶' t_text, cast('v' || (i % 7) as varchar(12)) t_varchar, "
        "cast(i % 3 as char(4)) t_bpchar, cast(i % 5 as smallint) t_small, i t_int, "
        "cast(i as bigint) * 1000000007 t_big, (i % 2 = 0) t_bool, "
        "case i % 4 when 0 then '' when 1 then null else 'x' end t_sparse, '0' t_literal "
        "from generate_series(0, 2999) i",
        "select i, cast(i * 0.5 as numeric(10,2)) t_numeric, date '2025-01-01' + i t_date from generate_series(0, 99) i",
        "select f_spbm from tbspda where 1 = 0",
    };
    for (const char *sql : statements) {
        SCOPED_TRACE(sql);
        const ResultTablePtr fast = readWith(db, QString::fromUtf8(sql), &ResultPacketFromQuery);
        const ResultTablePtr other = readWith(db, QString::fromUtf8(sql), &ResultPacketFromQueryValues);
        ASSERT_NE(fast, nullptr);
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(fast->columnCount(), other->columnCount());
        for (int column = 0; column < fast->columnCount(); ++column) {
            EXPECT_EQ(fast->field(column).type, other->field(column).type) << column;
            EXPECT_EQ(fast->field(column).size, other->field(column).size) << column;
        }
        EXPECT_EQ(cells(*fast), cells(*other));
    }
    const ResultTablePtr varied = readWith(db, QString::fromUtf8(statements[0]), &ResultPacketFromQuery);
    ASSERT_EQ(varied->rowCount(), 3000);
    EXPECT_EQ(varied->text(1, 0), QStringLiteral("g1纯牛奶"));
    EXPECT_EQ(varied->field(5).type, FieldType::Integer);
    EXPECT_EQ(varied->text(2999, 5), QStringLiteral("2999000020993"));
    EXPECT_EQ(varied->text(0, 6), QStringLiteral("1"));
    EXPECT_TRUE(varied->isNull(1, 7));
    EXPECT_EQ(varied->text(0, 7), QString());
}

TEST_F(PgReaderTest, AFailureAfterTheFirstRowGivesTheEnginesMessage)
{
    const Inspector db(*database);
    QStringList errors;
    EXPECT_EQ(readWith(db, kOverflowAtRowTwo, &ResultPacketFromQuery, &errors), nullptr);
    EXPECT_TRUE(errors.join(' ').contains(QString::fromUtf8(overflowMessage()))) << errors.join(' ').toStdString();
}

} // namespace

namespace {

// The rows of `sql` read in chunks of `chunkRows`, every chunk's cells in
// order; `stopAfter` chunks stop the reading (0: never).
struct Chunked {
    bool ok = false;
    int rows = -1;
    std::vector<int> chunkSizes;
    QStringList cells;
    QStringList errors;
};

Chunked readInChunks(const Inspector &db, const QString &sql, int chunkRows, int stopAfter = 0)
{
    QSqlQuery query(db.db());
    query.setForwardOnly(true);
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
    Chunked read;
    read.ok = ResultChunksFromQuery(
        query, chunkRows,
        [&](const ResultTablePtr &chunk) {
            read.chunkSizes.push_back(chunk->rowCount());
            read.cells += cells(*chunk);
            return stopAfter == 0 || int(read.chunkSizes.size()) < stopAfter;
        },
        &read.rows, &read.errors);
    return read;
}

// A streamed export reads the rows a chunk at a time: the chunks hold the
// rows of the whole table in order, an empty result still tells its columns,
// a sink may stop the reading, and a failure part way is reported.
TEST_F(ReaderTest, ChunksHoldTheRowsOfTheWholeTableInOrder)
{
    const Inspector db(*database);
    const QString sql = QStringLiteral(
        "with recursive n(i) as (select 0 union all select i+1 from n where i < 999) "
        "select i, case i % 3 when 0 then null else '奶' || i end name, i * 0.5 half from n");
    const ResultTablePtr whole = readWith(db, sql, &ResultPacketFromQuery);
    ASSERT_NE(whole, nullptr);
    const Chunked read = readInChunks(db, sql, 300);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.rows, 1000);
    EXPECT_EQ(read.chunkSizes, (std::vector<int>{300, 300, 300, 100}));
    EXPECT_EQ(read.cells, cells(*whole));

    const Chunked empty = readInChunks(db, QStringLiteral("select f_spbm, f_spmc from tbspda where 1=0"), 300);
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.chunkSizes, std::vector<int>{0}) << "one empty chunk, for the columns";

    const Chunked stopped = readInChunks(db, sql, 300, 1);
    EXPECT_TRUE(stopped.ok) << "a sink that stops is no failure";
    EXPECT_EQ(stopped.chunkSizes, std::vector<int>{300});

    const Chunked failed = readInChunks(db, kOverflowAtRowTwo, 1);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.errors.join(' ').contains(overflowMessage())) << failed.errors.join(' ').toStdString();
}

} // namespace
