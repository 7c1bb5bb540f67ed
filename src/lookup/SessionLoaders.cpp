/*
 * Each named loader passes a fixed selector set to LoadSessionParams and then, through
 * loadSessionOf, applies a unit rule: the entry and bill-search loaders refuse any unit type other
 * than "00", while the browser loader accepts every unit. The selectors are the numbers that
 * SessionParamSet is indexed by.
 */
#include "lookup/SessionLoaders.h"

namespace {

// The selectors of SessionParamSet the loaders ask for, by what they fill.
namespace Selector {
constexpr int GoLiveMonth = 0;      // qyny
constexpr int CurrentYearMonth = 1; // CurrentYearMonth
constexpr int CurrentDateTime = 2;  // CurrentDateTime
constexpr int CurrentDate = 3;      // CurrentDate
constexpr int OperatorName = 4;     // OperatorName
// Asking for 12 makes LoadSessionParams fetch the system parameters, which always sets dwlx; the
// head-office check in loadSessionOf reads that value.
constexpr int UnitType = 12;        // dwlx (read with any system parameter)
constexpr int ChainCode = 13;       // dybm
} // namespace Selector

enum class UnitRule { AnyUnit, HeadOfficeOnly };

const SessionParamSet &entrySelectors()
{
    using namespace Selector;
    // Built once on first use and shared by every later call.
    static const SessionParamSet set{CurrentYearMonth, CurrentDate, OperatorName, UnitType, ChainCode};
    return set;
}

const SessionParamSet &querySelectors()
{
    using namespace Selector;
    static const SessionParamSet set{GoLiveMonth, CurrentYearMonth, CurrentDateTime, CurrentDate, OperatorName,
                                     UnitType};
    return set;
}

SessionOutcome loadSessionOf(const DataServiceClient &client, const QString &databaseType, ClientDataSet &scratch,
                             SessionParams &params, const SessionParamSet &which, UnitRule rule)
{
    QString error;
    if (!LoadSessionParams(client, databaseType, scratch, params, which, error))
        return {SessionOutcome::Status::Failed, error};
    // The unit check runs only after a successful load, so a load error is reported as Failed even
    // for a branch unit, and Refused always comes with params filled.
    if (rule == UnitRule::HeadOfficeOnly) {
        if (QString refusal = HeadOfficeRefusal(params.dwlx); !refusal.isEmpty())
            return {SessionOutcome::Status::Refused, std::move(refusal)};
    }
    return {};
}

} // namespace

SessionOutcome LoadEntrySession(const DataServiceClient &client, const QString &databaseType, ClientDataSet &scratch,
                                SessionParams &params)
{
    return loadSessionOf(client, databaseType, scratch, params, entrySelectors(), UnitRule::HeadOfficeOnly);
}

SessionOutcome LoadBillSearchSession(const DataServiceClient &client, const QString &databaseType,
                                     ClientDataSet &scratch, SessionParams &params)
{
    return loadSessionOf(client, databaseType, scratch, params, querySelectors(), UnitRule::HeadOfficeOnly);
}

SessionOutcome LoadBrowserSession(const DataServiceClient &client, const QString &databaseType,
                                  ClientDataSet &scratch, SessionParams &params)
{
    return loadSessionOf(client, databaseType, scratch, params, querySelectors(), UnitRule::AnyUnit);
}
