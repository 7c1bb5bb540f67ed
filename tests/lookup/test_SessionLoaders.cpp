// The named session loaders on a database set up as goodsback init sets it up:
// what each loads, and which units the entry form and the bill search refuse.
#include "lookup/SessionLoaders.h"
#include "support/TestDatabase.h"

#include "dataservice/ClientDataSet.h"
#include "service/DatabaseInit.h"

#include <gtest/gtest.h>

namespace {

// Holds what a loader returned together with the parameters it filled. The TestDatabase is local
// to loadOnUnit, so these copies are all a test gets to check.
struct LoadedSession {
    SessionOutcome outcome;
    SessionParams params;
};

// Sets a database up for `unitType` (operator 001 管理员, today 20250115) and
// loads it with `loader`.
LoadedSession loadOnUnit(SessionLoader loader, const QString &unitType)
{
    // Each call builds a fresh database under the same name, so each loop case in the refusal test
    // starts from an initialised database of its own unit type.
    TestDatabase database(QStringLiteral("loaders"));
    DataServiceOptions options;
    // With today 20250115 the loaders give CurrentYearMonth 202501 and CurrentDate 20250115. The
    // go-live month 202412 is what the query loaders put into qyny.
    options.today = QStringLiteral("20250115");
    options.goLiveMonth = QStringLiteral("202412");
    // The third value is the unit type, which a loaded or refused session reports back as dwlx.
    options.initialise = DatabaseInitialisation{QStringLiteral("001"), QStringLiteral("管理员"), unitType};
    const DataServiceClient client = database.openService(options);
    LoadedSession loaded;
    // Only OperatorCode is set in advance, so OperatorName must come from the loader looking up
    // operator 001.
    loaded.params.OperatorCode = QStringLiteral("001");
    ClientDataSet scratch;
    // The dialect is taken from the client rather than written here. The scratch data set is
    // handed over but never inspected.
    loaded.outcome = loader(client, client.GetDatabaseType(), scratch, loaded.params);
    return loaded;
}

// Shared by every case where the entry form or the bill search refuses a unit that is not 00.
const char *const kHeadOfficeOnly = "只有总部可以退货设置单！";

} // namespace

TEST(SessionLoaders, TheEntrySessionOfTheHeadOffice)
{
    const LoadedSession head = loadOnUnit(LoadEntrySession, QStringLiteral("00"));
    ASSERT_TRUE(head.outcome.loaded()) << head.outcome.message.toStdString();
    EXPECT_TRUE(head.outcome.message.isEmpty());
    EXPECT_EQ(head.params.CurrentYearMonth, "202501");
    EXPECT_EQ(head.params.CurrentDate, "20250115");
    EXPECT_EQ(head.params.OperatorName, "管理员");
    EXPECT_EQ(head.params.dwlx, "00");
    // Unit 00 loads without a chain code, so dybm stays empty. Test 13 in the parameter tests
    // shows units 01 and 11 fail instead.
    EXPECT_EQ(head.params.dybm, "") << "the head office needs no chain code";
    EXPECT_EQ(head.params.qyny, "") << "the entry form does not load the go-live month";
}

// Which loaders refuse which units, and with what; a refused session is
// loaded all the same (the unit type is what it was refused for).
TEST(SessionLoaders, OnlyTheHeadOfficeMayUseTheEntryFormAndTheBillSearch)
{
    // Each row names a loader, the unit type to initialise with, and the exact status and message.
    // An empty message is expected whenever the session loads.
    const struct Case {
        const char *name;
        SessionLoader loader;
        const char *unitType;
        SessionOutcome::Status status;
        const char *message;
    } cases[] = {
        {"entry, branch 03", LoadEntrySession, "03", SessionOutcome::Status::Refused, kHeadOfficeOnly},
        {"entry, unit 10", LoadEntrySession, "10", SessionOutcome::Status::Refused, kHeadOfficeOnly},
        // A chain store needs its chain code before its unit type is judged.
        {"entry, store 01 without chain code", LoadEntrySession, "01", SessionOutcome::Status::Failed,
         "没有可利用的连锁编码及前台销售柜组编码！"},
        {"bill search, head office", LoadBillSearchSession, "00", SessionOutcome::Status::Loaded, ""},
        {"bill search, branch 03", LoadBillSearchSession, "03", SessionOutcome::Status::Refused, kHeadOfficeOnly},
        {"browser, head office", LoadBrowserSession, "00", SessionOutcome::Status::Loaded, ""},
        {"browser, branch 03", LoadBrowserSession, "03", SessionOutcome::Status::Loaded, ""},
    };
    for (const Case &c : cases) {
        const LoadedSession loaded = loadOnUnit(c.loader, QString::fromLatin1(c.unitType));
        EXPECT_EQ(loaded.outcome.status, c.status) << c.name;
        EXPECT_EQ(loaded.outcome.message, QString::fromUtf8(c.message)) << c.name;
        // A failed load makes no promise about dwlx, so only loaded and refused sessions are
        // checked. For refused ones, this shows the unit type was read before the refusal.
        if (c.status != SessionOutcome::Status::Failed) {
            EXPECT_EQ(loaded.params.dwlx, c.unitType) << c.name;
        }
    }
}

TEST(SessionLoaders, TheQuerySessionsLoadTheGoLiveMonthAndTheTime)
{
    const LoadedSession browser = loadOnUnit(LoadBrowserSession, QStringLiteral("03"));
    ASSERT_TRUE(browser.outcome.loaded()) << browser.outcome.message.toStdString();
    EXPECT_EQ(browser.params.qyny, "202412");
    EXPECT_EQ(browser.params.CurrentYearMonth, "202501");
    EXPECT_EQ(browser.params.CurrentDate, "20250115");
    // Only the date prefix is fixed, since the time part follows the clock.
    EXPECT_TRUE(browser.params.CurrentDateTime.startsWith("20250115")) << browser.params.CurrentDateTime.toStdString();
    EXPECT_EQ(browser.params.OperatorName, "管理员");
}

TEST(SessionLoaders, AnUnknownOperatorFailsWithTheFormsMessage)
{
    TestDatabase database(QStringLiteral("loaders"));
    DataServiceOptions options;
    options.today = QStringLiteral("20250115");
    // No unit type and no go-live month are given here. Operator 999 below is not the initialised
    // operator 001, so the entry loader fails at the name lookup.
    options.initialise = DatabaseInitialisation{QStringLiteral("001"), QStringLiteral("管理员")};
    const DataServiceClient client = database.openService(options);
    SessionParams params;
    params.OperatorCode = QStringLiteral("999");
    ClientDataSet scratch;
    const SessionOutcome outcome = LoadEntrySession(client, client.GetDatabaseType(), scratch, params);
    EXPECT_EQ(outcome.status, SessionOutcome::Status::Failed);
    // Compared with OperatorNameFailure() rather than a literal, so the expectation tracks
    // whatever text that function returns.
    EXPECT_EQ(outcome.message, OperatorNameFailure());
}
