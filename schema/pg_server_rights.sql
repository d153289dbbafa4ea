-- What keeps the operators' login roles in step with their rows, on a server that enforces the rights.
-- Filled in by the program: ${SCHEMA} the tables' schema, ${PREFIX} the role names' prefix (a literal),
-- ${OWNER}, ${PUBLIC}, ${OPERATOR}, ${MAINTENANCE} and ${RIGHT_OPERATORS} role names, quoted.
-- The functions run as the owner, with a fixed search path, and never trust a role name they are given:
-- they touch only the roles they name themselves from an operator number. ROOT holds every right, as
-- the client grants it, and alone the maintenance role.
CREATE TABLE IF NOT EXISTS ${SCHEMA}.operator_login (
    wkr_no          VARCHAR(4)   NOT NULL,
    must_change     SMALLINT     DEFAULT 0 NOT NULL,
    CONSTRAINT pk_operator_login PRIMARY KEY (wkr_no)
);
--;
CREATE OR REPLACE FUNCTION ${SCHEMA}.vellum_operator_role(p_wkr_no text)
RETURNS text
LANGUAGE sql IMMUTABLE
SET search_path = pg_catalog, pg_temp
AS $$ SELECT ${PREFIX} || '_op_' || upper(btrim(p_wkr_no)) $$;
--;
CREATE OR REPLACE FUNCTION ${SCHEMA}.vellum_is_member(p_role text, p_group text)
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = pg_catalog, pg_temp
AS $$
SELECT EXISTS (SELECT 1 FROM pg_auth_members m
               JOIN pg_roles g ON g.oid = m.roleid
               JOIN pg_roles r ON r.oid = m.member
               WHERE g.rolname = p_group AND r.rolname = p_role)
$$;
--;
CREATE OR REPLACE FUNCTION ${SCHEMA}.vellum_require_verifier(p_verifier text)
RETURNS void
LANGUAGE plpgsql IMMUTABLE
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    -- A plain password would reach the server's statement log; only its stored form is taken.
    IF p_verifier IS NULL OR p_verifier NOT LIKE 'SCRAM-SHA-256$%' THEN
        RAISE EXCEPTION 'ORA-20000: a password arrives as its SCRAM-SHA-256 verifier only';
    END IF;
END
$$;
--;
CREATE OR REPLACE FUNCTION ${SCHEMA}.vellum_sync_operator(p_wkr_no text, p_verifier text)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ${SCHEMA}, pg_catalog, pg_temp
AS $$
DECLARE
    v_no   text := upper(btrim(p_wkr_no));
    v_role text := vellum_operator_role(p_wkr_no);
    v_flag text;
    v_group record;
BEGIN
    IF v_no = '' OR length(v_no) > 4 THEN
        RAISE EXCEPTION 'ORA-20000: no operator number %', p_wkr_no;
    END IF;
    SELECT w.wkr_flag INTO v_flag FROM lib_worker w WHERE w.wkr_no = v_no;
    IF NOT FOUND THEN
        DELETE FROM operator_login WHERE wkr_no = v_no;
        IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v_role) THEN
            EXECUTE format('DROP ROLE %I', v_role);
        END IF;
        RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v_role) THEN
        EXECUTE format('CREATE ROLE %I NOLOGIN', v_role);
    END IF;
    INSERT INTO operator_login (wkr_no) VALUES (v_no) ON CONFLICT (wkr_no) DO NOTHING;
    IF p_verifier IS NOT NULL THEN
        PERFORM vellum_require_verifier(p_verifier);
        EXECUTE format('ALTER ROLE %I PASSWORD %L', v_role, p_verifier);
    END IF;
    EXECUTE format('ALTER ROLE %I %s', v_role, CASE WHEN v_flag = '0' THEN 'NOLOGIN' ELSE 'LOGIN' END);
    FOR v_group IN
        SELECT g.rolname,
               g.rolname = ${OPERATOR_NAME}
               OR v_no = 'ROOT'
               OR EXISTS (SELECT 1 FROM user_auth_lst a
                          WHERE a.wkr_no = v_no AND ${PREFIX} || '_right_' || a.modu_code = g.rolname)
                   AS wanted
        FROM pg_roles g
        WHERE g.rolname IN (${OPERATOR_NAME}, ${MAINTENANCE_NAME})
           OR starts_with(g.rolname, ${PREFIX} || '_right_')
    LOOP
        IF v_group.wanted AND NOT vellum_is_member(v_role, v_group.rolname) THEN
            EXECUTE format('GRANT %I TO %I', v_group.rolname, v_role);
        ELSIF NOT v_group.wanted AND vellum_is_member(v_role, v_group.rolname) THEN
            EXECUTE format('REVOKE %I FROM %I', v_group.rolname, v_role);
        END IF;
    END LOOP;
END
$$;
--;
CREATE OR REPLACE FUNCTION ${SCHEMA}.vellum_own_operator()
RETURNS TABLE (wkr_no text, wkr_flag text, code2 text, wkr_email text, wkr_tele text, must_change integer)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ${SCHEMA}, pg_catalog, pg_temp
AS $$
SELECT w.wkr_no::text, w.wkr_flag::text, w.code2::text, w.wkr_email::text, w.wkr_tele::text,
       COALESCE(l.must_change, 0)::integer
FROM lib_worker w LEFT JOIN operator_login l ON l.wkr_no = w.wkr_no
WHERE vellum_operator_role(w.wkr_no) = session_user
$$;
--;
CREATE OR REPLACE FUNCTION ${SCHEMA}.vellum_set_own_password(p_hash text, p_verifier text)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ${SCHEMA}, pg_catalog, pg_temp
AS $$
DECLARE
    v_no text;
BEGIN
    SELECT w.wkr_no INTO v_no FROM lib_worker w WHERE vellum_operator_role(w.wkr_no) = session_user;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-20000: % is no operator''s login', session_user;
    END IF;
    PERFORM vellum_require_verifier(p_verifier);
    UPDATE lib_worker SET password = p_hash WHERE wkr_no = v_no;
    EXECUTE format('ALTER ROLE %I PASSWORD %L', session_user, p_verifier);
    UPDATE operator_login SET must_change = 0 WHERE wkr_no = v_no;
END
$$;
--;
-- The guest cannot write the log; a refused login still leaves its row (type 60048, as the client writes it).
CREATE OR REPLACE FUNCTION ${SCHEMA}.vellum_refused_login(p_operator text, p_computer text, p_message text)
RETURNS void
LANGUAGE sql SECURITY DEFINER
SET search_path = ${SCHEMA}, pg_catalog, pg_temp
AS $$
INSERT INTO log_detl (log_type, wkr_no, computer, data1, log_date, log_time)
VALUES ('60048', left(p_operator, 10), left(p_computer, 64), left(p_message, 255),
        to_char(localtimestamp, 'YYYY-MM-DD'), to_char(localtimestamp, 'HH24:MI:SS'))
$$;
--;
ALTER TABLE ${SCHEMA}.operator_login OWNER TO ${OWNER};
--;
ALTER FUNCTION ${SCHEMA}.vellum_operator_role(text) OWNER TO ${OWNER};
--;
ALTER FUNCTION ${SCHEMA}.vellum_is_member(text, text) OWNER TO ${OWNER};
--;
ALTER FUNCTION ${SCHEMA}.vellum_require_verifier(text) OWNER TO ${OWNER};
--;
ALTER FUNCTION ${SCHEMA}.vellum_sync_operator(text, text) OWNER TO ${OWNER};
--;
ALTER FUNCTION ${SCHEMA}.vellum_own_operator() OWNER TO ${OWNER};
--;
ALTER FUNCTION ${SCHEMA}.vellum_set_own_password(text, text) OWNER TO ${OWNER};
--;
ALTER FUNCTION ${SCHEMA}.vellum_refused_login(text, text, text) OWNER TO ${OWNER};
--;
REVOKE ALL ON FUNCTION ${SCHEMA}.vellum_sync_operator(text, text), ${SCHEMA}.vellum_own_operator(),
    ${SCHEMA}.vellum_set_own_password(text, text), ${SCHEMA}.vellum_refused_login(text, text, text)
    FROM PUBLIC;
--;
GRANT EXECUTE ON FUNCTION ${SCHEMA}.vellum_refused_login(text, text, text) TO ${PUBLIC};
--;
GRANT EXECUTE ON FUNCTION ${SCHEMA}.vellum_own_operator(), ${SCHEMA}.vellum_set_own_password(text, text)
    TO ${OPERATOR};
--;
GRANT EXECUTE ON FUNCTION ${SCHEMA}.vellum_sync_operator(text, text) TO ${RIGHT_OPERATORS};
