-- Oracle built-ins and dictionary views for a shared PostgreSQL server.
-- The installer runs each statement separately: every one ends with a line holding only the separator.
-- Connections use search_path "$user", public, oracle, pg_catalog, so what is defined here in public
-- hides orafce's function of the same signature. Everything below must give the same results as
-- db/SqliteFunctions.cpp gives on SQLite.
CREATE EXTENSION IF NOT EXISTS orafce;
--;
-- orafce's dump shows PostgreSQL's own varlena bytes; the client expects Oracle's dump of a
-- national-character column: UTF-16BE bytes, in octal (8), hexadecimal (16) or decimal (anything else).
CREATE OR REPLACE FUNCTION public.dump(str text, fmt integer)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
SELECT CASE WHEN str IS NULL OR str = '' THEN 'NULL' ELSE (
    SELECT 'Typ=1 Len=' || pg_catalog.count(*) || ': ' || pg_catalog.string_agg(
               CASE fmt
                   WHEN 16 THEN pg_catalog.to_hex(b.value)
                   WHEN 8 THEN ((b.value >> 6) * 100 + ((b.value >> 3) & 7) * 10 + (b.value & 7))::text
                   ELSE b.value::text
               END, ',' ORDER BY c.n, u.n, b.n)
    FROM pg_catalog.string_to_table(str, NULL) WITH ORDINALITY AS c (ch, n)
    CROSS JOIN LATERAL pg_catalog.unnest(
        CASE WHEN pg_catalog.ascii(c.ch) < 65536 THEN ARRAY[pg_catalog.ascii(c.ch)]
             ELSE ARRAY[55296 + ((pg_catalog.ascii(c.ch) - 65536) >> 10),
                        56320 + ((pg_catalog.ascii(c.ch) - 65536) & 1023)]
        END) WITH ORDINALITY AS u (unit, n)
    CROSS JOIN LATERAL pg_catalog.unnest(ARRAY[u.unit >> 8, u.unit & 255]) WITH ORDINALITY AS b (value, n))
END
$$;
--;
CREATE OR REPLACE FUNCTION public.dump(str text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT public.dump(str, 10) $$;
--;
-- orafce searches backwards from the end for start 0 and finds '' at 1; Oracle answers 0 and NULL
-- ('' is NULL there), and reports a bad occurrence number as ORA-01428.
CREATE OR REPLACE FUNCTION public.instr(str text, patt text, start integer, nth integer)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
AS $$
BEGIN
    IF nth < 1 THEN
        RAISE EXCEPTION 'ORA-01428: argument ''%'' is out of range', nth USING ERRCODE = '22003';
    END IF;
    IF str = '' OR patt = '' THEN
        RETURN NULL;
    END IF;
    IF start = 0 THEN
        RETURN 0;
    END IF;
    RETURN oracle.instr(str, patt, start, nth);
END
$$;
--;
CREATE OR REPLACE FUNCTION public.instr(str text, patt text, start integer)
RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT public.instr(str, patt, start, 1) $$;
--;
CREATE OR REPLACE FUNCTION public.instr(str text, patt text)
RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT public.instr(str, patt, 1, 1) $$;
--;
-- orafce returns '' for a zero length or a start past the end; Oracle returns NULL. Each of orafce's
-- signatures is mirrored so overload resolution picks the same variant as before. Numbers lose
-- trailing zeros first, as Oracle writes them (substr(2.50, 1) is '2.5').
CREATE OR REPLACE FUNCTION public.substr(str text, start integer)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT NULLIF(oracle.substr(str, start), '') $$;
--;
CREATE OR REPLACE FUNCTION public.substr(str text, start integer, len integer)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT NULLIF(oracle.substr(str, start, len), '') $$;
--;
CREATE OR REPLACE FUNCTION public.substr(str character varying, start numeric)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT NULLIF(oracle.substr(str::text, pg_catalog.trunc(start)::integer), '') $$;
--;
CREATE OR REPLACE FUNCTION public.substr(str character varying, start numeric, len numeric)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$
SELECT NULLIF(oracle.substr(str::text, pg_catalog.trunc(start)::integer, pg_catalog.trunc(len)::integer), '')
$$;
--;
CREATE OR REPLACE FUNCTION public.substr(num numeric, start numeric)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT NULLIF(oracle.substr(pg_catalog.trim_scale(num)::text, pg_catalog.trunc(start)::integer), '') $$;
--;
CREATE OR REPLACE FUNCTION public.substr(num numeric, start numeric, len numeric)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$
SELECT NULLIF(oracle.substr(pg_catalog.trim_scale(num)::text, pg_catalog.trunc(start)::integer,
                            pg_catalog.trunc(len)::integer), '')
$$;
--;
-- orafce passes bad text on to numeric's own message and accepts 'Infinity' and 'NaN'; the client
-- looks for Oracle's ORA-01722.
CREATE OR REPLACE FUNCTION public.to_number(str text)
RETURNS numeric
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
AS $$
DECLARE
    trimmed text := pg_catalog.btrim(str, E' \t\r\n\f\x0B');
BEGIN
    IF trimmed = '' THEN
        RETURN NULL;
    END IF;
    IF trimmed !~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$' THEN
        RAISE EXCEPTION 'ORA-01722: invalid number' USING ERRCODE = '22P02';
    END IF;
    RETURN trimmed::numeric;
END
$$;
--;
-- orafce's nvl cannot choose between its overloads when both arguments are untyped, as with
-- nvl(NULL, 'x') or a prepared statement's parameter; such calls resolve to this one.
CREATE OR REPLACE FUNCTION public.nvl(text, text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT COALESCE($1, $2) $$;
--;
-- Client sessions of this database, one row each, shaped like Oracle's view.
CREATE OR REPLACE VIEW public."v$session" AS
SELECT a.pid AS sid,
       pg_catalog.date_part('epoch', a.backend_start)::bigint AS "serial#",
       pg_catalog.upper(a.usename::text) AS username,
       CASE WHEN a.state IN ('active', 'fastpath function call') THEN 'ACTIVE' ELSE 'INACTIVE' END AS status,
       ''::text AS osuser,
       COALESCE(a.client_hostname, pg_catalog.host(a.client_addr), '') AS machine,
       a.application_name AS program,
       a.backend_start::timestamp(0) without time zone AS logon_time,
       (SELECT pg_catalog.md5(ROW(w.pid, w.locktype, w.database, w.relation, w.page, w.tuple, w.transactionid,
                                  w.classid, w.objid, w.objsubid, w.mode)::text)
        FROM pg_catalog.pg_locks w
        WHERE w.pid = a.pid AND NOT w.granted AND w.locktype <> 'virtualxid'
        LIMIT 1) AS lockwait,
       COALESCE(pg_catalog.date_part('epoch', pg_catalog.now() - a.state_change)::bigint, 0) AS last_call_et,
       CASE WHEN a.state = 'active' THEN pg_catalog.hashtext(a.query)::bigint & 4294967295 ELSE 0 END
           AS sql_hash_value
FROM pg_catalog.pg_stat_activity a
WHERE a.backend_type = 'client backend'
  AND a.datname = pg_catalog.current_database();
--;
-- Locks held or awaited by sessions of this database, in Oracle's terms: TM for tables, TX for
-- transactions and rows, UL for advisory locks; lmode/request use Oracle's modes 1 (null) to 6 (exclusive).
-- Predicate (SIRead) locks block nobody and virtual transaction ids have no Oracle counterpart.
-- id1 names the locked object, in separate number ranges for tables, transactions and rows so that
-- a transaction id never matches a table's oid; kaddr names one lock row; a waiting session's lockwait in v$session is the kaddr of the lock it awaits.
CREATE OR REPLACE VIEW public."v$lock" AS
SELECT CASE l.locktype
           WHEN 'transactionid' THEN 4294967296 + l.transactionid::text::bigint
           WHEN 'tuple' THEN 8589934592 + pg_catalog.abs(pg_catalog.hashtext(l.relation::text || '/' || l.page::text
                                                                            || '/' || l.tuple::text))::bigint
           ELSE COALESCE(l.relation::bigint, l.objid::bigint, 0)
       END AS id1,
       l.pid AS sid,
       CASE WHEN l.granted THEN 0 ELSE m.oracle_mode END AS request,
       CASE l.locktype
           WHEN 'relation' THEN 'TM'
           WHEN 'transactionid' THEN 'TX'
           WHEN 'tuple' THEN 'TX'
           WHEN 'advisory' THEN 'UL'
           ELSE pg_catalog.upper(pg_catalog.left(l.locktype, 2))
       END AS type,
       CASE WHEN l.granted THEN m.oracle_mode ELSE 0 END AS lmode,
       CASE WHEN l.granted AND EXISTS (
                SELECT 1
                FROM pg_catalog.pg_locks w
                WHERE NOT w.granted
                  AND (w.locktype, w.database, w.relation, w.page, w.tuple, w.transactionid, w.classid, w.objid,
                       w.objsubid)
                      IS NOT DISTINCT FROM
                      (l.locktype, l.database, l.relation, l.page, l.tuple, l.transactionid, l.classid, l.objid,
                       l.objsubid)
                  AND l.pid = ANY (pg_catalog.pg_blocking_pids(w.pid)))
            THEN 1 ELSE 0
       END AS block,
       pg_catalog.md5(ROW(l.pid, l.locktype, l.database, l.relation, l.page, l.tuple, l.transactionid, l.classid,
                          l.objid, l.objsubid, l.mode)::text) AS kaddr
FROM pg_catalog.pg_locks l
JOIN (VALUES ('AccessShareLock', 1), ('RowShareLock', 2), ('RowExclusiveLock', 3),
             ('ShareUpdateExclusiveLock', 4), ('ShareLock', 4), ('ShareRowExclusiveLock', 5),
             ('ExclusiveLock', 6), ('AccessExclusiveLock', 6)) AS m (pg_mode, oracle_mode)
    ON m.pg_mode = l.mode
WHERE l.pid IS NOT NULL
  AND l.locktype <> 'virtualxid'
  AND (l.database IS NULL
       OR l.database = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = pg_catalog.current_database()));
--;
CREATE OR REPLACE VIEW public.nls_database_parameters (parameter, value) AS
VALUES ('NLS_RDBMS_VERSION', pg_catalog.split_part(pg_catalog.current_setting('server_version'), ' ', 1)),
       ('NLS_CHARACTERSET', CASE pg_catalog.getdatabaseencoding()
                                WHEN 'UTF8' THEN 'AL32UTF8'
                                ELSE pg_catalog.getdatabaseencoding()
                            END);
--;
GRANT SELECT ON public."v$session", public."v$lock", public.nls_database_parameters TO PUBLIC;
--;
