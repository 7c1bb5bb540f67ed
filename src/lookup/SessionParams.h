// The session values and system parameters a form works with, and the loading
// of them through the data service. Which fields are filled is chosen by a
// set of selectors (0 to 108); the field names are the parameter keys.
#pragma once

#include <QString>

#include <bitset>
#include <cstdint>
#include <initializer_list>

class ClientDataSet;
class DataServiceClient;

// The message of a failed call for the operator's name (selector 4), which
// callers tell apart from the session's other failures.
QString OperatorNameFailure();

// "" for the head office (unit type "00"), else why the settings forms that
// only the head office may use refuse to open.
QString HeadOfficeRefusal(const QString &unitType);

struct SessionParams {
    QString qyny;             // year-month the system went into use
    QString CurrentYearMonth; // YYYYMM
    QString DatabaseType;     // dialect name
    QString CurrentDateTime;
    QString CurrentDate; // YYYYMMDD
    QString OperatorCode;
    QString OperatorName;
    QString dwmc;
    QString sh;
    QString dz;
    QString lxdh;
    QString khh;
    QString zh;
    QString dwlx; // unit type; "00" is the head office
    QString dybm;
    QString hykls;
    QString sljd; // quantity display format, e.g. "0.000"
    bool lskz = false;
    bool jjkz = false;
    bool cskz = false;
    bool zrrkz = false;
    std::int32_t dddyhs = 0;
    std::int32_t sphsfs = 0;
    std::int32_t jjcbhsff = 0;
    std::int32_t sjcbhsff = 0;
    std::int32_t cbjzfs = 0;
    std::int32_t jsxtfs = 0;
    QString rqssj;
    std::int32_t fgckjb = 0;
    std::int32_t brddyhs = 0;
    QString brdhscfs;
    std::int32_t bcddyhs = 0;
    QString bcdhscfs;
    std::int32_t dbddyhs = 0;
    QString dbdhscfs;
    std::int32_t jgddyhs = 0;
    QString jgdhscfs;
    std::int32_t sgddyhs = 0;
    QString sgdhscfs;
    std::int32_t tbddyhs = 0;
    QString tbdhscfs;
    std::int32_t ykddyhs = 0;
    QString ykdhscfs;
    std::int32_t syddyhs = 0;
    QString sydhscfs;
    std::int32_t ysddyhs = 0;
    QString ysdhscfs;
    std::int32_t pdbdyhs = 0;
    QString pdbhscfs;
    QString psdahsfg;
    QString ysdahsfg;
    QString xsdahsfg;
    std::int32_t thddyhs = 0;
    std::int32_t tjddyhs = 0;
    std::int32_t ptfpdyhs = 0;
    std::int32_t spfzflx = 0;
    bool kpyxcfsp = false;
    QString djfgfs;
    std::int32_t psxzsl = 0;
    std::int32_t xsxzsl = 0;
    std::int32_t jhxzsl = 0;
    QString thcpbxxdythqd;
    QString zjdyfs;
    QString ddysfs;
    QString hsdwh;
    QString dpckbm;
    QString dpjfs;
    QString pslssj;
    QString thjjclfs;
    QString sjkbbh;
    bool psysjscdjd = false;
    QString ysjscdjdbm;
    std::int32_t ddyszzfs = 0;
    std::int32_t ddyxrqqy = 0;
    std::int32_t ysfs = 0;
    QString dddysjj;
    QString cpzkspyzbkz;
    QString jzscltjbc;
    QString jzsclyxjjsxzpzdp;
    QString ysqr;
    QString khzqqy;
    QString zkhwlqy;
    std::int32_t hykxc = 0;
    std::int32_t xsfkz = 0;
    QString kckz;
    QString hyklwms;
    QString yckqzj;
    bool mdzdyjj = false;
    bool mdzdysj = false;
    bool dchy = false;
    QString xstbqyrq;
    bool ddbrkz = false;
    QString ypphqy;
    QString zmqy;
    QString djphmrz;
    QString ypphchsclfs;
    QString sxcycbft;
    QString sxqmpkc;
    double xpdjmrsl = 0;
    QString zbbm;
    bool dztqy = false;
    bool ddzxqy = false;
    std::int32_t psfpbdyhs = 0;
    bool jjbkzzxzbjj = false;
    bool fmlspyjzdsy = false;
    std::int32_t sxpdsyflfs = 0;
    std::int32_t sxpdsyfzfl = 0;
    QString ddzxyslxsl;
    bool ddsczb = false;
    bool pdyxcfsp = false;
};

// A set of selectors 0..108; numbers outside that range are ignored.
class SessionParamSet {
public:
    static constexpr int kCount = 109;

    SessionParamSet() = default;
    SessionParamSet(std::initializer_list<int> selectors);

    SessionParamSet &insert(int selector);
    bool contains(int selector) const;
    bool isEmpty() const { return m_bits.none(); }
    // True when the set holds a selector that is not among `others`.
    bool hasAnyExcept(std::initializer_list<int> others) const;

private:
    std::bitset<kCount> m_bits;
};

// Fills the selected fields of `params` (DatabaseType always) from the data
// service, loading the service's answers into `resultSet`. On failure returns
// false with the reason in `errorText`; fields filled before the failure keep
// their values. `params.OperatorCode` is set by the caller beforehand.
bool LoadSessionParams(const DataServiceClient &client, const QString &databaseType, ClientDataSet &resultSet,
                       SessionParams &params, const SessionParamSet &which, QString &errorText);

