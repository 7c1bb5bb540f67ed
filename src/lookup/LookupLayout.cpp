/*
 * Builds the popup list's column layouts for each lookup, places the list inside its host panel
 * and formats amounts for display. Department layouts come from one table indexed by kind / 2, so
 * kinds 2n and 2n+1 share captions, widths and type condition and differ only in the search the
 * engine runs. Each layout has a code column and a name column, and its list width is a few
 * characters more than the sum of its column widths.
 */
#include "lookup/LookupLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// codeWidth and listWidth count character units; typeFilter is a SQL condition on f_bmlx written
// in ASCII, so it is read as Latin-1.
struct DepartmentKindRow {
    const char *codeCaption;
    int codeWidth;
    const char *nameCaption;
    int listWidth;
    const char *typeFilter;
};

// One row per pair of kinds: kind 2n searches by code, kind 2n+1 by name.
const DepartmentKindRow kDepartmentKinds[] = {
    {"部门编码", 12, "部门名称", 36,
     "f_bmlx='00' or f_bmlx='01' or f_bmlx='02' or f_bmlx='03' or f_bmlx='04' or f_bmlx='10' or f_bmlx='11' or "
     "f_bmlx='12'"},
    {"部门编码", 12, "部门名称", 36, "f_bmlx='01' or f_bmlx='02' or f_bmlx='03' or f_bmlx='04' or f_bmlx='10'"},
    {"配送中心编码", 16, "配送中心名称", 40, "f_bmlx='00'"},
    {"连锁店编码", 14, "连锁店名称", 38, "f_bmlx='01'"},
    {"便利店编码", 14, "便利店名称", 38, "f_bmlx='02'"},
    {"卖场编码", 12, "卖场名称", 36, "f_bmlx='03'"},
    {"加盟店编码", 14, "加盟店名称", 38, "f_bmlx='04'"},
    {"分商场(部门)编码", 18, "分商场(部门)名称", 42, "f_bmlx='10'"},
    {"柜组编码", 12, "柜组名称", 36, "f_bmlx='11'"},
    {"仓库编码", 12, "仓库名称", 36, "f_bmlx='12'"},
    {"柜组仓库编码", 16, "柜组仓库名称", 40, "f_bmlx='11' or f_bmlx='12'"},
};

// Every name column is 20 characters wide.
constexpr int kNameWidth = 20;

} // namespace

std::optional<DepartmentKind> DepartmentKindFor(int kind)
{
    // With 11 rows, kinds 0 to 21 are valid: kind 7 gives row 3 and its condition f_bmlx='01',
    // while kind 22 or any negative kind gives nothing.
    if (kind < 0 || kind / 2 >= int(std::size(kDepartmentKinds)))
        return std::nullopt;
    const DepartmentKindRow &row = kDepartmentKinds[kind / 2];
    DepartmentKind k;
    k.layout.columns = {ListColumn{QString::fromUtf8(row.codeCaption), row.codeWidth},
                        ListColumn{QString::fromUtf8(row.nameCaption), kNameWidth}};
    k.layout.widthChars = row.listWidth;
    k.typeFilter = QString::fromLatin1(row.typeFilter);
    return k;
}

ListLayout DepartmentClassLayout()
{
    return ListLayout{{ListColumn{QStringLiteral("部门分类编码"), 16}, ListColumn{QStringLiteral("部门分类名称"), kNameWidth}},
                      40};
}

ListLayout GoodsLayout(bool withStock)
{
    ListLayout layout{{ListColumn{QStringLiteral("商品编码"), 15}, ListColumn{QStringLiteral("商品名称"), 25},
                       ListColumn{QStringLiteral("商品规格"), 20}, ListColumn{QStringLiteral("零售单价"), 10}},
                      74};
    if (withStock) {
        layout.columns.append(ListColumn{QStringLiteral("库存数量"), 10});
        layout.widthChars = 84;
    }
    return layout;
}

QPoint PlaceInside(QPoint wanted, QSize list, QSize client)
{
    int left = wanted.x();
    int top = wanted.y();
    // Example: x 300 and a list 200 wide in a client 400 wide give 500, which passes 400, so left
    // becomes 200 and the list ends at the right edge.
    if (client.width() < list.width() + left)
        left = client.width() - list.width();
    if (client.height() < list.height() + top)
        top = client.height() - list.height();
    // A panel smaller than the list: keep its code column in view.
    return QPoint(std::max(left, 0), std::max(top, 0));
}

QString FormatAmount(double value)
{
    // Round half away from zero as the display format does, and never show "-0.00".
    double rounded = std::round(value * 100.0) / 100.0;
    // Rounding -0.004 gives -0.0, which compares equal to 0.0; the assignment stores positive
    // zero, so it prints as 0.00.
    if (rounded == 0.0)
        rounded = 0.0;
    return QString::number(rounded, 'f', 2);
}
