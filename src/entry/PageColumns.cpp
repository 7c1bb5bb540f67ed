/*
 * Describes the grid columns of each entry page: header, width, editor kind, lookup kind, item
 * list and sample text. OfPage builds each page's list once and keeps it in a static array.
 * OperationColumn and IsLookupColumn answer from those lists. The operation column is the one
 * built with no editor.
 */
#include "entry/PageColumns.h"

#include "entry/ReturnSettings.h"

using namespace ReturnSettings;

namespace PageColumns {

namespace {

Column text(const char *header, int width, Lookup lookup = Lookup::None)
{
    // A plain text cell with no item list and no sample.
    return Column{QString::fromUtf8(header), width, Editor::Text, lookup, 0, {}, {}};
}

Column typeList(int width, QStringList items)
{
    // The items are the department-type texts the page allows in its list editor.
    return Column{QStringLiteral("部门类型"), width, Editor::TypeList, Lookup::None, 0, std::move(items), {}};
}

// A date column shows a whole 8-digit date.
Column date(const char *header, int width)
{
    Column column = text(header, width);
    column.sample = QStringLiteral("20261231");
    return column;
}

// A name column shows a usual goods name whole (seven characters and a size).
Column goodsName(int width)
{
    Column column = text("商品名称", width, Lookup::Goods);
    column.sample = QStringLiteral("农夫山泉矿泉水550ml");
    return column;
}

Column operation(int width)
{
    return Column{QStringLiteral("操作"), width, Editor::None, Lookup::None, -5, {}, {}};
}

std::vector<Column> buildPage(int page)
{
    switch (page) {
    case KindNonReturnable:
        // Both the code and name columns open the goods lookup.
        return {text("商品编码", 90, Lookup::Goods), goodsName(196), operation(51)};
    case KindReturnable:
        // The returnable page allows all three department types. The return-date page below allows
        // only class and specific.
        return {typeList(58, {kDeptClass, kDeptSpecific, kDeptAll}),
                text("部门编码", 95, Lookup::Department),
                text("部门名称", 120, Lookup::Department),
                text("商品编码", 69, Lookup::Goods),
                goodsName(112),
                date("起始日期", 64),
                date("结束日期", 64),
                text("备注", 64),
                operation(64)};
    default:
        return {typeList(56, {kDeptClass, kDeptSpecific}), text("部门编码", 76, Lookup::Department),
                text("部门名称", 203, Lookup::Department), date("退货日期", 79), operation(64)};
    }
}

} // namespace

const std::vector<Column> &OfPage(int page)
{
    // Built on the first call and indexed by page number; any page outside 0 to kKindCount-1 gets
    // the return-date columns.
    static const std::vector<Column> pages[] = {buildPage(KindNonReturnable), buildPage(KindReturnable), buildPage(KindReturnDate)};
    return pages[page >= 0 && page < kKindCount ? page : KindReturnDate];
}

int OperationColumn(int page)
{
    const std::vector<Column> &columns = OfPage(page);
    // Returns the first column with no editor, or -1 when there is none. In each list built here
    // it is the last column.
    for (int c = 0; c < int(columns.size()); ++c)
        if (columns[std::size_t(c)].editor == Editor::None)
            return c;
    return -1;
}

bool IsLookupColumn(int page, int col)
{
    const std::vector<Column> &columns = OfPage(page);
    // A column outside the page's list is never a lookup column.
    return col >= 0 && col < int(columns.size()) && columns[std::size_t(col)].lookup != Lookup::None;
}

} // namespace PageColumns
