/*
 * Decides whether a store may return a goods item to a centre on a date, and explains the
 * decision. Check trims and validates the question and settles the date: the asked date, else the
 * history date, else the service's current date. It then reads the store, its class, the goods and
 * the centre, and refuses if any is missing or of the wrong kind. Next it gathers every setting
 * that could apply into a Facts record, either as they stand now through one union query or as the
 * bills' history shows them on the history date. Decide picks the deciding setting by a fixed
 * precedence, and Answer renders the verdict as text lines, an explanation or JSON.
 */
#include "queries/ReturnabilityCheck.h"

#include "queries/SettingHistory.h"

#include "common/ReturnCodes.h"
#include "common/SqlText.h"
#include "common/global.h"

#include <QDate>
#include <QJsonValue>
#include <QRegularExpression>

#include <exception>

namespace Returnability {

namespace {

using namespace ReturnSchema;

// Tags that SettingsStatement writes into f_kind so that readSettings can tell which of the three
// union branches a row came from. The three tags must stay distinct.
const QString kKindNonReturnable = QStringLiteral("N");
const QString kKindReturnable = QStringLiteral("R");
const QString kKindReturnDay = QStringLiteral("D");

// The department types the entry form offers for a store row.
const QStringList kStoreTypes{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
                              QStringLiteral("10")};
// A department must carry this type to be accepted as the centre; CheckFacts refuses any other
// type.
const QString kCentreType = QStringLiteral("00");

// Looks up the caption of a department type code in kDepartmentTypes, for the JSON's typeText
// fields and the basis line.
QString typeText(const QString &type)
{
    return CaptionOf(kDepartmentTypes, type);
}

// "code name", or the code alone when the name is unknown.
QString labelled(const Named &named)
{
    return named.name.isEmpty() ? named.code : named.code + QLatin1Char(' ') + named.name;
}

// An empty window bound is shown with the no-limit text rather than left blank.
QString boundText(const QString &bound)
{
    return bound.isEmpty() ? QStringLiteral("不限") : bound;
}

QString windowText(const SettingRow &row)
{
    return boundText(row.from) + QStringLiteral(" 至 ") + boundText(row.to);
}

// Dates compare as texts; an empty bound leaves its side open.
bool insideWindow(const SettingRow &row, const QString &date)
{
    // The comparison is plain text ordering, which matches date order only because bounds and
    // dates are eight-digit yyyyMMdd. Example: from "20250101", to "20250131" and date "20250115"
    // gives true; an empty `to` would also accept "20991231".
    return (row.from.isEmpty() || row.from <= date) && (row.to.isEmpty() || date <= row.to);
}

// The class clause only when the store has a class: an empty code must not
// match a class row stored with an empty code.
QString departmentCondition(const QString &store, const QString &storeClass)
{
    // Example: store "S1" with class "C1" yields the specific-store clause or the class clause;
    // with an empty class only the first clause is produced. The result is wrapped in parentheses
    // by each caller, because it contains an "or".
    QString condition = QStringLiteral("(f_bmlx='%1' and f_bmbm=%2)").arg(QLatin1String(kDeptSpecific), SqlQuote(store));
    if (!storeClass.isEmpty())
        condition += QStringLiteral(" or (f_bmlx='%1' and f_bmbm=%2)").arg(QLatin1String(kDeptClass), SqlQuote(storeClass));
    return condition;
}

QString returnDayTypeText(const QString &type)
{
    // Return days are only read for the specific-store and class types, so any type other than
    // specific-store is shown as the class setting.
    return type == QLatin1String(kDeptSpecific) ? QStringLiteral("门店设置") : QStringLiteral("分类设置");
}

QString settingSource(DecidedBy decidedBy)
{
    // NoSetting, like any value the switch does not name, falls through to the no-setting text
    // after the switch.
    switch (decidedBy) {
    case DecidedBy::NonReturnable: return QStringLiteral("非退货商品设置");
    case DecidedBy::StoreRow: return QStringLiteral("门店自身的退货商品设置");
    case DecidedBy::ClassRow: return QStringLiteral("门店所属分类的退货商品设置");
    case DecidedBy::AllStoresRow: return QStringLiteral("所有门店的退货商品设置");
    case DecidedBy::NoSetting: break;
    }
    return QStringLiteral("无设置");
}

// Empty text becomes JSON null, so a consumer can tell an open bound or a missing date from a
// value.
QJsonValue orNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QJsonObject namedJson(const Named &named)
{
    return {{QStringLiteral("code"), named.code}, {QStringLiteral("name"), named.name}};
}

QString codeProblem(const QString &code, const QString &what)
{
    // At most one problem per code: an empty code is reported before the character check, which
    // SqlAcceptable performs before the code is ever quoted into a statement.
    if (code.isEmpty())
        return QStringLiteral("没有给出%1编码").arg(what);
    if (!SqlAcceptable(code))
        return QStringLiteral("%1编码含有不能用于查询的字符").arg(what);
    return QString();
}

std::optional<SettingRow> settingFrom(const ClientDataSet &rows, int rec)
{
    // Reads the columns that every branch of SettingsStatement selects under the same aliases. The
    // optional is always engaged, so callers use -> on it directly.
    SettingRow row;
    row.centre = rows.asString(rec, QStringLiteral("f_dcbm"));
    row.type = rows.asString(rec, QStringLiteral("f_bmlx"));
    row.department = rows.asString(rec, QStringLiteral("f_bmbm"));
    row.goods = rows.asString(rec, QStringLiteral("f_spbm"));
    row.from = rows.asString(rec, QStringLiteral("f_qsrq"));
    row.to = rows.asString(rec, QStringLiteral("f_jsrq"));
    row.remark = rows.asString(rec, QStringLiteral("f_bz"));
    return row;
}

void readDepartments(const ClientDataSet &rows, const Question &question, Facts *facts)
{
    // ClientDataSet records are numbered from 1. One query returns both the store and the centre;
    // if both codes are the same, the single row fills both sides.
    for (int rec = 1; rec <= rows.recordCount(); ++rec) {
        const QString code = rows.asString(rec, QStringLiteral("f_bmbm"));
        const Named named{code, rows.asString(rec, QStringLiteral("f_bmmc"))};
        const QString type = rows.asString(rec, QStringLiteral("f_bmlx"));
        const bool leaf = rows.asInteger(rec, QStringLiteral("f_mj")) == 1;
        if (code == question.store) {
            facts->storeFound = true;
            facts->store = named;
            facts->storeType = type;
            facts->storeLeaf = leaf;
            // The class code and name come from the left join, so a store without a class gets
            // empty texts. That emptiness is what later code tests to mean "no class".
            facts->storeClass = {rows.asString(rec, QStringLiteral("f_bmflbm")), rows.asString(rec, QStringLiteral("f_bmflmc"))};
        }
        if (code == question.centre) {
            facts->centreFound = true;
            facts->centre = named;
            facts->centreType = type;
            facts->centreLeaf = leaf;
        }
    }
}

// Must run after readDepartments, because rows are matched against facts->store and
// facts->storeClass. When several rows land in the same slot, the last one read wins.
void readSettings(const ClientDataSet &rows, Facts *facts)
{
    for (int rec = 1; rec <= rows.recordCount(); ++rec) {
        const QString kind = rows.asString(rec, QStringLiteral("f_kind"));
        const QString type = rows.asString(rec, QStringLiteral("f_bmlx"));
        const QString department = rows.asString(rec, QStringLiteral("f_bmbm"));
        if (kind == kKindNonReturnable) {
            facts->nonReturnable = settingFrom(rows, rec);
            // The non-returnable branch selects empty texts for type and department; clearing them
            // keeps that true whatever the query returns.
            facts->nonReturnable->type.clear();
            facts->nonReturnable->department.clear();
        } else if (kind == kKindReturnable) {
            auto row = settingFrom(rows, rec);
            if (type == QLatin1String(kDeptSpecific) && department == facts->store.code) {
                row->departmentName = facts->store.name;
                facts->storeRow = row;
            } else if (type == QLatin1String(kDeptClass) && !facts->storeClass.code.isEmpty()
                       && department == facts->storeClass.code) {
                row->departmentName = facts->storeClass.name;
                facts->classRow = row;
            } else if (type == QLatin1String(kDeptAll)) {
                facts->allStoresRow = row;
            }
        } else if (kind == kKindReturnDay) {
            const ReturnDay day{type, department, rows.asString(rec, QStringLiteral("f_thrq"))};
            if (type == QLatin1String(kDeptSpecific) && department == facts->store.code)
                facts->storeDay = day;
            else if (type == QLatin1String(kDeptClass) && !facts->storeClass.code.isEmpty()
                     && department == facts->storeClass.code)
                facts->classDay = day;
        }
    }
}

// Runs one query; false with the service's messages in *message.
bool query(const DataServiceClient &service, const QString &statement, ClientDataSet *rows, QString *message)
{
    // A false return and a thrown exception are reported differently: a throw gives the exception
    // text, a false return gives the service's error text, or a generic failure text when that is
    // empty.
    QVariant errors;
    try {
        if (service.QueryData(statement, *rows, &errors))
            return true;
    } catch (const std::exception &e) {
        *message = QStringLiteral("数据服务调用失败：") + QString::fromUtf8(e.what());
        return false;
    }
    *message = BuildErrorText(errors, QString()).trimmed();
    if (message->isEmpty())
        *message = QStringLiteral("查询失败");
    return false;
}

// The setting of `key` as the bills' history shows it in force on `asOf`:
// none when it had no record or had been deleted by then.
bool historyAsOf(const DataServiceClient &service, const SettingHistory::SettingKey &key, const QString &goLive,
                 const QString &asOf, std::optional<SettingHistory::HistoryLine> *inForce, QString *message)
{
    QList<SettingHistory::HistoryLine> lines;
    // History is read month by month, from the go-live month up to the month of asOf (its first
    // six characters, yyyyMM).
    if (!SettingHistory::ReadLines(service, key, goLive, asOf.left(6), &lines, message))
        return false;
    const SettingHistory::InForce answer = SettingHistory::InForceOn(lines, asOf);
    // *inForce is left untouched when the setting was not in force, so callers reset it before
    // each call; otherwise an earlier candidate's line would carry over.
    if (answer.state == SettingHistory::InForce::State::InForce)
        *inForce = answer.line;
    return true;
}

SettingRow rowOf(const SettingHistory::HistoryLine &line, const QString &centre, const QString &departmentName)
{
    return {centre, line.type, line.department, departmentName, line.goods, line.from, line.to, line.remark};
}

// The facts' settings from the history of every setting that could decide.
bool readSettingsAsOf(const DataServiceClient &service, const QString &asOf, Facts *facts, QString *message)
{
    // An empty go-live month is a failure; any explanation is left in *message by GoLiveMonth.
    const QString firstMonth = SettingHistory::GoLiveMonth(service, message);
    if (firstMonth.isEmpty())
        return false;
    // Example: asOf "20230315" with go-live month "202401" compares "202303" < "202401". All
    // settings stay empty, and Decide answers NoSetting.
    if (asOf.left(6) < firstMonth)
        return true; // before the go-live month: no bill, no record of any setting
    using SettingHistory::SettingKey;
    const QString centre = facts->centre.code;
    const QString goods = facts->goods.code;
    std::optional<SettingHistory::HistoryLine> line;
    if (!historyAsOf(service, SettingKey{KindNonReturnable, centre, QString(), QString(), goods}, firstMonth, asOf, &line, message))
        return false;
    if (line)
        facts->nonReturnable = SettingRow{centre, QString(), QString(), QString(), goods, QString(), QString(), QString()};
    struct Candidate {
        QString type;
        QString department;
        QString name;
        std::optional<SettingRow> *row;
        std::optional<ReturnDay> *day;
    };
    const bool hasClass = !facts->storeClass.code.isEmpty();
    // The order is store, class, all stores, matching Decide's precedence. Only store and class
    // have a return day, so the all-stores entry has a null day pointer.
    const Candidate candidates[] = {
        {QLatin1String(kDeptSpecific), facts->store.code, facts->store.name, &facts->storeRow, &facts->storeDay},
        {QLatin1String(kDeptClass), facts->storeClass.code, facts->storeClass.name, &facts->classRow, &facts->classDay},
        {QLatin1String(kDeptAll), QString(), QString(), &facts->allStoresRow, nullptr},
    };
    for (const Candidate &c : candidates) {
        // A store without a class has no class history to read; querying it with an empty code
        // could match unrelated records.
        if (c.type == QLatin1String(kDeptClass) && !hasClass)
            continue;
        line.reset();
        if (!historyAsOf(service, SettingKey{KindReturnable, centre, c.type, c.department, goods}, firstMonth, asOf, &line, message))
            return false;
        if (line)
            *c.row = rowOf(*line, centre, c.name);
        if (!c.day)
            continue;
        line.reset();
        // Return-day history is keyed by department only; the goods field stays empty, as in the
        // live query's return-day branch.
        if (!historyAsOf(service, SettingKey{KindReturnDate, centre, c.type, c.department, QString()}, firstMonth, asOf, &line, message))
            return false;
        if (line)
            *c.day = ReturnDay{c.type, c.department, line->returnDay};
    }
    return true;
}

Question trimmed(const Question &question)
{
    // The field order follows Question's aggregate order: store, goods, centre, date, asOf.
    return {question.store.trimmed(), question.goods.trimmed(), question.centre.trimmed(), question.date.trimmed(),
            question.asOf.trimmed()};
}

} // namespace

// Stable identifiers for the JSON "decidedBy" field, separate from the Chinese texts of
// settingSource.
QString DecidedByName(DecidedBy decidedBy)
{
    switch (decidedBy) {
    case DecidedBy::NonReturnable: return QStringLiteral("nonReturnable");
    case DecidedBy::StoreRow: return QStringLiteral("storeRow");
    case DecidedBy::ClassRow: return QStringLiteral("classRow");
    case DecidedBy::AllStoresRow: return QStringLiteral("allStoresRow");
    case DecidedBy::NoSetting: break;
    }
    return QStringLiteral("noSetting");
}

QString DepartmentsStatement(const QString &store, const QString &centre)
{
    // The left join keeps a department whose class is missing from the class table; its class name
    // then reads as empty.
    return QStringLiteral("select d.f_bmbm,d.f_bmmc,d.f_bmlx,d.f_mj,d.f_bmflbm,c.f_bmflmc"
                          " from %1 d left join %2 c on c.f_bmflbm=d.f_bmflbm"
                          " where d.f_bmbm in (%3,%4)")
        .arg(QLatin1String(kDepartmentTable), QLatin1String(kDepartmentClassTable), SqlQuote(store), SqlQuote(centre));
}

QString GoodsStatement(const QString &goods)
{
    return QStringLiteral("select f_spbm,f_spmc,f_mj from %1 where f_spbm=").arg(QLatin1String(kGoodsTable))
           + SqlQuote(goods);
}

// Builds one union of three branches that select the same nine columns in the same order, so
// readSettings can read every row by one set of names. Return-day rows are not filtered by goods,
// and returnable rows for all stores are always included.
QString SettingsStatement(const QString &store, const QString &storeClass, const QString &goods,
                          const QString &centre)
{
    const QString dc = SqlQuote(centre);
    const QString sp = SqlQuote(goods);
    const QString departments = departmentCondition(store, storeClass);
    return QStringLiteral("select '%1' as f_kind,f_dcbm,'' as f_bmlx,'' as f_bmbm,f_spbm,'' as f_qsrq,'' as f_jsrq,"
                          "'' as f_bz,'' as f_thrq from %2 where f_dcbm=%3 and f_spbm=%4")
               .arg(kKindNonReturnable, QLatin1String(kNonReturnableTable), dc, sp)
        + QStringLiteral(" union all select '%1',f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz,''"
                         " from %2 where f_dcbm=%3 and f_spbm=%4 and (f_bmlx='%5' or %6)")
              .arg(kKindReturnable, QLatin1String(kReturnableTable), dc, sp, QLatin1String(kDeptAll), departments)
        + QStringLiteral(" union all select '%1',f_dcbm,f_bmlx,f_bmbm,'','','','',f_thrq"
                         " from %2 where f_dcbm=%3 and (%4)")
              .arg(kKindReturnDay, QLatin1String(kReturnDateTable), dc, departments);
}

bool IsValidDate(const QString &date)
{
    // The regex requires exactly eight digits, which QDate::fromString alone would not enforce;
    // QDate then rejects impossible dates such as 20250230.
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    return eightDigits.match(date).hasMatch() && QDate::fromString(date, QStringLiteral("yyyyMMdd")).isValid();
}

// Trims before checking and gathers every problem rather than stopping at the first. Empty date
// and asOf are allowed here, because Check fills them in. The result is empty when nothing is
// wrong.
QString CheckQuestion(const Question &asked)
{
    const Question question = trimmed(asked);
    QStringList problems;
    for (const auto &[code, what] : {std::pair{question.store, QStringLiteral("门店")},
                                     std::pair{question.goods, QStringLiteral("商品")},
                                     std::pair{question.centre, QStringLiteral("配送中心")}}) {
        const QString problem = codeProblem(code, what);
        if (!problem.isEmpty())
            problems << problem;
    }
    if (!question.date.isEmpty() && !IsValidDate(question.date))
        problems << QStringLiteral("日期 %1 不是有效的日期（应为 YYYYMMDD）").arg(question.date);
    if (!question.asOf.isEmpty() && !IsValidDate(question.asOf))
        problems << QStringLiteral("历史日期 %1 不是有效的日期（应为 YYYYMMDD）").arg(question.asOf);
    return problems.join(QStringLiteral("；"));
}

// Reports at most one problem per entity: for the store, "not found" comes before wrong type,
// which comes before not a leaf. The question's text is used where no name is known.
QString CheckFacts(const Question &asked, const Facts &facts)
{
    const Question question = trimmed(asked);
    QStringList problems;
    if (!facts.storeFound)
        problems << QStringLiteral("门店 %1 不存在").arg(question.store);
    else if (!kStoreTypes.contains(facts.storeType))
        problems << QStringLiteral("部门 %1 不是门店（部门类型 %2）").arg(labelled(facts.store), facts.storeType);
    else if (!facts.storeLeaf)
        problems << QStringLiteral("部门 %1 不是末级部门").arg(labelled(facts.store));
    if (!facts.goodsFound)
        problems << QStringLiteral("商品 %1 不存在").arg(question.goods);
    else if (!facts.goodsLeaf)
        problems << QStringLiteral("%1 是商品分类，不是商品").arg(labelled(facts.goods));
    if (!facts.centreFound)
        problems << QStringLiteral("配送中心 %1 不存在").arg(question.centre);
    else if (facts.centreType != kCentreType)
        problems << QStringLiteral("部门 %1 不是配送中心（部门类型 %2）").arg(labelled(facts.centre), facts.centreType);
    else if (!facts.centreLeaf)
        problems << QStringLiteral("配送中心 %1 不是末级部门").arg(labelled(facts.centre));
    return problems.join(QStringLiteral("；"));
}

Answer Decide(const Facts &facts, const QString &date)
{
    Answer answer;
    answer.store = facts.store;
    answer.storeClass = facts.storeClass;
    answer.goods = facts.goods;
    answer.centre = facts.centre;
    answer.date = date;
    // The return day is independent of which setting decides: the store's own return day wins over
    // its class's.
    answer.returnDay = facts.storeDay ? facts.storeDay : facts.classDay;

    // A non-returnable record outranks every returnable row, whatever their windows.
    if (facts.nonReturnable) {
        answer.decidedBy = DecidedBy::NonReturnable;
        answer.setting = facts.nonReturnable;
        answer.returnable = false;
        return answer;
    }
    const std::pair<const std::optional<SettingRow> *, DecidedBy> candidates[] = {
        {&facts.storeRow, DecidedBy::StoreRow},
        {&facts.classRow, DecidedBy::ClassRow},
        {&facts.allStoresRow, DecidedBy::AllStoresRow},
    };
    // Only the first present row decides; its window alone sets the verdict. Example: a store row
    // whose window excludes the date makes the answer not returnable even if an all-stores row
    // would allow it.
    for (const auto &[row, decidedBy] : candidates) {
        if (!*row)
            continue;
        answer.decidedBy = decidedBy;
        answer.setting = *row;
        answer.insideWindow = insideWindow(**row, date);
        answer.returnable = answer.insideWindow;
        return answer;
    }
    // Without any setting the goods is not returnable.
    answer.decidedBy = DecidedBy::NoSetting;
    answer.returnable = false;
    return answer;
}

// Built from verdict, reason and return-day text. The row cases dereference setting, which Decide
// always fills for those DecidedBy values.
QString Answer::explanation() const
{
    const QString verdict = returnable ? QStringLiteral("可退货：") : QStringLiteral("不可退货：");
    QString reason;
    switch (decidedBy) {
    case DecidedBy::NonReturnable:
        reason = QStringLiteral("商品 %1 是配送中心 %2 的非退货商品").arg(labelled(goods), labelled(centre));
        break;
    case DecidedBy::NoSetting:
        reason = QStringLiteral("配送中心 %1 对门店 %2 和商品 %3 没有适用的退货设置（无设置）")
                     .arg(labelled(centre), labelled(store), labelled(goods));
        break;
    case DecidedBy::StoreRow:
    case DecidedBy::ClassRow:
    case DecidedBy::AllStoresRow: {
        QString source = settingSource(decidedBy);
        if (decidedBy == DecidedBy::ClassRow)
            source += QStringLiteral("（分类 %1）").arg(labelled(storeClass));
        // The last argument inserts the negation only when the date is outside the window.
        reason = QStringLiteral("%1允许在 %2 退货，%3 %4在其内")
                     .arg(source, windowText(*setting), date, insideWindow ? QString() : QStringLiteral("不"));
        break;
    }
    }
    const QString day = returnDay
        ? QStringLiteral("退货日期 %1（%2）").arg(returnDay->date, returnDayTypeText(returnDay->type))
        : QStringLiteral("没有退货日期设置");
    return verdict + reason + QStringLiteral("；") + day + QStringLiteral("。");
}

QJsonObject Answer::toJson() const
{
    // The explanation is embedded so JSON consumers receive the same text as the text output. The
    // store class is null when the store has none.
    QJsonObject json{
        {QStringLiteral("store"), namedJson(store)},
        {QStringLiteral("storeClass"), storeClass.code.isEmpty() ? QJsonValue() : QJsonValue(namedJson(storeClass))},
        {QStringLiteral("goods"), namedJson(goods)},
        {QStringLiteral("centre"), namedJson(centre)},
        {QStringLiteral("date"), date},
        {QStringLiteral("returnable"), returnable},
        {QStringLiteral("decidedBy"), DecidedByName(decidedBy)},
        {QStringLiteral("explanation"), explanation()},
        {QStringLiteral("asOf"), orNull(asOf)},
    };
    if (setting) {
        QJsonObject row{
            {QStringLiteral("centre"), setting->centre},
            {QStringLiteral("goods"), setting->goods},
        };
        // The non-returnable setting holds only centre and goods, so the department and window
        // fields are added only for the three returnable-row cases.
        if (decidedBy != DecidedBy::NonReturnable) {
            row.insert(QStringLiteral("type"), setting->type);
            row.insert(QStringLiteral("typeText"), typeText(setting->type));
            row.insert(QStringLiteral("department"), setting->department);
            row.insert(QStringLiteral("departmentName"), setting->departmentName);
            row.insert(QStringLiteral("from"), orNull(setting->from));
            row.insert(QStringLiteral("to"), orNull(setting->to));
            row.insert(QStringLiteral("remark"), setting->remark);
            row.insert(QStringLiteral("insideWindow"), insideWindow);
        }
        json.insert(QStringLiteral("setting"), row);
    } else {
        json.insert(QStringLiteral("setting"), QJsonValue());
    }
    if (returnDay) {
        json.insert(QStringLiteral("returnDay"),
                    QJsonObject{{QStringLiteral("date"), returnDay->date},
                                {QStringLiteral("type"), returnDay->type},
                                {QStringLiteral("typeText"), typeText(returnDay->type)},
                                {QStringLiteral("department"), returnDay->department}});
    } else {
        json.insert(QStringLiteral("returnDay"), QJsonValue());
    }
    return json;
}

// Lines in a fixed order: verdict, store, goods, centre, date, basis (with the window and remark
// for a returnable row), return day, history source when asOf is set, and the explanation last.
QStringList Answer::textLines() const
{
    QStringList lines;
    lines << QStringLiteral("结论：%1").arg(returnable ? QStringLiteral("可退货") : QStringLiteral("不可退货"));
    QString storeLine = QStringLiteral("门店：%1").arg(labelled(store));
    if (!storeClass.code.isEmpty())
        storeLine += QStringLiteral("（分类 %1）").arg(labelled(storeClass));
    lines << storeLine << QStringLiteral("商品：%1").arg(labelled(goods))
          << QStringLiteral("配送中心：%1").arg(labelled(centre)) << QStringLiteral("日期：%1").arg(date);
    QString basis = QStringLiteral("依据：%1").arg(settingSource(decidedBy));
    if (setting && decidedBy != DecidedBy::NonReturnable) {
        // An all-stores row has no department, so only its type caption is shown.
        basis += setting->department.isEmpty()
            ? QStringLiteral("（%1）").arg(typeText(setting->type))
            : QStringLiteral("（%1 %2）").arg(typeText(setting->type), setting->department);
        lines << basis << QStringLiteral("退货期：%1").arg(windowText(*setting));
        if (!setting->remark.isEmpty())
            lines << QStringLiteral("备注：%1").arg(setting->remark);
    } else {
        lines << basis;
    }
    lines << (returnDay ? QStringLiteral("退货日期：%1（%2）").arg(returnDay->date, returnDayTypeText(returnDay->type))
                        : QStringLiteral("退货日期：无"));
    if (!asOf.isEmpty())
        lines << QStringLiteral("设置来源：%1 的单据历史（早于第一张单据的设置记为无记录）").arg(asOf);
    lines << QStringLiteral("说明：%1").arg(explanation());
    return lines;
}

// Refused means the question or its facts were wrong; Failed means the service could not answer.
// In both cases message holds the text and the answer stays default.
Result Check(const DataServiceClient &service, const Question &asked)
{
    Result result;
    Question question = trimmed(asked);
    result.message = CheckQuestion(question);
    if (!result.message.isEmpty()) {
        result.status = Result::Status::Refused;
        return result;
    }
    // A history question with no date is judged on the history date itself.
    if (question.date.isEmpty() && !question.asOf.isEmpty())
        question.date = question.asOf;
    if (question.date.isEmpty()) {
        bool ok = false;
        // A throw is treated like a false return, and the returned text must still pass
        // IsValidDate, so later text comparisons of dates stay sound.
        try {
            ok = service.GetCurrentDate(&question.date);
        } catch (const std::exception &) {
            ok = false;
        }
        if (!ok || !IsValidDate(question.date)) {
            result.status = Result::Status::Failed;
            result.message = QStringLiteral("无法从数据服务取得当前日期");
            return result;
        }
    }

    Facts facts;
    ClientDataSet departments;
    ClientDataSet goods;
    if (!query(service, DepartmentsStatement(question.store, question.centre), &departments, &result.message)
        || !query(service, GoodsStatement(question.goods), &goods, &result.message)) {
        result.status = Result::Status::Failed;
        return result;
    }
    readDepartments(departments, question, &facts);
    // Goods codes are looked up by equality, so only the first record is read.
    if (goods.recordCount() > 0) {
        facts.goodsFound = true;
        facts.goods = {goods.asString(1, QStringLiteral("f_spbm")), goods.asString(1, QStringLiteral("f_spmc"))};
        facts.goodsLeaf = goods.asInteger(1, QStringLiteral("f_mj")) == 1;
    }
    result.message = CheckFacts(question, facts);
    if (!result.message.isEmpty()) {
        result.status = Result::Status::Refused;
        return result;
    }

    // Without asOf the settings as they stand now are read in a single query; with asOf each
    // candidate is read from history, which takes several service calls.
    if (question.asOf.isEmpty()) {
        ClientDataSet settings;
        if (!query(service,
                   SettingsStatement(facts.store.code, facts.storeClass.code, facts.goods.code, facts.centre.code),
                   &settings, &result.message)) {
            result.status = Result::Status::Failed;
            return result;
        }
        readSettings(settings, &facts);
    } else if (!readSettingsAsOf(service, question.asOf, &facts, &result.message)) {
        result.status = Result::Status::Failed;
        return result;
    }
    result.status = Result::Status::Answered;
    result.answer = Decide(facts, question.date);
    // asOf is set after Decide, which does not read it, so the outputs can state where the
    // settings came from.
    result.answer.asOf = question.asOf;
    return result;
}

} // namespace Returnability
