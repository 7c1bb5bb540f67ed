/*
 * Builds, as plain SQL text, the statements that create three group roles and grant each its
 * rights on the module's tables. They can be run in order or written out as a psql script. The
 * roles are made first because every later grant names them. Schema-wide grants and default
 * privileges then cover existing and future tables, and the clerk's narrower write grants follow.
 * After these come the grants on each existing month's bill tables and the security-definer
 * function through which clerks get new month tables. PostgresRoleScript emits this same list, so
 * the script matches what is run.
 */
#include "service/PostgresRoles.h"

#include "common/ReturnSchema.h"

namespace {

QString liveTables()
{
    // The three tables a clerk may write in full, joined as one comma list so a single grant
    // covers them.
    return QStringList{QLatin1String(ReturnSchema::kNonReturnableTable), QLatin1String(ReturnSchema::kReturnableTable),
                       QLatin1String(ReturnSchema::kReturnDateTable)}
        .join(QStringLiteral(", "));
}

// Bill tables of every month, as a regular expression on table names.
QString billTablePattern()
{
    // Matches tb, six digits, then the master or detail suffix. The pattern is placed inside a
    // single-quoted literal in grantOnBillTables, so a quote in a suffix would end that literal.
    return QStringLiteral("^tb[0-9]{6}(%1|%2)$")
        .arg(QLatin1String(ReturnSchema::kBillMasterSuffix), QLatin1String(ReturnSchema::kBillDetailSuffix));
}

// Roles belong to the server: one made already (also by another database's
// set-up running at the same time) is kept.
QString createRoles()
{
    QString body;
    // Each role gets its own begin/exception block, so a role that already exists does not abort
    // the others. Nologin means nobody signs in as the group role itself.
    for (const char *role : {kAdminRole, kClerkRole, kViewerRole})
        body += QStringLiteral("  begin create role %1 nologin; exception when duplicate_object or unique_violation then null; end;\n")
                    .arg(QLatin1String(role));
    // One anonymous do block, so role creation is a single entry in the statement list.
    return QStringLiteral("do $$ begin\n") + body + QStringLiteral("end $$");
}

QString grantOnBillTables()
{
    return QStringLiteral("do $$ declare t text; begin\n"
                          "  for t in select tablename from pg_tables where schemaname = current_schema() and tablename ~ '%1' loop\n"
                          "    execute format('grant insert, update, delete on %I to %2', t);\n"
                          "  end loop;\n"
                          "end $$")
        .arg(billTablePattern(), QLatin1String(kClerkRole));
}

// A new month's tables, made like the latest month's, by the function's
// owner: a clerk's login needs no right to create tables for them.
QString monthTablesFunction()
{
    // Runs with its owner's rights, with search_path pinned to public so names resolve there
    // whatever the caller's setting. The month must be exactly six digits before it becomes part
    // of a table name. For each missing table, the function copies the highest-named existing
    // table with that suffix, then grants reads to clerk and viewer and everything to admin.
    // Clerks also get writes on every table except the stock one. The bare % in the raise messages
    // is PL/pgSQL's placeholder, which QString::arg leaves alone because no digit follows it.
    return QStringLiteral(
               "create or replace function %1(p_month text) returns void\n"
               "language plpgsql security definer set search_path = public as $$\n"
               "declare suffix text; template text; target text;\n"
               "begin\n"
               "  if p_month !~ '^[0-9]{6}$' then raise exception 'not a month YYYYMM: %', p_month; end if;\n"
               "  foreach suffix in array array['%2', '%3', '%4'] loop\n"
               "    target := 'tb' || p_month || suffix;\n"
               "    if to_regclass(target) is null then\n"
               "      select tablename into template from pg_tables where schemaname = 'public'\n"
               "        and tablename ~ ('^tb[0-9]{6}' || suffix || '$') order by tablename desc limit 1;\n"
               "      if template is null then raise exception 'no month table to copy for %', suffix; end if;\n"
               "      execute format('create table %I (like %I including all)', target, template);\n"
               "      execute format('grant select on %I to %5, %6', target);\n"
               "      execute format('grant select, insert, update, delete on %I to %7', target);\n"
               "      if suffix <> '%2' then execute format('grant insert, update, delete on %I to %5', target); end if;\n"
               "    end if;\n"
               "  end loop;\n"
               "end $$")
        .arg(QLatin1String(kMonthTablesFunction), QLatin1String(ReturnSchema::kStockSuffix),
             QLatin1String(ReturnSchema::kBillMasterSuffix), QLatin1String(ReturnSchema::kBillDetailSuffix),
             QLatin1String(kClerkRole), QLatin1String(kViewerRole), QLatin1String(kAdminRole));
}

} // namespace

QStringList PostgresRoleStatements()
{
    const QString all = QStringLiteral("%1, %2, %3").arg(QLatin1String(kAdminRole), QLatin1String(kClerkRole),
                                                         QLatin1String(kViewerRole));
    const QString readers = QStringLiteral("%1, %2").arg(QLatin1String(kClerkRole), QLatin1String(kViewerRole));
    const QString admin = QLatin1String(kAdminRole);
    const QString clerk = QLatin1String(kClerkRole);
    // Revoke and grant on a function need its argument types to pick the overload.
    const QString function = QLatin1String(kMonthTablesFunction) + QStringLiteral("(text)");
    // Order matters: roles come before any grant naming them, and create is taken from public
    // before it is given back to admin alone. The function must exist before the execute grants on
    // it are changed. Revoking all from public leaves only the three roles able to call it.
    return {
        createRoles(),
        QStringLiteral("revoke create on schema public from public"),
        QStringLiteral("grant usage on schema public to %1").arg(all),
        QStringLiteral("grant create on schema public to %1").arg(admin),
        QStringLiteral("grant select, insert, update, delete on all tables in schema public to %1").arg(admin),
        QStringLiteral("grant select on all tables in schema public to %1").arg(readers),
        QStringLiteral("alter default privileges in schema public grant select, insert, update, delete on tables to %1").arg(admin),
        QStringLiteral("alter default privileges in schema public grant select on tables to %1").arg(readers),
        QStringLiteral("grant insert, update, delete on %1 to %2").arg(liveTables(), clerk),
        QStringLiteral("grant insert on %1 to %2").arg(QLatin1String(ReturnSchema::kDeletionAuditTable), clerk),
        grantOnBillTables(),
        monthTablesFunction(),
        QStringLiteral("revoke all on function %1 from public").arg(function),
        QStringLiteral("grant execute on function %1 to %2").arg(function, all),
    };
}

QString PostgresRoleScript()
{
    // The header lines are SQL comments, so psql skips them and the file runs as written.
    QString script = QStringLiteral(
        "-- GoodsBack on PostgreSQL: three roles with least privilege (what `goodsback init --roles` runs).\n"
        "-- Run it as the owner of the module's tables, in the module's database, after goodsback init:\n"
        "--   psql -d DATABASE -f postgresql-roles.sql\n"
        "-- goodsback_admin: everything on the module's tables (master data, parameters, operators).\n"
        "-- goodsback_clerk: reads everything; writes the live settings, the bills and the trace of deletions;\n"
        "--                  a new month's tables come from goodsback_create_month_tables(YYYYMM).\n"
        "-- goodsback_viewer: reads only.\n"
        "-- Give each person a login of their own in one of them, e.g.\n"
        "--   create role li_ming login password '...' in role goodsback_clerk;\n"
        "-- and bind it to their operator code: goodsback operator bind CODE li_ming.\n\n");
    // Each statement gets the terminating semicolon psql needs. For a do block it follows the
    // closing $$.
    for (const QString &statement : PostgresRoleStatements())
        script += statement + QStringLiteral(";\n\n");
    return script;
}
