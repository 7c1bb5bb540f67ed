#include "entry/LiveSettingKeys.h"

#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "entry/BillStatements.h"
#include "entry/ReturnSettings.h"

using namespace ReturnSettings;

bool LiveSettingKeys::read(const DataServiceClient &service, int page, const QString &dc)
{
    m_page = page;
    m_keys.clear();
    ClientDataSet found;
    if (!service.QueryData(BillStatements::LiveKeysQuery(page, dc), found))
        return false;
    m_keys.reserve(found.recordCount());
    for (int rec = 1; rec <= found.recordCount(); ++rec) {
        const auto field = [&](const char *name) { return found.asString(rec, QLatin1String(name)); };
        switch (page) {
        case PageFthsp: m_keys.insert(key({}, {}, field("f_spbm"))); break;
        case PageThsp: m_keys.insert(key(field("f_bmlx"), field("f_bmbm"), field("f_spbm"))); break;
        default: m_keys.insert(key(field("f_bmlx"), field("f_bmbm"), {})); break;
        }
    }
    return true;
}

QString LiveSettingKeys::key(const QString &deptType, const QString &dept, const QString &goods) const
{
    // The unit separator cannot occur in a code typed or read from a sheet.
    const QChar sep(0x1f);
    switch (m_page) {
    case PageFthsp: return goods;
    case PageThsp: return deptType + sep + dept + sep + goods;
    default: return deptType + sep + dept;
    }
}

QString LiveSettingKeys::editType(const QString &deptType, const QString &dept, const QString &goods) const
{
    if (m_page == PageThsp && (deptType.isEmpty() || goods.isEmpty()))
        return kEditAdd;
    return m_keys.contains(key(deptType, dept, goods)) ? kEditModify : kEditAdd;
}
