// The popup list's columns for each lookup, counted in character units (the
// width of "a" in the list's font), and the rule that keeps the list inside
// its host panel.
#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

struct ListColumn {
    QString caption;
    int widthChars = 0;
};

struct ListLayout {
    QList<ListColumn> columns;
    int widthChars = 0;
};

// The department lookup of `kind` (0..21): its two columns, the list width and
// the condition on the department type. Nothing for an unknown kind.
struct DepartmentKind {
    ListLayout layout;
    QString typeFilter;
};
std::optional<DepartmentKind> DepartmentKindFor(int kind);

ListLayout DepartmentClassLayout();
ListLayout GoodsLayout(bool withStock);

// The list's height in pixels.
inline constexpr int kPopupListHeight = 150;

// Where the list goes in a panel whose client area is `client`: at the
// caller's position, moved left or up so that it ends at the panel's edge
// when it would pass it (but never past the panel's left or top edge).
QPoint PlaceInside(QPoint wanted, QSize list, QSize client);

// A number as the list shows it: two decimals ("0.00").
QString FormatAmount(double value);
