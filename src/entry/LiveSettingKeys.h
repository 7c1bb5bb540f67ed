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

private:
    QString key(const QString &deptType, const QString &dept, const QString &goods) const;

    int m_page = 0;
    QSet<QString> m_keys;
};
