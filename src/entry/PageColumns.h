// The columns of the entry form's three page grids, described once: their
// positions, headers, design widths, editors, lookups and tags. The form
// builds its grids from this table, the page rules address cells through the
// positions, and the screenshot mode draws the same columns.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace PageColumns {

// Column positions of each page.
namespace Fthsp {
enum : int { Goods = 0, GoodsName = 1, Operation = 2 };
}
namespace Thsp {
enum : int { DeptType = 0, Dept = 1, DeptName = 2, Goods = 3, GoodsName = 4, StartDate = 5, EndDate = 6, Remark = 7,
             Operation = 8 };
}
namespace Thrq {
enum : int { DeptType = 0, Dept = 1, DeptName = 2, ReturnDate = 3, Operation = 4 };
}

enum class Editor { Text, TypeList, None };
enum class Lookup { None, Goods, Department };

struct Column {
    QString header;
    int width = 64;         // the design width, in pixels
    Editor editor = Editor::Text;
    Lookup lookup = Lookup::None;
    int tag = 0;            // -5: not offered by the column chooser
    QStringList typeItems;  // the entries of a TypeList editor
    QString sample;         // a value the column must show whole ("" : the header only)
};

// The columns of page `page` (0 non-returnable goods, 1 returnable goods,
// 2 return dates), in display order.
const std::vector<Column> &OfPage(int page);
// The read-only column that shows 增加/修改/删除.
int OperationColumn(int page);
bool IsLookupColumn(int page, int col);

} // namespace PageColumns
