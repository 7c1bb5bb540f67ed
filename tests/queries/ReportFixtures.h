// A small returnable-goods (kind 1) result for the report tests, and the
// independent readers of exported files: pdftotext for PDF text and a Python
// with openpyxl for workbooks. A reader that is not installed makes the
// tests that need it skip.
#pragma once

#include "dataservice/ResultTable.h"
#include "queries/GridReport.h"
#include "queries/QueryKinds.h"
#include "queries/ResultReport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace ReportFixture {

struct Kind1Column {
    const char *caption;
    int width;
};
inline const Kind1Column kKind1Columns[] = {
    {"配送中心|编码", 62}, {"配送中心|名称", 96}, {"部门|类型", 40}, {"部门|编码", 56}, {"部门|名称", 86},
    {"商品|编码", 104},     {"商品|名称", 150},   {"起始日期", 72},  {"结束日期", 72},  {"备注", 80},
};

inline const QStringList kGoodsNames = {QStringLiteral("康师傅红烧牛肉面"), QStringLiteral("伊利纯牛奶"),
                                        QStringLiteral("旺旺雪饼"), QStringLiteral("德芙巧克力"),
                                        QStringLiteral("大白兔奶糖")};

// Row r of a made-up kind-1 result: codes with leading zeros, Chinese names.
inline QStringList Kind1Row(int r)
{
    return {QStringLiteral("00%1").arg(r % 2 + 1),
            r % 2 ? QStringLiteral("城西配送中心") : QStringLiteral("城东配送中心"),
            QStringLiteral("具体"),
            QStringLiteral("01%1").arg(r % 4 + 1, 2, 10, QLatin1Char('0')),
            QStringLiteral("人民路店"),
            QStringLiteral("%1").arg(123 + r, 6, 10, QLatin1Char('0')),
            kGoodsNames.at(r % kGoodsNames.size()),
            QStringLiteral("20240701"),
            QStringLiteral("20240831"),
            r % 3 == 0 ? QStringLiteral("临期退货") : QString()};
}

// A report of `rows` kind-1 rows with the count footer and the variables set
// as a form sets them with its condition pane shown (three lines).
inline GridReport Kind1Report(int rows, std::vector<QStringList> *data = nullptr)
{
    auto table = std::make_shared<std::vector<QStringList>>();
    for (int r = 0; r < rows; ++r)
        table->push_back(Kind1Row(r));
    if (data)
        *data = *table;
    std::vector<ReportColumn> columns;
    for (const Kind1Column &c : kKind1Columns)
        columns.push_back({QString::fromUtf8(c.caption), c.width, Qt::AlignLeft | Qt::AlignVCenter, QString()});
    columns.front().footer = QStringLiteral("合计:%1条").arg(rows);
    GridReport report;
    report.setColumns(columns);
    report.setRows(rows, [table](int row, int column) { return table->at(std::size_t(row)).at(column); });
    ReportVariables variables;
    variables.oper = QStringLiteral("张三");
    variables.date = QStringLiteral("20240715");
    variables.time = TimeOfDateTime(QStringLiteral("2024071510:20:30"));
    variables.title = QStringLiteral("退货商品查询");
    variables.condi = QStringLiteral("查询条件:\n退货类别:退货商品\n商品|名称 部分等于 奶");
    report.setVariables(variables);
    report.setHeaderHeight(PageHeaderHeight(true, ConditionPaneLines(variables.condi)));
    return report;
}

// Row r of a made-up bill search result of returnable goods, by field name:
// ten-digit bill numbers, eight-digit dates, thirteen-digit goods codes and
// Chinese names no longer than the columns the search form gives them.
inline QVariant BillSearchKind1Value(const QString &field, int r)
{
    static const QStringList makers = {QStringLiteral("张三"), QStringLiteral("系统管理员")};
    static const QStringList goods = {QStringLiteral("康师傅红烧牛肉面"), QStringLiteral("伊利纯牛奶250ml"),
                                      QStringLiteral("旺旺雪饼"), QStringLiteral("农夫山泉550ml")};
    const QList<std::pair<const char *, QVariant>> values = {
        {"f_djh", QStringLiteral("2025%1").arg(r / 50 + 1, 6, 10, QLatin1Char('0'))},
        {"f_dnxh", r % 50 + 1},
        {"f_zdrq", QStringLiteral("202501%1").arg(r % 28 + 1, 2, 10, QLatin1Char('0'))},
        {"f_czlx", r % 3 ? QStringLiteral("增加") : QStringLiteral("修改")},
        {"f_dcbm", QStringLiteral("00%1").arg(r % 2 + 1)},
        {"f_dcmc", r % 2 ? QStringLiteral("城西配送中心") : QStringLiteral("城东配送中心")},
        {"f_zdrbm", QStringLiteral("000%1").arg(r % 2 + 1)},
        {"f_zdrmc", makers.at(r % 2)},
        {"f_bmlx", QStringLiteral("具体")},
        {"f_bmbm", QStringLiteral("01%1").arg(r % 4 + 1, 2, 10, QLatin1Char('0'))},
        {"f_bmmc", QStringLiteral("人民路店")},
        {"f_spbm", QStringLiteral("69%1").arg(1234500000 + r, 11, 10, QLatin1Char('0'))},
        {"f_spmc", goods.at(r % goods.size())},
        {"f_qsrq", QStringLiteral("20250101")},
        {"f_jsrq", QStringLiteral("20251231")},
        {"f_bz", r % 3 == 0 ? QStringLiteral("临期退货") : QString()},
    };
    for (const auto &[name, value] : values)
        if (field == QLatin1String(name))
            return value;
    return {};
}

// The report the bill search prints for `rows` such lines of returnable
// goods: its columns with their default widths, the count footer.
inline GridReport BillSearchKind1Report(int rows)
{
    using namespace SettingsQuery;
    const QList<FieldDef> fields = FieldDefs(Fields(Form::BillSearch, KindReturnable));
    QList<QVariantList> table;
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        for (const FieldDef &field : fields)
            row.append(BillSearchKind1Value(field.name, r));
        table.append(row);
    }
    GridReport report = ResultReport(Form::BillSearch, KindReturnable, ResultTable::fromRows(fields, table));
    report.setVariables({QStringLiteral("张三"), QStringLiteral("20250630"), QStringLiteral("10:20:30"),
                         Title(Form::BillSearch, KindReturnable),
                         QStringLiteral("入账日期:2025-01-01至2025-06-30")});
    report.setHeaderHeight(PageHeaderHeight(true, 1));
    return report;
}

// The text of a PDF as pdftotext reads it; `available` false when it is missing.
inline QString PdfText(const QString &pdf, bool *available)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    *available = !tool.isEmpty();
    if (tool.isEmpty())
        return {};
    QProcess process;
    process.start(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    process.waitForFinished(120000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// `text` without any white space, so that texts compare whatever spacing a
// reader reconstructs.
inline QString Squeezed(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

inline constexpr char kNoPdftotext[] = "pdftotext (poppler-utils) is not installed";

// Expects the PDF's text (white space left out) to hold every piece of
// `present` and none of `absent`; false when pdftotext is missing.
inline bool ExpectPdfText(const QString &pdf, const QStringList &present, const QStringList &absent = {})
{
    bool available = false;
    const QString text = Squeezed(PdfText(pdf, &available));
    if (!available)
        return false;
    for (const QString &piece : present)
        EXPECT_TRUE(text.contains(Squeezed(piece))) << "missing " << piece.toStdString();
    for (const QString &piece : absent)
        EXPECT_FALSE(text.contains(Squeezed(piece))) << "unexpected " << piece.toStdString();
    return true;
}

// A Python that imports openpyxl (Debian's python3-openpyxl), or empty.
inline QString PythonWithOpenpyxl()
{
    QStringList candidates = {QStringLiteral("/usr/bin/python3")};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!onPath.isEmpty())
        candidates.prepend(onPath);
    for (const QString &python : candidates) {
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return {};
}

} // namespace ReportFixture
