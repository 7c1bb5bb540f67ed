/*
 * Signs the command's operator in, then runs the form's session loader and turns its outcome into
 * an exit code. When the loader fails with the operator-name failure, the operator table is
 * queried directly. Only a code the table lacks becomes a refusal; any other failure stays
 * kFailed.
 */
#include "CommandSession.h"

#include "CommandSignIn.h"
#include "ServiceOptions.h"

#include "common/ReturnSchema.h"
#include "common/SqlText.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"

namespace {

enum class OperatorKnown { Yes, No, Unanswered };

// Asks the operator table itself, so that a refusal is never a guess from
// the text of a failure.
OperatorKnown operatorKnown(const DataServiceClient &client, const QString &code)
{
    // A code SqlAcceptable rejects is treated as unknown without any query.
    if (!SqlAcceptable(code))
        return OperatorKnown::No;
    ClientDataSet rows;
    const QString sql = QStringLiteral("select f_zybm from %1 where f_zybm=%2");
    if (!client.QueryData(sql.arg(QLatin1String(ReturnSchema::kOperatorTable), SqlQuote(code)), rows))
        return OperatorKnown::Unanswered;
    return rows.recordCount() > 0 ? OperatorKnown::Yes : OperatorKnown::No;
}

} // namespace

SessionLoad LoadCommandSession(const DataServiceClient &client, const QString &databaseType, SessionLoader loader,
                               SessionParams &session, const DataServiceOptions &service)
{
    const CommandSignIn signIn = SignInCommandOperator(client, session.OperatorCode, service);
    if (signIn.code != kDone)
        return {signIn.code, signIn.message};
    // The sign-in may replace the code with the database login's operator, and the loader must see
    // the code that signed in.
    session.OperatorCode = signIn.operatorCode;
    ClientDataSet scratch;
    const SessionOutcome outcome = loader(client, databaseType, scratch, session);
    switch (outcome.status) {
    case SessionOutcome::Status::Loaded: return {kDone, {}};
    case SessionOutcome::Status::Refused: return {kRefused, outcome.message};
    case SessionOutcome::Status::Failed: break;
    }
    // Only the operator-name failure with a code the table lacks becomes kRefused. Every other
    // failure, or a check that got no answer, stays kFailed with the loader's message.
    if (outcome.message == OperatorNameFailure() && operatorKnown(client, session.OperatorCode) == OperatorKnown::No)
        return {kRefused, QStringLiteral("操作员 %1 不存在（--operator 应为操作员档案中的编码）").arg(session.OperatorCode)};
    return {kFailed, outcome.message};
}
