// A tap on the real data service: every call is passed on unchanged, and the
// statements of QueryData and ExecuteBatch are recorded as the service
// received them, with the service's answer and its messages. Reference
// counted like the service itself: it deletes itself when the last holder
// lets go, so that a form may keep it as long as it likes.
#pragma once

#include "common/global.h"
#include "dataservice/DataServiceClient.h"
#include "dataservice/DispatchRef.h"
#include "dataservice/HalvaneMIS_TLB.h"

#include <QList>
#include <QStringList>
#include <QVariant>

class HostileTap : public HalvaneMIS_TLB::ICoorDisp {
public:
    struct Sent {
        bool batch = false;
        QStringList statements;
        bool ok = false;
        QString errors; // the service's messages when not ok
    };

    // A client on a new tap over `target`.
    static DataServiceClient Over(HalvaneMIS_TLB::ICoorDisp *target, HostileTap **tap)
    {
        *tap = new HostileTap(target);
        return DataServiceClient(*tap);
    }

    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override
    {
        const std::uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    QVariant Invoke(std::int32_t dispId, const HalvaneMIS_TLB::DispArgs &args) override
    {
        using namespace HalvaneMIS_TLB;
        if (dispId != DISPID_QueryData && dispId != DISPID_ExecuteBatch)
            return m_target->Invoke(dispId, args);
        Sent sent;
        sent.batch = dispId == DISPID_ExecuteBatch;
        const QVariant statements = args.value(0).get();
        sent.statements = statements.typeId() == QMetaType::QVariantList ? statements.toStringList()
                                                                         : QStringList{statements.toString()};
        const QVariant result = m_target->Invoke(dispId, args);
        sent.ok = result.toBool();
        if (!sent.ok) {
            const qsizetype answer = sent.batch ? 0 : 1;
            sent.errors = answer < args.size() ? BuildErrorText(args.at(answer).get(), QString()) : QString();
        }
        this->sent.append(sent);
        return result;
    }

    // Every statement sent, in order.
    QStringList statements() const
    {
        QStringList all;
        for (const Sent &s : sent)
            all += s.statements;
        return all;
    }
    // The calls the service refused, one line each.
    QStringList failures() const
    {
        QStringList lines;
        for (const Sent &s : sent)
            if (!s.ok)
                lines << s.errors + QStringLiteral(" <- ") + s.statements.join(QStringLiteral(" ; ")).left(300);
        return lines;
    }

    QList<Sent> sent;

private:
    explicit HostileTap(HalvaneMIS_TLB::ICoorDisp *target) : m_target(target) {}
    ~HostileTap() = default;

    DispatchRef<HalvaneMIS_TLB::ICoorDisp> m_target;
    std::uint32_t m_refs = 0;
};
