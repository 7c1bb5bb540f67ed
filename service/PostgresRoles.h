// Least privilege on PostgreSQL: three group roles and what each may do.
//   goodsback_admin   everything on the module's tables (master data, parameters, operators)
//   goodsback_clerk   reads everything; writes the live settings, the bills and the trace
//                     of deletions; creates a new month's tables only through
//                     goodsback_create_month_tables(YYYYMM), which runs as its owner
//   goodsback_viewer  reads only
// A person's own login is made a member of one of them (create role NAME login
// password '…' in role goodsback_clerk). The statements are idempotent: run
// them again after the schema grew and the grants follow.
#pragma once

#include <QString>
#include <QStringList>

inline constexpr char kAdminRole[] = "goodsback_admin";
inline constexpr char kClerkRole[] = "goodsback_clerk";
inline constexpr char kViewerRole[] = "goodsback_viewer";
inline constexpr char kMonthTablesFunction[] = "goodsback_create_month_tables";

// The statements `goodsback init --roles` runs, in order.
QStringList PostgresRoleStatements();
// The same as a script for psql, with a header saying what it does.
QString PostgresRoleScript();
