-- Version 4: print styles of the lists, and the circulation client's own new-book templates.
-- Print styles of the lists, by window (its class name) and name; style_text holds the style as JSON.
CREATE TABLE print_style (
    window_name     VARCHAR(64)  NOT NULL,
    style_name      VARCHAR(40)  NOT NULL,
    style_text      VARCHAR(4000) NOT NULL,
    CONSTRAINT pk_print_style PRIMARY KEY (window_name, style_name)
);

-- The style each operator last chose for a window's list.
CREATE TABLE print_style_used (
    window_name     VARCHAR(64)  NOT NULL,
    wkr_no          VARCHAR(10)  NOT NULL,
    style_name      VARCHAR(40)  NOT NULL,
    CONSTRAINT pk_print_style_used PRIMARY KEY (window_name, wkr_no)
);

INSERT INTO log_type (log_type, log_name, data_name1, data_name2, data_name3) VALUES
('60060', '保存打印样式', '窗口', '样式名称', NULL),
('60061', '删除打印样式', '窗口', '样式名称', NULL);

INSERT INTO stat_type_code (stat_type_code, stat_type_name) VALUES
('N02', '流通新书通报');
