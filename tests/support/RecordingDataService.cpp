/*
 * Invoke records each call's arguments, then answer() picks a reply in a fixed order: that
 * operation's queued answers first, then the query handler for QueryData, then a built-in default
 * per operation. The reply's value goes into the last argument when it is passed by reference, and
 * its result is what Invoke returns.
 */
#include "support/RecordingDataService.h"

using namespace HalvaneMIS_TLB;

RecordingDataService::RecordingDataService() = default;

void RecordingDataService::queueQuery(const QList<FieldDef> &fields, const QList<QVariantList> &rows)
{
    queue(DISPID_QueryData, Answer{true, DataPacket::make(fields, rows), false});
}

void RecordingDataService::queueQueryError(const QStringList &messages)
{
    queue(DISPID_QueryData, Answer{false, QVariant(QVariantList(messages.cbegin(), messages.cend())), false});
}

QVariant RecordingDataService::Invoke(std::int32_t dispId, const DispArgs &args)
{
    // Arguments are read before answering, so the recorded values are those passed in, not what
    // answer() writes back.
    Call call{dispId, {}};
    for (const DispArg &a : args)
        call.args.append(a.get());
    m_calls.append(call);
    return answer(dispId, args);
}

QVariant RecordingDataService::answer(std::int32_t dispId, const DispArgs &args)
{
    Answer a;
    // operator[] makes an empty queue for an operation never scripted, so no contains() check is
    // needed.
    auto &q = m_script[dispId];
    if (!q.empty()) {
        a = q.front();
        q.pop_front();
    } else if (dispId == DISPID_QueryData && m_queryHandler) {
        a = m_queryHandler(args.value(0).get().toString());
    } else {
        switch (dispId) {
        case DISPID_QueryData: a.value = DataPacket::make({}, {}); break;
        case DISPID_GetCurrentYearMonth: a.value = yearMonth; break;
        case DISPID_GetCurrentDate: a.value = date; break;
        case DISPID_GetCurrentDateTime: a.value = dateTime; break;
        // The unscripted database type is returned at once, skipping the raise check and the
        // by-reference write below.
        case DISPID_GetDatabaseType: return databaseType;
        case DISPID_GetOperatorInfo:
            a.value = DataPacket::make({FieldDef{QStringLiteral("f_zymc"), FieldType::Text, 20}},
                                       {QVariantList{QStringLiteral("管理员")}});
            break;
        case DISPID_GetSystemParameters:
            a.value = DataPacket::make({FieldDef{QStringLiteral("f_Csmc"), FieldType::Text, 40},
                                        FieldDef{QStringLiteral("f_csz"), FieldType::Text, 255}},
                                       {});
            break;
        default: break;
        }
    }
    if (a.raise)
        throw DispatchError("scripted failure");
    // A queued answer for GetDatabaseType likewise returns its value, not its result.
    if (dispId == DISPID_GetDatabaseType)
        return a.value;
    // The by-reference argument is the last one for every operation.
    if (!args.isEmpty() && args.last().ref && (!a.value.isNull() || !a.result))
        *args.last().ref = a.value;
    return a.result;
}

QList<RecordingDataService::Call> RecordingDataService::callsOf(std::int32_t dispId) const
{
    QList<Call> out;
    for (const Call &c : m_calls)
        if (c.dispId == dispId)
            out.append(c);
    return out;
}

QStringList RecordingDataService::queries() const
{
    QStringList out;
    for (const Call &c : callsOf(DISPID_QueryData))
        out.append(c.args.value(0).toString());
    return out;
}

QList<QStringList> RecordingDataService::batches() const
{
    QList<QStringList> out;
    for (const Call &c : callsOf(DISPID_ExecuteBatch)) {
        const QVariant v = c.args.value(0);
        out.append(v.typeId() == QMetaType::QVariantList ? v.toStringList() : QStringList{v.toString()});
    }
    return out;
}
