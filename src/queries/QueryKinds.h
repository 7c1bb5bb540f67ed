// The three kinds of return setting as the bill search and the settings
// browser show them: the kind buttons' captions, the layout sections, the
// titles and the result-set fields of each kind.
#pragma once

#include "common/ReturnSchema.h"
#include "dataservice/FieldDef.h"
#include "ui/QueryConditions.h"

#include <QList>
#include <QString>

namespace SettingsQuery {

using Kind = ReturnSchema::SettingKind;
using enum ReturnSchema::SettingKind;
using ReturnSchema::kKindCount;

// Which form a field list or title is for.
enum class Form { BillSearch, Browser };

// A field of the result set: its definition, the column title ("group|title"
// for a two-level title) and whether the grid shows it as a column.
struct ResultField {
    FieldDef def;
    QString label;
    int width = 64;
    bool hasColumn = true;
};

bool IsKind(int kind);
// "非退货商品", "退货商品", "退货日期".
QString KindCaption(int kind);
// "GBackSetFthsp", "GBackSetthsp", "GBackSetthrq" (shared by both forms).
QString LayoutSection(int kind);
QString Title(Form form, int kind);
// The fields of `kind` in the order the grid shows them.
QList<ResultField> Fields(Form form, int kind);
QList<FieldDef> FieldDefs(const QList<ResultField> &fields);
// The fields as the condition builder, the filter and the command line's
// --where offer them: every field under its display label, those without a
// column (单内序号) included, text or number by the field's type, visible
// when the grid shows it as a column. The one list of captions all of them
// share, so a caption the forms show is a caption the command line takes.
ConditionFields ConditionFieldsOf(const QList<ResultField> &fields);

} // namespace SettingsQuery
