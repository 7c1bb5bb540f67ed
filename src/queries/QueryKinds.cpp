/*
 * Keeps one table of the bill search's fields, with one flag per kind, and derives every per-kind
 * field list from it. The bill search takes the fields flagged for the kind in table order. The
 * browser takes them in the order of its own name list. Titles and layout sections come from
 * arrays indexed by kind, after IsKind has checked the range. Fields and the text lookups return
 * empty results for a kind outside 0..kKindCount-1.
 */
#include "queries/QueryKinds.h"

#include "common/ReturnCodes.h"

#include <array>

namespace SettingsQuery {

namespace {

// One field: its name, type and size (0 for integers), its column title ("group|title" for a
// two-level title), its starting width, and whether the grid gives it a column.
struct FieldRow {
    const char *name;
    FieldType type;
    int size;
    const char *label;
    int width; // of the column, until the user sets another
    bool hasColumn;
    // Kinds that have the field, one flag per kind.
    std::array<bool, kKindCount> kinds;
};

// Short names, so the kind flags in the table below line up as columns.
constexpr bool Y = true;
constexpr bool N = false;

// The bill search: bill number, line, date and operation before the
// distribution centre and the maker; kind 1 shows departments before goods.
const FieldRow kBillSearchFields[] = {
    {"f_djh", FieldType::Text, 10, "单据号", 84, Y, {Y, Y, Y}},
    {"f_dnxh", FieldType::Integer, 0, "单内序号", 40, N, {Y, Y, Y}},
    {"f_zdrq", FieldType::Text, 8, "制单日期", 68, Y, {Y, Y, Y}},
    {"f_czlx", FieldType::Text, 4, "操作类型", 56, Y, {Y, Y, Y}},
    {"f_dcbm", FieldType::Text, 12, "配送中心|编码", 80, Y, {Y, Y, Y}},
    {"f_dcmc", FieldType::Text, 40, "配送中心|名称", 110, Y, {Y, Y, Y}},
    {"f_zdrbm", FieldType::Text, 10, "制单人|编码", 52, Y, {Y, Y, Y}},
    {"f_zdrmc", FieldType::Text, 10, "制单人|姓名", 72, Y, {Y, Y, Y}},
    {"f_bmlx", FieldType::Text, 4, "部门|类型", 40, Y, {N, Y, Y}},
    {"f_bmbm", FieldType::Text, 12, "部门|编码", 52, Y, {N, Y, Y}},
    {"f_bmmc", FieldType::Text, 40, "部门|名称", 110, Y, {N, Y, Y}},
    {"f_spbm", FieldType::Text, 15, "商品|编码", 80, Y, {Y, Y, N}},
    {"f_spmc", FieldType::Text, 60, "商品|名称", 150, Y, {Y, Y, N}},
    {"f_qsrq", FieldType::Text, 8, "起始日期", 68, Y, {N, Y, N}},
    {"f_jsrq", FieldType::Text, 8, "结束日期", 68, Y, {N, Y, N}},
    {"f_bz", FieldType::Text, 100, "备注", 120, Y, {N, Y, N}},
    {"f_thrq", FieldType::Text, 8, "退货日期", 68, Y, {N, N, Y}},
};

// The browser shows the settings themselves: the bill search's fields of the
// distribution centre, the department, the goods and the values, in this order.
const char *const kBrowserFieldNames[] = {"f_dcbm", "f_dcmc", "f_bmlx", "f_bmbm", "f_bmmc", "f_spbm",
                                          "f_spmc", "f_qsrq", "f_jsrq", "f_bz",   "f_thrq"};

// These three arrays are indexed by kind, in the same order as the flags in the table. textOfKind
// reads them only after IsKind.
const char *const kSections[] = {"GBackSetFthsp", "GBackSetthsp", "GBackSetthrq"};
const char *const kSearchTitles[] = {"设置单(非退货商品)明细查询", "设置单(退货商品)明细查询",
                                     "设置单(退货日期)明细查询"};
const char *const kBrowserTitles[] = {"非退货商品查询", "退货商品查询", "退货日期查询"};

ResultField resultField(const FieldRow &row)
{
    return {FieldDef{QString::fromLatin1(row.name), row.type, row.size}, QString::fromUtf8(row.label), row.width,
            row.hasColumn};
}

// Indexes the flags without a range check; Fields calls this only after IsKind. Worked from the
// table: kind 0 gets 10 fields (no department or date range), and kind 2 gets 12 (departments and
// the return date, no goods).
QList<ResultField> billSearchFields(int kind)
{
    QList<ResultField> fields;
    for (const FieldRow &row : kBillSearchFields)
        if (row.kinds[std::size_t(kind)])
            fields.append(resultField(row));
    return fields;
}

// The outer loop follows the browser's name list, so that list sets the order. A name that is
// missing from the table, or not flagged for the kind, adds nothing. For example, kind 2 gets
// f_dcbm, f_dcmc, the three department fields and f_thrq: 6 fields.
QList<ResultField> browserFields(int kind)
{
    QList<ResultField> fields;
    for (const char *name : kBrowserFieldNames)
        for (const FieldRow &row : kBillSearchFields)
            if (qstrcmp(row.name, name) == 0 && row.kinds[std::size_t(kind)])
                fields.append(resultField(row));
    return fields;
}

// An out-of-range kind gives an empty text, so the arrays are only read at valid indexes.
QString textOfKind(const char *const *texts, int kind)
{
    return IsKind(kind) ? QString::fromUtf8(texts[kind]) : QString();
}

} // namespace

bool IsKind(int kind)
{
    return kind >= 0 && kind < kKindCount;
}

QString KindCaption(int kind)
{
    return ReturnSchema::BillKindCaption(kind);
}

QString LayoutSection(int kind)
{
    return textOfKind(kSections, kind);
}

QString Title(Form form, int kind)
{
    return textOfKind(form == Form::BillSearch ? kSearchTitles : kBrowserTitles, kind);
}

QList<ResultField> Fields(Form form, int kind)
{
    if (!IsKind(kind))
        return {};
    return form == Form::BillSearch ? billSearchFields(kind) : browserFields(kind);
}

QList<FieldDef> FieldDefs(const QList<ResultField> &fields)
{
    QList<FieldDef> defs;
    defs.reserve(fields.size());
    for (const ResultField &field : fields)
        defs.append(field.def);
    return defs;
}

// Keeps the order and every field, including those without a column. A field is offered as text
// only when its definition is Text. Its visibility follows hasColumn.
ConditionFields ConditionFieldsOf(const QList<ResultField> &fields)
{
    ConditionFields conditionFields;
    conditionFields.reserve(fields.size());
    for (const ResultField &field : fields)
        conditionFields.append(
            {field.def.name, field.label, field.def.type == FieldType::Text, 0, field.hasColumn});
    return conditionFields;
}

} // namespace SettingsQuery
