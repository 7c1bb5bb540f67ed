-- GoodsBack on PostgreSQL: three roles with least privilege (what `goodsback init --roles` runs).
-- Run it as the owner of the module's tables, in the module's database, after goodsback init:
--   psql -d DATABASE -f postgresql-roles.sql
-- goodsback_admin: everything on the module's tables (master data, parameters, operators).
-- goodsback_clerk: reads everything; writes the live settings, the bills and the trace of deletions;
--                  a new month's tables come from goodsback_create_month_tables(YYYYMM).
-- goodsback_viewer: reads only.
-- Give each person a login of their own in one of them, e.g.
--   create role li_ming login password '...' in role goodsback_clerk;
-- and bind it to their operator code: goodsback operator bind CODE li_ming.

do $$ begin
  begin create role goodsback_admin nologin; exception when duplicate_object or unique_violation then null; end;
  begin create role goodsback_clerk nologin; exception when duplicate_object or unique_violation then null; end;
  begin create role goodsback_viewer nologin; exception when duplicate_object or unique_violation then null; end;
end $$;

revoke create on schema public from public;

grant usage on schema public to goodsback_admin, goodsback_clerk, goodsback_viewer;

grant create on schema public to goodsback_admin;

grant select, insert, update, delete on all tables in schema public to goodsback_admin;

grant select on all tables in schema public to goodsback_clerk, goodsback_viewer;

alter default privileges in schema public grant select, insert, update, delete on tables to goodsback_admin;

alter default privileges in schema public grant select on tables to goodsback_clerk, goodsback_viewer;

grant insert, update, delete on tbddzx_nothsp, tbddzx_thsp, tbddzx_thrq to goodsback_clerk;

grant insert on tbgbscjl to goodsback_clerk;

do $$ declare t text; begin
  for t in select tablename from pg_tables where schemaname = current_schema() and tablename ~ '^tb[0-9]{6}(_ddzx_thszdzb|_ddzx_thszdcb)$' loop
    execute format('grant insert, update, delete on %I to goodsback_clerk', t);
  end loop;
end $$;

create or replace function goodsback_create_month_tables(p_month text) returns void
language plpgsql security definer set search_path = public as $$
declare suffix text; template text; target text;
begin
  if p_month !~ '^[0-9]{6}$' then raise exception 'not a month YYYYMM: %', p_month; end if;
  foreach suffix in array array['_ckslyhj', '_ddzx_thszdzb', '_ddzx_thszdcb'] loop
    target := 'tb' || p_month || suffix;
    if to_regclass(target) is null then
      select tablename into template from pg_tables where schemaname = 'public'
        and tablename ~ ('^tb[0-9]{6}' || suffix || '$') order by tablename desc limit 1;
      if template is null then raise exception 'no month table to copy for %', suffix; end if;
      execute format('create table %I (like %I including all)', target, template);
      execute format('grant select on %I to goodsback_clerk, goodsback_viewer', target);
      execute format('grant select, insert, update, delete on %I to goodsback_admin', target);
      if suffix <> '_ckslyhj' then execute format('grant insert, update, delete on %I to goodsback_clerk', target); end if;
    end if;
  end loop;
end $$;

revoke all on function goodsback_create_month_tables(text) from public;

grant execute on function goodsback_create_month_tables(text) to goodsback_admin, goodsback_clerk, goodsback_viewer;

