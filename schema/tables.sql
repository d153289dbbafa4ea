-- Shared library database: every table the suite reads or writes.
-- Portable between SQLite and PostgreSQL: the loader runs it statement by
-- statement and replaces ${AUTO_ID} by the engine's identity column.
-- Constraint names matter: the client picks its duplicate-key and
-- still-referenced messages by them, so parents come before children and
-- foreign keys are named fk_<child>_re_<parent>.

-- ---------------------------------------------------------------------------
-- Messages, parameters, operation log
-- ---------------------------------------------------------------------------

CREATE TABLE msg_mst (
    msg_id          VARCHAR(6)   NOT NULL,
    msg_content     VARCHAR(400),
    CONSTRAINT pk_msg_mst PRIMARY KEY (msg_id)
);

CREATE TABLE sys_comm_para (
    sys_para_code   VARCHAR(2)   NOT NULL,
    sys_para_descr  VARCHAR(100),
    sys_para_value  VARCHAR(200),
    CONSTRAINT pk_sys_comm_para PRIMARY KEY (sys_para_code)
);

CREATE TABLE log_type (
    log_type        VARCHAR(5)   NOT NULL,
    log_name        VARCHAR(60)  NOT NULL,
    data_name1      VARCHAR(30),
    data_name2      VARCHAR(30),
    data_name3      VARCHAR(30),
    CONSTRAINT pk_log_type PRIMARY KEY (log_type)
);

-- Every client writes here, including services under fixed ids (OPAC, SMS, ...),
-- so log_type and wkr_no carry no foreign key. Dates stay text: the searches
-- compare them as 'yyyy-mm-dd' strings.
CREATE TABLE log_detl (
    log_id          ${AUTO_ID},
    log_date        VARCHAR(10)  NOT NULL,
    log_time        VARCHAR(8)   NOT NULL,
    log_type        VARCHAR(5)   NOT NULL,
    wkr_no          VARCHAR(10),
    computer        VARCHAR(64),
    location_name   VARCHAR(60),
    marc_rec_no     VARCHAR(10),
    prop_no         VARCHAR(20),
    cert_id         VARCHAR(30),
    data1           VARCHAR(255),
    data2           VARCHAR(255),
    data3           VARCHAR(255)
);

CREATE INDEX log_detl_date_idx ON log_detl(log_date, log_time);

-- Operation, operator, period: the search for one operator joins each operation type to its rows of
-- the period here, and the statistics (with the planner's statistics, ANALYZE, on SQLite) count each
-- group from this index alone. One index for both keeps the bulk deletion quick.
CREATE INDEX log_detl_type_idx ON log_detl(log_type, wkr_no, log_date);

-- ---------------------------------------------------------------------------
-- Operators and rights
-- ---------------------------------------------------------------------------

CREATE TABLE modu_attr_lst (
    modu_code       VARCHAR(4)   NOT NULL,
    modu_name       VARCHAR(50)  NOT NULL,
    remark          VARCHAR(200),
    CONSTRAINT pk_modu_attr_lst PRIMARY KEY (modu_code)
);

-- Clients read this table with SELECT * and take columns by position:
-- do not reorder, insert or drop columns.
CREATE TABLE lib_worker (
    wkr_no          VARCHAR(4)   NOT NULL,
    password        VARCHAR(255),
    wkr_idcard      VARCHAR(20),
    wkr_name        VARCHAR(10)  NOT NULL,
    wkr_sex         CHAR(1)      DEFAULT 'M',
    wkr_dept        VARCHAR(30),
    wkr_title       VARCHAR(10),
    wkr_post        VARCHAR(10),
    wkr_addr        VARCHAR(25),
    wkr_tele        VARCHAR(20),
    wkr_postcode    VARCHAR(10),
    wkr_email       VARCHAR(50),
    code1           VARCHAR(10)  DEFAULT ' ',
    code2           CHAR(1)      DEFAULT '0',
    wkr_flag        CHAR(1)      DEFAULT '1',
    wkr_remark      VARCHAR(128),
    lib_code        VARCHAR(4)   DEFAULT '0001',
    reg_date        VARCHAR(10),
    upt_date        VARCHAR(10),
    cata_level      NUMERIC(1)   DEFAULT 1,
    CONSTRAINT pk_lib_worker PRIMARY KEY (wkr_no)
);

CREATE TABLE user_auth_lst (
    modu_code       VARCHAR(4)   NOT NULL,
    wkr_no          VARCHAR(4)   NOT NULL,
    CONSTRAINT pk_user_auth_lst PRIMARY KEY (wkr_no, modu_code),
    CONSTRAINT fk_user_auth_lst_re_lib_worker FOREIGN KEY (wkr_no) REFERENCES lib_worker(wkr_no),
    CONSTRAINT fk_user_auth_lst_re_modu_attr_lst FOREIGN KEY (modu_code) REFERENCES modu_attr_lst(modu_code)
);

-- ---------------------------------------------------------------------------
-- Organisation: campuses, branches, virtual branches, locations, workstations
-- ---------------------------------------------------------------------------

-- Campus "04" (gift and exchange) deliberately has no row here.
CREATE TABLE campus (
    campus_code     VARCHAR(2)   NOT NULL,
    campus_name     VARCHAR(50)  NOT NULL,
    campus_remark   VARCHAR(200),
    take_location   VARCHAR(10),
    rele_take_loca  VARCHAR(10),
    CONSTRAINT pk_campus PRIMARY KEY (campus_code)
);

CREATE TABLE branch (
    branch_id       VARCHAR(5)   NOT NULL,
    branch_name     VARCHAR(50)  NOT NULL,
    use_flag        CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_branch PRIMARY KEY (branch_id)
);

CREATE TABLE loca_group (
    group_id        VARCHAR(4)   NOT NULL,
    group_name      VARCHAR(50)  NOT NULL,
    use_flag        CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_loca_group PRIMARY KEY (group_id)
);

-- No foreign keys to campus/branch/loca_group: locations move into campus
-- "04", which has no campus row, and may outlive their virtual branch.
CREATE TABLE location_lst (
    location          VARCHAR(10)  NOT NULL,
    location_name     VARCHAR(50)  NOT NULL,
    short_loca_name   VARCHAR(20),
    location_address  VARCHAR(100),
    location_tele     VARCHAR(30),
    branch_id         VARCHAR(5)   DEFAULT '00000',
    loca_py           VARCHAR(20),
    contact           VARCHAR(20),
    location_dept     VARCHAR(50),
    lend_location     VARCHAR(1000),
    ret_location      VARCHAR(1000),
    fine_location     VARCHAR(1000),
    location_property VARCHAR(2)   DEFAULT '00',
    circ_type         VARCHAR(2)   DEFAULT '0',
    group_id          VARCHAR(4),
    preg_flag         CHAR(1)      DEFAULT '0',
    preg_trans_flag   CHAR(1)      DEFAULT '0',
    rele_flag         CHAR(1)      DEFAULT '0',
    rele_trans_flag   CHAR(1)      DEFAULT '0',
    resp_wkr          VARCHAR(10),
    CONSTRAINT pk_location_lst PRIMARY KEY (location)
);

CREATE UNIQUE INDEX location_lst_name_idx ON location_lst(location_name);

-- oper_type: "0" acquisition .. "5" OPAC; sequence is the 0-based position as "000".
CREATE TABLE location_sort (
    location        VARCHAR(10)  NOT NULL,
    oper_type       VARCHAR(1)   NOT NULL,
    sequence        VARCHAR(3)   NOT NULL,
    CONSTRAINT pk_location_sort PRIMARY KEY (oper_type, location)
);

CREATE TABLE loca_comp_lst (
    comp_name       VARCHAR(64)  NOT NULL,
    comp_ip         VARCHAR(40),
    location        VARCHAR(10),
    CONSTRAINT pk_loca_comp_lst PRIMARY KEY (comp_name)
);

CREATE TABLE user_comp_lst (
    wkr_no          VARCHAR(4)   NOT NULL,
    comp_name       VARCHAR(64)  NOT NULL,
    CONSTRAINT pk_user_comp_lst PRIMARY KEY (wkr_no, comp_name),
    CONSTRAINT fk_user_comp_lst_re_lib_worker FOREIGN KEY (wkr_no) REFERENCES lib_worker(wkr_no),
    CONSTRAINT fk_user_comp_lst_re_loca_comp_lst FOREIGN KEY (comp_name) REFERENCES loca_comp_lst(comp_name)
);

-- The location is left unchecked: removing a location is the business of its
-- delete procedure, which also clears these grants.
CREATE TABLE user_location (
    wkr_no          VARCHAR(4)   NOT NULL,
    location        VARCHAR(10)  NOT NULL,
    CONSTRAINT pk_user_location PRIMARY KEY (wkr_no, location),
    CONSTRAINT fk_user_location_re_lib_worker FOREIGN KEY (wkr_no) REFERENCES lib_worker(wkr_no)
);

-- ---------------------------------------------------------------------------
-- General code tables
-- ---------------------------------------------------------------------------

CREATE TABLE doc_type_code (
    doc_type_code   VARCHAR(4)   NOT NULL,
    doc_type_name   VARCHAR(50)  NOT NULL,
    code_use_flag   CHAR(1)      DEFAULT '1',
    doc_type_prop   VARCHAR(10),
    doc_type_sort   VARCHAR(3),
    CONSTRAINT pk_doc_type_code PRIMARY KEY (doc_type_code)
);

CREATE TABLE classifica_code (
    cls_id          VARCHAR(2)   NOT NULL,
    cls_name        VARCHAR(50)  NOT NULL,
    marc_field      VARCHAR(20),
    remark          VARCHAR(200),
    code_use_flag   CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_classifica_code PRIMARY KEY (cls_id)
);

CREATE TABLE carrier_code (
    carrier_code    VARCHAR(3)   NOT NULL,
    carrier_name    VARCHAR(50)  NOT NULL,
    code_use_flag   CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_carrier_code PRIMARY KEY (carrier_code)
);

CREATE TABLE country_code (
    country_code    VARCHAR(3)   NOT NULL,
    country_name    VARCHAR(50)  NOT NULL,
    code_use_flag   CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_country_code PRIMARY KEY (country_code)
);

CREATE TABLE language_code (
    lang_code       VARCHAR(3)   NOT NULL,
    lang_name       VARCHAR(50)  NOT NULL,
    code_use_flag   CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_language_code PRIMARY KEY (lang_code)
);

CREATE TABLE money_type (
    money_code      VARCHAR(4)   NOT NULL,
    money_name      VARCHAR(50)  NOT NULL,
    exchange_rate   NUMERIC(12,4),
    currency_symbol VARCHAR(8),
    code_use_flag   CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_money_type PRIMARY KEY (money_code)
);

CREATE TABLE cls_group (
    grp_code        VARCHAR(2)   NOT NULL,
    grp_name        VARCHAR(50)  NOT NULL,
    CONSTRAINT pk_cls_group PRIMARY KEY (grp_code)
);

CREATE TABLE source_code (
    source_code     VARCHAR(2)   NOT NULL,
    source_name     VARCHAR(50)  NOT NULL,
    full_link       VARCHAR(255),
    code_use_flag   CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_source_code PRIMARY KEY (source_code)
);

CREATE TABLE get_mode_code (
    get_mode_code   VARCHAR(2)   NOT NULL,
    get_mode_name   VARCHAR(50)  NOT NULL,
    code_use_flag   CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_get_mode_code PRIMARY KEY (get_mode_code)
);

-- Statistics types shared with the statistics client; "N01" is the new-book notice.
CREATE TABLE stat_type_code (
    stat_type_code  VARCHAR(3)   NOT NULL,
    stat_type_name  VARCHAR(50)  NOT NULL,
    CONSTRAINT pk_stat_type_code PRIMARY KEY (stat_type_code)
);

CREATE TABLE stat_type_detl (
    stat_type_code  VARCHAR(3)   NOT NULL,
    sub_stat_code   VARCHAR(2)   NOT NULL,
    sub_stat_name   VARCHAR(50)  NOT NULL,
    code_use_flag   CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_stat_type_detl PRIMARY KEY (stat_type_code, sub_stat_code)
);

CREATE TABLE stat_cls_comp (
    stat_type_code  VARCHAR(3)   NOT NULL,
    sub_stat_code   VARCHAR(2)   NOT NULL,
    cls_id          VARCHAR(2)   NOT NULL,
    comp_cls        VARCHAR(1000) NOT NULL,
    CONSTRAINT pk_stat_cls_comp PRIMARY KEY (stat_type_code, sub_stat_code, cls_id, comp_cls)
);

CREATE TABLE stat_template (
    template_no     VARCHAR(4)   NOT NULL,
    template_name   VARCHAR(50)  NOT NULL,
    cls_id          VARCHAR(2)   NOT NULL,
    serial          VARCHAR(3)   NOT NULL,
    sub_name        VARCHAR(50),
    comp_cls        VARCHAR(1000),
    CONSTRAINT pk_stat_template PRIMARY KEY (template_no, cls_id, serial)
);

-- The same ISBN publisher prefix may name several publishers.
CREATE TABLE press (
    press_code      VARCHAR(20)  NOT NULL,
    press_name      VARCHAR(100) NOT NULL,
    press_address   VARCHAR(100),
    press_postcode  VARCHAR(10),
    press_tele      VARCHAR(30),
    press_fax       VARCHAR(30),
    press_ftp       VARCHAR(100),
    url             VARCHAR(200),
    press_email     VARCHAR(100),
    cont_address    VARCHAR(200),
    reg_date        VARCHAR(10),
    country_code    VARCHAR(3),
    area_code       VARCHAR(10),
    remark          VARCHAR(200),
    CONSTRAINT pk_press PRIMARY KEY (press_code, press_name)
);

CREATE TABLE word_lst (
    id              VARCHAR(10)  NOT NULL,
    zw              VARCHAR(50)  NOT NULL,
    py              VARCHAR(200),
    CONSTRAINT pk_word_lst PRIMARY KEY (id)
);

CREATE INDEX word_lst_zw_idx ON word_lst(zw);
-- The word search asks for the words that begin with a text (zw LIKE 'text%'); each engine needs its
-- own kind of index for that whatever the database's collation.
CREATE INDEX word_lst_zw_prefix_idx ON word_lst(zw ${PREFIX_INDEX});

-- ---------------------------------------------------------------------------
-- Circulation codes and policy
-- ---------------------------------------------------------------------------

CREATE TABLE lend_grd (
    lend_grd        VARCHAR(2)   NOT NULL,
    remark          VARCHAR(100),
    code_use_flag   CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_lend_grd PRIMARY KEY (lend_grd)
);

-- df_type: "0" no default penalty, "1" whole number (days), "2" amount.
CREATE TABLE violate_code (
    volt_code       VARCHAR(2)   NOT NULL,
    volt_name       VARCHAR(50)  NOT NULL,
    df_type         CHAR(1)      DEFAULT '0',
    df_value        NUMERIC(10,2) DEFAULT 0,
    remark          VARCHAR(200),
    code_use_flag   CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_violate_code PRIMARY KEY (volt_code)
);

CREATE TABLE circ_type_code (
    circ_type_code  VARCHAR(2)   NOT NULL,
    circ_type_name  VARCHAR(50)  NOT NULL,
    remark          VARCHAR(200),
    code_use_flag   CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_circ_type_code PRIMARY KEY (circ_type_code)
);

-- class: comma-separated class prefixes, or "low-high" numeric ranges.
CREATE TABLE circ_type_sort (
    cls_id          VARCHAR(2)   NOT NULL,
    circ_type_code  VARCHAR(2)   NOT NULL,
    class           VARCHAR(1000),
    CONSTRAINT pk_circ_type_sort PRIMARY KEY (cls_id, circ_type_code)
);

CREATE TABLE department (
    dep_id          VARCHAR(10)  NOT NULL,
    dep_name        VARCHAR(50)  NOT NULL,
    dep_py          VARCHAR(20),
    use_flag        CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_department PRIMARY KEY (dep_id)
);

CREATE TABLE limit_type (
    limit_type_code VARCHAR(2)   NOT NULL,
    limit_type_name VARCHAR(50)  NOT NULL,
    remark          VARCHAR(200),
    limit_use_flag  CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_limit_type PRIMARY KEY (limit_type_code)
);

-- Key named without the "pk_reader" prefix, which the client reserves for
-- duplicate reader ID numbers. credit_num is negative for deductions.
CREATE TABLE reader_credit_type (
    credit_code     VARCHAR(4)   NOT NULL,
    credit_name     VARCHAR(50)  NOT NULL,
    credit_type     CHAR(1)      DEFAULT '1',
    credit_num      NUMERIC(8)   DEFAULT 0,
    remark          VARCHAR(200),
    credit_flag     CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_redr_credit_type PRIMARY KEY (credit_code)
);

-- Same naming caution as reader_credit_type.
CREATE TABLE reader_type (
    redr_type_code      VARCHAR(2)   NOT NULL,
    redr_type_name      VARCHAR(50)  NOT NULL,
    max_lend_qty        NUMERIC(5),
    max_debt_amt        NUMERIC(10,2),
    max_preg_qty        NUMERIC(5),
    max_preg_days       NUMERIC(5),
    remark              VARCHAR(200),
    code_use_flag       CHAR(1)      DEFAULT '1',
    chk_validity_period CHAR(1)      DEFAULT '1',
    redr_attr_1         CHAR(1)      DEFAULT '0',
    redr_attr_2         CHAR(1)      DEFAULT '0',
    redr_attr_3         CHAR(1),
    deposit_base        NUMERIC(10,2) DEFAULT 0,
    deposit_ratio       NUMERIC(6,2)  DEFAULT 0,
    union_circ_flag     CHAR(1)      DEFAULT '0',
    max_rele_qty        NUMERIC(5)   DEFAULT 0,
    max_rele_days       NUMERIC(5)   DEFAULT 0,
    max_credit          NUMERIC(8)   DEFAULT 0,
    curriculum_flag     CHAR(1)      DEFAULT '0',
    reg_date            VARCHAR(10),
    upt_date            VARCHAR(10),
    resp_wkr            VARCHAR(10),
    CONSTRAINT pk_redr_type PRIMARY KEY (redr_type_code)
);

-- Columns up to rele_flag are the editor's fields and the save procedure's
-- arguments, in order. code_use_flag is the code cache's filter: the save
-- procedure leaves it alone.
CREATE TABLE circ_rule (
    rule_no             VARCHAR(10)  NOT NULL,
    rule_name           VARCHAR(50)  NOT NULL,
    time_unit           CHAR(1)      DEFAULT 'D',
    norm_term           NUMERIC(5)   DEFAULT 0,
    limt_lend_qty       NUMERIC(5)   DEFAULT 0,
    max_lend_qty        NUMERIC(5)   DEFAULT 0,
    perg_ysno           CHAR(1)      DEFAULT '0',
    renew_ysno          CHAR(1)      DEFAULT '0',
    max_renew_times     NUMERIC(5)   DEFAULT 0,
    renew_bef_exp_days  NUMERIC(5)   DEFAULT 0,
    fst_renew_days      NUMERIC(5)   DEFAULT 0,
    add_renew_days      NUMERIC(5)   DEFAULT 0,
    preg_keep_days      NUMERIC(5)   DEFAULT 0,
    min_use_days        NUMERIC(5)   DEFAULT 0,
    use_bef_exp_days    NUMERIC(5)   DEFAULT 0,
    use_aft_asback_days NUMERIC(5)   DEFAULT 0,
    max_excd_times      NUMERIC(5)   DEFAULT 0,
    fst_notice          NUMERIC(5)   DEFAULT 0,
    snd_notice          NUMERIC(5)   DEFAULT 0,
    thd_notice          NUMERIC(5)   DEFAULT 0,
    unfine_ext_days     NUMERIC(5)   DEFAULT 0,
    fst_fine_days       NUMERIC(5)   DEFAULT 0,
    fst_fine_price      NUMERIC(10,2) DEFAULT 0,
    other_fine_price    NUMERIC(8,2) DEFAULT 0,
    tech_fee            NUMERIC(8,2) DEFAULT 0,
    serv_fee            NUMERIC(8,2) DEFAULT 0,
    fst_notice_no       VARCHAR(10),
    snd_notice_no       VARCHAR(10),
    thd_notice_no       VARCHAR(10),
    preg_notice_no      VARCHAR(10),
    keep_book_qty       NUMERIC(5)   DEFAULT 0,
    renew_calc_flag     CHAR(1)      DEFAULT '0',
    rule_flag           CHAR(1)      DEFAULT '1',
    reg_day             VARCHAR(10),
    upt_day             VARCHAR(10),
    resp_wkr            VARCHAR(10),
    rele_keep_days      NUMERIC(5)   DEFAULT 0,
    rele_flag           CHAR(1)      DEFAULT '0',
    code_use_flag       CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_circ_rule PRIMARY KEY (rule_no)
);

-- Rewritten as a whole on every change (delete all, insert in list order);
-- the rule itself is never deleted while a combination names it.
CREATE TABLE rule_comp (
    no                VARCHAR(5)   NOT NULL,
    rule_no           VARCHAR(10)  NOT NULL,
    loca_code_c       VARCHAR(1000),
    circ_type_code_c  VARCHAR(500),
    redr_type_code_c  VARCHAR(500),
    r_dep_id          VARCHAR(1000),
    remark            VARCHAR(200),
    CONSTRAINT pk_rule_comp PRIMARY KEY (no),
    CONSTRAINT fk_rule_comp_re_circ_rule FOREIGN KEY (rule_no) REFERENCES circ_rule(rule_no)
);

CREATE TABLE group_rule_comp (
    r_group_id        VARCHAR(4)   NOT NULL,
    redr_type_code_r  VARCHAR(500) NOT NULL,
    circ_type_code_r  VARCHAR(500) NOT NULL,
    max_lend_qty      NUMERIC(5)   DEFAULT 0,
    CONSTRAINT pk_group_rule_comp PRIMARY KEY (r_group_id, redr_type_code_r, circ_type_code_r),
    CONSTRAINT fk_group_rule_comp_re_loca_group FOREIGN KEY (r_group_id) REFERENCES loca_group(group_id)
);

-- Times are "hh:mm"; a closed weekday has all six set to "00:00".
CREATE TABLE open_time (
    location        VARCHAR(10)  NOT NULL,
    week            VARCHAR(3)   NOT NULL,
    morn_open_time  VARCHAR(5),
    morn_close_time VARCHAR(5),
    aftn_open_time  VARCHAR(5),
    aftn_close_time VARCHAR(5),
    even_open_time  VARCHAR(5),
    even_close_time VARCHAR(5),
    CONSTRAINT pk_open_time PRIMARY KEY (location, week)
);

CREATE TABLE close_day (
    location        VARCHAR(10)  NOT NULL,
    close_bgn_day   VARCHAR(10)  NOT NULL,
    close_end_day   VARCHAR(10)  NOT NULL,
    ext_days        NUMERIC(3)   DEFAULT 0,
    remark          VARCHAR(200),
    CONSTRAINT pk_close_day PRIMARY KEY (location, close_bgn_day)
);

-- ---------------------------------------------------------------------------
-- MARC indexing definitions
-- ---------------------------------------------------------------------------

-- marc_type_id "0" CNMARC, "1" USMARC; marc_field lists designators such as
-- "200a,701a" ("+" joins two subfields into one key).
CREATE TABLE marc_idx_para (
    marc_type_id      VARCHAR(1)   NOT NULL,
    use_type          VARCHAR(1)   NOT NULL,
    marc_idx_grp      VARCHAR(2)   NOT NULL,
    marc_idx_grp_name VARCHAR(50),
    stopword_flag     CHAR(1)      DEFAULT '0',
    marc_field        VARCHAR(500),
    CONSTRAINT pk_marc_idx_para PRIMARY KEY (marc_type_id, use_type, marc_idx_grp)
);

-- serial is numeric so that column 10 sorts after column 9.
CREATE TABLE title_field (
    marc_type_id    VARCHAR(1)   NOT NULL,
    serial          INTEGER      NOT NULL,
    marc_field      VARCHAR(10)  NOT NULL,
    CONSTRAINT pk_title_field PRIMARY KEY (marc_type_id, serial)
);

-- Here the MARC kind is a letter: "C" CNMARC, "U" USMARC.
CREATE TABLE opac_marc_idx_para (
    marc_type_id      VARCHAR(1)   NOT NULL,
    marc_idx_grp      VARCHAR(2)   NOT NULL,
    marc_idx_grp_name VARCHAR(50),
    marc_field        VARCHAR(500),
    CONSTRAINT pk_opac_marc_idx_para PRIMARY KEY (marc_type_id, marc_idx_grp)
);

CREATE TABLE stopword (
    stopword_cont   VARCHAR(50)  NOT NULL,
    stopword_type   VARCHAR(1)   NOT NULL,
    CONSTRAINT pk_stopword PRIMARY KEY (stopword_type, stopword_cont)
);

CREATE TABLE max_class_serial (
    doc_type_code   VARCHAR(4)   NOT NULL,
    cls_id          VARCHAR(2)   NOT NULL,
    cls_no          VARCHAR(50)  NOT NULL,
    class_prefix    VARCHAR(20),
    max_serial      NUMERIC(8)   DEFAULT 0,
    grp_code        VARCHAR(2),
    CONSTRAINT pk_max_class_serial PRIMARY KEY (doc_type_code, cls_id, cls_no)
);

-- ---------------------------------------------------------------------------
-- MARC records: bibliographic, authority and acquisition-order families.
-- A record is its data rows' columns concatenated in data_serial order.
-- ---------------------------------------------------------------------------

-- More than ten columns: the client reads that as the extended record layout.
CREATE TABLE marc (
    marc_rec_no     VARCHAR(10)  NOT NULL,
    marc_type       CHAR(1)      DEFAULT 'C',
    doc_type_code   VARCHAR(4),
    lang_code       VARCHAR(3),
    country_code    VARCHAR(3),
    marc_use_flag   CHAR(1)      DEFAULT '1',
    cata_oper       VARCHAR(10),
    cata_date       VARCHAR(10),
    create_oper     VARCHAR(10),
    create_date     VARCHAR(10),
    opac_flag       CHAR(1)      DEFAULT '1',
    catalog_level   VARCHAR(2),
    m_call_no       VARCHAR(100),
    m_title         VARCHAR(500),
    m_author        VARCHAR(300),
    m_publisher     VARCHAR(200),
    m_pub_year      VARCHAR(20),
    m_isbn          VARCHAR(100),
    m_classno       VARCHAR(100),
    CONSTRAINT pk_marc PRIMARY KEY (marc_rec_no)
);

-- marc03 is wider than 2000 on purpose: the client takes that as the
-- "wide" layout and reads the data columns byte-exactly.
CREATE TABLE marc_data (
    marc_rec_no     VARCHAR(10)  NOT NULL,
    data_serial     INTEGER      NOT NULL,
    marc01          VARCHAR(2000),
    marc02          VARCHAR(2000),
    marc03          VARCHAR(4000),
    CONSTRAINT pk_marc_data PRIMARY KEY (marc_rec_no, data_serial),
    CONSTRAINT fk_marc_data_re_marc FOREIGN KEY (marc_rec_no) REFERENCES marc(marc_rec_no)
);

-- The last record number the number procedures handed out, per family (its header table).
CREATE TABLE marc_rec_counter (
    family          VARCHAR(20)  NOT NULL,
    last_no         NUMERIC(10)  NOT NULL,
    CONSTRAINT pk_marc_rec_counter PRIMARY KEY (family)
);

-- Derived rows, rebuilt per record: no natural key, hence the surrogate.
CREATE TABLE marc_idx (
    idx_id          ${AUTO_ID},
    marc_rec_no     VARCHAR(10)  NOT NULL,
    marc_idx_grp    VARCHAR(2)   NOT NULL,
    idx_key         VARCHAR(500),
    idx_value       VARCHAR(1000),
    idx_num         NUMERIC(12)
);

CREATE INDEX marc_idx_rec_idx ON marc_idx(marc_rec_no);

CREATE INDEX marc_idx_key_idx ON marc_idx(marc_idx_grp, idx_key);

-- Library of Congress class of USMARC records (050 $a split into letters and number).
CREATE TABLE lc_class (
    lc_id           ${AUTO_ID},
    marc_rec_no     VARCHAR(10)  NOT NULL,
    lc              VARCHAR(10),
    cls             VARCHAR(50),
    value           VARCHAR(100)
);

CREATE INDEX lc_class_rec_idx ON lc_class(marc_rec_no);

CREATE TABLE au_marc (
    au_marc_rec_no  VARCHAR(10)  NOT NULL,
    marc_type       CHAR(1)      DEFAULT 'C',
    doc_type_code   VARCHAR(4),
    lang_code       VARCHAR(3),
    country_code    VARCHAR(3),
    marc_use_flag   CHAR(1)      DEFAULT '1',
    cata_oper       VARCHAR(10),
    cata_date       VARCHAR(10),
    m_heading       VARCHAR(500),
    m_see           VARCHAR(1000),
    m_seealso       VARCHAR(1000),
    CONSTRAINT pk_au_marc PRIMARY KEY (au_marc_rec_no)
);

CREATE TABLE au_marc_data (
    au_marc_rec_no  VARCHAR(10)  NOT NULL,
    data_serial     INTEGER      NOT NULL,
    au_marc_01      VARCHAR(2000),
    au_marc_02      VARCHAR(2000),
    au_marc_03      VARCHAR(4000),
    CONSTRAINT pk_au_marc_data PRIMARY KEY (au_marc_rec_no, data_serial),
    CONSTRAINT fk_au_marc_data_re_au_marc FOREIGN KEY (au_marc_rec_no) REFERENCES au_marc(au_marc_rec_no)
);

CREATE TABLE au_marc_idx (
    idx_id          ${AUTO_ID},
    au_marc_rec_no  VARCHAR(10)  NOT NULL,
    marc_idx_grp    VARCHAR(2)   NOT NULL,
    idx_key         VARCHAR(500),
    idx_value       VARCHAR(1000),
    idx_num         NUMERIC(12)
);

CREATE INDEX au_marc_idx_rec_idx ON au_marc_idx(au_marc_rec_no);

CREATE INDEX au_marc_idx_key_idx ON au_marc_idx(marc_idx_grp, idx_key);

CREATE TABLE asord_marc (
    asord_marc_rec_no VARCHAR(10)  NOT NULL,
    marc_type         CHAR(1)      DEFAULT 'C',
    doc_type_code     VARCHAR(4),
    lang_code         VARCHAR(3),
    country_code      VARCHAR(3),
    m_title           VARCHAR(500),
    m_author          VARCHAR(300),
    m_publisher       VARCHAR(200),
    m_pub_year        VARCHAR(20),
    m_isbn            VARCHAR(100),
    m_price           VARCHAR(30),
    CONSTRAINT pk_asord_marc PRIMARY KEY (asord_marc_rec_no)
);

CREATE TABLE asord_marc_data (
    asord_marc_rec_no VARCHAR(10)  NOT NULL,
    data_serial       INTEGER      NOT NULL,
    asord_marc01      VARCHAR(2000),
    asord_marc02      VARCHAR(2000),
    asord_marc03      VARCHAR(4000),
    CONSTRAINT pk_asord_marc_data PRIMARY KEY (asord_marc_rec_no, data_serial),
    CONSTRAINT fk_asord_marc_data_re_asord_marc FOREIGN KEY (asord_marc_rec_no) REFERENCES asord_marc(asord_marc_rec_no)
);

CREATE TABLE asord_marc_idx (
    idx_id            ${AUTO_ID},
    asord_marc_rec_no VARCHAR(10)  NOT NULL,
    marc_idx_grp      VARCHAR(2)   NOT NULL,
    idx_key           VARCHAR(500),
    idx_value         VARCHAR(1000),
    idx_num           NUMERIC(12)
);

CREATE INDEX asord_marc_idx_rec_idx ON asord_marc_idx(asord_marc_rec_no);

CREATE INDEX asord_marc_idx_key_idx ON asord_marc_idx(marc_idx_grp, idx_key);

-- ---------------------------------------------------------------------------
-- Holdings: call numbers and copies
-- ---------------------------------------------------------------------------

CREATE TABLE call_no_lst (
    call_no         VARCHAR(50)  NOT NULL,
    cls_id          VARCHAR(2),
    circ_type_code  VARCHAR(2)   DEFAULT '00',
    lend_grd        VARCHAR(2),
    marc_rec_no     VARCHAR(10)  NOT NULL,
    year_circ_times NUMERIC(8)   DEFAULT 0,
    year_read_times NUMERIC(8)   DEFAULT 0,
    year_preg_times NUMERIC(8)   DEFAULT 0,
    tot_circ_times  NUMERIC(8)   DEFAULT 0,
    CONSTRAINT pk_call_no_lst PRIMARY KEY (call_no),
    CONSTRAINT fk_call_no_lst_re_marc FOREIGN KEY (marc_rec_no) REFERENCES marc(marc_rec_no)
);

CREATE INDEX call_no_lst_marc_idx ON call_no_lst(marc_rec_no);

-- One row per copy (property number).
CREATE TABLE indi_acct (
    prop_no           VARCHAR(20)  NOT NULL,
    asord_no          VARCHAR(20),
    chk_batch_no      VARCHAR(20),
    price             NUMERIC(10,2),
    location          VARCHAR(10),
    dis_location      VARCHAR(10),
    fund_src_code     VARCHAR(10),
    bala_flag         CHAR(1)      DEFAULT '0',
    call_no           VARCHAR(50),
    year              VARCHAR(4),
    bar_code          VARCHAR(20),
    in_date           VARCHAR(10),
    book_stat_code    VARCHAR(2),
    rec_flag_upt_date TIMESTAMP(0),
    attachment        VARCHAR(100),
    bala_ysno         CHAR(1)      DEFAULT '0',
    remark            VARCHAR(200),
    carrier_code      VARCHAR(3),
    get_mode_code     VARCHAR(2),
    vol_peri          VARCHAR(100),
    marc_rec_no       VARCHAR(10)  NOT NULL,
    resp_wkr          VARCHAR(10),
    CONSTRAINT pk_indi_acct PRIMARY KEY (prop_no),
    CONSTRAINT fk_indi_acct_re_marc FOREIGN KEY (marc_rec_no) REFERENCES marc(marc_rec_no)
);

CREATE UNIQUE INDEX indi_barcode_idx ON indi_acct(bar_code);

CREATE INDEX indi_acct_marc_idx ON indi_acct(marc_rec_no);

-- Circulation state of a copy. Renaming a copy inserts the new indi_acct row
-- first, moves this row, then deletes the old one, so the key below holds.
CREATE TABLE item (
    prop_no         VARCHAR(20)  NOT NULL,
    call_no         VARCHAR(50),
    location        VARCHAR(10),
    circ_type_code  VARCHAR(2),
    book_lend_flag  CHAR(1)      DEFAULT '0',
    book_stat_code  VARCHAR(2),
    year_circ_times NUMERIC(8)   DEFAULT 0,
    tot_circ_times  NUMERIC(8)   DEFAULT 0,
    CONSTRAINT pk_item PRIMARY KEY (prop_no),
    CONSTRAINT fk_item_re_indi_acct FOREIGN KEY (prop_no) REFERENCES indi_acct(prop_no)
);

-- ---------------------------------------------------------------------------
-- Readers and loans
-- ---------------------------------------------------------------------------

-- cert_id is the reader's ID (certificate) number; card barcodes live in reader_cert.
CREATE TABLE reader (
    cert_id         VARCHAR(30)  NOT NULL,
    redr_name       VARCHAR(50)  NOT NULL,
    redr_sex        CHAR(1),
    redr_type_code  VARCHAR(2)   NOT NULL,
    redr_dept       VARCHAR(50),
    r_dep_id        VARCHAR(10),
    code01          VARCHAR(20),
    lend_grd        VARCHAR(2),
    redr_tele       VARCHAR(30),
    redr_email      VARCHAR(50),
    reg_date        VARCHAR(10),
    valid_date      VARCHAR(10),
    redr_flag       CHAR(1)      DEFAULT '1',
    debt_flag       NUMERIC(10,2) DEFAULT 0,
    year_lend_qty   NUMERIC(8)   DEFAULT 0,
    remark          VARCHAR(200),
    CONSTRAINT pk_reader PRIMARY KEY (cert_id),
    CONSTRAINT fk_reader_re_reader_type FOREIGN KEY (redr_type_code) REFERENCES reader_type(redr_type_code)
);

-- cert_flag "1" marks the card in use; replaced cards keep their rows.
CREATE TABLE reader_cert (
    bar_code        VARCHAR(30)  NOT NULL,
    cert_id         VARCHAR(30)  NOT NULL,
    cert_flag       CHAR(1)      DEFAULT '1',
    oper_date       TIMESTAMP(0),
    oper_wkr        VARCHAR(10),
    remark          VARCHAR(200),
    CONSTRAINT pk_reader_cert PRIMARY KEY (bar_code),
    CONSTRAINT fk_reader_cert_re_reader FOREIGN KEY (cert_id) REFERENCES reader(cert_id)
);

CREATE TABLE lend_lst (
    prop_no         VARCHAR(20)  NOT NULL,
    cert_id         VARCHAR(30)  NOT NULL,
    rule_no_f       VARCHAR(10),
    location        VARCHAR(10),
    lend_date       TIMESTAMP(0),
    norm_ret_date   VARCHAR(10),
    renew_times     NUMERIC(3)   DEFAULT 0,
    lend_wkr        VARCHAR(10),
    CONSTRAINT pk_lend_lst PRIMARY KEY (prop_no),
    CONSTRAINT fk_lend_lst_re_item FOREIGN KEY (prop_no) REFERENCES item(prop_no),
    CONSTRAINT fk_lend_lst_re_reader FOREIGN KEY (cert_id) REFERENCES reader(cert_id)
);

CREATE INDEX lend_lst_cert_idx ON lend_lst(cert_id);

CREATE INDEX lend_lst_rule_idx ON lend_lst(rule_no_f);

-- debt_deal_flag "0" while unsettled.
CREATE TABLE exceed_fine_lst (
    fine_id         ${AUTO_ID},
    cert_id         VARCHAR(30)  NOT NULL,
    prop_no         VARCHAR(20),
    volt_code       VARCHAR(2),
    fine_date       VARCHAR(10),
    exceed_days     NUMERIC(5)   DEFAULT 0,
    fine_amt        NUMERIC(10,2) DEFAULT 0,
    debt_deal_flag  CHAR(1)      DEFAULT '0',
    deal_date       VARCHAR(10),
    wkr_no          VARCHAR(10)
);

CREATE INDEX exceed_fine_lst_cert_idx ON exceed_fine_lst(cert_id);

-- ---------------------------------------------------------------------------
-- Acquisitions (maintained by the acquisitions client)
-- ---------------------------------------------------------------------------

CREATE TABLE asord_cata (
    asord_cata_no   VARCHAR(20)  NOT NULL,
    asord_cata_name VARCHAR(100) NOT NULL,
    provider        VARCHAR(100),
    cata_date       VARCHAR(10),
    remark          VARCHAR(200),
    CONSTRAINT pk_asord_cata PRIMARY KEY (asord_cata_no)
);

CREATE TABLE asord_cata_detl (
    asord_no          VARCHAR(20)  NOT NULL,
    asord_cata_no     VARCHAR(20),
    asord_marc_rec_no VARCHAR(10),
    isbn              VARCHAR(30),
    title             VARCHAR(500),
    price             NUMERIC(10,2),
    money_code        VARCHAR(4),
    CONSTRAINT pk_asord_cata_detl PRIMARY KEY (asord_no)
);

-- "order" is reserved in SQL; the key keeps the name the client looks for.
CREATE TABLE order_lst (
    order_no        VARCHAR(20)  NOT NULL,
    asord_no        VARCHAR(20),
    location        VARCHAR(10),
    order_qty       NUMERIC(5)   DEFAULT 1,
    price           NUMERIC(10,2),
    money_code      VARCHAR(4),
    fund_src_code   VARCHAR(10),
    order_date      VARCHAR(10),
    order_stat      CHAR(1)      DEFAULT '0',
    wkr_no          VARCHAR(10),
    CONSTRAINT pk_order PRIMARY KEY (order_no)
);

CREATE TABLE input_batch (
    batch_no        VARCHAR(20)  NOT NULL,
    batch_name      VARCHAR(100),
    batch_date      VARCHAR(10),
    wkr_no          VARCHAR(10),
    remark          VARCHAR(200),
    CONSTRAINT pk_input_batch PRIMARY KEY (batch_no)
);

CREATE TABLE check_acct (
    chk_batch_no    VARCHAR(20)  NOT NULL,
    chk_date        VARCHAR(10),
    provider        VARCHAR(100),
    wkr_no          VARCHAR(10),
    remark          VARCHAR(200),
    CONSTRAINT pk_check_acct PRIMARY KEY (chk_batch_no)
);

CREATE TABLE location_fund_detl (
    location        VARCHAR(10)  NOT NULL,
    fund_src_code   VARCHAR(10)  NOT NULL,
    fund_year       VARCHAR(4)   NOT NULL,
    fund_amt        NUMERIC(12,2) DEFAULT 0,
    used_amt        NUMERIC(12,2) DEFAULT 0,
    CONSTRAINT pk_location_fund_detl PRIMARY KEY (location, fund_src_code, fund_year)
);
