/*
 * Describes the master-data kinds that can be loaded: department classes, departments, goods
 * classes, goods, suppliers and supplier-goods rows. Each kind has a name, a table, a caption, its
 * key fields and its columns. Column widths and the numeric flag are taken from the schema model,
 * while captions, cell types, required flags and choice lists are set here. The list is built once
 * on first use and returned by reference, and searches by name, enum or header scan it in order.
 * MasterCellProblem checks one text cell against its column, and MasterSqlValue turns an accepted
 * value into a SQL literal.
 */
#include "masterdata/MasterData.h"

#include "common/GbkText.h"
#include "common/ReturnSchema.h"
#include "common/SqlText.h"
#include "service/SchemaModel.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A column of `table`, its width taken from the schema.
MasterColumn column(const char *table, const char *field, const char *caption, MasterCellType type,
                    bool required = false, QStringList choices = {})
{
    // Width starts at 0 and numeric at false. If the schema lacks the column, release builds skip
    // the assert and keep these values, so the column counts as text with no length limit.
    MasterColumn c{QString::fromLatin1(field), QString::fromUtf8(caption), type, 0, false, required, std::move(choices), {}};
    const TableSchema *schema = SchemaTable(QString::fromLatin1(table));
    const ColumnSchema *col = schema ? schema->column(c.field) : nullptr;
    Q_ASSERT(col);
    if (col) {
        // Any schema type other than Text counts as numeric. A width of 0 switches off the
        // byte-length check in MasterCellProblem.
        c.numeric = col->type != ColumnType::Text;
        c.width = c.numeric ? 0 : col->size;
    }
    return c;
}

// Choice list for yes/no columns stored as the text "0" or "1".
QStringList flag() { return {QStringLiteral("0"), QStringLiteral("1")}; }

// The department types the module's lookups know: the distribution centre,
// the store types, counter groups and storages.
QStringList departmentTypes()
{
    return {QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
            QStringLiteral("04"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")};
}

// Level and leaf flag: both follow from the codes, so a file may leave them out.
QList<MasterColumn> treeColumns(const char *table)
{
    // Neither column is required, unlike the code and name columns of each kind.
    return {column(table, "f_jb", "级别", MasterCellType::Integer),
            column(table, "f_mj", "末级", MasterCellType::Choice, false, flag())};
}

// The entry form's lookups list only departments whose control flag is "0":
// a department loaded without one must still be found.
MasterColumn controlFlag()
{
    MasterColumn c = column(ReturnSchema::kDepartmentTable, "f_kzbz", "控制标志", MasterCellType::Code);
    c.fallback = QStringLiteral("0");
    return c;
}

QList<MasterKindInfo> buildKinds()
{
    using T = MasterCellType;
    using namespace ReturnSchema;
    QList<MasterKindInfo> kinds;
    // The order of appends sets the order MasterKindNames lists. It also makes department classes
    // the fallback returned by MasterKindOf.
    kinds.append({MasterKind::DepartmentClasses, QStringLiteral("department-classes"),
                  QLatin1String(kDepartmentClassTable), QStringLiteral("department class"),
                  {QStringLiteral("f_bmflbm")},
                  {column(kDepartmentClassTable, "f_bmflbm", "部门分类编码", T::Code, true),
                   column(kDepartmentClassTable, "f_bmflmc", "部门分类名称", T::Text, true)}});
    kinds.last().columns += treeColumns(kDepartmentClassTable);

    kinds.append({MasterKind::Departments, QStringLiteral("departments"), QLatin1String(kDepartmentTable),
                  QStringLiteral("department"), {QStringLiteral("f_bmbm")},
                  {column(kDepartmentTable, "f_bmbm", "部门编码", T::Code, true),
                   column(kDepartmentTable, "f_bmmc", "部门名称", T::Text, true),
                   column(kDepartmentTable, "f_bmlx", "部门类型", T::Choice, true, departmentTypes()),
                   column(kDepartmentTable, "f_pszq", "配送周期", T::Integer),
                   controlFlag(),
                   column(kDepartmentTable, "f_bmflbm", "部门分类编码", T::Code)}});
    kinds.last().columns += treeColumns(kDepartmentTable);

    // Goods classes and goods use the same table and the same key f_spbm and differ only in their
    // columns; isGoodsTable is true for both.
    kinds.append({MasterKind::GoodsClasses, QStringLiteral("goods-classes"), QLatin1String(kGoodsTable),
                  QStringLiteral("goods class"), {QStringLiteral("f_spbm")},
                  {column(kGoodsTable, "f_spbm", "分类编码", T::Code, true),
                   column(kGoodsTable, "f_spmc", "分类名称", T::Text, true)}});
    kinds.last().columns += treeColumns(kGoodsTable);

    kinds.append({MasterKind::Goods, QStringLiteral("goods"), QLatin1String(kGoodsTable), QStringLiteral("goods item"),
                  {QStringLiteral("f_spbm")},
                  {column(kGoodsTable, "f_spbm", "商品编码", T::Code, true),
                   column(kGoodsTable, "f_spmc", "商品名称", T::Text, true),
                   column(kGoodsTable, "f_sphh", "货号", T::Text),
                   column(kGoodsTable, "f_spcd", "产地", T::Text),
                   column(kGoodsTable, "f_ggxh", "商品规格", T::Text),
                   column(kGoodsTable, "f_jldw", "计量单位", T::Text),
                   column(kGoodsTable, "f_sccsbm", "生产厂商编码", T::Code),
                   column(kGoodsTable, "f_phhs", "批号核算", T::Choice, false, flag()),
                   column(kGoodsTable, "f_zmqy", "子码启用", T::Choice, false, flag()),
                   column(kGoodsTable, "f_sl", "进项税率", T::Real),
                   column(kGoodsTable, "f_xxsl", "销项税率", T::Real),
                   column(kGoodsTable, "f_bzq", "保质期", T::Integer),
                   column(kGoodsTable, "f_xsdj", "零售单价", T::Real),
                   column(kGoodsTable, "f_hyj", "会员价", T::Real),
                   column(kGoodsTable, "f_zhjj", "最后进价", T::Real),
                   column(kGoodsTable, "f_zdsj", "最低售价", T::Real),
                   column(kGoodsTable, "f_zgkc", "最高库存", T::Real),
                   column(kGoodsTable, "f_zdkc", "最低库存", T::Real),
                   column(kGoodsTable, "f_jdrq", "建档日期", T::Date),
                   column(kGoodsTable, "f_xskz", "销售控制", T::Integer),
                   column(kGoodsTable, "f_spfl", "商品分类", T::Code)}});
    kinds.last().columns += treeColumns(kGoodsTable);

    // Neither supplier kind gets tree columns, which matches isTree returning false for them.
    kinds.append({MasterKind::Suppliers, QStringLiteral("suppliers"), QLatin1String(kSupplierTable),
                  QStringLiteral("supplier"), {QStringLiteral("f_gysbm")},
                  {column(kSupplierTable, "f_gysbm", "供应商编码", T::Code, true),
                   column(kSupplierTable, "f_gysmc", "供应商名称", T::Text, true)}});

    // The only kind whose key has two fields: a row is identified by the supplier and goods codes
    // together.
    kinds.append({MasterKind::SupplierGoods, QStringLiteral("supplier-goods"), QLatin1String(kSupplierGoodsTable),
                  QStringLiteral("supplier-goods row"), {QStringLiteral("f_gysbm"), QStringLiteral("f_spbm")},
                  {column(kSupplierGoodsTable, "f_gysbm", "供应商编码", T::Code, true),
                   column(kSupplierGoodsTable, "f_spbm", "商品编码", T::Code, true)}});
    return kinds;
}

bool isControl(QChar c)
{
    // Covers tab, line feed and carriage return, all below 0x20, as well as DEL.
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

QString codeProblem(const QString &value)
{
    // Codes travel in LIKE prefixes (where % and _ are wildcards), in
    // comma-separated supplier lists and in file names: letters and digits only.
    static const QRegularExpression code(QStringLiteral("^[0-9A-Za-z][0-9A-Za-z.-]*$"));
    if (!code.match(value).hasMatch())
        return QStringLiteral("\"%1\" is not a code: a code holds ASCII letters and digits (and \"-\" or \".\" after "
                              "the first character), no blanks, quotes or other signs")
            .arg(value);
    return QString();
}

QString integerProblem(const QString &value)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // The digit pattern rejects signs, blanks and the empty string, and ok rejects numbers too
    // large for a qlonglong. The last test sets the upper bound, so "2147483647" passes and
    // "2147483648" fails.
    if (!digits.match(value).hasMatch() || !ok || number > std::numeric_limits<qint32>::max())
        return QStringLiteral("\"%1\" is not a whole number from 0 to 2147483647").arg(value);
    return QString();
}

QString realProblem(const QString &value)
{
    // Accepts forms such as "12", "12.", "12.5" and ".5", but not "-1", "1e5" or "". ok and
    // isfinite together reject digit strings that do not give a finite double.
    static const QRegularExpression decimal(QStringLiteral("^([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!decimal.match(value).hasMatch() || !ok || !std::isfinite(number))
        return QStringLiteral("\"%1\" is not a number of 0 or more (write it as 12.5, with a point)").arg(value);
    return QString();
}

QString dateProblem(const QString &value)
{
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    // The pattern only checks the shape. QDate rejects eight digits that name no calendar day,
    // such as a month of 13.
    if (!eightDigits.match(value).hasMatch() || !QDate::fromString(value, QStringLiteral("yyyyMMdd")).isValid())
        return QStringLiteral("\"%1\" is not a date YYYYMMDD").arg(value);
    return QString();
}

} // namespace

bool MasterKindInfo::isTree() const
{
    // Every kind other than the two supplier kinds carries level and leaf columns.
    return kind != MasterKind::Suppliers && kind != MasterKind::SupplierGoods;
}

bool MasterKindInfo::isGoodsTable() const
{
    return kind == MasterKind::Goods || kind == MasterKind::GoodsClasses;
}

const MasterColumn *MasterKindInfo::column(const QString &field) const
{
    for (const MasterColumn &c : columns)
        if (c.field == field)
            return &c;
    return nullptr;
}

const QList<MasterKindInfo> &MasterKinds()
{
    // A function-local static is built once, on first call. The pointers and references handed out
    // by the lookups below stay valid for the rest of the program.
    static const QList<MasterKindInfo> kinds = buildKinds();
    return kinds;
}

const MasterKindInfo *MasterKindNamed(const QString &name)
{
    for (const MasterKindInfo &k : MasterKinds())
        if (k.name == name)
            return &k;
    return nullptr;
}

const MasterKindInfo &MasterKindOf(MasterKind kind)
{
    for (const MasterKindInfo &k : MasterKinds())
        if (k.kind == kind)
            return k;
    // An enum value with no entry falls back to the first kind, department classes, rather than
    // failing.
    return MasterKinds().first();
}

QString MasterKindNames()
{
    QStringList names;
    for (const MasterKindInfo &k : MasterKinds())
        names.append(k.name);
    return names.join(QStringLiteral(", "));
}

const MasterColumn *MasterColumnNamed(const MasterKindInfo &kind, const QString &header)
{
    // The field name is matched without regard to case, the caption exactly. For example " F_BMBM
    // " matches f_bmbm after trimming.
    const QString name = header.trimmed();
    for (const MasterColumn &c : kind.columns)
        if (c.field.compare(name, Qt::CaseInsensitive) == 0 || c.caption == name)
            return &c;
    return nullptr;
}

QString MasterColumnLabel(const MasterColumn &column)
{
    return column.field + QStringLiteral(" (") + column.caption + QLatin1Char(')');
}

QString MasterCellProblem(const MasterColumn &column, const QString &value)
{
    // Checks run in a fixed order: characters that cannot be stored, then control characters, then
    // the column type. Integer, Real, Date and Choice return from the switch, so only Code and
    // Text cells reach the byte-length check.
    if (!SqlAcceptable(value))
        return QStringLiteral("holds a character that cannot be stored (a NUL, U+FFFE, U+FFFF or half of a "
                              "surrogate pair)");
    if (std::any_of(value.cbegin(), value.cend(), isControl))
        return QStringLiteral("holds a line break, a tab or another control character");
    switch (column.type) {
    case MasterCellType::Code:
        if (QString problem = codeProblem(value); !problem.isEmpty())
            return problem;
        break;
    case MasterCellType::Text: break;
    case MasterCellType::Integer: return integerProblem(value);
    case MasterCellType::Real: return realProblem(value);
    case MasterCellType::Date: return dateProblem(value);
    case MasterCellType::Choice:
        if (!column.choices.contains(value))
            return QStringLiteral("\"%1\" is not one of %2").arg(value, column.choices.join(QStringLiteral(", ")));
        return QString();
    }
    // For example "A1部" counts 1 + 1 + 2 = 4 bytes and fits a width of 4.
    const int length = GbkLength(value);
    if (column.width > 0 && length > column.width)
        return QStringLiteral("is %1 bytes long; the column holds %2 (a character beyond ASCII counts 2)")
            .arg(length)
            .arg(column.width);
    return QString();
}

QString MasterSqlValue(const MasterColumn &column, const QString &value)
{
    // Which branch a column takes depends on the schema's numeric flag, not on its cell type.
    if (!column.numeric)
        return SqlQuote(value);
    // Numbers were checked digit by digit; written anew, no text of the file
    // reaches the statement.
    if (value.isEmpty())
        return QStringLiteral("0");
    if (column.type == MasterCellType::Real)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    // The text is parsed and printed again, so "007" becomes 7.
    return QString::number(value.toLongLong());
}
