/*
 * Runs the interactive lookups of departments, department classes and goods against the data
 * service, and writes the user's choice into the caller's result record, whose address it keeps. A
 * start call resets the state, refuses an unusable search text, reads the current year-month, sets
 * up the view's list and runs a search, either by name or by code one tree level at a time. A
 * single leaf fills the record at once; anything else is listed. The list events then accept a row
 * (a leaf fills the record, a class descends one level and lists again) or abandon the lookup.
 * m_level and m_pending carry the state between these calls.
 */
#include "lookup/LookupEngine.h"

#include "common/SqlText.h"
#include "common/global.h"

#include <cmath>
#include <exception>

namespace {

// f_mj is 1 on a leaf row (isLeaf) and 0 on a row with children, which readChosen descends into;
// f_jb is a row's level.
const QString kMj = QStringLiteral("f_mj");
const QString kJb = QStringLiteral("f_jb");

QString noYearMonthText() { return QStringLiteral("没有可利用的系统当前年月！"); }
QString unusableSearchText() { return QStringLiteral("录入的内容含有NUL等不能查询的字符，请重新录入！"); }

// For example, 3.14159 becomes 314.159, rounds to 314 and returns 3.14.
double roundToCents(double value) { return std::round(value * 100.0) / 100.0; }

bool isLeaf(const ClientDataSet &rows, int recNo) { return rows.asInteger(recNo, kMj) == 1; }

// The value of the first row whose whole f_Csmc equals `key`, ignoring case.
std::optional<QString> parameter(const ClientDataSet &rows, const QString &key)
{
    // Records count from 1 and the first match wins, so "DQNY" would match the key "dqny".
    for (int r = 1; r <= rows.recordCount(); ++r)
        if (rows.asString(r, QStringLiteral("f_Csmc")).compare(key, Qt::CaseInsensitive) == 0)
            return rows.asString(r, QStringLiteral("f_csz"));
    return std::nullopt;
}

} // namespace

// Reads record recNo into c. The sub-code fields are written only with withSubCode; otherwise they
// keep their values.
void FillGoodsChoice(const ClientDataSet &rows, int recNo, bool withSubCode, GoodsChoice &c)
{
    auto text = [&](const char *field) { return rows.asString(recNo, QString::fromLatin1(field)); };
    auto integer = [&](const char *field) { return std::int32_t(rows.asInteger(recNo, QString::fromLatin1(field))); };
    auto real = [&](const char *field) { return rows.asFloat(recNo, QString::fromLatin1(field)); };

    c.spbm = text("f_spbm");
    c.sphh = text("f_sphh");
    c.spmc = text("f_spmc");
    c.phhs = integer("f_phhs");
    c.zmqy = integer("f_zmqy");
    c.spcd = text("f_spcd");
    c.ggxh = text("f_ggxh");
    c.sl = real("f_sl");
    c.xxsl = real("f_xxsl");
    c.jldw = text("f_jldw");
    c.sccsbm = text("f_sccsbm");
    c.bzq = integer("f_bzq");
    c.xsdj = real("f_xsdj");
    c.hyj = real("f_hyj");
    c.zhjj = real("f_zhjj");
    c.zdsj = real("f_zdsj");
    c.zgkc = real("f_zgkc");
    c.zdkc = real("f_zdkc");
    c.jdrq = text("f_jdrq");
    c.xskz = integer("f_xskz");
    c.jb = integer("f_jb");
    c.sptm = text("f_sptm");
    c.xh = integer("f_xh");
    // Only a ratio above 1 brings its unit and price. Otherwise ratio 1, no unit and price 0 are
    // written, so values of an earlier choice never remain.
    if (real("f_dwbl") > 1) {
        c.jldw_ = text("f_jldw_");
        c.dwbl = real("f_dwbl");
        c.xsdj_ = real("f_xsdj_");
    } else {
        c.jldw_.clear();
        c.dwbl = 1;
        c.xsdj_ = 0;
    }
    if (withSubCode) {
        c.zmbm = text("f_zmbm");
        c.zmmc = text("f_zmmc");
        c.zmgg = text("f_zmgg");
    }
    c.spfl = text("f_spfl");
}

// m_statements is built for the dialect that DbDialect::fromName makes of databaseType.
LookupEngine::LookupEngine(DataServiceClient client, const QString &databaseType, LookupView &view)
    : m_client(std::move(client)),
      m_databaseType(databaseType),
      m_statements(DbDialect::fromName(databaseType)),
      m_view(view)
{
}

QString LookupEngine::lookupKindText() const
{
    switch (m_kind) {
    case Kind::Department: return QStringLiteral("department");
    case Kind::DepartmentClass: return QStringLiteral("departmentclass");
    case Kind::Goods: return QStringLiteral("goods");
    case Kind::None: break;
    }
    return QString();
}

// ---------------------------------------------------------------------------
// Shared steps

// A new lookup starts from idle even when a list is still showing.
void LookupEngine::reset()
{
    // Only the list and the search state are reset; m_kind and the result-record pointers keep
    // their values until the start call replaces them.
    if (m_view.isListShown())
        m_view.hideList();
    m_level = 0;
    m_pending = false;
}

// Runs one statement into the result set. A failure is shown to the user and
// ends the lookup: better than listing the rows of an earlier query.
bool LookupEngine::query(const QString &sql)
{
    QString error;
    try {
        QVariant messages;
        // On a false answer the service's messages become the error text, and an exception's text
        // is taken as UTF-8. Either way the user sees the error and the lookup ends.
        if (m_client.QueryData(sql, m_resultSet, &messages))
            return true;
        error = BuildErrorText(messages, QString());
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    m_view.showError(error);
    endLookup();
    return false;
}

void LookupEngine::endLookup()
{
    // The focus goes to the cancel target only when a list was up, so a lookup that fails before
    // listing leaves the focus where it is.
    const bool wasShown = m_view.isListShown();
    if (wasShown)
        m_view.hideList();
    m_level = 0;
    m_pending = false;
    if (wasShown)
        m_view.focusCancelTarget();
}

// A search text that no statement can carry (the quoting routine would drop a
// NUL and search for another text) is refused before anything is sent.
LookupOutcome LookupEngine::refuseSearchText()
{
    m_view.showError(unusableSearchText());
    endLookup();
    return LookupOutcome::Failed;
}

LookupOutcome LookupEngine::nothingFound()
{
    endLookup();
    return LookupOutcome::NothingFound;
}

// The result record is written: the focus goes on, the lookup is over. The
// list is hidden here too, not only by its focus loss, so that it never stays
// up when the accept target cannot take the focus.
LookupOutcome LookupEngine::complete()
{
    m_view.focusAcceptTarget();
    m_level = 0;
    m_pending = false;
    if (m_view.isListShown())
        m_view.hideList();
    return LookupOutcome::Completed;
}

LookupOutcome LookupEngine::showList(const QList<QStringList> &rows)
{
    m_view.showRows(rows);
    return LookupOutcome::Listing;
}

std::optional<LookupOutcome> LookupEngine::findFirstLevel(const QString &sql)
{
    if (!query(sql))
        return LookupOutcome::Failed;
    // The first row's m_jb is the lowest level whose codes match. A returned value means stop with
    // that outcome; std::nullopt means m_level is set and the search goes on.
    const QVariant minLevel = m_resultSet.value(1, QStringLiteral("m_jb"));
    if (m_resultSet.isEmpty() || minLevel.isNull() || minLevel.toString().trimmed().isEmpty())
        return nothingFound(); // no code begins with the text
    const qint64 level = m_resultSet.asInteger(1, QStringLiteral("m_jb"));
    if (level <= 0) {
        m_view.showError(QStringLiteral("按编码联想时，取最小级别是为0！"));
        endLookup();
        return LookupOutcome::Failed;
    }
    m_level = int(level);
    return std::nullopt;
}

void LookupEngine::descend(int level, const QString &code)
{
    m_level = level;
    m_pending = false;
    m_searchText = code;
}

std::optional<LookupOutcome> LookupEngine::search(bool byName, const QString &nameSql, const QString &minLevelSql,
                                                  const std::function<QString(int)> &levelSql)
{
    QString sql;
    // Only an idle lookup (level 0) searches by name. After a descent, m_level is above 0, so the
    // code search at that level is used even for name lookups. At level 0 by code, the lowest
    // matching level is found first: an m_jb of 2 makes the statement levelSql(2).
    if (m_level == 0 && byName) {
        sql = nameSql;
    } else {
        if (m_level == 0) {
            if (const auto stop = findFirstLevel(minLevelSql))
                return stop;
        }
        sql = levelSql(m_level);
    }
    if (!query(sql))
        return LookupOutcome::Failed;
    if (m_resultSet.isEmpty())
        return nothingFound();
    return std::nullopt;
}

bool LookupEngine::readChosen(const QString &sql, const QString &code, const std::function<void()> &relist)
{
    if (!query(sql))
        return false;
    if (m_resultSet.isEmpty()) { // the entry is gone meanwhile
        endLookup();
        return false;
    }
    // f_mj 0 marks a class. Its children are searched at f_jb + 1 with its code as the search
    // text, so a level-2 class lists level 3, and false tells the caller not to fill the record.
    if (m_resultSet.asInteger(1, kMj) == 0) {
        descend(int(m_resultSet.asInteger(1, kJb)) + 1, code);
        relist();
        return false;
    }
    return true;
}

bool LookupEngine::singleLeaf() const
{
    // A single row that is a class is listed rather than taken, so the user can descend into it.
    return m_resultSet.recordCount() == 1 && isLeaf(m_resultSet, 1);
}

QList<QStringList> LookupEngine::codeAndNameRows(const QString &codeField, const QString &nameField) const
{
    QList<QStringList> rows;
    for (int r = 1; r <= m_resultSet.recordCount(); ++r)
        rows.append({m_resultSet.asString(r, codeField), m_resultSet.asString(r, nameField)});
    return rows;
}

// ---------------------------------------------------------------------------
// Departments

LookupOutcome LookupEngine::startDepartment(int kind, DepartmentChoice &result, const QString &searchText,
                                            const QString &controlFlag)
{
    reset();
    // A refused text clears code and name, so the caller sees that nothing was chosen.
    if (!SqlAcceptable(searchText)) {
        result.bmbm.clear();
        result.bmmc.clear();
        return refuseSearchText();
    }
    m_departmentKind = kind;
    m_department = &result;
    m_searchText = searchText;
    m_controlFlag = controlFlag;
    m_typeFilter.clear();

    // The record is cleared only after the year-month is read, so a failure here leaves the
    // earlier choice in it.
    if (!query(LookupStatements::departmentYearMonth()))
        return LookupOutcome::Failed;
    if (m_resultSet.isEmpty()) {
        m_view.showError(noYearMonthText());
        return LookupOutcome::Failed;
    }
    m_systemYearMonth = m_resultSet.asString(1, QStringLiteral("f_csz"));

    m_kind = Kind::Department;
    result.bmbm.clear();
    result.bmmc.clear();
    const std::optional<DepartmentKind> k = DepartmentKindFor(kind);
    // DepartmentKindFor knows no such kind, so the lookup stops with an error.
    if (!k) {
        m_view.showError(QStringLiteral("没有可利用的部门类型！"));
        return LookupOutcome::Failed;
    }
    m_typeFilter = k->typeFilter;
    m_view.setupList(k->layout);
    return runDepartment();
}

LookupOutcome LookupEngine::runDepartment()
{
    // At level 0, odd kinds (1, 3, ...) search by name and even kinds search by code.
    const auto stop = search(m_departmentKind % 2 == 1,
                             m_statements.departmentByName(m_typeFilter, m_searchText, m_controlFlag),
                             LookupStatements::departmentMinLevel(m_typeFilter, m_searchText, m_controlFlag),
                             [this](int level) {
                                 return LookupStatements::departmentLevel(m_typeFilter, level, m_searchText,
                                                                          m_controlFlag);
                             });
    if (stop)
        return *stop;
    if (singleLeaf()) {
        DepartmentChoice &d = *m_department;
        d.bmbm = m_resultSet.asString(1, QStringLiteral("f_bmbm"));
        d.bmmc = m_resultSet.asString(1, QStringLiteral("f_bmmc"));
        d.pszq = std::int32_t(m_resultSet.asInteger(1, QStringLiteral("f_pszq")));
        d.bmlx = m_resultSet.asString(1, QStringLiteral("f_bmlx"));
        return complete();
    }
    return showList(codeAndNameRows(QStringLiteral("f_bmbm"), QStringLiteral("f_bmmc")));
}

void LookupEngine::acceptDepartment(const QStringList &row)
{
    const QString code = row.value(0);
    // A descent lists the children with the control flag "0".
    const auto relist = [this] {
        // The flag stays "0" for the rest of this lookup, until the next start call.
        m_controlFlag = QStringLiteral("0");
        runDepartment();
    };
    if (!readChosen(LookupStatements::departmentEntry(code), code, relist))
        return;
    DepartmentChoice &d = *m_department;
    // Code and name come from the listed row; pszq and bmlx come from the entry just read.
    d.bmbm = code;
    d.bmmc = row.value(1);
    d.pszq = std::int32_t(m_resultSet.asInteger(1, QStringLiteral("f_pszq")));
    d.bmlx = m_resultSet.asString(1, QStringLiteral("f_bmlx"));
}

// ---------------------------------------------------------------------------
// Department classes

LookupOutcome LookupEngine::startDepartmentClass(int kind, DepartmentClassChoice &result, const QString &searchText)
{
    reset();
    if (!SqlAcceptable(searchText)) {
        result.bmflbm.clear();
        result.bmflmc.clear();
        return refuseSearchText();
    }
    m_departmentClassKind = kind;
    m_departmentClass = &result;
    m_searchText = searchText;
    m_kind = Kind::DepartmentClass;
    result.bmflbm.clear();
    result.bmflmc.clear();
    m_view.setupList(DepartmentClassLayout());
    return runDepartmentClass();
}

LookupOutcome LookupEngine::runDepartmentClass()
{
    // Only kind 1 searches classes by name.
    const auto stop = search(m_departmentClassKind == 1, m_statements.departmentClassByName(m_searchText),
                             LookupStatements::departmentClassMinLevel(m_searchText), [this](int level) {
                                 return LookupStatements::departmentClassLevel(level, m_searchText);
                             });
    if (stop)
        return *stop;
    if (singleLeaf()) {
        m_departmentClass->bmflbm = m_resultSet.asString(1, QStringLiteral("f_bmflbm"));
        m_departmentClass->bmflmc = m_resultSet.asString(1, QStringLiteral("f_bmflmc"));
        return complete();
    }
    return showList(codeAndNameRows(QStringLiteral("f_bmflbm"), QStringLiteral("f_bmflmc")));
}

void LookupEngine::acceptDepartmentClass(const QStringList &row)
{
    const QString code = row.value(0);
    if (!readChosen(LookupStatements::departmentClassEntry(code), code, [this] { runDepartmentClass(); }))
        return;
    m_departmentClass->bmflbm = code;
    m_departmentClass->bmflmc = row.value(1);
}

// ---------------------------------------------------------------------------
// Goods

LookupOutcome LookupEngine::startGoods(int kind, GoodsChoice &result, const QString &searchText)
{
    reset();
    if (!SqlAcceptable(searchText)) {
        result.spbm.clear();
        result.spmc.clear();
        return refuseSearchText();
    }
    m_goodsKind = kind;
    m_goods = &result;
    m_searchText = searchText;

    if (!query(LookupStatements::goodsParameters()))
        return LookupOutcome::Failed;
    // dqny must be present; lxckkc, where "1" turns the stock column on, defaults to "0".
    const std::optional<QString> yearMonth = parameter(m_resultSet, QStringLiteral("dqny"));
    if (!yearMonth) {
        m_view.showError(noYearMonthText());
        return LookupOutcome::Failed;
    }
    m_systemYearMonth = *yearMonth;
    m_stockMode = parameter(m_resultSet, QStringLiteral("lxckkc")).value_or(QStringLiteral("0"));

    m_kind = Kind::Goods;
    // The record is replaced whole except spfl, which survives the reset.
    const QString keepClass = result.spfl;
    result = GoodsChoice();
    result.spfl = keepClass;
    // Other kinds with an empty text end here, before the list is set up, with the record already
    // cleared.
    if (kind != 1 && searchText.isEmpty())
        return LookupOutcome::NothingFound;
    m_view.setupList(GoodsLayout(m_stockMode == QLatin1String("1")));
    return runGoods();
}

LookupOutcome LookupEngine::runGoods()
{
    const auto stop = search(m_goodsKind == 1, m_statements.goodsByName(m_searchText),
                             LookupStatements::goodsMinLevel(m_searchText),
                             [this](int level) { return LookupStatements::goodsLevel(level, m_searchText); });
    if (stop)
        return *stop;
    // The single row is read again. If that row turns out to be a class, listGoods lists the
    // re-read result set, one row, for the user to descend into.
    if (m_resultSet.recordCount() == 1) {
        // Re-read the single row with its pack barcode and sub-code.
        const QString code = m_resultSet.asString(1, QStringLiteral("f_spbm"));
        if (!query(m_statements.goodsWithPackBarcode(code)))
            return LookupOutcome::Failed;
        if (m_resultSet.isEmpty())
            return nothingFound();
        if (isLeaf(m_resultSet, 1)) {
            FillGoodsChoice(m_resultSet, 1, true, *m_goods);
            return complete();
        }
    }
    return listGoods();
}

// Lists the goods rows. With the stock column on, a leaf goes before the first
// row whose stock is smaller than its own, so leaves come in descending order
// of stock (equal stocks keep the order of the rows); goods classes show 0.00
// and are appended where they come.
LookupOutcome LookupEngine::listGoods()
{
    const bool withStock = m_stockMode == QLatin1String("1");
    const QString zero = FormatAmount(0);
    QList<QStringList> rows;
    QList<double> stocks;
    for (int r = 1; r <= m_resultSet.recordCount(); ++r) {
        QStringList texts{m_resultSet.asString(r, QStringLiteral("f_spbm")),
                          m_resultSet.asString(r, QStringLiteral("f_spmc")),
                          m_resultSet.asString(r, QStringLiteral("f_ggxh"))};
        // Without the stock column, or for a class, the row goes at the end, keeping the result
        // order.
        qsizetype at = rows.size();
        double stock = 0;
        if (!isLeaf(m_resultSet, r)) {
            texts << zero;
            if (withStock)
                texts << zero;
        } else {
            texts << FormatAmount(m_resultSet.asFloat(r, QStringLiteral("f_xsdj")));
            if (withStock) {
                // One stock query is run per listed leaf; the value is rounded to cents before it
                // is shown and compared.
                stock = roundToCents(stockOf(texts.first()));
                texts << FormatAmount(stock);
                // A leaf is inserted before the first earlier row with a smaller stock, with
                // classes counting as 0. Stocks 5 and 3 followed by 4 give 5, 4, 3; a leaf with 2
                // arriving after a 5 and a class goes before the class.
                for (qsizetype i = 0; i < stocks.size(); ++i)
                    if (stocks.at(i) < stock) {
                        at = i;
                        break;
                    }
            }
        }
        rows.insert(at, texts);
        stocks.insert(at, stock);
    }
    return showList(rows);
}

// The goods item's stock in the month's stock table. Any failure (the month's
// table missing, for one) counts as 0: the list is shown regardless.
double LookupEngine::stockOf(const QString &code) const
{
    const QString sql = m_statements.goodsStock(m_systemYearMonth, code);
    // An empty statement means no stock can be asked for, so the stock is 0.
    if (sql.isEmpty())
        return 0;
    try {
        ClientDataSet stock;
        if (!m_client.QueryData(sql, stock))
            return 0;
        // The first row's f_sl is used; NaN or infinity also counts as 0.
        const double q = stock.asFloat(1, QStringLiteral("f_sl"));
        return std::isfinite(q) ? q : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

void LookupEngine::acceptGoods(const QStringList &row)
{
    const QString code = row.value(0);
    if (!readChosen(m_statements.goodsEntry(code), code, [this] { runGoods(); }))
        return;
    // This path does not write the sub-code fields.
    FillGoodsChoice(m_resultSet, 1, false, *m_goods);
}

// ---------------------------------------------------------------------------
// List events

void LookupEngine::acceptSelection(const QStringList &row)
{
    // With Kind::None a row is not accepted.
    switch (m_kind) {
    case Kind::Department: acceptDepartment(row); break;
    case Kind::DepartmentClass: acceptDepartmentClass(row); break;
    case Kind::Goods: acceptGoods(row); break;
    case Kind::None: break;
    }
}

void LookupEngine::enter(const std::optional<QStringList> &selectedRow)
{
    // m_pending is the signal: descend, endLookup and complete each clear it. It is still true
    // after acceptSelection only when a row was taken without ending the lookup, as when a leaf
    // filled the record; then the focus moves on and the list is closed below.
    m_pending = true;
    if (selectedRow) {
        acceptSelection(*selectedRow);
        if (m_pending)
            m_view.focusAcceptTarget();
    } else {
        // With no row selected the focus goes back, and since m_pending is still true, the lookup
        // is ended below.
        m_view.focusCancelTarget();
    }
    if (m_pending) {
        if (m_view.isListShown())
            m_view.hideList();
        m_level = 0;
        m_pending = false;
    }
}

void LookupEngine::escape()
{
    // Ends the lookup whether or not a list is up, and always returns the focus to the cancel
    // target.
    if (m_view.isListShown())
        m_view.hideList();
    m_level = 0;
    m_pending = false;
    m_view.focusCancelTarget();
}

void LookupEngine::focusLost()
{
    // The same reset as escape, but the focus stays where the user moved it.
    if (m_view.isListShown())
        m_view.hideList();
    m_level = 0;
    m_pending = false;
}
