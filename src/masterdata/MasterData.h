// The master data a database of one's own needs before the module can be
// used (goods, departments, suppliers and their classes): the kinds a file
// can hold, their tables and columns, and the checks of a single cell.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// In the order a new database is filled: every kind refers only to kinds
// before it.
enum class MasterKind { DepartmentClasses, Departments, GoodsClasses, Goods, Suppliers, SupplierGoods };

enum class MasterCellType {
    Code,    // a key or a reference: ASCII letters and digits, "-" and "."
    Text,    // a name or description on one line
    Integer, // a whole number, 0 or more
    Real,    // a decimal number, 0 or more
    Choice,  // one of the column's choices
    Date,    // YYYYMMDD
};

struct MasterColumn {
    QString field;   // the table's column, e.g. f_spbm
    QString caption; // what a header may say instead of the field name
    MasterCellType type = MasterCellType::Text;
    int width = 0;   // codes and texts: the column's width in GBK bytes
    bool numeric = false; // the table stores a number (written bare)
    bool required = false;
    QStringList choices; // MasterCellType::Choice
    QString fallback;    // what a new row gets when the file leaves the cell empty
};

struct MasterKindInfo {
    MasterKind kind;
    QString name;          // as the command line names it: goods, goods-classes, ...
    QString table;
    QString rowNoun;       // "goods item", "department", ... for messages
    QStringList key;       // the field(s) that identify a row
    QList<MasterColumn> columns;

    // A coded tree whose level (f_jb) and leaf flag (f_mj) follow the codes.
    bool isTree() const;
    // The goods table holds two kinds: classes (f_mj 0) and items (f_mj 1).
    bool isGoodsTable() const;
    const MasterColumn *column(const QString &field) const;
};

// Every kind, in loading order.
const QList<MasterKindInfo> &MasterKinds();
// The kind of that command-line name, or nullptr.
const MasterKindInfo *MasterKindNamed(const QString &name);
const MasterKindInfo &MasterKindOf(MasterKind kind);
// "goods, goods-classes, ..." in loading order.
QString MasterKindNames();

// The column a header cell names: its field name in any letter case, or its
// caption; nullptr when it names none.
const MasterColumn *MasterColumnNamed(const MasterKindInfo &kind, const QString &header);
// "f_spbm (商品编码)".
QString MasterColumnLabel(const MasterColumn &column);

// Why the value (blanks at either end already removed, not empty) cannot go
// into the column; empty when it can.
QString MasterCellProblem(const MasterColumn &column, const QString &value);
// The checked value as the statement writes it: texts as quoted literals,
// numbers in plain decimal.
QString MasterSqlValue(const MasterColumn &column, const QString &value);
