// The hostile-text corpus through the statement builders, without an engine:
// every statement a lookup, a bill, a supplier list, an import or a condition
// builds from a hostile text keeps the shape of the one built from its twin,
// and a text that no statement can carry is refused with a message before
// anything is sent. (test_HostileText.cpp takes the corpus to the engines.)
#include "EntryFakes.h"
#include "EntryFormDriver.h"
#include "HostileChecks.h"
#include "HostileCorpus.h"
#include "HostileSql.h"
#include "HostileTap.h"
#include "../ui/ModalHelper.h"

#include "common/GbkText.h"
#include "common/SqlText.h"
#include "common/global.h"
#include "entry/BillSaver.h"
#include "entry/BillStatements.h"
#include "entry/EntryBill.h"
#include "entry/EntryPage.h"
#include "entry/ImportReferences.h"
#include "entry/PageColumns.h"
#include "entry/ReturnSettings.h"
#include "entry/SupplierLoad.h"
#include "entry/WorkbookImport.h"
#include "lookup/LookupEngine.h"
#include "lookup/LookupLayout.h"
#include "lookup/UnitQuernClass.h"
#include "queries/QueryStatements.h"
#include "queries/UnitGBacksetInfo.h"
#include "support/RecordingDataService.h"
#include "ui/AdvDBEh.h"
#include "ui/QueryConditions.h"
#include "workbook/WorkbookSheet.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

using namespace HostileChecks;

// ===========================================================================
// The corpus and the check

TEST(HostileCorpus, HoldsTwoHundredTextsOfEveryKind)
{
    // The corpus must hold at least 200 texts. The table below then asks for at least one text of
    // each kind, so a corpus edit that drops a kind fails here and names that kind.
    const QList<HostileText> &corpus = Corpus();
    ASSERT_GE(corpus.size(), 200);
    // True when at least one corpus text passes the given predicate; the predicates below are
    // built by contains, by inRange or by hand.
    const auto holds = [&](const std::function<bool(const QString &)> &test) {
        return std::any_of(corpus.cbegin(), corpus.cend(), [&](const HostileText &t) { return test(t.text); });
    };
    const auto contains = [](const char *part) {
        return [part](const QString &t) { return t.contains(QString::fromUtf8(part)); };
    };
    // Counts code points through toUcs4, not UTF-16 units, so U+1F600 is the single point 0x1F600
    // and lands in the 0x10000..0x10ffff range instead of showing up as two surrogates.
    const auto inRange = [](uint low, uint high) {
        return [low, high](const QString &t) {
            const QList<uint> points = t.toUcs4();
            return std::any_of(points.cbegin(), points.cend(), [&](uint c) { return c >= low && c <= high; });
        };
    };
    // Each entry pairs the words printed on failure with the predicate that recognises the kind.
    const struct {
        const char *kind;
        std::function<bool(const QString &)> test;
    } kinds[] = {
        {"a single quote", contains("'")},
        {"a double quote", contains("\"")},
        {"a line comment", contains("--")},
        {"a block comment", contains("/*")},
        {"a statement end", contains(";")},
        {"a backslash", contains("\\")},
        {"a backslash before a quote", contains("\\'")},
        {"a percent sign", contains("%")},
        {"an underscore", contains("_")},
        {"a NUL", [](const QString &t) { return t.contains(QChar(0)); }},
        {"another control character", inRange(1, 8)},
        {"a line break", contains("\n")},
        {"300 characters", [](const QString &t) { return t.toUcs4().size() == 300; }},
        {"10000 characters", [](const QString &t) { return t.toUcs4().size() == 10000; }},
        {"Chinese", inRange(0x4e00, 0x9fff)},
        {"Cyrillic", inRange(0x400, 0x4ff)},
        {"Arabic", inRange(0x600, 0x6ff)},
        {"a character beyond the BMP", inRange(0x10000, 0x10ffff)},
        {"Chinese, Latin and Cyrillic in one text",
         [inRange](const QString &t) { return inRange(0x4e00, 0x9fff)(t) && inRange('A', 'z')(t) && inRange(0x400, 0x4ff)(t); }},
        {"bytes that are not UTF-8", inRange(0xfffd, 0xfffd)},
        {"nothing", [](const QString &t) { return t.isEmpty(); }},
        {"blanks only", [](const QString &t) { return !t.isEmpty() && t.trimmed().isEmpty(); }},
    };
    // Every kind is checked, and all missing kinds are reported, not just the first.
    for (const auto &k : kinds)
        EXPECT_TRUE(holds(k.test)) << "the corpus holds no text with " << k.kind;

    // The escapes decode as the file's head says.
    const auto has = [&](const QString &text) { return holds([&](const QString &t) { return t == text; }); };
    // Exact texts the corpus must hold: a NUL between letters, a tab, a backslash before a quote,
    // a text padded with blanks, and others below.
    EXPECT_TRUE(has(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    EXPECT_TRUE(has(QStringLiteral("a\tb")));
    EXPECT_TRUE(has(QStringLiteral("\\'")));
    EXPECT_TRUE(has(QStringLiteral(" a ")));
    EXPECT_TRUE(has(QStringLiteral("abc\ufffddef'"))) << "an invalid byte reads as U+FFFD";
    // Three hundred single quotes: quoting has to double each one, so the quoted literal runs to
    // 602 characters.
    EXPECT_TRUE(has(QString(300, QLatin1Char('\''))));
    EXPECT_TRUE(has(QStringLiteral("\U0001F600")));
}

// Tests the checkers Problem and Shape themselves before the builders are judged by them.
TEST(HostileShape, SeesAStatementBrokenOpen)
{
    // Spliced in without the quoting routine these break the statement open;
    // through it they stay inside the literal.
    const QString head = QStringLiteral("select f_bmbm from tbbmda where f_bmmc=");
    for (const QString &raw : {QStringLiteral("' or '1'='1"), QStringLiteral("'; drop table tbbmda; --"),
                               QStringLiteral("a' --"), QStringLiteral("x'/*"), QStringLiteral("\\'"),
                               QStringLiteral("') or ('a'='a")}) {
        // Spliced between bare quotes with no quoting, "' or '1'='1" becomes f_bmmc='' or '1'='1',
        // which is still one closed statement but has more tokens. Shape then differs from the
        // twin's. Texts that open a comment or a second statement give a Problem instead.
        const QString spliced = head + QLatin1Char('\'') + raw + QLatin1Char('\'');
        const QString twin = head + QLatin1Char('\'') + Twin(raw) + QLatin1Char('\'');
        EXPECT_TRUE(!Problem(spliced).isEmpty() || Shape(spliced) != Shape(twin)) << raw.toStdString();
        // Through SqlQuote the hostile text yields no Problem and the same Shape as the twin
        // spliced between bare quotes, so the quoted value reads as one literal.
        EXPECT_EQ(Problem(head + SqlQuote(raw)), QString()) << raw.toStdString();
        EXPECT_EQ(Shape(head + SqlQuote(raw)), Shape(twin)) << raw.toStdString();
    }
    // Problem returns a short code: "s:;" for a statement end outside a literal, "comment" for
    // either comment form, "unterminated" for an open literal. It returns an empty string when the
    // statement is closed.
    EXPECT_EQ(Problem(QStringLiteral("select 1; select 2")), QStringLiteral("s:;"));
    EXPECT_EQ(Problem(QStringLiteral("select 1 -- x")), QStringLiteral("comment"));
    EXPECT_EQ(Problem(QStringLiteral("select 1 /* x */")), QStringLiteral("comment"));
    EXPECT_EQ(Problem(QStringLiteral("select 'a")), QStringLiteral("unterminated"));
    // Doubled quotes, and comment or statement-end characters inside a literal, are not problems.
    EXPECT_EQ(Problem(QStringLiteral("select 'it''s' from x where y='--;/*'")), QString());
    // Shape ignores what a literal holds: 'a''b' and 'x' are each one literal token.
    EXPECT_EQ(Shape(QStringLiteral("select 'a''b' from t")), Shape(QStringLiteral("select 'x' from t")));
    EXPECT_NE(Shape(QStringLiteral("select 'a' from t")), Shape(QStringLiteral("select 'a' from t where 1=1")));

    // The LIKE the searches promise: wildcards, a plain backslash, letter case by engine.
    const struct {
        // value LIKE pattern, whether letter case is folded, and the expected answer.
        const char *value, *pattern;
        bool fold, matches;
    } likes[] = {
        {"abc", "%b%", false, true},   {"a\\b", "%a\\b%", false, true}, {"ab", "a\\b", false, false},
        {"ABC", "%b%", true, true},    {"ABC", "%b%", false, false},    {"abc", "a_c", false, true},
        {"ac", "a_c", false, false},   {"", "%", false, true},          {"😀", "_", false, true},
        {"a%b", "a%", false, true},    {"x", "", false, false},         {"aXbXc", "a%b%c", false, true},
    };
    // Backslash is plain here: "a\b" matches "%a\b%", and "ab" does not match "a\b". One
    // underscore matches the whole character beyond the BMP, and an empty pattern matches only an
    // empty value.
    for (const auto &l : likes)
        EXPECT_EQ(Like(QString::fromUtf8(l.value), QString::fromUtf8(l.pattern), l.fold), l.matches)
            << l.value << " LIKE " << l.pattern;
}

// ===========================================================================
// The statement builders: every text in every role, in every dialect, gives
// the statement its harmless twin gives, token for token outside the literals.

TEST(HostileStatements, LookupsKeepTheirShapeInEveryDialect)
{
    // The type filter of department kind 0, shared by every department statement below.
    const QString filter = DepartmentKindFor(0)->typeFilter;
    // Findings gathers every mismatch across dialects, roles and texts. EXPECT_NO_FINDINGS reports
    // them together at the end.
    Findings f;
    for (const QString &dialect : kDialects) {
        // The statements are rebuilt per dialect, because name searches may differ by engine; the
        // static builders are the same in each pass.
        const LookupStatements s(DbDialect::fromName(dialect));
        // kept is handed to Twin as its second argument. The roles whose text goes into a LIKE
        // pattern pass kLikeKept; the re-reads, the control flag and the stock lookups pass an
        // empty string.
        const struct {
            const char *role;
            QString kept;
            std::function<QString(const QString &)> build;
        } builders[] = {
            {"department name search", kLikeKept, [&](const QString &t) { return s.departmentByName(filter, t, "0"); }},
            {"department control flag", QString(), [&](const QString &t) { return s.departmentByName(filter, "店", t); }},
            {"department first level", kLikeKept, [&](const QString &t) { return LookupStatements::departmentMinLevel(filter, t, "0"); }},
            {"department level", kLikeKept, [&](const QString &t) { return LookupStatements::departmentLevel(filter, 2, t, "0"); }},
            {"department re-read", QString(), [&](const QString &t) { return LookupStatements::departmentEntry(t); }},
            {"class name search", kLikeKept, [&](const QString &t) { return s.departmentClassByName(t); }},
            {"class first level", kLikeKept, [&](const QString &t) { return LookupStatements::departmentClassMinLevel(t); }},
            {"class level", kLikeKept, [&](const QString &t) { return LookupStatements::departmentClassLevel(2, t); }},
            {"class re-read", QString(), [&](const QString &t) { return LookupStatements::departmentClassEntry(t); }},
            {"goods name search", kLikeKept, [&](const QString &t) { return s.goodsByName(t); }},
            {"goods first level", kLikeKept, [&](const QString &t) { return LookupStatements::goodsMinLevel(t); }},
            {"goods level", kLikeKept, [&](const QString &t) { return LookupStatements::goodsLevel(2, t); }},
            {"goods with pack barcode", QString(), [&](const QString &t) { return s.goodsWithPackBarcode(t); }},
            {"goods re-read", QString(), [&](const QString &t) { return s.goodsEntry(t); }},
            {"goods stock by code", QString(), [&](const QString &t) { return s.goodsStock(QStringLiteral("200507"), t); }},
            {"goods stock by month", QString(), [&](const QString &t) { return s.goodsStock(t, QStringLiteral("10010001")); }},
        };
        // Each role is built once from the hostile text and once from its twin, and the two must
        // match token for token outside the literals. The label names the dialect, the role and
        // the text.
        for (const auto &b : builders)
            for (const HostileText &t : Corpus())
                CheckSameShape(f, dialect + QLatin1Char(' ') + QLatin1String(b.role) + QLatin1Char(' ') + t.label,
                               b.build(t.text), b.build(Twin(t.text, b.kept)));
    }
    EXPECT_NO_FINDINGS(f);
}

TEST(HostileStatements, BillStatementsKeepTheirShape)
{
    // The same fields give both the hostile row and the twin row, so any difference between their
    // statements comes only from the values.
    const QList<FieldDef> fields = UnsizedRowFields();
    // Every text field of a row, the centre, the header and the bill number hold the text.
    const auto rowOf = [&](const QString &text, const QString &editType) {
        // One record with every Text field set to the text. f_EditType is written afterwards, so
        // it keeps its edit type even if it is itself a Text field.
        ClientDataSet rows(fields);
        const int rec = rows.appendRecord();
        for (const FieldDef &field : fields)
            if (field.type == FieldType::Text)
                rows.setValue(rec, field.name, text);
        rows.setValue(rec, QStringLiteral("f_EditType"), editType);
        return rows;
    };
    // The month stays a fixed "200507"; the header's other three values carry the text.
    const auto headerOf = [](const QString &text) { return BillHeader{QStringLiteral("200507"), text, text, text}; };
    Findings f;
    for (const HostileText &t : Corpus()) {
        const QString twin = Twin(t.text);
        // Each edit type is tried, since a live statement is built from the row's edit type.
        for (const QString &editType : {kEditAdd, kEditModify, kEditDelete}) {
            const ClientDataSet rows = rowOf(t.text, editType), twinRows = rowOf(twin, editType);
            // Every page kind from 0 to kKindCount-1, on record 1 of the rows.
            for (int page = 0; page < kKindCount; ++page) {
                const QString where = QStringLiteral("page %1 %2 %3").arg(page).arg(editType, t.label);
                // The live statement of the row, with the text also passed as the last argument.
                CheckSameShape(f, where + QStringLiteral(" live"), BillStatements::LiveStatement(page, rows, 1, t.text),
                               BillStatements::LiveStatement(page, twinRows, 1, twin));
                // The detail insert takes the text in the header, as the second argument and as
                // the last one.
                CheckSameShape(f, where + QStringLiteral(" detail"),
                               BillStatements::DetailInsert(headerOf(t.text), t.text, rows, 1, t.text),
                               BillStatements::DetailInsert(headerOf(twin), twin, twinRows, 1, twin));
                CheckSameShape(f, where + QStringLiteral(" master"), BillStatements::MasterInsert(headerOf(t.text), t.text, page),
                               BillStatements::MasterInsert(headerOf(twin), twin, page));
            }
        }
        // The query for keys in force, per page kind, with the text as its second argument.
        for (int page = 0; page < kKindCount; ++page)
            CheckSameShape(f, QStringLiteral("keys in force ") + t.label, BillStatements::LiveKeysQuery(page, t.text),
                           BillStatements::LiveKeysQuery(page, twin));
        // The three edit-type queries take the text in every argument.
        CheckSameShape(f, QStringLiteral("non-returnable edit type ") + t.label,
                       BillStatements::FthspEditTypeQuery(t.text, t.text), BillStatements::FthspEditTypeQuery(twin, twin));
        CheckSameShape(f, QStringLiteral("returnable edit type ") + t.label,
                       BillStatements::ThspEditTypeQuery(t.text, t.text, t.text, t.text),
                       BillStatements::ThspEditTypeQuery(twin, twin, twin, twin));
        CheckSameShape(f, QStringLiteral("return date edit type ") + t.label,
                       BillStatements::ThrqEditTypeQuery(t.text, t.text, t.text),
                       BillStatements::ThrqEditTypeQuery(twin, twin, twin));
    }
    EXPECT_NO_FINDINGS(f);
}

// The supplier condition is built for every dialect and wrapped into the goods statement.
TEST(HostileStatements, SupplierListsKeepTheStatementsShape)
{
    Findings f;
    for (const QString &name : kDialects) {
        const DbDialect dialect = DbDialect::fromName(name);
        for (const HostileText &t : Corpus()) {
            const QString where = name + QLatin1Char(' ') + t.label;
            // std::nullopt means the text gave no condition.
            const std::optional<QString> built = SupplierCondition(t.text, QStringLiteral("f_gysbm"), dialect);
            // A text SqlAcceptable refuses must give no condition at all. The check is made before
            // any twin is built, and the loop goes on to the next text.
            if (!SqlAcceptable(t.text)) {
                if (built)
                    f.add(where, QStringLiteral("a text with a NUL gave a condition"));
                continue;
            }
            const std::optional<QString> twin = SupplierCondition(Twin(t.text, kSupplierKept), QStringLiteral("f_gysbm"), dialect);
            // The text and its twin (built with kSupplierKept) must both give a condition or both
            // give none. Only when both give one is the statement's shape compared.
            if (bool(built) != bool(twin))
                f.add(where, QStringLiteral("a condition for one text only"));
            else if (built)
                CheckSameShape(f, where, SupplierGoodsStatement(*built), SupplierGoodsStatement(*twin));
        }
    }
    EXPECT_NO_FINDINGS(f);
}

// Three imported codes: the text, a fixed code and the text doubled, so each code gets its own
// literal in one query.
TEST(HostileStatements, ImportedCodesKeepTheGoodsQuerysShape)
{
    Findings f;
    for (const HostileText &t : Corpus()) {
        const QString twin = Twin(t.text);
        CheckSameShape(f, t.label, ImportReferences::GoodsQuery({t.text, QStringLiteral("10010001"), t.text + t.text}),
                       ImportReferences::GoodsQuery({twin, QStringLiteral("10010001"), twin + twin}));
    }
    EXPECT_NO_FINDINGS(f);
}

TEST(HostileStatements, ConditionValuesKeepTheQueriesShape)
{
    // The third field differs from the other two in its third value, and the numeric check below
    // uses it as a numeric field.
    const ConditionFields fields{{QStringLiteral("f_bz"), QStringLiteral("备注"), true, 0, true},
                                 {QStringLiteral("f_spmc"), QStringLiteral("商品|名称"), true, 0, true},
                                 {QStringLiteral("f_dnxh"), QStringLiteral("行号"), false, 0, true}};
    // The condition on a text field, with a second expression after it, in
    // both forms' statements; the bill search over two months.
    const auto statements = [&](const QString &factor, const QString &value) {
        // The hostile expression comes first, joined by AND to an Equal on a second field. A quote
        // left open by the value would then swallow the second expression.
        const ConditionItems items{ConditionItem::expression(QStringLiteral("备注"), factor, value),
                                   ConditionItem::relation(RelationAnd()),
                                   ConditionItem::expression(QStringLiteral("商品|名称"), FactorWord(ConditionFactor::Equal),
                                                             QStringLiteral("x"))};
        // The generated condition is trimmed before it is wrapped, as the unconditioned forms are
        // wrapped below.
        const QString condition = GenerateCondition(items, ConditionMode::Query, fields, QString(), QString()).text.trimmed();
        // Two statements: the browser's, and the bill search from 20050601 to 20050706.
        return QStringList{
            SettingsQuery::BrowserFinal(SettingsQuery::WrapWithCondition(SettingsQuery::BrowserBase(1), condition)),
            SettingsQuery::BillSearchFinal(
                SettingsQuery::WrapWithCondition(SettingsQuery::BillSearchBase(1, "20050601", "20050706"), condition),
                "20050601", "20050706")};
    };
    // Only digits, signs, dots, the list separators ; | and comma, and blanks may reach a numeric
    // condition.
    static const QRegularExpression numberish(QStringLiteral("^[0-9+\\-.;|,\\s]*$"));
    Findings f;
    for (const HostileText &t : Corpus()) {
        for (int i = 0; i < kConditionFactorCount; ++i) {
            const QString factor = FactorWord(ConditionFactor(i));
            const QString where = factor + QLatin1Char(' ') + t.label;
            // Set to the error's message when generation throws ConditionError; left empty when it
            // succeeds.
            std::optional<QString> refusal, twinRefusal;
            QStringList built, twin;
            try {
                built = statements(factor, t.text);
            } catch (const ConditionError &e) {
                refusal = e.message();
            }
            // A text SqlAcceptable refuses must be refused with exactly kConditionRefusal. Its
            // twin is not compared.
            if (!SqlAcceptable(t.text)) {
                if (refusal != kConditionRefusal)
                    f.add(where, QStringLiteral("a value with a NUL was not refused"));
                continue;
            }
            try {
                twin = statements(factor, Twin(t.text, kConditionKept));
            } catch (const ConditionError &e) {
                twinRefusal = e.message();
            }
            // The text and its twin must be refused with the same message or both built; when both
            // are built, their two statements are compared in order.
            if (refusal != twinRefusal)
                f.add(where, QStringLiteral("refused %1, its twin %2").arg(refusal.value_or("-"), twinRefusal.value_or("-")));
            else if (!refusal)
                for (int s = 0; s < built.size(); ++s)
                    CheckSameShape(f, where, built.at(s), twin.at(s));

            // A numeric field takes numbers only: anything else is refused,
            // nothing typed reaches the statement unquoted.
            try {
                // On the numeric field, a value is either refused with ConditionError or must be
                // numberish and give a condition with no Problem. For example, "'a" must throw,
                // while "1;2" may pass.
                const QString condition = GenerateCondition({ConditionItem::expression(QStringLiteral("行号"), factor, t.text)},
                                                            ConditionMode::Query, fields, QString(), QString())
                                              .text;
                if (!numberish.match(t.text).hasMatch() || !Problem(condition).isEmpty())
                    f.add(where, QStringLiteral("a numeric condition took it: ") + condition.left(200));
            } catch (const ConditionError &) {
            }
        }
    }
    EXPECT_NO_FINDINGS(f);
}

// ===========================================================================
// Refusals, without an engine: what cannot be stored goes nowhere

TEST(HostileRefusals, WhatNoStatementCanCarry)
{
    // Name, text, and whether SqlAcceptable must take it.
    const struct {
        const char *name;
        QString text;
        bool acceptable;
    } cases[] = {
        {"plain", QStringLiteral("退货'--;\\%_"), true},
        {"empty", QString(), true},
        {"control characters", QStringLiteral("\t\r\n\x01\x1b\x7f"), true},
        {"a pair beyond the BMP", QStringLiteral("\U0001F600\U0010FFFF"), true},
        {"U+FFFD", QStringLiteral("\uFFFD"), true},
        {"a NUL", QStringLiteral("a") + QChar(0), false},
        {"U+FFFE", QStringLiteral("a") + QChar(0xfffe), false},
        {"U+FFFF", QStringLiteral("a") + QChar(0xffff), false},
        {"a high surrogate alone", QChar(0xd83d) + QStringLiteral("a"), false},
        {"a high surrogate at the end", QStringLiteral("a") + QChar(0xd83d), false},
        {"a low surrogate alone", QStringLiteral("a") + QChar(0xde00), false},
    };
    // Control characters, pairs beyond the BMP and U+FFFD pass. NUL, U+FFFE, U+FFFF and a
    // surrogate without its partner, at either end, are refused.
    for (const auto &c : cases)
        EXPECT_EQ(SqlAcceptable(c.text), c.acceptable) << c.name;
}

TEST(HostileRefusals, ARemarkThatCannotBeStoredIsRefusedWithAMessage)
{
    // One character beyond the BMP, repeated below to reach the remark limit.
    const QString emoji = QStringLiteral("\U0001F600");
    // From the cases, the remark limit is 100 bytes. A Chinese character costs 2, so 50 fit and 51
    // do not, and 99 letters plus one Chinese character (101) do not. A character beyond the BMP
    // also costs exactly 2, since 50 fit and 51 do not.
    const struct {
        const char *name;
        QString remark;
        QString message;
    } cases[] = {
        {"empty", QString(), QString()},
        {"100 bytes", QString(100, QLatin1Char('a')), QString()},
        {"101 bytes", QString(101, QLatin1Char('a')), kRemarkTooLong},
        {"50 Chinese", QString(50, QChar(u'中')), QString()},
        {"51 Chinese", QString(51, QChar(u'中')), kRemarkTooLong},
        {"99 bytes and a Chinese", QString(99, QLatin1Char('a')) + QStringLiteral("中"), kRemarkTooLong},
        {"50 beyond the BMP", emoji.repeated(50), QString()},
        {"51 beyond the BMP", emoji.repeated(51), kRemarkTooLong},
        {"quotes and comments fit", QStringLiteral("O'Brien's --; /* 清退 */"), QString()},
        {"a NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), kRemarkWithNul},
        {"a noncharacter", QStringLiteral("a") + QChar(0xffff), kRemarkWithNul},
        {"half a surrogate pair", QStringLiteral("a") + QChar(0xd83d), kRemarkWithNul},
        {"10000 characters", QString(10000, QLatin1Char('\'')), kRemarkTooLong},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The message CheckRemarkMessage gives is empty when the remark can be stored.
        EXPECT_EQ(CheckRemarkMessage(c.remark), c.message);

        // The row commit of the returnable-goods page: refused, the cursor on the remark.
        FakeFeedback feedback;
        // A fresh returnable page per case, so that one case's refused row cannot affect the next.
        const auto pageMade = MakeEntryPage(KindReturnable, feedback);
        EntryPage &page = *pageMade;
        PageGrid grid(page);
        page.dcCode = QStringLiteral("0101");
        page.currentDate = QStringLiteral("20050706");
        // appendReplacedRow gives the number of the new record. The fields are then set directly,
        // and the cells typed as a user would.
        const int r = page.appendReplacedRow();
        page.setField(r, "f_bmlx", QStringLiteral("2"));
        page.setField(r, "f_spbm", QStringLiteral("10010001"));
        page.setField(r, "f_EditType", kEditAdd);
        grid.type(PageColumns::Thsp::DeptType, r, kDeptAll);
        grid.type(PageColumns::Thsp::Goods, r, QStringLiteral("10010001"));
        grid.type(PageColumns::Thsp::StartDate, r, QStringLiteral("20050706"));
        grid.type(PageColumns::Thsp::EndDate, r, QStringLiteral("20050731"));
        // The remark is typed last, so the commit judges a row whose other cells are all valid.
        grid.type(PageColumns::Thsp::Remark, r, c.remark);
        grid.row = r;
        const bool refused = !c.message.isEmpty();
        // commitRow returns true only when there is no message to give.
        EXPECT_EQ(page.commitRow(r), !refused);
        // A refusal raises exactly one error, the one CheckRemarkMessage gives.
        EXPECT_EQ(feedback.errors, refused ? QStringList{c.message} : QStringList());
        // A refused remark never reaches f_bz, which stays empty.
        EXPECT_EQ(page.records().asString(r, "f_bz"), refused ? QString() : c.remark);
        if (refused) {
            // The grid's last move is to "col7", the remark cell. value() gives an empty string
            // when there were no moves, so the check fails instead of reading past the list.
            EXPECT_EQ(grid.moves.value(grid.moves.size() - 1), QStringLiteral("col7"));
        }
    }
}

TEST(HostileRefusals, APageHoldingANulIsNotSent)
{
    RecordingDataService service;
    // Two additions; appendRecord numbers them 1 and 2, so their goods are 10010001 and 10010002.
    // Only the second remark holds a NUL.
    ClientDataSet rows(RowFields());
    for (const QString &remark : {QStringLiteral("正常"), QStringLiteral("a") + QChar(0) + QStringLiteral("b")}) {
        const int rec = rows.appendRecord();
        rows.setValue(rec, "f_EditType", kEditAdd);
        rows.setValue(rec, "f_bmlx", QStringLiteral("2"));
        rows.setValue(rec, "f_spbm", QStringLiteral("1001000%1").arg(rec));
        rows.setValue(rec, "f_bz", remark);
    }
    // The service only records calls. The outcome must come from checking the rows before any
    // call.
    const BillSaver::PageOutcome outcome =
        BillSaver::SavePageRows(DataServiceClient(&service), kHeader, KindReturnable, rows, QStringLiteral("0101"));
    EXPECT_EQ(outcome.status, BillSaver::PageStatus::TextRefused);
    EXPECT_FALSE(outcome.ok());
    // The reason names the record that holds the NUL, here the second.
    EXPECT_EQ(outcome.reason, QStringLiteral("第2行含有NUL等不能保存的字符!"));
    // An empty call list shows the check comes before the first read.
    EXPECT_TRUE(service.calls().isEmpty()) << "not even the bill number is read";
    // The log line for a failed page is indented by six spaces.
    EXPECT_EQ(BillSaver::Log::Outcome(KindReturnable, outcome), QStringLiteral("      保存失败，第2行含有NUL等不能保存的字符!"));
}

TEST(HostileRefusals, ALookupOfATextWithANulSendsNothing)
{
    RecordingDataService service;
    RecordingView view;
    // The engine is told "SQLITE", but the NUL must be refused before any dialect matters.
    LookupEngine engine(DataServiceClient(&service), QStringLiteral("SQLITE"), view);
    const QString text = QStringLiteral("0101") + QChar(0);
    // Earlier choices are filled with "old", so the check below can tell they were cleared and not
    // kept.
    DepartmentChoice department{QStringLiteral("old"), QStringLiteral("old"), {}, 0};
    DepartmentClassChoice departmentClass{QStringLiteral("old"), QStringLiteral("old")};
    GoodsChoice goods;
    goods.spbm = QStringLiteral("old");
    // A department search of kind 4, a class search of kind 1 and a goods search of kind 0: each
    // fails at once.
    EXPECT_EQ(engine.startDepartment(4, department, text, QStringLiteral("0")), LookupOutcome::Failed);
    EXPECT_EQ(engine.startDepartmentClass(1, departmentClass, text), LookupOutcome::Failed);
    EXPECT_EQ(engine.startGoods(0, goods, text), LookupOutcome::Failed);
    // One kLookupRefusal per attempt, three in all.
    EXPECT_EQ(view.errors, QStringList(3, kLookupRefusal));
    EXPECT_TRUE(service.calls().isEmpty());
    EXPECT_TRUE(department.bmbm.isEmpty() && departmentClass.bmflbm.isEmpty() && goods.spbm.isEmpty())
        << "no earlier choice is taken for this one";
}

TEST(HostileRefusals, AConditionValueWithANulIsRefused)
{
    const QString value = QStringLiteral("退货") + QChar(0);
    // The value check gives kConditionRefusal for Equal, and for Contains even when the value is a
    // list whose other part is plain.
    EXPECT_EQ(ConditionValueProblem(ConditionFactor::Equal, value, true), kConditionRefusal);
    EXPECT_EQ(ConditionValueProblem(ConditionFactor::Contains, value + QStringLiteral(";x"), true), kConditionRefusal);
    const ConditionFields fields{{QStringLiteral("f_bz"), QStringLiteral("备注"), true, 0, true}};
    // Both the database query and the filter over loaded rows must throw the same refusal.
    for (const ConditionMode mode : {ConditionMode::Query, ConditionMode::Filter}) {
        try {
            GenerateCondition({ConditionItem::expression(QStringLiteral("备注"), FactorWord(ConditionFactor::Contains), value)},
                              mode, fields, QString(), QString());
            ADD_FAILURE() << "no refusal";
        } catch (const ConditionError &e) {
            EXPECT_EQ(e.message(), kConditionRefusal);
        }
    }
    // A backslash is escaped in the database's LIKE only; the loaded rows' filter has no escape character.
    const ConditionItems items{ConditionItem::expression(QStringLiteral("备注"), FactorWord(ConditionFactor::Contains),
                                                         QStringLiteral("a\\b"))};
    // In Query mode the backslash is doubled and an escape clause names the backslash, so the
    // database reads the typed "a\b". In Filter mode the pattern keeps a single backslash and has
    // no escape clause.
    EXPECT_EQ(GenerateCondition(items, ConditionMode::Query, fields, QString(), QString()).text,
              QStringLiteral("( f_bz LIKE '%a\\\\b%' escape '\\' )"));
    EXPECT_EQ(GenerateCondition(items, ConditionMode::Filter, fields, QString(), QString()).text,
              QStringLiteral("( f_bz LIKE '%a\\b%' )"));
}

TEST(HostileRefusals, AnImportedRemarkThatCannotBeStoredSkipsItsRow)
{
    FakeFeedback feedback;
    const auto pageMade = MakeEntryPage(KindReturnable, feedback);
    EntryPage &page = *pageMade;
    PageGrid grid(page);
    page.dcCode = QStringLiteral("0101");
    page.currentDate = QStringLiteral("20050706");
    LogProgress progress;
    // A returnable sheet row: all stores, two empty cells, goods 10010001, "x", the two dates, and
    // the remark last.
    const auto row = [](const QString &remark) {
        return QStringList{kDeptAll, QString(), QString(), QStringLiteral("10010001"), QStringLiteral("x"),
                           QStringLiteral("20050706"), QStringLiteral("20050731"), remark};
    };
    // A title row, then three data rows, which the error lines number 1 to 3.
    const SheetText sheet{QString(), {SheetTitles(KindReturnable), row(QString(101, QLatin1Char('a'))),
                                      row(QStringLiteral("a") + QChar(0)), row(QString(50, QChar(u'好')))}};
    WorkbookImport import(page, progress);
    // The run counts as Imported even though every row fails; each failure is reported by its
    // line.
    EXPECT_EQ(import.run(sheet, QString()), WorkbookImport::Outcome::Imported);
    EXPECT_EQ(import.errorLines(),
              (QStringList{QStringLiteral("      Excel中第1行的") + kRemarkTooLong,
                           QStringLiteral("      Excel中第2行的") + kRemarkWithNul,
                           // The third remark passes; without a service its goods cannot be checked.
                           QStringLiteral("      查看Excel中第3行的商品档案信息时出错!")}));
    // No row gets in, so nothing reaches the page.
    EXPECT_EQ(import.importedRows(), 0);
}
