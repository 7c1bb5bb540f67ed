/*
 * Reads the keys of one page's live settings for a distribution centre into a set and answers each
 * row's edit type by membership. read and editType both build their keys through Key with the same
 * page. So a row matches a stored setting exactly when the parts that page uses agree.
 */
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
        // Parts the page does not use are left empty here, just as Key ignores them, so stored
        // keys and row keys have the same shape.
        m_keys.insert(Key(page, page == KindNonReturnable ? QString() : field("f_bmlx"),
                          page == KindNonReturnable ? QString() : field("f_bmbm"), page == KindReturnDate ? QString() : field("f_spbm")));
    }
    return true;
}

QString LiveSettingKeys::Key(int page, const QString &deptType, const QString &dept, const QString &goods)
{
    // The unit separator does not occur in codes.
    const QChar sep(0x1f);
    switch (page) {
    case KindNonReturnable: return goods;
    case KindReturnable: return deptType + sep + dept + sep + goods;
    default: return deptType + sep + dept;
    }
}

QString LiveSettingKeys::editType(const QString &deptType, const QString &dept, const QString &goods) const
{
    // On the returnable page, a row without a type or goods is always 增加, whatever keys were read.
    if (m_page == KindReturnable && (deptType.isEmpty() || goods.isEmpty()))
        return kEditAdd;
    return editTypeOfKey(Key(m_page, deptType, dept, goods));
}

QString LiveSettingKeys::editTypeOfKey(const QString &key) const
{
    return m_keys.contains(key) ? kEditModify : kEditAdd;
}
