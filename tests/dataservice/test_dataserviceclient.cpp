/*
 * Checks DataServiceClient against a recording fake service. Each test queues the service's
 * answers in call order, drives the client, then reads the recorded calls and their arguments back
 * through callsOf. Together the tests fix how the client counts its reference to the service and
 * how failed queries treat the table. They also fix how batches are packed by size, how error
 * messages are joined, and that only the database-type call turns a raised failure into a
 * fallback.
 */
#include "common/global.h"
#include "dataservice/DataServiceClient.h"
#include "support/RecordingDataService.h"

#include <gtest/gtest.h>

using namespace HalvaneMIS_TLB;

TEST(DataServiceClient, HoldsOneCountedReference)
{
    RecordingDataService service;
    {
        DataServiceClient client(&service);
        EXPECT_EQ(service.refCount(), 1u);
        DataServiceClient copy = client;
        EXPECT_EQ(service.refCount(), 2u);
    }
    // Both the client and its copy release their reference on leaving the block, so the count
    // falls from 2 to 0, not to 1.
    EXPECT_EQ(service.refCount(), 0u);
}

TEST(DataServiceClient, QueryLoadsRowsOrKeepsTableOnFailure)
{
    RecordingDataService service;
    DataServiceClient client(&service);
    // The three queued answers are consumed in call order: one row, then an error, then no rows.
    service.queueQuery({{"f_bmbm", FieldType::Text, 10}}, {{"01"}});
    service.queueQueryError({"syntax error", "near 'x'"});
    service.queueQuery({{"f_bmbm", FieldType::Text, 10}}, {});

    ClientDataSet table;
    ASSERT_TRUE(client.QueryData("select f_bmbm from tbbmda", table));
    EXPECT_EQ(table.asString(1, "F_BMBM"), "01");

    QVariant errors;
    EXPECT_FALSE(client.QueryData("select x", table, &errors));
    // The service's error lines come back joined with CRLF.
    EXPECT_EQ(BuildErrorText(errors, QString()), "syntax error\r\nnear 'x'");
    EXPECT_EQ(table.recordCount(), 1) << "a failed query keeps the earlier rows";

    EXPECT_TRUE(client.QueryData("select f_bmbm from tbbmda where 1=0", table));
    EXPECT_TRUE(table.isEmpty()) << "no row is a normal answer";

    const auto calls = service.callsOf(DISPID_QueryData);
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].args[0].toString(), "select f_bmbm from tbbmda");
    // The second argument is the slot the service fills with data, and it is sent invalid.
    EXPECT_FALSE(calls[0].args[1].isValid()) << "the data argument starts empty";
}

TEST(DataServiceClient, BatchOfOneIsTextLongerIsArrayEmptyIsNotSent)
{
    RecordingDataService service;
    DataServiceClient client(&service);
    // An empty batch succeeds without any call reaching the service.
    EXPECT_TRUE(client.ExecuteBatch({}));
    EXPECT_TRUE(service.calls().isEmpty());

    EXPECT_TRUE(client.ExecuteBatch({"delete from tbddzx_thsp"}));
    EXPECT_TRUE(client.ExecuteBatch({"insert 1", "insert 2"}));
    const auto calls = service.callsOf(DISPID_ExecuteBatch);
    ASSERT_EQ(calls.size(), 2);
    // One statement is sent as a plain QString, while two or more go as a QVariantList.
    EXPECT_EQ(calls[0].args[0].typeId(), QMetaType::QString);
    EXPECT_EQ(calls[0].args[0].toString(), "delete from tbddzx_thsp");
    EXPECT_EQ(calls[1].args[0].typeId(), QMetaType::QVariantList);
    EXPECT_EQ(calls[1].args[0].toList(), (QVariantList{"insert 1", "insert 2"}));
}

TEST(DataServiceClient, FailedBatchGivesTheMessagesOrUnknownError)
{
    RecordingDataService service;
    DataServiceClient client(&service);
    service.queue(DISPID_ExecuteBatch, {false, QVariantList{"statement 2 failed", "UNIQUE constraint"}, false});
    // Messages given as a plain string instead of a list are not read, so the client falls back to
    // its generic unknown-error text.
    service.queue(DISPID_ExecuteBatch, {false, QStringLiteral("a plain text"), false});
    QString error;
    EXPECT_FALSE(client.ExecuteBatch({"a", "b"}, &error));
    EXPECT_EQ(error, "statement 2 failed\r\nUNIQUE constraint");
    EXPECT_FALSE(client.ExecuteBatch({"a", "b"}, &error));
    EXPECT_EQ(error, "未知错误！");
}

TEST(DataServiceClient, SessionValues)
{
    RecordingDataService service;
    // The year-month and date are the leading characters of this value: "20050706 10:31:02" gives
    // "200507" and "20050706".
    service.date = "20050706 10:31:02";
    DataServiceClient client(&service);
    QString ym, date, dt;
    ASSERT_TRUE(client.GetCurrentYearMonth(&ym));
    ASSERT_TRUE(client.GetCurrentDate(&date));
    ASSERT_TRUE(client.GetCurrentDateTime(&dt));
    EXPECT_EQ(ym, "200507");
    EXPECT_EQ(date, "20050706");
    EXPECT_EQ(dt, service.dateTime);

    ClientDataSet op;
    ASSERT_TRUE(client.GetOperatorInfo(1, "001", op));
    EXPECT_EQ(op.asString(1, "f_zymc"), "管理员");
    const auto call = service.callsOf(DISPID_GetOperatorInfo).value(0);
    // The operator kind travels as a 32-bit integer and the code as a string.
    EXPECT_EQ(call.args.value(0), QVariant(qint32(1)));
    EXPECT_EQ(call.args.value(1).toString(), "001");

    // A failed call leaves the output string as it was.
    service.queue(DISPID_GetCurrentDate, {false, {}, false});
    date = "kept";
    EXPECT_FALSE(client.GetCurrentDate(&date));
    EXPECT_EQ(date, "kept");
}

TEST(DataServiceClient, DatabaseTypeFallsBackWithAWarningWhenTheCallRaises)
{
    RecordingDataService service;
    DataServiceClient client(&service);
    service.databaseType = "DB2";
    QStringList warnings;
    const auto warn = [&](const QString &w) { warnings.append(w); };
    EXPECT_EQ(client.GetDatabaseType(warn), "DB2");
    EXPECT_TRUE(warnings.isEmpty());

    // A raising GetDatabaseType call is caught: the client returns "SQLSERVER" and passes one
    // warning to the callback.
    service.queue(DISPID_GetDatabaseType, {true, {}, true});
    EXPECT_EQ(client.GetDatabaseType(warn), "SQLSERVER");
    EXPECT_EQ(warnings, QStringList{"获取数据库类型失败!"});

    // Other operations let the failure reach the caller.
    service.queue(DISPID_QueryData, {true, {}, true});
    ClientDataSet table;
    // QueryData has no such fallback, so the exception reaches the test.
    EXPECT_THROW(client.QueryData("select 1", table), std::exception);
}
