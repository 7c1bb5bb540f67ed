// The reference data a workbook import checks its rows against: the
// departments and department classes (read once per import) and the goods
// named by the sheet, read for many rows at once.
#pragma once

#include <QHash>
#include <QMultiHash>
#include <QString>
#include <QStringList>

class DataServiceClient;

class ImportReferences {
public:
    // "select f_bmbm,f_bmmc from tbbmda where f_bmlx='01' or ... " and
    // "select f_bmflbm,f_bmflmc from tbbmflda where f_mj=1 "; false when the read fails.
    bool readDepartments(const DataServiceClient &service);
    bool readDepartmentClasses(const DataServiceClient &service);

    bool hasDepartment(const QString &code, const QString &name) const { return m_departments.contains(code, name); }
    bool hasDepartmentCode(const QString &code) const { return m_departments.contains(code); }
    bool hasDepartmentClass(const QString &code, const QString &name) const { return m_classes.contains(code, name); }

    // Reads the goods records (f_mj=1) of `codes`, a few hundred codes per
    // statement, or all goods records in one when the codes are many
    // against the catalogue; a code whose statement fails is remembered as
    // failed.
    void readGoods(const DataServiceClient &service, const QStringList &codes);
    enum class Goods { Found, Missing, ReadFailed };
    Goods goods(const QString &code) const;

    // The departments statement and the goods statement for a set of codes
    // (only the codes are read: the check needs to know that a goods exists).
    static QString DepartmentsQuery();
    static QString DepartmentClassesQuery();
    static QString GoodsQuery(const QStringList &codes);
    static QString LeafGoodsCountQuery();
    static QString AllLeafGoodsQuery();

private:
    // Runs `sql` (goods codes in f_spbm) and marks which of `codes` it found.
    void markFound(const DataServiceClient &service, const QString &sql, const QStringList &codes);

    QMultiHash<QString, QString> m_departments; // code -> name
    QMultiHash<QString, QString> m_classes;
    QHash<QString, Goods> m_goods;
};
