// What the hostile-text tests share: the corpus, the findings over it, and
// the checks and recorders of the entry points the texts go through.
#pragma once

#include "HostileCorpus.h"
#include "HostileSql.h"

#include "entry/BillSaver.h"
#include "entry/PageColumns.h"
#include "entry/ReturnSettings.h"
#include "lookup/DbDialect.h"
#include "lookup/LookupEngine.h"
#include "lookup/LookupLayout.h"
#include "lookup/LookupStatements.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace HostileChecks {

using namespace ReturnSettings;
using HostileCorpus::Printable;
using HostileCorpus::Twin;
using HostileSql::Kind;
using HostileSql::Like;
using HostileSql::Problem;
using HostileSql::SameShape;
using HostileSql::Shape;

// ---------------------------------------------------------------------------
// The corpus and what the checks share

inline QString SourceDir()
{
    const QString fromEnv = qEnvironmentVariable("GOODSBACK_SOURCE_DIR");
    return QDir::cleanPath(fromEnv.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..")
                                             : fromEnv);
}

inline QString HostileFixture(const QString &name)
{
    return SourceDir() + QStringLiteral("/tests/fixtures/hostile/") + name;
}

inline const QList<HostileText> &Corpus()
{
    static QString error;
    static const QList<HostileText> texts = HostileCorpus::Load(HostileFixture(QStringLiteral("texts.txt")), &error);
    EXPECT_FALSE(texts.isEmpty()) << error.toStdString();
    return texts;
}

// The corpus without repeats (lines can decode alike, e.g. two invalid bytes).
inline QList<HostileText> DistinctCorpus()
{
    QList<HostileText> texts;
    QSet<QString> seen;
    for (const HostileText &t : Corpus())
        if (!seen.contains(t.text)) {
            seen.insert(t.text);
            texts << t;
        }
    return texts;
}

inline const QStringList kDialects{QStringLiteral("SQLSERVER"), QStringLiteral("DB2"), QStringLiteral("ORACLE"),
                            QStringLiteral("POSTGRESQL"), QStringLiteral("SQLITE")};

// The characters a builder gives a meaning of its own, kept in the twin.
inline const QString kLikeKept = QStringLiteral("\\");            // escaped in LIKE patterns
inline const QString kSupplierKept = QStringLiteral(",|");        // items and ranges of a supplier list
inline const QString kConditionKept = QStringLiteral(";|,\\");    // lists and ranges of a condition value

// The messages of the refusals.
inline const QString kLookupRefusal = QStringLiteral("录入的内容含有NUL等不能查询的字符，请重新录入！");
inline const QString kConditionRefusal = QStringLiteral("该值含有NUL等不能用于查询的字符。");
inline const QString kRemarkTooLong = QStringLiteral("备注不能超过100个字节(50个汉字)!");
inline const QString kRemarkWithNul = QStringLiteral("备注中不能含有NUL等无法保存的字符!");

inline const BillHeader kHeader{QStringLiteral("200507"), QStringLiteral("20050706"), QStringLiteral("001"),
                         QStringLiteral("系统管理员")};

// What went wrong over a whole corpus: counted, the first lines kept.
class Findings {
public:
    void add(const QString &where, const QString &what)
    {
        if (m_lines.size() < 12)
            m_lines << where + QStringLiteral(": ") + what;
        ++m_count;
    }
    int count() const { return m_count; }
    std::string report() const
    {
        return QStringLiteral("%1 finding(s), the first:\n%2").arg(m_count).arg(m_lines.join(QLatin1Char('\n'))).toStdString();
    }

private:
    int m_count = 0;
    QStringList m_lines;
};

#define EXPECT_NO_FINDINGS(findings) EXPECT_EQ((findings).count(), 0) << (findings).report()

// The statement built from a hostile text must be one closed statement with
// the shape of the one built from its twin.
inline void CheckSameShape(Findings &f, const QString &where, const QString &built, const QString &twin)
{
    if (const QString problem = Problem(built); !problem.isEmpty())
        f.add(where, QStringLiteral("not one closed statement (%1): %2").arg(problem, Printable(built, 300)));
    else if (!SameShape(built, twin))
        f.add(where, QStringLiteral("shape changed: %1  <->  %2").arg(Printable(built, 300), Printable(twin, 300)));
}

// A lookup's screen, recorded.
class RecordingView : public LookupView {
public:
    void setupList(const ListLayout &) override {}
    void showRows(const QList<QStringList> &r) override
    {
        rows = r;
        shown = true;
    }
    void hideList() override { shown = false; }
    bool isListShown() const override { return shown; }
    void focusAcceptTarget() override {}
    void focusCancelTarget() override {}
    void showError(const QString &text) override { errors << text; }
    void clear()
    {
        rows.clear();
        shown = false;
        errors.clear();
    }

    QList<QStringList> rows;
    bool shown = false;
    QStringList errors;
};

class LogProgress : public SaveProgress {
public:
    void logLine(const QString &line) override { lines << line; }
    void progress(int) override {}
    void error(const QString &text) override { errors << text; }
    QStringList lines, errors;
};

// The row table's fields without sizes: the statement builders see a text whole.
inline QList<FieldDef> UnsizedRowFields()
{
    QList<FieldDef> fields = RowFields();
    for (FieldDef &f : fields)
        f.size = 0;
    return fields;
}

// The titles a sheet of page `page` starts with.
inline QStringList SheetTitles(int page)
{
    QStringList titles;
    for (const PageColumns::Column &column : PageColumns::OfPage(page))
        if (column.tag != -5)
            titles << column.header;
    return titles;
}

// The kinds (shapes, numbers blanked) of every statement the lookups of this
// dialect can send, built from plain texts: with and without a backslash,
// whose LIKE patterns carry an escape clause.
inline QSet<QString> LookupStatementKinds(const DbDialect &dialect)
{
    const LookupStatements s(dialect);
    QSet<QString> kinds{Kind(LookupStatements::departmentYearMonth()), Kind(LookupStatements::goodsParameters())};
    for (const QString &text : {QStringLiteral("a"), QStringLiteral("a\\")}) {
        for (int kind = 0; DepartmentKindFor(kind); kind += 2) {
            const QString filter = DepartmentKindFor(kind)->typeFilter;
            for (const QString &flag : {QStringLiteral("0"), QString()})
                kinds << Kind(s.departmentByName(filter, text, flag))
                      << Kind(LookupStatements::departmentMinLevel(filter, text, flag))
                      << Kind(LookupStatements::departmentLevel(filter, 1, text, flag));
        }
        kinds << Kind(LookupStatements::departmentEntry(text)) << Kind(s.departmentClassByName(text))
              << Kind(LookupStatements::departmentClassMinLevel(text))
              << Kind(LookupStatements::departmentClassLevel(1, text))
              << Kind(LookupStatements::departmentClassEntry(text)) << Kind(s.goodsByName(text))
              << Kind(LookupStatements::goodsMinLevel(text)) << Kind(LookupStatements::goodsLevel(1, text))
              << Kind(s.goodsWithPackBarcode(text)) << Kind(s.goodsEntry(text))
              << Kind(s.goodsStock(QStringLiteral("200507"), text));
    }
    return kinds;
}

} // namespace HostileChecks
