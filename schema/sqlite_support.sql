-- Oracle's dictionary views that the client reads, for the embedded SQLite database.
-- The installer runs each statement separately: every one ends with a line holding only the separator.
CREATE VIEW IF NOT EXISTS dual (dummy) AS
SELECT 'X';
--;
CREATE VIEW IF NOT EXISTS nls_database_parameters (parameter, value) AS
SELECT 'NLS_RDBMS_VERSION', sqlite_version()
UNION ALL
SELECT 'NLS_CHARACTERSET', 'AL32UTF8';
--;
-- An embedded database has exactly one session: ours.
CREATE VIEW IF NOT EXISTS "v$session" (
    sid, "serial#", username, status, osuser, machine, program, logon_time, lockwait, last_call_et, sql_hash_value
) AS
SELECT 1, 1, 'VELLUM', 'ACTIVE', '', '', 'vellum-sys', NULL, NULL, 0, 0;
--;
-- SQLite locks the whole file, never rows, so there is nothing to list.
CREATE VIEW IF NOT EXISTS "v$lock" (id1, sid, request, type, lmode, block, kaddr) AS
SELECT 0, 0, 0, '', 0, 0, ''
WHERE 0;
--;
