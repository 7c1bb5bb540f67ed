// The keys of the settings in force for one distribution centre on one page,
// read in one statement, so that many rows (a workbook import, goods loaded
// by supplier) get their edit type without a query each. The answers are
// those of the page's single-row edit-type queries.
#pragma once

#include <QSet>
#include <QString>

class DataServiceClient;

class LiveSettingKeys {
public:
    // Reads the keys of page `page` for centre `dc`. A failed read leaves no
    // keys, so every row reads 增加, as a failed single query does.
    bool read(const DataServiceClient &service, int page, const QString &dc);

    // "修改" when the key is in force, else "增加". Unused parts are ignored
    // (goods only on the non-returnable page, no goods on the return dates).
    QString editType(const QString &deptType, const QString &dept, const QString &goods) const;
    // The same for a key made by Key for this page.
    QString editTypeOfKey(const QString &key) const;

    // The key of a setting of page `page`: the goods on the non-returnable
    // page, type, department and goods on the returnable page, type and
    // department on the return dates. Two rows of a page with one key are
    // the same setting.
    static QString Key(int page, const QString &deptType, const QString &dept, const QString &goods);

private:

    int m_page = 0;
    QSet<QString> m_keys;
};
