// The host's data service as the module sees it: the dispatch interface ICoorDisp.
//
// The original platform reached the service through COM automation. Here the
// service is a C++ object behind this abstract interface: every operation is
// invoked by its dispatch identifier with positional arguments, a by-reference
// argument is a QVariant the service may replace, and the object is reference
// counted. The same header is compiled into the module and into any host.
#pragma once

#include <QList>
#include <QVariant>

#include <cstdint>
#include <stdexcept>

namespace HalvaneMIS_TLB {

// Interface identifier of ICoorDisp.
inline constexpr char IID_ICoorDisp[] = "{C2DE49B6-4249-4167-ABE2-AA62785D5693}";

// Dispatch identifiers of the eight operations.
enum DispId : std::int32_t {
    DISPID_QueryData = 0x60020000,
    DISPID_ExecuteBatch = 0x2,
    DISPID_GetCurrentYearMonth = 0x4,
    DISPID_GetCurrentDate = 0x5,
    DISPID_GetCurrentDateTime = 0x6,
    DISPID_GetOperatorInfo = 0xA,
    DISPID_GetDatabaseType = 0x14,
    DISPID_GetSystemParameters = 0x64,
};

// One positional argument: a value, or a reference to a variant that the
// callee may replace (ref is then non-null and value is unused).
struct DispArg {
    QVariant value;
    QVariant *ref = nullptr;

    static DispArg byValue(QVariant v) { return DispArg{std::move(v), nullptr}; }
    static DispArg byRef(QVariant *target) { return DispArg{QVariant(), target}; }
    const QVariant &get() const { return ref ? *ref : value; }
};
using DispArgs = QList<DispArg>;

// Raised by Invoke when the call itself fails (unknown identifier, wrong
// arguments, service unreachable) as opposed to an operation answering false.
// Callers catch std::exception so that the catch works across library borders.
class DispatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ICoorDisp {
public:
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    // Runs operation `dispId` and returns its result (a Boolean for all but
    // GetDatabaseType, which returns the dialect name as text).
    virtual QVariant Invoke(std::int32_t dispId, const DispArgs &args) = 0;

protected:
    virtual ~ICoorDisp() = default;
};

} // namespace HalvaneMIS_TLB
