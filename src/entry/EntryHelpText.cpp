/*
 * Returns the fixed help lines of the entry form: its keys, then the column order of the three
 * import layouts. The empty QString gives a blank line.
 */
#include "entry/EntryHelpText.h"

QStringList EntryHelpLines()
{
    return {
        QStringLiteral("快捷键："),
        QStringLiteral("    选  项: F3"),
        QStringLiteral("    保  存: Ctrl+S(显示查询条件)"),
        QStringLiteral("    退  出: ESC"),
        QString(),
        QStringLiteral("导入文件格式(Excel文件，在第一个工作簿[worksheet]里面，第一行为列名):"),
        QStringLiteral("    非退货商品："),
        QStringLiteral("       商品编码，商品名称"),
        QStringLiteral("    退货商品："),
        QStringLiteral("       部门类型，部门编码，部门名称，商品编码，商品名称，起始日期，结束日期，备注"),
        QStringLiteral("    退货日期："),
        QStringLiteral("       部门类型，部门编码，部门名称，退货日期"),
        QStringLiteral("       "),
    };
}
