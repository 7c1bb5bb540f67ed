/*
 * Builds and reads the history of one return setting from the month tables, and says what that
 * history leaves in force on a day. CheckKey must accept the key first, because HistoryStatement
 * quotes its codes straight into SQL text. GoLiveMonth gives the first month; ReadLines runs
 * HistoryStatement through queryRows and turns the rows into HistoryLine values with LinesFrom.
 * InForceOn then relies on the statement's order by date, bill and line.
 */
#include "queries/SettingHistory.h"

#include "common/ReturnCodes.h"
#include "common/ReturnSchema.h"
#include "common/SqlText.h"
#include "common/global.h"

#include <QJsonValue>

#include <exception>

namespace SettingHistory {

namespace {

// The key's conditions on a month's detail lines (alias cb). One of them is
// written so that the engine looks it up in its index: the goods (a handful
// of lines a month), else the department, else the centre; the others are
// written as expressions (col||'') that the engine checks on those lines
// only. Without it SQLite, which keeps no statistics here, may take a store's
// index and read every line of the store in every month.
QString keyCondition(const SettingKey &key)
{
    // Worked cases: kind 1 with type '1' indexes only f_spbm, and the centre, type and store get
    // ||''. Kind 2 with type '1' indexes f_bmbm. Kind 2 with type '2' indexes f_dcbm. Each kind
    // and type leaves exactly one bare column.
    const bool goods = key.kind != ReturnSchema::KindReturnDate;
    const bool department = key.kind != ReturnSchema::KindNonReturnable;
    const bool storeOrClass = department && key.type != QLatin1String(ReturnSchema::kDeptAll);
    const auto equals = [](const char *column, const QString &value, bool indexed) {
        return QStringLiteral(" and cb.%1%2=").arg(QLatin1String(column), indexed ? QString() : QStringLiteral("||''"))
            + SqlQuote(value);
    };
    // The centre is the bare, indexed column only when there is neither goods nor a store or class
    // to narrow by, as for kind 2 with type '2'.
    QString condition = equals("f_dcbm", key.centre, !goods && !storeOrClass);
    if (department) {
        // The department type never leads the search. It is always written as an expression.
        condition += equals("f_bmlx", key.type, false);
        if (storeOrClass)
            condition += equals("f_bmbm", key.department, !goods);
    }
    if (goods)
        condition += equals("f_spbm", key.goods, true);
    return condition;
}

// Empty text becomes JSON null, so a blank column reads as absent rather than "".
QJsonValue orNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

} // namespace

// Checks run in a fixed order and the first failure is returned. A kind outside 0..kKindCount-1 is
// refused before anything else is read.
QString CheckKey(const SettingKey &key)
{
    if (key.kind < 0 || key.kind >= ReturnSchema::kKindCount)
        return QStringLiteral("设置种类只能是 0、1 或 2。");
    if (key.centre.trimmed().isEmpty())
        return QStringLiteral("请给出配送中心编码。");
    if (key.kind != ReturnSchema::KindReturnDate && key.goods.trimmed().isEmpty())
        return QStringLiteral("请给出商品编码。");
    if (key.kind != ReturnSchema::KindNonReturnable) {
        // An unknown type has no caption, so an empty caption means the type is refused.
        if (ReturnSchema::CaptionOf(ReturnSchema::kDepartmentTypes, key.type).isEmpty())
            return QStringLiteral("部门类型只能是 0（分类）、1（具体）或 2（所有）。");
        if (key.type != QLatin1String(ReturnSchema::kDeptAll) && key.department.trimmed().isEmpty())
            return QStringLiteral("请给出门店或分类的编码。");
    }
    // The department and goods are checked even when the kind does not use them. A stray character
    // in an unused edit still refuses the key.
    for (const QString &code : {key.centre, key.department, key.goods})
        if (!SqlAcceptable(code))
            return QStringLiteral("编码含有不能用于查询的字符。");
    return QString();
}

QString HistoryStatement(const SettingKey &key, const QString &firstMonth, const QString &lastMonth)
{
    // The kind is compared as quoted text against zb.f_thlb. Kind 1 gives "where zb.f_thlb="
    // followed by the quoted "1", and keyCondition's conditions follow it.
    const QString month =
        QStringLiteral("select zb.f_djh,cb.f_dnxh,zb.f_zdrq,zb.f_zdrbm,zb.f_zdrmc,cb.f_czlx,cb.f_bmlx,cb.f_bmbm,"
                       "cb.f_spbm,cb.f_qsrq,cb.f_jsrq,cb.f_bz,cb.f_thrq from %1 cb join %2 zb on cb.f_djh=zb.f_djh "
                       "where zb.f_thlb=%3")
            .arg(ReturnSchema::PlaceholderTable(ReturnSchema::kBillDetailSuffix),
                 ReturnSchema::PlaceholderTable(ReturnSchema::kBillMasterSuffix), SqlQuote(QString::number(key.kind)))
        + keyCondition(key);
    // The outer order by f_zdrq, f_djh and f_dnxh is what InForceOn depends on. Sorting each month
    // alone would not order the union.
    return QStringLiteral("select * from (") + UnionOverMonths(month, firstMonth, lastMonth, false)
        + QStringLiteral(") h order by f_zdrq,f_djh,f_dnxh");
}

QString HistoryLine::operationCaption() const
{
    return ReturnSchema::CaptionOf(ReturnSchema::kOperations, operation, operation);
}

bool HistoryLine::removes() const
{
    return operation == QLatin1String(ReturnSchema::kOperationDelete);
}

QJsonObject HistoryLine::toJson() const
{
    return {{QStringLiteral("billMonth"), billMonth()},
            {QStringLiteral("bill"), bill},
            {QStringLiteral("line"), line},
            {QStringLiteral("date"), date},
            {QStringLiteral("makerCode"), makerCode},
            {QStringLiteral("makerName"), makerName},
            {QStringLiteral("operation"), operationCaption()},
            {QStringLiteral("departmentType"), orNull(ReturnSchema::CaptionOf(ReturnSchema::kDepartmentTypes, type))},
            {QStringLiteral("department"), orNull(department)},
            {QStringLiteral("goods"), orNull(goods)},
            {QStringLiteral("from"), orNull(from)},
            {QStringLiteral("to"), orNull(to)},
            {QStringLiteral("returnDay"), orNull(returnDay)},
            {QStringLiteral("remark"), orNull(remark)}};
}

QList<HistoryLine> LinesFrom(const ClientDataSet &rows)
{
    QList<HistoryLine> lines;
    // ClientDataSet rows are numbered from 1, so r runs from 1 to recordCount. An empty result
    // gives an empty list.
    for (int r = 1; r <= rows.recordCount(); ++r) {
        HistoryLine l;
        l.bill = rows.asString(r, "f_djh");
        // A line number that is not a number becomes 0 through toInt.
        l.line = rows.asString(r, "f_dnxh").toInt();
        l.date = rows.asString(r, "f_zdrq");
        l.makerCode = rows.asString(r, "f_zdrbm");
        l.makerName = rows.asString(r, "f_zdrmc");
        l.operation = rows.asString(r, "f_czlx");
        l.type = rows.asString(r, "f_bmlx");
        l.department = rows.asString(r, "f_bmbm");
        l.goods = rows.asString(r, "f_spbm");
        l.from = rows.asString(r, "f_qsrq");
        l.to = rows.asString(r, "f_jsrq");
        l.remark = rows.asString(r, "f_bz");
        l.returnDay = rows.asString(r, "f_thrq");
        lines.append(l);
    }
    return lines;
}

namespace {

// A thrown std::exception gives its what() text. A plain false from QueryData gives the service's
// error text. Either way the function returns false with *message set.
bool queryRows(const DataServiceClient &service, const QString &sql, ClientDataSet *rows, QString *message)
{
    QVariant errors;
    try {
        if (service.QueryData(sql, *rows, &errors))
            return true;
    } catch (const std::exception &e) {
        *message = QString::fromUtf8(e.what());
        return false;
    }
    *message = BuildErrorText(errors, QString()).trimmed();
    return false;
}

} // namespace

QString GoLiveMonth(const DataServiceClient &service, QString *message)
{
    ClientDataSet rows;
    if (!queryRows(service, QStringLiteral("select f_csz from tbSysMsg where f_Csmc='qyny'"), &rows, message))
        return QString();
    // No row gives an empty month. Only a value six characters long after trimming is accepted, so
    // "2019" or a blank value leads to the message below.
    const QString month = rows.recordCount() > 0 ? rows.asString(1, "f_csz").trimmed() : QString();
    if (month.size() == 6)
        return month;
    *message = QStringLiteral("数据库中没有启用年月");
    return QString();
}

bool ReadLines(const DataServiceClient &service, const SettingKey &key, const QString &firstMonth,
               const QString &lastMonth, QList<HistoryLine> *lines, QString *message)
{
    ClientDataSet rows;
    if (!queryRows(service, HistoryStatement(key, firstMonth, lastMonth), &rows, message))
        return false;
    *lines = LinesFrom(rows);
    return true;
}

InForce InForceOn(const QList<HistoryLine> &lines, const QString &date)
{
    InForce answer;
    // The lines come ordered by date, bill and line: the last one on or
    // before the day decides.
    for (const HistoryLine &line : lines) {
        // Dates are compared as YYYYMMDD text of equal width, so text order is date order. With
        // lines of 20230105 and 20230320, the day 20230301 stops the loop at the second line, and
        // the first line decides.
        if (line.date > date)
            break;
        // Several lines on the same day leave the last in bill and line order deciding.
        answer.line = line;
    }
    // A day before the first line leaves no line and keeps NoRecord.
    if (answer.line)
        answer.state = answer.line->removes() ? InForce::State::Removed : InForce::State::InForce;
    return answer;
}

QString InForce::text() const
{
    switch (state) {
    case State::NoRecord: return QStringLiteral("无记录");
    // Only NoRecord comes without a line. Removed and InForce can read the line because InForceOn
    // sets a line whenever it sets either state.
    case State::Removed: return QStringLiteral("已删除（单据 %1-%2，%3）").arg(line->billMonth(), line->bill, line->date);
    case State::InForce: break;
    }
    QString text = QStringLiteral("有效（单据 %1-%2，%3）").arg(line->billMonth(), line->bill, line->date);
    // The period is added when either end is set. From 20230101 with an empty end gives "：20230101
    // 至 ".
    if (!line->from.isEmpty() || !line->to.isEmpty())
        text += QStringLiteral("：%1 至 %2").arg(line->from, line->to);
    if (!line->returnDay.isEmpty())
        text += QStringLiteral("：退货日 %1").arg(line->returnDay);
    return text;
}

QJsonObject InForce::toJson() const
{
    // The names follow the order of State (NoRecord, Removed, InForce) because int(state) indexes
    // them.
    static const char *const names[] = {"noRecord", "removed", "inForce"};
    QJsonObject json{{QStringLiteral("state"), QLatin1String(names[int(state)])}, {QStringLiteral("text"), text()}};
    json.insert(QStringLiteral("line"), line ? QJsonValue(line->toJson()) : QJsonValue());
    return json;
}

} // namespace SettingHistory
