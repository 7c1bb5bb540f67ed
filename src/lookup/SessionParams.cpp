/*
 * Fills SessionParams from the data service in two stages: the session values (year-month,
 * date-time, date, operator name) come from direct service calls, then, if any other selector is
 * asked for, the system-parameter table is fetched and read through a fixed rule list. Each rule
 * ties a parameter key and selector to a SessionParams member, says what an absent or blank value
 * means, and may carry a special case. A missing required parameter ends the load with that rule's
 * message; a value that does not convert to its member's type throws ConversionError, which
 * LoadSessionParams turns into the error text. The first failure stops the load, leaving fields
 * already written in place.
 */
#include "lookup/SessionParams.h"

#include "common/global.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"

#include <QStringList>

#include <algorithm>
#include <exception>
#include <optional>
#include <variant>

// ---------------------------------------------------------------------------
// SessionParamSet

SessionParamSet::SessionParamSet(std::initializer_list<int> selectors)
{
    // Selectors outside 0..kCount-1 are dropped by insert, so a braced list holding a bad number
    // still builds.
    for (int s : selectors)
        insert(s);
}

SessionParamSet &SessionParamSet::insert(int selector)
{
    // An out-of-range selector is ignored rather than rejected, and contains stays false for it.
    if (selector >= 0 && selector < kCount)
        m_bits.set(std::size_t(selector));
    return *this;
}

bool SessionParamSet::contains(int selector) const
{
    return selector >= 0 && selector < kCount && m_bits.test(std::size_t(selector));
}

bool SessionParamSet::hasAnyExcept(std::initializer_list<int> others) const
{
    // Scans every bit; e.g. {1, 3, 12} with others {1, 3, 4} gives true because of 12, while {1,
    // 4} gives false.
    for (int s = 0; s < kCount; ++s)
        if (m_bits.test(std::size_t(s)) && std::find(others.begin(), others.end(), s) == others.end())
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Loading

namespace {

using Field = std::variant<QString SessionParams::*, bool SessionParams::*, std::int32_t SessionParams::*,
                           double SessionParams::*>;

// What happens when the parameter has no row.
enum class Absent {
    Fail,             // fail with the rule's message
    Default,          // take the default as if it were the value
    DefaultWhenBlank, // also take the default when the value is blank after trimming
    DefaultWhenEmpty, // also take the default when the value is empty
};

// Rules that do not fit the plain pattern.
enum class Special {
    None,
    Dybm,    // absent fails only for the unit types "02", "01" and "11"
    Sphsfs,  // absent gives 1 at the head office ("00"), else fails
    Sljd,    // stored as the display format "0." followed by that many zeros
    Ysqr,    // "1" stays, anything else becomes "0"
    Mdzdysj, // fills mdzdysj and mdzdyjj together
};

// One row of the rule table: the key as stored in f_Csmc, the selector that asks for it and the
// member it fills; the member pointer's type chooses the conversion in store.
struct Rule {
    const char *key;
    int selector;
    Field field;
    Absent absent;
    const char *text; // the failure message (Fail) or the default value
    Special special = Special::None;
};

using P = SessionParams;

// The parameters in the order they are read.
const Rule kRules[] = {
    {"qyny", 0, &P::qyny, Absent::Fail, "没有可利用的启用年月！"},
    {"rqssj", 37, &P::rqssj, Absent::Fail, "取得日起始时间时出错！"},
    {"dybm", 13, &P::dybm, Absent::Fail, "没有可利用的连锁编码及前台销售柜组编码！", Special::Dybm},
    {"dwmc", 5, &P::dwmc, Absent::Fail, "没有可利用的单位名称！"},
    {"ysjscdjdbm", 72, &P::ysjscdjdbm, Absent::Fail, "没有可利用的验收价生成定价单部门！"},
    {"sjkbbh", 69, &P::sjkbbh, Absent::Fail, "没有可利用的数据库版本号！"},
    {"hykls", 68, &P::hykls, Absent::Fail, "没有可利用的会员卡连锁！"},
    {"djfgfs", 74, &P::djfgfs, Absent::Default, "0"},
    {"ysqr", 11, &P::ysqr, Absent::Fail, "没有可利用的验收确认！", Special::Ysqr},
    {"sh", 6, &P::sh, Absent::Fail, "没有可利用的税号！"},
    {"dz", 7, &P::dz, Absent::Fail, "没有可利用的单位地址！"},
    {"fgckjb", 18, &P::fgckjb, Absent::Fail, "没有可利用的分割仓库级别！"},
    {"sphsfs", 19, &P::sphsfs, Absent::Fail, "没有可利用的商品核算方式！", Special::Sphsfs},
    {"jsxtfs", 59, &P::jsxtfs, Absent::Fail, "没有可利用的结算系统方式！"},
    {"pslssj", 60, &P::pslssj, Absent::Default, "0"},
    {"jjcbhsff", 20, &P::jjcbhsff, Absent::Fail, "没有可利用的进价成本核算方法！"},
    {"sjcbhsff", 21, &P::sjcbhsff, Absent::Fail, "没有可利用的售价成本核算方法！"},
    {"psxzsl", 75, &P::psxzsl, Absent::DefaultWhenBlank, "100000"},
    {"xsxzsl", 76, &P::xsxzsl, Absent::DefaultWhenBlank, "100000"},
    {"jhxzsl", 77, &P::jhxzsl, Absent::DefaultWhenBlank, "100000"},
    {"cbjzfs", 22, &P::cbjzfs, Absent::Fail, "没有可利用的成本结转方式！"},
    {"lxdh", 8, &P::lxdh, Absent::Fail, "没有可利用的联系电话！"},
    {"khh", 9, &P::khh, Absent::Fail, "没有可利用的开户行！"},
    {"zh", 10, &P::zh, Absent::Fail, "没有可利用的账号！"},
    {"sljd", 14, &P::sljd, Absent::Fail, "没有可利用的数量精度！", Special::Sljd},
    {"jjkz", 16, &P::jjkz, Absent::Default, "0"},
    {"lskz", 15, &P::lskz, Absent::Fail, "没有可利用的连锁控制！"},
    {"kpyxcfsp", 71, &P::kpyxcfsp, Absent::Default, "1"},
    {"cpzkspyzbkz", 30, &P::cpzkspyzbkz, Absent::Default, "0"},
    {"jzscltjbc", 38, &P::jzscltjbc, Absent::Default, "0"},
    {"jzsclyxjjsxzpzdp", 39, &P::jzsclyxjjsxzpzdp, Absent::Default, "0"},
    {"psysjscdjd", 70, &P::psysjscdjd, Absent::Fail, "没有可利用的配送验收价生成定价单！"},
    {"cskz", 17, &P::cskz, Absent::Fail, "没有可利用的厂商控制！"},
    {"zrrkz", 24, &P::zrrkz, Absent::Fail, "没有可利用的责任人控制！"},
    {"dddyhs", 25, &P::dddyhs, Absent::Fail, "没有可利用的订货单打印行数！"},
    {"spfzflx", 73, &P::spfzflx, Absent::DefaultWhenEmpty, "0"},
    {"brddyhs", 26, &P::brddyhs, Absent::Fail, "没有可利用的拨入单打印行数！"},
    {"brdhscfs", 27, &P::brdhscfs, Absent::Fail, "没有可利用的拨入单号生成方式！"},
    {"dddysjj", 78, &P::dddysjj, Absent::Default, "0"},
    {"psdahsfg", 48, &P::psdahsfg, Absent::Default, "1"},
    {"ysdahsfg", 49, &P::ysdahsfg, Absent::Default, "1"},
    {"xsdahsfg", 50, &P::xsdahsfg, Absent::Default, "1"},
    {"bcddyhs", 28, &P::bcddyhs, Absent::Fail, "没有可利用的拨出单打印行数！"},
    {"tjddyhs", 58, &P::tjddyhs, Absent::Fail, "没有可利用的调价单打印行数！"},
    {"bcdhscfs", 29, &P::bcdhscfs, Absent::Fail, "没有可利用的拨出单号生成方式！"},
    {"sgddyhs", 35, &P::sgddyhs, Absent::Fail, "没有可利用的上柜（直配）单打印行数！"},
    {"sgdhscfs", 36, &P::sgdhscfs, Absent::Fail, "没有可利用的上柜（直配）单号生成方式！"},
    {"ykddyhs", 42, &P::ykddyhs, Absent::Fail, "没有可利用的移库单打印行数！"},
    {"ykdhscfs", 43, &P::ykdhscfs, Absent::Fail, "没有可利用的移库单号生成方式！"},
    {"dbddyhs", 31, &P::dbddyhs, Absent::Fail, "没有可利用的调拨单打印行数！"},
    {"dbdhscfs", 32, &P::dbdhscfs, Absent::Fail, "没有可利用的调拨单号生成方式！"},
    {"jgddyhs", 33, &P::jgddyhs, Absent::Fail, "没有可利用的加工单打印行数！"},
    {"jgdhscfs", 34, &P::jgdhscfs, Absent::Fail, "没有可利用的加工单号生成方式！"},
    {"tbddyhs", 40, &P::tbddyhs, Absent::Fail, "没有可利用的退补单打印行数！"},
    {"tbdhscfs", 41, &P::tbdhscfs, Absent::Fail, "没有可利用的退补单号生成方式！"},
    {"syddyhs", 44, &P::syddyhs, Absent::Fail, "没有可利用的损溢单打印行数！"},
    {"sydhscfs", 45, &P::sydhscfs, Absent::Fail, "没有可利用的损溢单号生成方式！"},
    {"ysddyhs", 46, &P::ysddyhs, Absent::Fail, "没有可利用的验收单打印行数！"},
    {"ysdhscfs", 47, &P::ysdhscfs, Absent::Fail, "没有可利用的验收单号生成方式！"},
    {"pdbdyhs", 52, &P::pdbdyhs, Absent::Fail, "没有可利用的盘点单打印行数！"},
    {"pdbhscfs", 51, &P::pdbhscfs, Absent::Fail, "没有可利用的盘点单号生成方式！"},
    {"thddyhs", 53, &P::thddyhs, Absent::Fail, "没有可利用的提货单打印行数！"},
    {"ptfpdyhs", 54, &P::ptfpdyhs, Absent::Fail, "没有可利用的普通发票打印行数！"},
    {"thcpbxxdythqd", 55, &P::thcpbxxdythqd, Absent::Fail, "没有可利用的退货出票必须先打印退货清单！"},
    {"zjdyfs", 56, &P::zjdyfs, Absent::Fail, "没有可利用的整件打印方式！"},
    {"ddysfs", 57, &P::ddysfs, Absent::Fail, "没有可利用的订单验收方式！"},
    {"hsdwh", 61, &P::hsdwh, Absent::Fail, "没有可利用的核算单位号！"},
    {"dpckbm", 62, &P::dpckbm, Absent::Fail, "没有可利用的代配仓库编码！"},
    {"dpjfs", 63, &P::dpjfs, Absent::Fail, "没有可利用的代配价方式！"},
    {"thjjclfs", 64, &P::thjjclfs, Absent::Fail, "没有可利用的退货进价处理方式！"},
    {"ddyszzfs", 65, &P::ddyszzfs, Absent::Fail, "没有可利用的订单验收终止方式！"},
    {"ddyxrqqy", 66, &P::ddyxrqqy, Absent::Fail, "没有可利用的订单有效日期启用！"},
    {"ysfs", 67, &P::ysfs, Absent::Fail, "没有可利用的验收方式！"},
    {"khzqqy", 79, &P::khzqqy, Absent::Fail, "没有可利用的客户账期启用！"},
    {"zkhwlqy", 80, &P::zkhwlqy, Absent::Fail, "没有可利用的总客户往来启用！"},
    {"hykxc", 81, &P::hykxc, Absent::DefaultWhenEmpty, "0"},
    {"xsfkz", 82, &P::xsfkz, Absent::Fail, "没有可利用的小数分控制！"},
    {"kckz", 83, &P::kckz, Absent::Default, "1"},
    {"hyklwms", 84, &P::hyklwms, Absent::Fail, "没有可利用的会员卡联网模式！"},
    {"yckqzj", 85, &P::yckqzj, Absent::Fail, "没有可利用的远程卡前置机！"},
    {"mdzdysj", 87, &P::mdzdysj, Absent::Default, "0", Special::Mdzdysj},
    {"dchy", 88, &P::dchy, Absent::Default, "0"},
    {"xstbqyrq", 89, &P::xstbqyrq, Absent::Default, ""},
    {"ddbrkz", 90, &P::ddbrkz, Absent::Default, "0"},
    {"ypphqy", 91, &P::ypphqy, Absent::Default, "0"},
    {"zmqy", 92, &P::zmqy, Absent::Default, "0"},
    {"djphmrz", 93, &P::djphmrz, Absent::Default, "0"},
    {"ypphchsclfs", 94, &P::ypphchsclfs, Absent::Default, "0"},
    {"sxcycbft", 95, &P::sxcycbft, Absent::Default, "0"},
    {"sxqmpkc", 96, &P::sxqmpkc, Absent::Default, "0"},
    {"xpdjmrsl", 97, &P::xpdjmrsl, Absent::Default, "17.0"},
    {"zbbm", 98, &P::zbbm, Absent::Default, ""},
    {"dztqy", 99, &P::dztqy, Absent::Default, "0"},
    {"ddzxqy", 100, &P::ddzxqy, Absent::Default, "0"},
    {"psfpbdyhs", 101, &P::psfpbdyhs, Absent::Default, "25"},
    {"jjbkzzxzbjj", 102, &P::jjbkzzxzbjj, Absent::Default, "0"},
    {"fmlspyjzdsy", 103, &P::fmlspyjzdsy, Absent::Default, "0"},
    {"sxpdsyflfs", 104, &P::sxpdsyflfs, Absent::Default, "0"},
    {"sxpdsyfzfl", 105, &P::sxpdsyfzfl, Absent::Default, "0"},
    {"ddzxyslxsl", 106, &P::ddzxyslxsl, Absent::Default, "0"},
    {"ddsczb", 107, &P::ddsczb, Absent::Default, "0"},
    {"pdyxcfsp", 108, &P::pdyxcfsp, Absent::Default, "0"},
};

// The longest quantity format kept; a larger precision is a bad parameter,
// and a format of millions of zeros would only exhaust memory.
constexpr int kMaxQuantityDecimals = 15;

// The system parameters as loaded from the service: key (f_Csmc) and value (f_csz).
class ParameterTable {
public:
    // Holds a reference only, so the data set must outlive the table and must not be refilled
    // while it is read.
    explicit ParameterTable(const ClientDataSet &rows) : m_rows(rows) {}

    // The value of the first row whose whole key equals `key`, ignoring case.
    std::optional<QString> find(const QString &key) const
    {
        // Rows are addressed from 1 to recordCount; on duplicate keys the first match wins, and
        // the comparison ignores case but not surrounding spaces.
        for (int r = 1; r <= m_rows.recordCount(); ++r)
            if (m_rows.asString(r, QStringLiteral("f_Csmc")).compare(key, Qt::CaseInsensitive) == 0)
                return m_rows.asString(r, QStringLiteral("f_csz"));
        return std::nullopt;
    }

private:
    const ClientDataSet &m_rows;
};

class ConversionError : public std::exception {
public:
    // The UTF-8 copy lives as long as the exception, so the pointer what() returns stays valid.
    explicit ConversionError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    const char *what() const noexcept override { return m_utf8.constData(); }
    const QString &text() const { return m_text; }

private:
    QString m_text;
    QByteArray m_utf8;
};

std::int32_t toInteger(const QString &key, const QString &value)
{
    bool ok = false;
    // Surrounding blanks are trimmed before a base-10 parse; e.g. " 25 " gives 25, while "2.5" or
    // "" throws with the key and the untrimmed value.
    const int n = value.trimmed().toInt(&ok, 10);
    if (!ok)
        throw ConversionError(QStringLiteral("系统参数%1的值“%2”不是有效的整数！").arg(key, value));
    return n;
}

double toReal(const QString &key, const QString &value)
{
    bool ok = false;
    // e.g. " 17.0" gives 17.0; an empty or non-numeric value throws.
    const double d = value.trimmed().toDouble(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("系统参数%1的值“%2”不是有效的数值！").arg(key, value));
    return d;
}

// Stores `value` in the rule's field with the field type's conversion.
void store(SessionParams &params, const Rule &rule, const QString &value)
{
    const QString key = QString::fromLatin1(rule.key);
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(params.*member)>;
            if constexpr (std::is_same_v<T, QString>)
                params.*member = value;
            else if constexpr (std::is_same_v<T, bool>)
                params.*member = value == QLatin1String("1");
            else if constexpr (std::is_same_v<T, std::int32_t>)
                params.*member = toInteger(key, value);
            else
                params.*member = toReal(key, value);
        },
        rule.field);
}

QString quantityFormat(int decimals)
{
    // Zero or a negative precision gives just "0."; a precision above kMaxQuantityDecimals is
    // capped, e.g. 20 is treated as 15.
    if (decimals <= 0)
        return QStringLiteral("0.");
    return QStringLiteral("0.") + ZeroPadNumber(std::min(decimals, kMaxQuantityDecimals), true, 0);
}

// Reads one parameter by its rule. Returns false with `errorText` set when the
// rule fails; throws ConversionError for a value that does not convert.
bool readParameter(const ParameterTable &table, const Rule &rule, SessionParams &params, QString &errorText)
{
    const QString key = QString::fromLatin1(rule.key);
    const std::optional<QString> found = table.find(key);

    switch (rule.special) {
    // Here absence means false rather than the rule's default; mdzdyjj is read only as a companion
    // and is true only when mdzdysj is true and its own value is exactly "1".
    case Special::Mdzdysj: {
        params.mdzdysj = found && *found == QLatin1String("1");
        const std::optional<QString> jj = table.find(QStringLiteral("mdzdyjj"));
        params.mdzdyjj = params.mdzdysj && jj && *jj == QLatin1String("1");
        return true;
    }
    case Special::Dybm:
        if (!found) {
            // This check needs params.dwlx, which loadSystemParameters sets before any rule runs;
            // for any other unit type a missing dybm is cleared and the read succeeds.
            static const QStringList chains{QStringLiteral("02"), QStringLiteral("01"), QStringLiteral("11")};
            if (chains.contains(params.dwlx)) {
                errorText = QString::fromUtf8(rule.text);
                return false;
            }
            params.dybm.clear();
            return true;
        }
        // A found dybm falls through to the plain path and is stored as text.
        break;
    case Special::Sphsfs:
        if (!found) {
            // Only unit type "00" gets the fallback of 1; every other unit type fails with the
            // rule's message.
            if (params.dwlx == QLatin1String("00")) {
                params.sphsfs = 1;
                return true;
            }
            errorText = QString::fromUtf8(rule.text);
            return false;
        }
        break;
    case Special::Sljd:
        if (found) {
            // A precision that is not an integer throws ConversionError from here.
            params.sljd = quantityFormat(toInteger(key, *found));
            return true;
        }
        // An absent sljd falls through to the plain path, where its Fail rule ends the load; ysqr
        // below does the same.
        break;
    case Special::Ysqr:
        if (found) {
            // e.g. "1" stays "1"; "2", "" or " 1" become "0".
            params.ysqr = *found == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
            return true;
        }
        break;
    case Special::None: break;
    }

    // Example: psxzsl found as "  " is blank after trimming, so its default "100000" is used;
    // spfzflx found as "  " is not empty, so the spaces are stored as its value.
    const bool useDefault = !found || (rule.absent == Absent::DefaultWhenBlank && found->trimmed().isEmpty())
                            || (rule.absent == Absent::DefaultWhenEmpty && found->isEmpty());
    if (!useDefault) {
        store(params, rule, *found);
        return true;
    }
    // Only Fail rules stop here; every other mode stores its default text.
    if (rule.absent == Absent::Fail) {
        errorText = QString::fromUtf8(rule.text);
        return false;
    }
    // The default goes through store like a found value, so it is converted by the member's type
    // too.
    store(params, rule, QString::fromUtf8(rule.text));
    return true;
}

bool loadSystemParameters(const DataServiceClient &client, ClientDataSet &resultSet, SessionParams &params,
                          const SessionParamSet &which, QString &errorText)
{
    // Reuses resultSet, replacing the operator row loadSessionValues left there, which is why the
    // session values are read first.
    if (!client.GetSystemParameters(resultSet)) {
        errorText = QStringLiteral("取得系统参数时出错！");
        return false;
    }
    const ParameterTable table(resultSet);
    // dwlx is read before any rule and whatever the selectors, because the dybm and sphsfs rules
    // decide on it.
    const std::optional<QString> dwlx = table.find(QStringLiteral("dwlx"));
    if (!dwlx) {
        errorText = QStringLiteral("没有可利用的单位类型！");
        return false;
    }
    params.dwlx = *dwlx;
    // Rules run in table order and the first failing one stops the loop, so only its message is
    // reported and later fields keep their earlier values.
    for (const Rule &rule : kRules)
        if (which.contains(rule.selector) && !readParameter(table, rule, params, errorText))
            return false;
    return true;
}

bool loadSessionValues(const DataServiceClient &client, ClientDataSet &resultSet, SessionParams &params,
                       const SessionParamSet &which, QString &errorText)
{
    // Selectors 1 to 4 are answered by direct service calls rather than by the parameter table,
    // each failure with its own message.
    if (which.contains(1) && !client.GetCurrentYearMonth(&params.CurrentYearMonth)) {
        errorText = QStringLiteral("取得当前年月时出错！");
        return false;
    }
    if (which.contains(2) && !client.GetCurrentDateTime(&params.CurrentDateTime)) {
        errorText = QStringLiteral("取得当前日期时间时出错！");
        return false;
    }
    if (which.contains(3) && !client.GetCurrentDate(&params.CurrentDate)) {
        errorText = QStringLiteral("取得当前日期时出错！");
        return false;
    }
    // With no OperatorCode set, the name lookup is skipped without an error and OperatorName keeps
    // its earlier value.
    if (which.contains(4) && !params.OperatorCode.isEmpty()) {
        if (!client.GetOperatorInfo(1, params.OperatorCode, resultSet)) {
            errorText = OperatorNameFailure();
            return false;
        }
        // The name is taken from the first row of the answer.
        params.OperatorName = resultSet.asString(1, QStringLiteral("f_zymc"));
    }
    return true;
}

} // namespace

bool LoadSessionParams(const DataServiceClient &client, const QString &databaseType, ClientDataSet &resultSet,
                       SessionParams &params, const SessionParamSet &which, QString &errorText)
{
    // Set before any call, so it is filled even when a later step fails.
    params.DatabaseType = databaseType;
    try {
        if (!loadSessionValues(client, resultSet, params, which, errorText))
            return false;
        // The system table is fetched only if a selector other than 1, 3 or 4 is asked for; e.g.
        // {1, 3, 4} needs no table, while adding 12 does.
        if (which.hasAnyExcept({1, 3, 4}) && !loadSystemParameters(client, resultSet, params, which, errorText))
            return false;
    } catch (const ConversionError &e) {
        errorText = e.text();
        return false;
    } catch (const std::exception &e) {
        // The service itself failed (unreachable, rejected the call).
        errorText = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

QString OperatorNameFailure()
{
    return QStringLiteral("取得制单人名称时出错！！");
}

QString HeadOfficeRefusal(const QString &unitType)
{
    // An empty string means the unit may proceed; only the exact unit type "00" gets it.
    return unitType == QLatin1String("00") ? QString() : QStringLiteral("只有总部可以退货设置单！");
}
