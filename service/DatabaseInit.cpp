#include "service/DatabaseInit.h"

#include "common/ReturnSchema.h"
#include "service/PasswordHash.h"
#include "service/SchemaModel.h"
#include "service/SqlRun.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

namespace {

QStringList tablesOf(const QSqlDatabase &db)
{
    QStringList names;
    for (const QString &t : db.tables(QSql::Tables))
        names.append(t.toLower());
    return names;
}

qint64 count(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant &v : values)
        query.addBindValue(v);
    return query.exec() && query.next() ? query.value(0).toLongLong() : -1;
}

bool isModuleTable(const QString &table)
{
    static const QRegularExpression month(QStringLiteral("^tb\\d{6}(_.*)$"));
    const QRegularExpressionMatch m = month.match(table);
    for (const TableSchema &known : SchemaTables()) {
        if (!known.isMonthly() && known.name.toLower() == table)
            return true;
        if (known.isMonthly() && m.hasMatch() && known.nameFor(QStringLiteral("000000")).toLower().endsWith(m.captured(1)))
            return true;
    }
    return false;
}

bool run(QSqlQuery &query, QString *error)
{
    if (query.exec())
        return true;
    *error = EngineMessages(query.lastError()).join(QLatin1Char(' '));
    return false;
}

// Sets the parameter `key` to `value`, or only adds it when `keepExisting`
// and the database has it already.
bool setParameter(const QSqlDatabase &db, const QString &key, const QString &value, bool keepExisting, QString *error)
{
    const QLatin1String table(ReturnSchema::kParameterTable);
    const bool present =
        count(db, QStringLiteral("select count(*) from %1 where lower(f_Csmc)=lower(?)").arg(table), {key}) > 0;
    if (present && keepExisting)
        return true;
    QSqlQuery query(db);
    if (present) {
        query.prepare(QStringLiteral("update %1 set f_csz=? where lower(f_Csmc)=lower(?)").arg(table));
        query.addBindValue(value);
        query.addBindValue(key);
    } else {
        query.prepare(QStringLiteral("insert into %1 (f_Csmc,f_csz) values (?,?)").arg(table));
        query.addBindValue(key);
        query.addBindValue(value);
    }
    return run(query, error);
}

// Writes the operator with the hash of `password` (none when it is empty).
bool setOperator(const QSqlDatabase &db, const QString &code, const QString &name, const QString &password,
                 QString *error)
{
    const QLatin1String table(ReturnSchema::kOperatorTable);
    const bool present = count(db, QStringLiteral("select count(*) from %1 where f_zybm=?").arg(table), {code}) > 0;
    const QString hash = password.isEmpty() ? QString() : HashPassword(password);
    if (!password.isEmpty() && hash.isEmpty()) {
        *error = QStringLiteral("the password could not be hashed");
        return false;
    }
    QSqlQuery query(db);
    query.prepare(present ? QStringLiteral("update %1 set f_zymc=?,f_mmhash=?,f_ty='0' where f_zybm=?").arg(table)
                          : QStringLiteral("insert into %1 (f_zymc,f_mmhash,f_ty,f_zybm) values (?,?,'0',?)").arg(table));
    query.addBindValue(name);
    query.addBindValue(hash.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(hash));
    query.addBindValue(code);
    return run(query, error);
}

} // namespace

bool IsInitialised(const QSqlDatabase &db)
{
    const QStringList tables = tablesOf(db);
    const QLatin1String parameters(ReturnSchema::kParameterTable);
    const QLatin1String operators(ReturnSchema::kOperatorTable);
    return tables.contains(QString(parameters).toLower()) && tables.contains(QString(operators).toLower())
        && count(db, QStringLiteral("select count(*) from %1 where lower(f_Csmc)='dwlx'").arg(parameters)) > 0
        && count(db, QStringLiteral("select count(*) from %1").arg(operators)) > 0;
}

bool HoldsData(const QSqlDatabase &db)
{
    for (const QString &table : tablesOf(db)) {
        if (!isModuleTable(table))
            return true;
        // The schema fingerprint is the service's bookkeeping, not data.
        if (table == QLatin1String(kSchemaVersionTable))
            continue;
        if (count(db, QStringLiteral("select count(*) from ") + table) != 0)
            return true;
    }
    return false;
}

bool WriteInitialRows(const QSqlDatabase &db, const DatabaseInitialisation &init, const QString &goLive,
                      const QString &month, QString *error)
{
    return setParameter(db, QStringLiteral("qyny"), goLive, true, error)
        && setParameter(db, QStringLiteral("dqny"), month, false, error)
        && setParameter(db, QStringLiteral("dwlx"), init.unitType, false, error)
        && setParameter(db, QStringLiteral("lxckkc"), QStringLiteral("0"), true, error)
        && setOperator(db, init.operatorCode, init.operatorName, init.password, error);
}

QString NotInitialisedMessage(const QString &database)
{
    return QStringLiteral("the database %1 is not set up for GoodsBack: it has no system parameters or no operator. "
                          "Set it up with: goodsback init --database %1 --operator CODE --operator-name NAME "
                          "[--unit-type 00]  (or try the demo database: goodsback --demo)")
        .arg(database);
}

QString HoldsDataMessage(const QString &database)
{
    return QStringLiteral("the database %1 already holds data (rows in its tables, or tables of another program); "
                          "init leaves it alone. Add --force to add the parameters and the operator anyway "
                          "(existing rows are kept).")
        .arg(database);
}
