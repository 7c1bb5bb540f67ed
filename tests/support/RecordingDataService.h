// A data service for tests: it records every call (operation and arguments,
// statement texts as received) and answers from a script. Unscripted queries
// answer true with an empty table; unscripted batches answer true.
#pragma once

#include "dataservice/DataPacket.h"
#include "dataservice/HalvaneMIS_TLB.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>

class RecordingDataService : public HalvaneMIS_TLB::ICoorDisp {
public:
    struct Call {
        std::int32_t dispId;
        QVariantList args; // by-reference arguments as they were passed in
    };
    struct Answer {
        bool result = true;
        QVariant value;       // what the by-reference argument receives
        bool raise = false;   // the call itself fails
    };

    RecordingDataService();

    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override { return --m_refs; } // owned by the test, never deleted here
    QVariant Invoke(std::int32_t dispId, const HalvaneMIS_TLB::DispArgs &args) override;
    std::uint32_t refCount() const { return m_refs; }

    // Queued answers per operation, used in order; when a queue is empty the
    // default answer of the operation is given.
    void queue(std::int32_t dispId, Answer answer) { m_script[dispId].push_back(std::move(answer)); }
    void queueQuery(const QList<FieldDef> &fields, const QList<QVariantList> &rows);
    void queueQueryError(const QStringList &messages);
    // Answers QueryData by a function of the statement (after the queue).
    void setQueryHandler(std::function<Answer(const QString &sql)> handler) { m_queryHandler = std::move(handler); }

    QString databaseType = QStringLiteral("SQLSERVER");
    QString yearMonth = QStringLiteral("200507");
    QString date = QStringLiteral("20050706");
    QString dateTime = QStringLiteral("2005-07-06 10:00:00");

    const QList<Call> &calls() const { return m_calls; }
    QList<Call> callsOf(std::int32_t dispId) const;
    // Statement texts sent with QueryData, in order.
    QStringList queries() const;
    // Statement lists sent with ExecuteBatch (a single text counts as a list of one).
    QList<QStringList> batches() const;
    void clear() { m_calls.clear(); }

private:
    QVariant answer(std::int32_t dispId, const HalvaneMIS_TLB::DispArgs &args);

    std::uint32_t m_refs = 0;
    QList<Call> m_calls;
    QHash<std::int32_t, std::deque<Answer>> m_script;
    std::function<Answer(const QString &)> m_queryHandler;
};
