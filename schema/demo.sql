-- Demo data set: a two-campus university library, so that every window has
-- something true to show. Loaded after seed.sql; the loader fills
-- ${DEMO_HASH} and ${COMPUTER_NAME}.

-- ---------------------------------------------------------------------------
-- Library identity
-- ---------------------------------------------------------------------------

UPDATE sys_comm_para SET sys_para_value = '明德大学图书馆' WHERE sys_para_code = '01';

UPDATE sys_comm_para SET sys_para_value = 'http://lib.mingde.edu.cn' WHERE sys_para_code = '02';

UPDATE sys_comm_para SET sys_para_value = '1' WHERE sys_para_code IN ('07', '47', '50');

UPDATE sys_comm_para SET sys_para_value = 'MDU,211010' WHERE sys_para_code = '14';

-- Three uncollected reservations suspend reservations for 7 days.
UPDATE sys_comm_para SET sys_para_value = '3;2;7' WHERE sys_para_code = '33';

-- ---------------------------------------------------------------------------
-- Organisation: campuses, branches, virtual branches, locations
-- ---------------------------------------------------------------------------

UPDATE campus SET campus_name = '本部校区', campus_remark = '文汇路校区，总馆所在地', take_location = 'ZWLT', rele_take_loca = 'ZWLT' WHERE campus_code = '00';

INSERT INTO campus (campus_code, campus_name, campus_remark, take_location, rele_take_loca) VALUES
('01', '南湖校区', '南湖校区图书馆及医学分馆', 'NHLT', 'NHLT');

INSERT INTO branch (branch_id, branch_name, use_flag) VALUES
('00001', '南湖分馆', '1'),
('00002', '医学分馆', '1');

INSERT INTO loca_group (group_id, group_name, use_flag) VALUES
('0001', '本部流通书库', '1'),
('0002', '本部阅览室', '1'),
('0003', '南湖分馆', '1'),
('0004', '医学分馆', '1'),
('0005', '业务部门', '1');

-- The gift-and-exchange store sits in campus "04", which has no campus row.
INSERT INTO location_lst (location, location_name, short_loca_name, location_address, location_tele, branch_id, loca_py, contact, location_dept, lend_location, ret_location, fine_location, location_property, circ_type, group_id, preg_flag, preg_trans_flag, rele_flag, rele_trans_flag, resp_wkr) VALUES
('CFB', '采访部', '采访', '图书馆一楼101', '0571-86001101', '00000', 'CFB', '周敏', '本部校区', 'CFB', 'CFB', 'CFB', '00', '0', '0005', '0', '0', '0', '0', 'ROOT'),
('BMB', '编目部', '编目', '图书馆一楼105', '0571-86001105', '00000', 'BMB', '吴晓红', '本部校区', 'BMB', 'BMB', 'BMB', '00', '0', '0005', '0', '0', '0', '0', 'ROOT'),
('ZWJK', '中文基本书库', '中文基本库', '图书馆负一楼', '0571-86001020', '00000', 'ZWJBSK', '孙建', '本部校区', 'ZWJK', 'ZWJK', 'ZWJK', '00', '0', '0001', '0', '0', '0', '0', 'ROOT'),
('ZWLT', '中文图书流通库', '中文流通', '图书馆二楼中厅', '0571-86001201', '00000', 'ZWTSLTK', '王芳', '本部校区', 'ZWLT', 'ZWLT,WWLT,NHLT', 'ZWLT,WWLT', '00', '0', '0001', '1', '1', '1', '1', 'ROOT'),
('WWLT', '外文图书流通库', '外文流通', '图书馆三楼东', '0571-86001301', '00000', 'WWTSLTK', '高琳', '本部校区', 'WWLT', 'WWLT,ZWLT', 'WWLT,ZWLT', '00', '0', '0001', '1', '0', '1', '1', 'ROOT'),
('ZKYL', '中文期刊阅览室', '中刊阅览', '图书馆四楼东', '0571-86001401', '00000', 'ZWQKYLS', '钱丽', '本部校区', 'ZKYL', 'ZKYL', 'ZKYL', '00', '0', '0002', '0', '0', '0', '0', 'ROOT'),
('WKYL', '外文期刊阅览室', '外刊阅览', '图书馆四楼西', '0571-86001402', '00000', 'WWQKYLS', '钱丽', '本部校区', 'WKYL', 'WKYL', 'WKYL', '00', '0', '0002', '0', '0', '0', '0', 'ROOT'),
('GJYL', '古籍阅览室', '古籍阅览', '图书馆五楼东', '0571-86001501', '00000', 'GJYLS', '黄思远', '本部校区', 'GJYL', 'GJYL', 'GJYL', '00', '0', '0002', '0', '0', '0', '0', 'ROOT'),
('GJSK', '过刊书库', '过刊库', '图书馆负一楼西', '0571-86001021', '00000', 'GKSK', '孙建', '本部校区', 'GJSK', 'GJSK', 'GJSK', '00', '0', '0005', '0', '0', '0', '0', 'ROOT'),
('KJYL', '自然科学图书阅览室', '科技阅览', '图书馆三楼西', '0571-86001302', '00000', 'ZRKXTSYLS', '冯涛', '本部校区', 'KJYL', 'KJYL', 'KJYL', '00', '0', '0002', '0', '0', '0', '0', 'ROOT'),
('SKYL', '社会科学图书阅览室', '社科阅览', '图书馆二楼西', '0571-86001202', '00000', 'SHKXTSYLS', '冯涛', '本部校区', 'SKYL', 'SKYL', 'SKYL', '00', '0', '0002', '0', '0', '0', '0', 'ROOT'),
('GJS', '工具书阅览室', '工具书', '图书馆二楼东', '0571-86001203', '00000', 'GJSYLS', '冯涛', '本部校区', 'GJS', 'GJS', 'GJS', '00', '0', '0002', '0', '0', '0', '0', 'ROOT'),
('DZYL', '电子阅览室', '电子阅览', '图书馆一楼东', '0571-86001110', '00000', 'DZYLS', '郑凯', '本部校区', 'DZYL', 'DZYL', 'DZYL', '00', '0', '0002', '0', '0', '0', '0', 'ROOT'),
('TCS', '地方文献特藏室', '特藏', '图书馆五楼西', '0571-86001502', '00000', 'DFWXTCS', '黄思远', '本部校区', 'TCS', 'TCS', 'TCS', '00', '0', '0005', '0', '0', '0', '0', 'ROOT'),
('ZSJH', '赠送交换书库', '赠送交换', '图书馆一楼108', '0571-86001108', '00000', 'ZSJHSK', '周敏', '赠送交换', 'ZSJH', 'ZSJH', 'ZSJH', '04', '0', '0005', '0', '0', '0', '0', 'ROOT'),
('NHLT', '南湖中文流通库', '南湖流通', '南湖校区图书馆二楼', '0571-86102201', '00001', 'NHZWLTK', '刘洋', '南湖校区', 'NHLT', 'NHLT,ZWLT', 'NHLT', '01', '0', '0003', '1', '1', '1', '1', 'ROOT'),
('NHYL', '南湖综合阅览室', '南湖阅览', '南湖校区图书馆三楼', '0571-86102301', '00001', 'NHZHYLS', '刘洋', '南湖校区', 'NHYL', 'NHYL', 'NHYL', '01', '0', '0003', '0', '0', '0', '0', 'ROOT'),
('NHQK', '南湖期刊阅览室', '南湖期刊', '南湖校区图书馆四楼', '0571-86102401', '00001', 'NHQKYLS', '刘洋', '南湖校区', 'NHQK', 'NHQK', 'NHQK', '01', '0', '0003', '0', '0', '0', '0', 'ROOT'),
('YXLT', '医学图书流通库', '医学流通', '医学院图书馆二楼', '0571-86103201', '00002', 'YXTSLTK', '马蕾', '南湖校区', 'YXLT', 'YXLT,NHLT', 'YXLT', '01', '0', '0004', '1', '0', '0', '1', 'ROOT'),
('YXQK', '医学期刊阅览室', '医学期刊', '医学院图书馆三楼', '0571-86103301', '00002', 'YXQKYLS', '马蕾', '南湖校区', 'YXQK', 'YXQK', 'YXQK', '01', '0', '0004', '0', '0', '0', '0', 'ROOT');

-- Per business (0 acquisition .. 5 OPAC) the locations its lists offer, in order.
INSERT INTO location_sort (location, oper_type, sequence) VALUES
('CFB', '0', '000'),
('ZWJK', '0', '001'),
('ZWLT', '0', '002'),
('WWLT', '0', '003'),
('ZKYL', '0', '004'),
('WKYL', '0', '005'),
('NHLT', '0', '006'),
('YXLT', '0', '007'),
('ZSJH', '0', '008'),
('BMB', '1', '000'),
('ZWJK', '1', '001'),
('ZWLT', '1', '002'),
('WWLT', '1', '003'),
('GJYL', '1', '004'),
('TCS', '1', '005'),
('NHLT', '1', '006'),
('YXLT', '1', '007'),
('ZWJK', '2', '000'),
('ZWLT', '2', '001'),
('WWLT', '2', '002'),
('KJYL', '2', '003'),
('SKYL', '2', '004'),
('GJS', '2', '005'),
('GJYL', '2', '006'),
('GJSK', '2', '007'),
('TCS', '2', '008'),
('ZSJH', '2', '009'),
('NHLT', '2', '010'),
('NHYL', '2', '011'),
('YXLT', '2', '012'),
('ZWLT', '3', '000'),
('WWLT', '3', '001'),
('KJYL', '3', '002'),
('SKYL', '3', '003'),
('GJS', '3', '004'),
('ZKYL', '3', '005'),
('WKYL', '3', '006'),
('DZYL', '3', '007'),
('NHLT', '3', '008'),
('NHYL', '3', '009'),
('NHQK', '3', '010'),
('YXLT', '3', '011'),
('YXQK', '3', '012'),
('ZKYL', '4', '000'),
('WKYL', '4', '001'),
('GJSK', '4', '002'),
('NHQK', '4', '003'),
('YXQK', '4', '004'),
('ZWLT', '5', '000'),
('WWLT', '5', '001'),
('ZWJK', '5', '002'),
('KJYL', '5', '003'),
('SKYL', '5', '004'),
('GJS', '5', '005'),
('ZKYL', '5', '006'),
('WKYL', '5', '007'),
('GJYL', '5', '008'),
('TCS', '5', '009'),
('NHLT', '5', '010'),
('NHYL', '5', '011'),
('NHQK', '5', '012'),
('YXLT', '5', '013'),
('YXQK', '5', '014');

-- Workstations; the first is the machine the demo was installed on.
INSERT INTO loca_comp_lst (comp_name, comp_ip, location) VALUES
('${COMPUTER_NAME}', '127.0.0.1', 'BMB'),
('CF-01', '10.1.2.11', 'CFB'),
('BM-01', '10.1.2.21', 'BMB'),
('LT-ZW01', '10.1.3.11', 'ZWLT'),
('LT-ZW02', '10.1.3.12', 'ZWLT'),
('LT-WW01', '10.1.3.21', 'WWLT'),
('YL-QK01', '10.1.4.11', 'ZKYL'),
('NH-LT01', '10.2.1.11', 'NHLT'),
('YX-LT01', '10.3.1.11', 'YXLT');

-- ---------------------------------------------------------------------------
-- Operators, rights, workstations and locations
-- ---------------------------------------------------------------------------

INSERT INTO lib_worker (wkr_no, password, wkr_idcard, wkr_name, wkr_sex, wkr_dept, wkr_title, wkr_post, wkr_addr, wkr_tele, wkr_postcode, wkr_email, code1, code2, wkr_flag, wkr_remark, lib_code, reg_date, upt_date, cata_level) VALUES
('0001', '${DEMO_HASH}', '330106198204120027', '张静', 'F', '系统组', '副研究馆员', '系统管理员', '杭州市西湖区文三路88号', '13805710001', '310012', 'zhangjing@lib.mingde.edu.cn', '6', '1', '1', '负责系统维护及用户管理', '0001', '2024-08-26', '2025-09-01', 9),
('0002', '${DEMO_HASH}', '330102198807153011', '李明', 'M', '采编组', '馆员', '编目员', '杭州市拱墅区湖墅南路12号', '13805710002', '310005', 'liming@lib.mingde.edu.cn', '12', '0', '1', '中文图书采访及编目', '0001', '2024-08-26', '2025-09-01', 5),
('0003', '${DEMO_HASH}', '330104199003222048', '王芳', 'F', '流通组', '馆员', '流通组长', '杭州市上城区解放路56号', '13805710003', '310009', 'wangfang@lib.mingde.edu.cn', '4', '0', '1', '本部流通服务', '0001', '2024-08-26', '2025-09-01', 1),
('0004', '${DEMO_HASH}', '330105198511086030', '赵强', 'M', '典藏组', '助理馆员', '典藏员', '杭州市滨江区江南大道9号', '13805710004', '310051', 'zhaoqiang@lib.mingde.edu.cn', '35', '0', '1', '典藏及期刊管理', '0001', '2024-08-26', '2025-09-01', 2),
('0005', '${DEMO_HASH}', '330106199206301523', '陈丽', 'F', '流通组', '助理馆员', '流通员', '杭州市西湖区天目山路3号', '13805710005', '310013', 'chenli@lib.mingde.edu.cn', '4', '0', '0', '已调离，账号停用', '0001', '2024-08-26', '2025-09-01', 1),
('0006', '${DEMO_HASH}', '330108198912013518', '刘洋', 'M', '南湖分馆', '馆员', '分馆负责人', '杭州市萧山区南湖路1号', '13805710006', '311200', 'liuyang@lib.mingde.edu.cn', '34', '0', '1', '南湖分馆典藏及流通', '0001', '2024-08-26', '2025-09-01', 1);

-- A system user holds every module, workstation and location.
INSERT INTO user_auth_lst (modu_code, wkr_no)
SELECT modu_code, '0001' FROM modu_attr_lst;

INSERT INTO user_auth_lst (modu_code, wkr_no)
SELECT modu_code, '0002' FROM modu_attr_lst WHERE modu_code LIKE '1%' OR modu_code LIKE '2%' OR modu_code IN ('6000', '6003', '6004', '6005', '6006', '7001', '7002');

INSERT INTO user_auth_lst (modu_code, wkr_no)
SELECT modu_code, '0003' FROM modu_attr_lst WHERE modu_code LIKE '4%' OR modu_code IN ('6000', '6001', '7004', '7005');

INSERT INTO user_auth_lst (modu_code, wkr_no)
SELECT modu_code, '0004' FROM modu_attr_lst WHERE modu_code LIKE '3%' OR modu_code LIKE '5%' OR modu_code = '7003';

INSERT INTO user_auth_lst (modu_code, wkr_no)
SELECT modu_code, '0005' FROM modu_attr_lst WHERE modu_code IN ('4000', '4001', '4002', '4003', '4008');

INSERT INTO user_auth_lst (modu_code, wkr_no)
SELECT modu_code, '0006' FROM modu_attr_lst WHERE modu_code LIKE '3%' OR modu_code LIKE '4%' OR modu_code = '6000';

INSERT INTO user_comp_lst (wkr_no, comp_name)
SELECT 'ROOT', comp_name FROM loca_comp_lst;

INSERT INTO user_comp_lst (wkr_no, comp_name)
SELECT '0001', comp_name FROM loca_comp_lst;

INSERT INTO user_comp_lst (wkr_no, comp_name) VALUES
('0002', '${COMPUTER_NAME}'),
('0002', 'CF-01'),
('0002', 'BM-01'),
('0003', '${COMPUTER_NAME}'),
('0003', 'LT-ZW01'),
('0003', 'LT-ZW02'),
('0003', 'LT-WW01'),
('0004', '${COMPUTER_NAME}'),
('0004', 'BM-01'),
('0004', 'YL-QK01'),
('0005', 'LT-ZW01'),
('0006', '${COMPUTER_NAME}'),
('0006', 'NH-LT01'),
('0006', 'YX-LT01');

INSERT INTO user_location (wkr_no, location)
SELECT 'ROOT', location FROM location_lst;

INSERT INTO user_location (wkr_no, location)
SELECT '0001', location FROM location_lst;

INSERT INTO user_location (wkr_no, location) VALUES
('0002', 'CFB'),
('0002', 'BMB'),
('0002', 'ZWJK'),
('0002', 'ZSJH'),
('0003', 'ZWLT'),
('0003', 'WWLT'),
('0003', 'KJYL'),
('0003', 'SKYL'),
('0003', 'GJS'),
('0003', 'DZYL'),
('0004', 'ZWJK'),
('0004', 'GJSK'),
('0004', 'ZKYL'),
('0004', 'WKYL'),
('0004', 'TCS'),
('0004', 'GJYL'),
('0005', 'ZWLT'),
('0006', 'NHLT'),
('0006', 'NHYL'),
('0006', 'NHQK'),
('0006', 'YXLT'),
('0006', 'YXQK');

-- ---------------------------------------------------------------------------
-- General code tables
-- ---------------------------------------------------------------------------

INSERT INTO doc_type_code (doc_type_code, doc_type_name, code_use_flag, doc_type_prop, doc_type_sort) VALUES
('01', '中文图书', '1', 'M', '001'),
('02', '西文图书', '1', 'M', '002'),
('03', '中文期刊', '1', 'S', '003'),
('04', '西文期刊', '1', 'S', '004'),
('05', '古籍', '1', 'M', '005'),
('06', '学位论文', '1', 'M', '006'),
('07', '视听资料', '1', 'O', '007'),
('08', '电子图书', '0', 'M', '008');

INSERT INTO classifica_code (cls_id, cls_name, marc_field, remark, code_use_flag) VALUES
('01', '中图法', '690a', '中国图书馆分类法（第五版）', '1'),
('02', '科图法', '692a', '中国科学院图书馆图书分类法，2000年前入藏的图书使用', '1'),
('03', '人大法', '694a', '中国人民大学图书馆图书分类法，已停用', '0'),
('04', '杜威法', '082a', '杜威十进分类法，西文图书使用', '1'),
('05', 'LC分类法', '050a', '美国国会图书馆分类法', '1');

INSERT INTO carrier_code (carrier_code, carrier_name, code_use_flag) VALUES
('001', '印刷本', '1'),
('002', '缩微平片', '1'),
('003', '光盘', '1'),
('004', '录音带', '0'),
('005', '录像带', '0'),
('006', '网络资源', '1');

INSERT INTO country_code (country_code, country_name, code_use_flag) VALUES
('CN', '中国', '1'),
('HK', '中国香港', '1'),
('MO', '中国澳门', '1'),
('TW', '中国台湾', '1'),
('US', '美国', '1'),
('GB', '英国', '1'),
('JP', '日本', '1'),
('DE', '德国', '1'),
('FR', '法国', '1'),
('RU', '俄罗斯', '1'),
('KR', '韩国', '1'),
('CA', '加拿大', '1'),
('AU', '澳大利亚', '1'),
('SG', '新加坡', '1');

INSERT INTO language_code (lang_code, lang_name, code_use_flag) VALUES
('CHI', '汉语', '1'),
('ENG', '英语', '1'),
('JPN', '日语', '1'),
('RUS', '俄语', '1'),
('GER', '德语', '1'),
('FRE', '法语', '1'),
('KOR', '朝鲜语', '1'),
('SPA', '西班牙语', '0');

INSERT INTO money_type (money_code, money_name, exchange_rate, currency_symbol, code_use_flag) VALUES
('0001', '人民币', 1.0, '¥', '1'),
('0002', '美元', 7.1, '$', '1'),
('0003', '欧元', 7.75, '€', '1'),
('0004', '英镑', 9.05, '£', '1'),
('0005', '日元', 0.048, 'JP¥', '1'),
('0006', '港币', 0.91, 'HK$', '1');

INSERT INTO cls_group (grp_code, grp_name) VALUES
('01', '中文图书'),
('02', '外文图书'),
('03', '古籍');

INSERT INTO source_code (source_code, source_name, full_link, code_use_flag) VALUES
('01', '新华书店', 'http://www.xinhuabookstore.example', '1'),
('02', '出版社直供', NULL, '1'),
('03', '图书进出口公司', 'http://www.cnpiec.example', '1'),
('04', '校友捐赠', NULL, '1'),
('05', '馆际交换', NULL, '1');

INSERT INTO get_mode_code (get_mode_code, get_mode_name, code_use_flag) VALUES
('01', '购买', '1'),
('02', '赠送', '1'),
('03', '交换', '1'),
('04', '呈缴', '1'),
('05', '自制', '0');

-- ---------------------------------------------------------------------------
-- Circulation codes
-- ---------------------------------------------------------------------------

INSERT INTO lend_grd (lend_grd, remark, code_use_flag) VALUES
('01', '一级：普通读者', '1'),
('02', '二级：研究生', '1'),
('03', '三级：教职工', '1');

INSERT INTO violate_code (volt_code, volt_name, df_type, df_value, remark, code_use_flag) VALUES
('01', '污损图书', '2', 5.0, '按污损程度酌情罚款', '1'),
('02', '撕页缺页', '2', 20.0, NULL, '1'),
('03', '未办手续携书出馆', '1', 30, '停借30天', '1'),
('04', '阅览室违规占座', '1', 7, NULL, '0');

INSERT INTO circ_type_code (circ_type_code, circ_type_name, remark, code_use_flag) VALUES
('01', '计算机', '计算机类图书', '1'),
('02', '小说', '中国及外国小说', '1'),
('03', '语言', '语言文字类图书', '1'),
('04', '外文图书', '西文原版图书', '1'),
('05', '教学参考书', '课程指定参考书，短期借阅', '1');

-- Class numbers mapped to circulation types: prefixes for 中图法, numeric ranges for 科图法 and 杜威法.
INSERT INTO circ_type_sort (cls_id, circ_type_code, class) VALUES
('01', '01', 'TP'),
('01', '02', 'I24,I25,I712,I313'),
('01', '03', 'H'),
('02', '01', '73'),
('02', '03', '41'),
('02', '02', '42.5-42.9'),
('04', '04', '000-999'),
('05', '04', 'Z');

INSERT INTO department (dep_id, dep_name, dep_py, use_flag) VALUES
('01', '计算机科学与技术学院', 'JSJXY', '1'),
('02', '文学院', 'WXY', '1'),
('03', '经济管理学院', 'JJGLXY', '1'),
('04', '医学院', 'YXY', '1'),
('05', '外国语学院', 'WGYXY', '1'),
('06', '法学院', 'FXY', '1'),
('07', '理学院', 'LXY', '1'),
('08', '图书馆', 'TSG', '1');

INSERT INTO limit_type (limit_type_code, limit_type_name, remark, limit_use_flag) VALUES
('01', '毕业离校', '办理离校手续后停止借阅', '1'),
('02', '欠款停借', '欠款超过读者类型限额', '1');

INSERT INTO reader_credit_type (credit_code, credit_name, credit_type, credit_num, remark, credit_flag) VALUES
('81', '参加读书月活动', '1', 10, '本馆自定义', '1'),
('82', '担任志愿者', '1', 20, '每学期', '1'),
('85', '阅览室大声喧哗', '0', -5, '本馆自定义', '1');

-- ---------------------------------------------------------------------------
-- Reader types, circulation rules and their combinations
-- ---------------------------------------------------------------------------

INSERT INTO reader_type (redr_type_code, redr_type_name, max_lend_qty, max_debt_amt, max_preg_qty, max_preg_days, remark, code_use_flag, chk_validity_period, redr_attr_1, redr_attr_2, deposit_base, deposit_ratio, union_circ_flag, max_rele_qty, max_rele_days, max_credit, curriculum_flag, reg_date, upt_date, resp_wkr) VALUES
('01', '本科生', 10, 20.0, 3, 7, '全日制本科生', '1', '1', '0', '1', 0.0, 0.0, '0', 2, 5, 20, '0', '2024-08-26', '2025-09-01', '0001'),
('02', '硕士研究生', 20, 30.0, 5, 7, '全日制硕士研究生', '1', '1', '0', '1', 0.0, 0.0, '0', 3, 5, 20, '0', '2024-08-26', '2025-09-01', '0001'),
('03', '博士研究生', 30, 50.0, 5, 10, '全日制博士研究生', '1', '1', '1', '1', 0.0, 0.0, '0', 5, 7, 30, '0', '2024-08-26', '2025-09-01', '0001'),
('04', '教师', 40, 100.0, 10, 10, '在职教师', '1', '1', '1', '1', 0.0, 0.0, '1', 10, 7, 30, '1', '2024-08-26', '2025-09-01', '0001'),
('05', '职工', 15, 50.0, 5, 7, '在职教辅及行政人员', '1', '1', '0', '1', 0.0, 0.0, '0', 3, 5, 20, '0', '2024-08-26', '2025-09-01', '0001'),
('06', '校外读者', 5, 10.0, 0, 0, '交纳押金的社会读者', '1', '1', '0', '0', 200.0, 1.5, '0', 0, 0, 0, '0', '2024-08-26', '2025-09-01', '0001'),
('07', '访问学者', 10, 20.0, 3, 7, '暂停办理', '0', '1', '0', '0', 0.0, 0.0, '0', 0, 0, 0, '0', '2024-08-26', '2025-09-01', '0001');

INSERT INTO circ_rule (rule_no, rule_name, time_unit, norm_term, limt_lend_qty, max_lend_qty, perg_ysno, renew_ysno, max_renew_times, renew_bef_exp_days, fst_renew_days, add_renew_days, preg_keep_days, min_use_days, use_bef_exp_days, use_aft_asback_days, max_excd_times, fst_notice, snd_notice, thd_notice, unfine_ext_days, fst_fine_days, fst_fine_price, other_fine_price, tech_fee, serv_fee, fst_notice_no, snd_notice_no, thd_notice_no, preg_notice_no, keep_book_qty, renew_calc_flag, rule_flag, reg_day, upt_day, resp_wkr, rele_keep_days, rele_flag, code_use_flag) VALUES
('0000000001', '本科生中文图书', 'D', 30, 10, 10, '1', '1', 1, 7, 30, 15, 7, 0, 3, 7, 5, 3, 10, 30, 3, 30, 0.1, 0.2, 5.0, 10.0, '01', '02', '03', '04', 1, '0', '1', '2024-08-26', '2025-09-01', '0001', 5, '1', '1'),
('0000000002', '研究生中文图书', 'D', 60, 20, 20, '1', '1', 2, 7, 30, 15, 7, 0, 3, 7, 5, 3, 10, 30, 3, 30, 0.1, 0.2, 5.0, 10.0, '01', '02', '03', '04', 1, '0', '1', '2024-08-26', '2025-09-01', '0001', 5, '1', '1'),
('0000000003', '教职工图书', 'D', 90, 40, 40, '1', '1', 2, 10, 60, 30, 10, 0, 5, 7, 10, 5, 15, 30, 5, 30, 0.1, 0.2, 5.0, 10.0, '01', '02', '03', '04', 1, '1', '1', '2024-08-26', '2025-09-01', '0001', 7, '1', '1'),
('0000000004', '外文原版图书', 'D', 30, 5, 5, '1', '1', 1, 5, 15, 15, 5, 0, 3, 5, 3, 3, 10, 20, 0, 30, 0.5, 1.0, 10.0, 20.0, '01', '02', '03', '04', 1, '0', '1', '2024-08-26', '2025-09-01', '0001', 5, '0', '1'),
('0000000005', '工具书馆内借阅', 'H', 4, 2, 2, '0', '0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1.0, 1.0, 5.0, 10.0, '01', '02', '03', '04', 0, '0', '1', '2024-08-26', '2025-09-01', '0001', 0, '0', '1'),
('0000000006', '教学参考书短期借阅', 'D', 7, 2, 2, '1', '1', 1, 2, 7, 7, 3, 0, 1, 3, 3, 1, 3, 7, 1, 7, 0.5, 1.0, 5.0, 10.0, '01', '02', '03', '04', 2, '1', '1', '2024-08-26', '2025-09-01', '0001', 3, '0', '1'),
('0000000007', '旧版本科生规则', 'D', 45, 8, 8, '1', '1', 1, 7, 30, 15, 7, 0, 3, 7, 5, 3, 10, 30, 3, 30, 0.1, 0.2, 5.0, 10.0, '01', '02', '03', '04', 1, '0', '0', '2024-08-26', '2025-09-01', '0001', 5, '0', '1');

-- When several combinations match a loan the lowest row (highest no) wins.
INSERT INTO rule_comp (no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c, r_dep_id, remark) VALUES
('00001', '0000000001', '*', '*', '01,06', '*', '本科生及校外读者的默认规则'),
('00002', '0000000002', '*', '*', '02,03', '*', '研究生默认规则'),
('00003', '0000000003', '*', '*', '04,05', '*', '教职工默认规则'),
('00004', '0000000004', 'WWLT', '04', '*', '*', '外文原版书统一规则'),
('00005', '0000000006', 'ZWLT,NHLT', '05', '*', '*', '教学参考书'),
('00006', '0000000005', 'GJS', '*', '*', NULL, '工具书只在馆内短期借阅');

INSERT INTO group_rule_comp (r_group_id, redr_type_code_r, circ_type_code_r, max_lend_qty) VALUES
('0001', '01,06', '*', 8),
('0001', '02,03', '*', 15),
('0003', '*', '01,02', 5),
('0004', '*', '*', 10);

-- ---------------------------------------------------------------------------
-- Opening calendar
-- ---------------------------------------------------------------------------

-- Weekends without evening hours; the medical library is closed on Sundays.
INSERT INTO open_time (location, week, morn_open_time, morn_close_time, aftn_open_time, aftn_close_time, even_open_time, even_close_time) VALUES
('ZWLT', 'MON', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('ZWLT', 'TUE', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('ZWLT', 'WED', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('ZWLT', 'THU', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('ZWLT', 'FRI', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('ZWLT', 'SAT', '08:30', '12:00', '13:30', '17:30', '00:00', '00:00'),
('ZWLT', 'SUN', '08:30', '12:00', '13:30', '17:30', '00:00', '00:00'),
('WWLT', 'MON', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('WWLT', 'TUE', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('WWLT', 'WED', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('WWLT', 'THU', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('WWLT', 'FRI', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('WWLT', 'SAT', '08:30', '12:00', '13:30', '17:30', '00:00', '00:00'),
('WWLT', 'SUN', '08:30', '12:00', '13:30', '17:30', '00:00', '00:00'),
('NHLT', 'MON', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('NHLT', 'TUE', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('NHLT', 'WED', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('NHLT', 'THU', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('NHLT', 'FRI', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('NHLT', 'SAT', '08:30', '12:00', '13:30', '17:30', '00:00', '00:00'),
('NHLT', 'SUN', '08:30', '12:00', '13:30', '17:30', '00:00', '00:00'),
('YXLT', 'MON', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('YXLT', 'TUE', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('YXLT', 'WED', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('YXLT', 'THU', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('YXLT', 'FRI', '08:00', '12:00', '12:00', '18:00', '18:00', '22:00'),
('YXLT', 'SAT', '08:30', '12:00', '13:30', '17:30', '00:00', '00:00'),
('YXLT', 'SUN', '00:00', '00:00', '00:00', '00:00', '00:00', '00:00');

INSERT INTO close_day (location, close_bgn_day, close_end_day, ext_days, remark) VALUES
('ZWLT', '2025-10-01', '2025-10-07', 1, '国庆节闭馆'),
('WWLT', '2025-10-01', '2025-10-07', 1, '国庆节闭馆'),
('YXLT', '2025-10-01', '2025-10-07', 1, '国庆节闭馆'),
('ZWLT', '2026-01-24', '2026-02-22', 3, '寒假闭馆'),
('WWLT', '2026-01-24', '2026-02-22', 3, '寒假闭馆'),
('NHLT', '2026-01-24', '2026-02-22', 3, '寒假闭馆'),
('YXLT', '2026-01-31', '2026-02-15', 2, '寒假闭馆');

-- ---------------------------------------------------------------------------
-- MARC index definitions
-- ---------------------------------------------------------------------------

-- use_type: "0" abbreviated-index setting (group "02" holds the mode, other
-- rows name the CNMARC groups that get abbreviated keys), "1" bibliographic,
-- "2" authority and "3" acquisition-order records.
INSERT INTO marc_idx_para (marc_type_id, use_type, marc_idx_grp, marc_idx_grp_name, stopword_flag, marc_field) VALUES
('0', '0', '02', '特色索引', '0', 'A'),
('0', '0', '01', '题名', '0', '200a'),
('0', '0', '03', '责任者', '0', '701a,702a'),
('1', '0', '02', '特色索引', '0', '4'),
('0', '1', '01', '题名', '1', '200a,200a+200e,510a,512a,517a,540a'),
('0', '1', '03', '责任者', '0', '200f,200g,701a,702a,711a,712a'),
('0', '1', '04', '主题词', '0', '606a,600a,601a,607a,610a'),
('0', '1', '05', '分类号', '0', '690a,692a,694a'),
('0', '1', '06', 'ISBN', '0', '010a'),
('0', '1', '07', 'ISSN', '0', '011a'),
('0', '1', '08', '出版者', '1', '210c'),
('0', '1', '09', '丛编', '1', '225a,410a'),
('0', '1', '10', '统一书刊号', '0', '091a'),
('0', '1', '11', '索书号', '0', '905d'),
('1', '1', '01', '题名', '1', '245a,246a,130a,240a,740a'),
('1', '1', '03', '责任者', '0', '100a,110a,111a,700a,710a,711a'),
('1', '1', '04', '主题词', '1', '650a,600a,610a,651a,653a'),
('1', '1', '05', '分类号', '0', '050a,082a'),
('1', '1', '06', 'ISBN', '0', '020a'),
('1', '1', '07', 'ISSN', '0', '022a'),
('1', '1', '08', '出版者', '1', '260b,264b'),
('1', '1', '09', '丛编', '1', '490a,830a'),
('1', '1', '10', '出版年', '0', '260c'),
('1', '1', '11', '索书号', '0', '090a'),
('0', '2', '01', '规范标目', '0', '200a,210a,215a,250a'),
('0', '2', '03', '单纯参见', '0', '400a,410a,415a,450a'),
('0', '2', '04', '相关参见', '0', '500a,510a,515a,550a'),
('1', '2', '01', '规范标目', '0', '100a,110a,111a,150a,151a'),
('1', '2', '03', '单纯参见', '0', '400a,410a,411a,450a,451a'),
('1', '2', '04', '相关参见', '0', '500a,510a,511a,550a,551a'),
('0', '3', '01', '题名', '1', '200a'),
('0', '3', '03', '责任者', '0', '200f'),
('0', '3', '06', 'ISBN', '0', '010a'),
('0', '3', '08', '出版者', '1', '210c'),
('1', '3', '01', '题名', '1', '245a'),
('1', '3', '03', '责任者', '0', '100a'),
('1', '3', '06', 'ISBN', '0', '020a'),
('1', '3', '08', '出版者', '1', '260b');

-- List columns: kinds 0/1 CNMARC/USMARC bibliographic, 2/3 their authority records.
INSERT INTO title_field (marc_type_id, serial, marc_field) VALUES
('0', 1, '200a'),
('0', 2, '200f'),
('0', 3, '210c'),
('0', 4, '210d'),
('0', 5, '010a'),
('0', 6, '905d'),
('1', 1, '245a'),
('1', 2, '100a'),
('1', 3, '260b'),
('1', 4, '260c'),
('1', 5, '020a'),
('1', 6, '090a'),
('2', 1, '200a'),
('2', 2, '200f'),
('2', 3, '400a'),
('3', 1, '100a'),
('3', 2, '110a'),
('3', 3, '150a'),
('3', 4, '400a');

INSERT INTO opac_marc_idx_para (marc_type_id, marc_idx_grp, marc_idx_grp_name, marc_field) VALUES
('C', '01', '题名', '200a,200e,510a,517a'),
('C', '02', '责任者', '200f,200g,701a,702a'),
('C', '03', '主题', '606a,610a'),
('C', '04', '提要', '330a'),
('C', '05', '出版者', '210c'),
('U', '01', '题名', '245a,245b,246a'),
('U', '02', '责任者', '100a,700a,710a'),
('U', '03', '主题', '650a,653a'),
('U', '04', '提要', '520a'),
('U', '05', '出版者', '260b');

-- Type 0 Chinese, type 1 Western stop words.
INSERT INTO stopword (stopword_cont, stopword_type) VALUES
('的', '0'),
('之', '0'),
('与', '0'),
('及', '0'),
('a', '1'),
('an', '1'),
('the', '1'),
('of', '1'),
('and', '1');

-- ---------------------------------------------------------------------------
-- Publishers, pinyin words, new-book notice and statistics templates
-- ---------------------------------------------------------------------------

INSERT INTO press (press_code, press_name, press_address, press_postcode, press_tele, press_fax, press_ftp, url, press_email, cont_address, reg_date, country_code, area_code, remark) VALUES
('7-02', '人民文学出版社', '北京', '100705', '010-65252814', NULL, NULL, 'http://www.rw-cn.com', NULL, '北京市朝内大街166号', '2024-09-02', 'CN', '110000', NULL),
('7-04', '高等教育出版社', '北京', '100120', '010-58581118', NULL, NULL, 'http://www.hep.com.cn', NULL, '北京市西城区德外大街4号', '2024-09-02', 'CN', '110000', NULL),
('7-100', '商务印书馆', '北京', '100710', '010-65219315', NULL, NULL, 'http://www.cp.com.cn', NULL, '北京市王府井大街36号', '2024-09-02', 'CN', '110000', NULL),
('7-101', '中华书局', '北京', '100073', '010-63458226', NULL, NULL, 'http://www.zhbc.com.cn', NULL, '北京市丰台区太平桥西里38号', '2024-09-02', 'CN', '110000', NULL),
('7-111', '机械工业出版社', '北京', '100037', '010-88379833', NULL, NULL, 'http://www.cmpbook.com', NULL, '北京市西城区百万庄大街22号', '2024-09-02', 'CN', '110000', NULL),
('7-115', '人民邮电出版社', '北京', '100164', '010-81055256', NULL, NULL, 'http://www.ptpress.com.cn', NULL, '北京市丰台区成寿寺路11号', '2024-09-02', 'CN', '110000', NULL),
('7-301', '北京大学出版社', '北京', '100871', '010-62752015', NULL, NULL, 'http://www.pup.cn', NULL, '北京市海淀区成府路205号', '2024-09-02', 'CN', '110000', NULL),
('7-302', '清华大学出版社', '北京', '100084', '010-62770175', NULL, NULL, 'http://www.tup.com.cn', NULL, '北京市海淀区清华园学研大厦A座', '2024-09-02', 'CN', '110000', NULL),
('7-308', '浙江大学出版社', '杭州', '310007', '0571-88925592', NULL, NULL, 'http://www.zjupress.com', NULL, '杭州市天目山路148号', '2024-09-02', 'CN', '330000', '本省出版社'),
('7-5327', '上海译文出版社', '上海', '201101', '021-53594508', NULL, NULL, NULL, NULL, '上海市闵行区号景路159弄', '2024-09-02', 'CN', '310000', NULL),
('7-80', '中国社会科学出版社', '北京', '100720', '010-84083685', NULL, NULL, 'http://www.csspw.com.cn', NULL, '北京市西城区鼓楼西大街甲158号', '2024-09-02', 'CN', '110000', '与其他出版社共用前缀'),
('7-80', '群众出版社', '北京', '100078', '010-83903249', NULL, NULL, NULL, NULL, '北京市丰台区方庄芳星园三区15号楼', '2024-09-02', 'CN', '110000', '与其他出版社共用前缀'),
('978-1-94', 'Northfield Press', 'New York', '10001', NULL, NULL, NULL, NULL, NULL, NULL, '2024-09-15', 'US', NULL, NULL);

-- Words whose characters read differently in other words (重, 行, 乐) need an entry of their own.
INSERT INTO word_lst (id, zw, py) VALUES
('1', '图书馆', 'tu shu guan'),
('2', '图书', 'tu shu'),
('3', '数据库', 'shu ju ku'),
('4', '数据', 'shu ju'),
('5', '程序设计', 'cheng xu she ji'),
('6', '计算机', 'ji suan ji'),
('7', '长篇小说', 'chang pian xiao shuo'),
('8', '小说', 'xiao shuo'),
('9', '长河', 'chang he'),
('10', '落日', 'luo ri'),
('11', '现代汉语', 'xian dai han yu'),
('12', '词典', 'ci dian'),
('13', '藏书', 'cang shu'),
('14', '史话', 'shi hua'),
('15', '中国', 'zhong guo'),
('16', '古代', 'gu dai'),
('17', '重庆', 'chong qing'),
('18', '银行', 'yin hang'),
('19', '行为', 'xing wei'),
('20', '音乐', 'yin yue'),
('21', '快乐', 'kuai le'),
('22', '行长', 'hang zhang'),
('23', '长大', 'zhang da'),
('24', '重要', 'zhong yao'),
('25', '重新', 'chong xin'),
('26', '图书馆学', 'tu shu guan xue');

INSERT INTO stat_type_code (stat_type_code, stat_type_name) VALUES
('T01', '馆藏分类统计');

INSERT INTO stat_type_detl (stat_type_code, sub_stat_code, sub_stat_name, code_use_flag) VALUES
('N01', '01', '计算机与信息技术', '1'),
('N01', '02', '文学艺术', '1'),
('N01', '03', '语言文字', '1'),
('N01', '04', '经济管理', '1'),
('N02', '01', '新到文学读物', '1'),
('N02', '02', '新到计算机图书', '1');

INSERT INTO stat_cls_comp (stat_type_code, sub_stat_code, cls_id, comp_cls) VALUES
('N01', '01', '01', 'TP'),
('N01', '01', '04', '004-006'),
('N01', '02', '01', 'I,J'),
('N01', '03', '01', 'H'),
('N01', '04', '01', 'F'),
('N01', '04', '02', '90-91'),
('N02', '01', '01', 'I2,I3'),
('N02', '02', '01', 'TP3');

INSERT INTO stat_template (template_no, template_name, cls_id, serial, sub_name, comp_cls) VALUES
('0001', '中图法基本大类', '01', '001', '马列主义、毛泽东思想、邓小平理论', 'A'),
('0001', '中图法基本大类', '01', '002', '哲学、宗教', 'B'),
('0001', '中图法基本大类', '01', '003', '社会科学总论', 'C'),
('0001', '中图法基本大类', '01', '004', '经济', 'F'),
('0001', '中图法基本大类', '01', '005', '文化、科学、教育、体育', 'G'),
('0001', '中图法基本大类', '01', '006', '语言、文字', 'H'),
('0001', '中图法基本大类', '01', '007', '文学', 'I'),
('0001', '中图法基本大类', '01', '008', '工业技术', 'T'),
('0002', '杜威法主类', '04', '001', '总类', '000-099'),
('0002', '杜威法主类', '04', '002', '语言', '400-499');

-- ---------------------------------------------------------------------------
-- Catalogue: MARC records, call numbers, copies
-- ---------------------------------------------------------------------------

-- Records are stored as ISO 2709 text (field separator 0x1E, subfield
-- delimiter 0x1F, record end 0x1D); each fits in the first data column.

INSERT INTO marc (marc_rec_no, marc_type, doc_type_code, lang_code, country_code, marc_use_flag, cata_oper, cata_date, create_oper, create_date, opac_flag, catalog_level, m_call_no, m_title, m_author, m_publisher, m_pub_year, m_isbn, m_classno) VALUES
('0000000001', 'C', '01', 'CHI', 'CN', '1', '0002', '2024-09-10', '0002', '2024-09-10', '1', '1', 'TP311.13/12', '数据库系统原理', '周文涛, 林慧', '清华大学出版社', '2019', '978-7-302-52316-1', 'TP311.13'),
('0000000002', 'C', '01', 'CHI', 'CN', '1', '0002', '2024-09-10', '0002', '2024-09-10', '1', '1', 'TP312/7', 'C语言程序设计教程', '刘志强', '高等教育出版社', '2020', '978-7-04-053817-5', 'TP312'),
('0000000003', 'C', '01', 'CHI', 'CN', '1', '0002', '2024-09-10', '0002', '2024-09-10', '1', '1', 'TP312/45', 'Java面向对象程序设计', '孙晓明, 郑艳', '机械工业出版社', '2021', '978-7-111-67205-0', 'TP312'),
('0000000004', 'C', '01', 'CHI', 'CN', '1', '0002', '2024-09-10', '0002', '2024-09-10', '1', '1', 'I247.5/1203', '长河落日 : 长篇小说', '沈青禾', '人民文学出版社', '2018', '978-7-02-013964-4', 'I247.5'),
('0000000005', 'C', '01', 'CHI', 'CN', '1', '0002', '2024-09-10', '0002', '2024-09-10', '1', '1', 'H164/3', '现代汉语词典编纂研究', '吴清源', '商务印书馆', '2016', '978-7-100-12087-6', 'H164'),
('0000000006', 'C', '01', 'CHI', 'CN', '1', '0002', '2024-09-10', '0002', '2024-09-10', '1', '1', 'G259.29/21', '中国古代藏书史话', '黄思远', '中华书局', '2015', '978-7-101-10935-1', 'G259.29'),
('0000000007', 'U', '02', 'ENG', 'US', '1', '0002', '2024-09-15', '0002', '2024-09-15', '1', '1', '025.04/H35', 'Foundations of information retrieval', 'Hale, Margaret L.', 'Northfield Press', '2018', '978-1-94-412087-0', '025.04'),
('0000000008', 'U', '02', 'ENG', 'US', '1', '0002', '2024-09-15', '0002', '2024-09-15', '1', '1', '025.3/E45', 'Modern library cataloging practice', 'Ellison, David R.', 'Lakeview Academic', '2016', '978-1-63-208514-6', '025.3');

INSERT INTO marc_data (marc_rec_no, data_serial, marc01, marc02, marc03) VALUES
('0000000001', 1, '00698nam0 2200241   450 001001100000005001700011010003200028100004100060101000800101102001500109105001800124106000600142200005100148210004000199215001700239330008600256606002000342690001600362701001900378702001600397801002200413905002100435000000000120240910103000.0  a978-7-302-52316-1dCNY49.00  a20240910d2019    em y0chiy50      ea0 achi  aCNb110000  ay   z   000yy  ar1 a数据库系统原理f周文涛, 林慧编著  a北京c清华大学出版社d2019  a352页d26cm  a本书系统介绍关系数据库的基本理论、设计方法与实现技术。0 a数据库系统  aTP311.13v5 0a周文涛4著 0a林慧4著 0aCNbMDUc20240910  aMDUdTP311.13/12', NULL, NULL);

INSERT INTO marc_data (marc_rec_no, data_serial, marc01, marc02, marc03) VALUES
('0000000002', 1, '00612nam0 2200229   450 001001100000005001700011010003200028100004100060101000800101102001500109105001800124106000600142200004700148210004000195215001700235330004700252606001200299690001300311701001900324801002200343905001700365000000000220240910103000.0  a978-7-04-053817-5dCNY42.50  a20240910d2020    em y0chiy50      ea0 achi  aCNb110000  ay   z   000yy  ar1 aC语言程序设计教程f刘志强主编  a北京c高等教育出版社d2020  a298页d26cm  a高等学校计算机基础课程教材。0 aC语言  aTP312v5 0a刘志强4著 0aCNbMDUc20240910  aMDUdTP312/7', NULL, NULL);

INSERT INTO marc_data (marc_rec_no, data_serial, marc01, marc02, marc03) VALUES
('0000000003', 1, '00664nam0 2200241   450 001001100000005001700011010003200028100004100060101000800101102001500109105001800124106000600142200005800148210004000206215001700246330005600263606001500319690001300334701001900347702001600366801002200382905001800404000000000320240910103000.0  a978-7-111-67205-0dCNY69.00  a20240910d2021    em y0chiy50      ea0 achi  aCNb110000  ay   z   000yy  ar1 aJava面向对象程序设计f孙晓明, 郑艳编著  a北京c机械工业出版社d2021  a416页d26cm  a以案例讲解面向对象程序设计的方法。0 aJAVA语言  aTP312v5 0a孙晓明4著 0a郑艳4著 0aCNbMDUc20240910  aMDUdTP312/45', NULL, NULL);

INSERT INTO marc_data (marc_rec_no, data_serial, marc01, marc02, marc03) VALUES
('0000000004', 1, '00623nam0 2200229   450 001001100000005001700011010003200028100004100060101000800101102001500109105001800124106000600142200004500148210004000193215001700233330005000250606001700300690001400317701001900331801002200350905002100372000000000420240910103000.0  a978-7-02-013964-4dCNY58.00  a20240910d2018    em y0chiy50      ea0 achi  aCNb110000  ay   z   000yy  ar1 a长河落日e长篇小说f沈青禾著  a北京c人民文学出版社d2018  a488页d26cm  a讲述江南小镇三代人的命运变迁。0 a长篇小说  aI247.5v5 0a沈青禾4著 0aCNbMDUc20240910  aMDUdI247.5/1203', NULL, NULL);

INSERT INTO marc_data (marc_rec_no, data_serial, marc01, marc02, marc03) VALUES
('0000000005', 1, '00617nam0 2200229   450 001001100000005001700011010003200028100004100060101000800101102001500109105001800124106000600142200004900148210003400197215001700231330005900248606001100307690001200318701001900330801002200349905001600371000000000520240910103000.0  a978-7-100-12087-6dCNY45.00  a20240910d2016    em y0chiy50      ea0 achi  aCNb110000  ay   z   000yy  ar1 a现代汉语词典编纂研究f吴清源著  a北京c商务印书馆d2016  a265页d26cm  a论述现代汉语词典的收词、释义与编排。0 a汉语  aH164v5 0a吴清源4著 0aCNbMDUc20240910  aMDUdH164/3', NULL, NULL);

INSERT INTO marc_data (marc_rec_no, data_serial, marc01, marc02, marc03) VALUES
('0000000006', 1, '00621nam0 2200229   450 001001100000005001700011010003200028100004100060101000800101102001500109105001800124106000600142200004300148210003100191215001700222330006500239606001100304690001500315701001900330801002200349905002000371000000000620240910103000.0  a978-7-101-10935-1dCNY36.00  a20240910d2015    em y0chiy50      ea0 achi  aCNb110000  ay   z   000yy  ar1 a中国古代藏书史话f黄思远著  a北京c中华书局d2015  a210页d26cm  a以藏书楼为线索介绍古代典籍的收藏与流传。0 a藏书  aG259.29v5 0a黄思远4著 0aCNbMDUc20240910  aMDUdG259.29/21', NULL, NULL);

INSERT INTO marc_data (marc_rec_no, data_serial, marc01, marc02, marc03) VALUES
('0000000007', 1, '00515nam a2200181 a 4500001001100000005001700011008004100028020002200069040001300091050002000104082001500124090001500139100002300154245006200177260004100239300002600280650002700306000000000720240915094500.0240915s2018    nyua     b    001 0 eng d  a978-1-94-412087-0  aMDUcMDU00aZ699b.H35 201804a025.04223  a025.04/H351 aHale, Margaret L..10aFoundations of information retrieval /cMargaret L. Hale.  aNew York :bNorthfield Press,c2018.  axii, 356 p. :c24 cm. 0aInformation retrieval.', NULL, NULL);

INSERT INTO marc_data (marc_rec_no, data_serial, marc01, marc02, marc03) VALUES
('0000000008', 1, '00524nam a2200193 a 4500001001100000005001700011008004100028020002200069040001300091050002000104082001400124090001400138100002300152245006000175250001200235260004100247300002600288650001600314000000000820240915094500.0240915s2016    nyua     b    001 0 eng d  a978-1-63-208514-6  aMDUcMDU00aZ693b.E45 201604a025.3223  a025.3/E451 aEllison, David R..10aModern library cataloging practice /cDavid R. Ellison.  a2nd ed.  aChicago :bLakeview Academic,c2016.  axiv, 402 p. ;c24 cm. 0aCataloging.', NULL, NULL);

-- A Chinese book in MARC 21: romanised fields linked through subfield 6 to their 880 fields in
-- Chinese script.
INSERT INTO marc (marc_rec_no, marc_type, doc_type_code, lang_code, country_code, marc_use_flag, cata_oper, cata_date, create_oper, create_date, opac_flag, catalog_level, m_call_no, m_title, m_author, m_publisher, m_pub_year, m_isbn, m_classno) VALUES
('0000000009', 'U', '01', 'CHI', 'CN', '1', '0002', '2024-09-16', '0002', '2024-09-16', '1', '1', 'PL2727/W36', '红楼梦研究', '王林', '中华书局', '2018', '978-7-101-12750-8', 'PL2727');

INSERT INTO marc_data (marc_rec_no, data_serial, marc01, marc02, marc03) VALUES
('0000000009', 1, '00645nam a2200205 a 4500001001100000005001700011008004100028020001800069040001300087050002400100090001500124100002300139245005100162260004700213300002100260650004400281880002300325880004500348880004600393000000000920240916100000.0240916s2018    ch a          000 0 chi d  a9787101127508  aMDUcMDU00aPL2727.S2bW36 2018  aPL2727/W361 6880-01aWang, Lin.106880-02aHong lou meng yan jiu /cWang Lin zhu.  6880-03aBeijing :bZhonghua shu ju,c2018.  a312 p. ;c24 cm. 0aChinese fictionxHistory and criticism.1 6100-01/$1a王林.106245-02/$1a红楼梦研究 /c王林著.  6260-03/$1a北京 :b中华书局,c2018.', NULL, NULL);

INSERT INTO call_no_lst (call_no, cls_id, circ_type_code, lend_grd, marc_rec_no, year_circ_times, year_read_times, year_preg_times, tot_circ_times) VALUES
('TP311.13/12', '01', '01', '01', '0000000001', 12, 3, 1, 40),
('TP312/7', '01', '01', '01', '0000000002', 12, 3, 1, 40),
('TP312/45', '01', '01', '01', '0000000003', 12, 3, 1, 40),
('I247.5/1203', '01', '02', '01', '0000000004', 12, 3, 1, 40),
('H164/3', '01', '03', '01', '0000000005', 12, 3, 1, 40),
('G259.29/21', '01', '00', '01', '0000000006', 12, 3, 1, 40),
('025.04/H35', '04', '04', '01', '0000000007', 4, 0, 0, 9),
('025.3/E45', '04', '04', '01', '0000000008', 4, 0, 0, 9),
('PL2727/W36', '05', '02', '01', '0000000009', 2, 1, 0, 5);

-- Copy c0000602 keeps the lower-case property number of an old import.
INSERT INTO indi_acct (prop_no, asord_no, chk_batch_no, price, location, dis_location, fund_src_code, bala_flag, call_no, year, bar_code, in_date, book_stat_code, rec_flag_upt_date, attachment, bala_ysno, remark, carrier_code, get_mode_code, vol_peri, marc_rec_no, resp_wkr) VALUES
('C0000101', 'DD2024-001', 'YS2024-003', 49.0, 'ZWLT', 'ZWLT', '01', '1', 'TP311.13/12', '2024', '31010001', '2024-09-20', '01', '2024-09-20 15:30:00', NULL, '1', NULL, '001', '01', NULL, '0000000001', '0004'),
('C0000102', 'DD2024-001', 'YS2024-003', 49.0, 'ZWJK', 'ZWJK', '01', '1', 'TP311.13/12', '2024', '31010002', '2024-09-20', '01', '2024-09-20 15:30:00', NULL, '1', NULL, '001', '01', NULL, '0000000001', '0004'),
('C0000201', 'DD2024-002', 'YS2024-003', 42.5, 'ZWLT', 'ZWLT', '01', '1', 'TP312/7', '2024', '31010003', '2024-09-20', '01', '2024-09-20 15:30:00', NULL, '1', NULL, '001', '01', NULL, '0000000002', '0004'),
('C0000202', 'DD2024-002', 'YS2024-003', 42.5, 'NHLT', 'NHLT', '01', '1', 'TP312/7', '2024', '31010004', '2024-09-20', '01', '2024-09-20 15:30:00', NULL, '1', NULL, '001', '01', NULL, '0000000002', '0004'),
('C0000301', 'DD2024-003', 'YS2024-003', 69.0, 'ZWLT', 'ZWLT', '01', '1', 'TP312/45', '2024', '31010005', '2024-09-20', '01', '2024-09-20 15:30:00', NULL, '1', NULL, '001', '01', NULL, '0000000003', '0004'),
('C0000302', 'DD2024-003', 'YS2024-003', 69.0, 'KJYL', 'KJYL', '01', '1', 'TP312/45', '2024', '31010006', '2024-09-20', '01', '2024-09-20 15:30:00', NULL, '1', NULL, '001', '01', NULL, '0000000003', '0004'),
('C0000401', 'DD2024-004', 'YS2024-003', 58.0, 'ZWLT', 'ZWLT', '01', '1', 'I247.5/1203', '2024', '31010007', '2024-09-20', '01', '2024-09-20 15:30:00', NULL, '1', NULL, '001', '01', NULL, '0000000004', '0004'),
('C0000402', 'DD2024-004', 'YS2024-003', 58.0, 'NHLT', 'NHLT', '01', '1', 'I247.5/1203', '2024', '31010008', '2024-09-20', '01', '2024-09-20 15:30:00', NULL, '1', NULL, '001', '01', NULL, '0000000004', '0004'),
('C0000501', 'DD2024-005', 'YS2024-003', 45.0, 'GJS', 'GJS', '01', '1', 'H164/3', '2024', '31010009', '2024-09-20', '01', '2024-09-20 15:30:00', NULL, '1', NULL, '001', '01', NULL, '0000000005', '0004'),
('C0000502', 'DD2024-005', 'YS2024-003', 45.0, 'SKYL', 'SKYL', '01', '1', 'H164/3', '2024', '31010010', '2024-09-20', '01', '2024-09-20 15:30:00', NULL, '1', NULL, '001', '01', NULL, '0000000005', '0004'),
('C0000601', 'DD2024-006', 'YS2024-003', 36.0, 'TCS', 'TCS', '01', '1', 'G259.29/21', '2024', '31010011', '2024-09-20', '01', '2024-09-20 15:30:00', NULL, '1', NULL, '001', '02', NULL, '0000000006', '0004'),
('c0000602', 'DD2024-006', 'YS2024-003', 36.0, 'ZWJK', 'ZWJK', '01', '1', 'G259.29/21', '2024', '31010012', '2024-09-20', '01', '2024-09-20 15:30:00', NULL, '1', NULL, '001', '02', NULL, '0000000006', '0004'),
('C0000701', 'DD2024-007', 'YS2024-003', 62.0, 'WWLT', 'WWLT', '01', '1', '025.04/H35', '2024', '31010013', '2024-09-20', '01', '2024-09-20 15:30:00', NULL, '1', NULL, '001', '01', NULL, '0000000007', '0004'),
('C0000801', 'DD2024-008', 'YS2024-003', 75.0, 'WWLT', 'WWLT', '01', '1', '025.3/E45', '2024', '31010014', '2024-09-20', '01', '2024-09-20 15:30:00', NULL, '1', NULL, '001', '01', NULL, '0000000008', '0004');

INSERT INTO item (prop_no, call_no, location, circ_type_code, book_lend_flag, book_stat_code, year_circ_times, tot_circ_times) VALUES
('C0000101', 'TP311.13/12', 'ZWLT', '01', '0', '01', 3, 11),
('C0000102', 'TP311.13/12', 'ZWJK', '01', '0', '01', 3, 11),
('C0000201', 'TP312/7', 'ZWLT', '01', '1', '01', 3, 11),
('C0000202', 'TP312/7', 'NHLT', '01', '0', '01', 3, 11),
('C0000301', 'TP312/45', 'ZWLT', '01', '1', '01', 3, 11),
('C0000302', 'TP312/45', 'KJYL', '01', '0', '01', 3, 11),
('C0000401', 'I247.5/1203', 'ZWLT', '02', '1', '01', 3, 11),
('C0000402', 'I247.5/1203', 'NHLT', '02', '0', '01', 3, 11),
('C0000501', 'H164/3', 'GJS', '03', '0', '01', 3, 11),
('C0000502', 'H164/3', 'SKYL', '03', '0', '01', 3, 11),
('C0000601', 'G259.29/21', 'TCS', '00', '0', '01', 3, 11),
('c0000602', 'G259.29/21', 'ZWJK', '00', '0', '01', 3, 11),
('C0000701', '025.04/H35', 'WWLT', '04', '1', '01', 3, 11),
('C0000801', '025.3/E45', 'WWLT', '04', '0', '01', 3, 11);

INSERT INTO au_marc (au_marc_rec_no, marc_type, doc_type_code, lang_code, country_code, marc_use_flag, cata_oper, cata_date, m_heading, m_see, m_seealso) VALUES
('0000000001', 'C', '01', 'CHI', 'CN', '1', '0002', '2024-09-12', '沈青禾', '沈青', NULL);

INSERT INTO au_marc_data (au_marc_rec_no, data_serial, au_marc_01, au_marc_02, au_marc_03) VALUES
('0000000001', 1, '00213nx   2200097   45  001001100000005001700011100003300028200002100061400001100082801002200093000000000120240912110000.0  a20240912achiy0chiy50      ea 0a沈青禾f1962- 0a沈青 0aCNbMDUc20240912', NULL, NULL);

INSERT INTO asord_marc (asord_marc_rec_no, marc_type, doc_type_code, lang_code, country_code, m_title, m_author, m_publisher, m_pub_year, m_isbn, m_price) VALUES
('0000000001', 'C', '01', 'CHI', 'CN', '数字图书馆服务创新', '方敏', '浙江大学出版社', '2025', '978-7-308-23711-6', 'CNY56.00');

INSERT INTO asord_marc_data (asord_marc_rec_no, data_serial, asord_marc01, asord_marc02, asord_marc03) VALUES
('0000000001', 1, '00200nam0 2200073   450 0010011000000100032000112000043000432100040000860000000001  a978-7-308-23711-6dCNY56.001 a数字图书馆服务创新f方敏著  a杭州c浙江大学出版社d2025', NULL, NULL);

-- Index rows of the records above as the index rebuild writes them (vellum-admin rebuild-index
-- regenerates them; a test checks that they agree).
INSERT INTO marc_idx (marc_rec_no, marc_idx_grp, idx_key, idx_value, idx_num) VALUES
('0000000001', '01', '数据库系统原理', '数据库系统原理', NULL),
('0000000001', '01', 'shujukuxitongyuanli', '数据库系统原理', NULL),
('0000000001', '03', '周文涛 林慧编著', '周文涛, 林慧编著', NULL),
('0000000001', '03', '周文涛', '周文涛', NULL),
('0000000001', '03', 'zhouwentao', '周文涛', NULL),
('0000000001', '03', '林慧', '林慧', NULL),
('0000000001', '03', 'linhui', '林慧', NULL),
('0000000001', '04', '数据库系统', '数据库系统', NULL),
('0000000001', '05', 'tp311.13', 'TP311.13', NULL),
('0000000001', '06', '9787302523161', '978-7-302-52316-1', NULL),
('0000000001', '08', '清华大学出版社', '清华大学出版社', NULL),
('0000000001', '11', 'tp311.13 12', 'TP311.13/12', NULL),
('0000000002', '01', 'c语言程序设计教程', 'C语言程序设计教程', NULL),
('0000000002', '01', 'cyuyanchengxushejijiaocheng', 'C语言程序设计教程', NULL),
('0000000002', '03', '刘志强主编', '刘志强主编', NULL),
('0000000002', '03', '刘志强', '刘志强', NULL),
('0000000002', '03', 'liuzhiqiang', '刘志强', NULL),
('0000000002', '04', 'c语言', 'C语言', NULL),
('0000000002', '05', 'tp312', 'TP312', NULL),
('0000000002', '06', '9787040538175', '978-7-04-053817-5', NULL),
('0000000002', '08', '高等教育出版社', '高等教育出版社', NULL),
('0000000002', '11', 'tp312 7', 'TP312/7', NULL),
('0000000003', '01', 'java面向对象程序设计', 'Java面向对象程序设计', NULL),
('0000000003', '01', 'javamianxiangduixiangchengxusheji', 'Java面向对象程序设计', NULL),
('0000000003', '03', '孙晓明 郑艳编著', '孙晓明, 郑艳编著', NULL),
('0000000003', '03', '孙晓明', '孙晓明', NULL),
('0000000003', '03', 'sunxiaoming', '孙晓明', NULL),
('0000000003', '03', '郑艳', '郑艳', NULL),
('0000000003', '03', 'zhengyan', '郑艳', NULL),
('0000000003', '04', 'java语言', 'JAVA语言', NULL),
('0000000003', '05', 'tp312', 'TP312', NULL),
('0000000003', '06', '9787111672050', '978-7-111-67205-0', NULL),
('0000000003', '08', '机械工业出版社', '机械工业出版社', NULL),
('0000000003', '11', 'tp312 45', 'TP312/45', NULL),
('0000000004', '01', '长河落日', '长河落日', NULL),
('0000000004', '01', 'changheluori', '长河落日', NULL),
('0000000004', '01', '长河落日 长篇小说', '长河落日 长篇小说', NULL),
('0000000004', '03', '沈青禾著', '沈青禾著', NULL),
('0000000004', '03', '沈青禾', '沈青禾', NULL),
('0000000004', '03', 'shenqinghe', '沈青禾', NULL),
('0000000004', '04', '长篇小说', '长篇小说', NULL),
('0000000004', '05', 'i247.5', 'I247.5', NULL),
('0000000004', '06', '9787020139644', '978-7-02-013964-4', NULL),
('0000000004', '08', '人民文学出版社', '人民文学出版社', NULL),
('0000000004', '11', 'i247.5 1203', 'I247.5/1203', NULL),
('0000000005', '01', '现代汉语词典编纂研究', '现代汉语词典编纂研究', NULL),
('0000000005', '01', 'xiandaihanyucidianbianzuanyanjiu', '现代汉语词典编纂研究', NULL),
('0000000005', '03', '吴清源著', '吴清源著', NULL),
('0000000005', '03', '吴清源', '吴清源', NULL),
('0000000005', '03', 'wuqingyuan', '吴清源', NULL),
('0000000005', '04', '汉语', '汉语', NULL),
('0000000005', '05', 'h164', 'H164', NULL),
('0000000005', '06', '9787100120876', '978-7-100-12087-6', NULL),
('0000000005', '08', '商务印书馆', '商务印书馆', NULL),
('0000000005', '11', 'h164 3', 'H164/3', NULL),
('0000000006', '01', '中国古代藏书史话', '中国古代藏书史话', NULL),
('0000000006', '01', 'zhongguogudaicangshushihua', '中国古代藏书史话', NULL),
('0000000006', '03', '黄思远著', '黄思远著', NULL),
('0000000006', '03', '黄思远', '黄思远', NULL),
('0000000006', '03', 'huangsiyuan', '黄思远', NULL),
('0000000006', '04', '藏书', '藏书', NULL),
('0000000006', '05', 'g259.29', 'G259.29', NULL),
('0000000006', '06', '9787101109351', '978-7-101-10935-1', NULL),
('0000000006', '08', '中华书局', '中华书局', NULL),
('0000000006', '11', 'g259.29 21', 'G259.29/21', NULL),
('0000000007', '01', 'foundations information retrieval', 'Foundations of information retrieval /', NULL),
('0000000007', '01', 'foun', 'Foundations of information retrieval /', NULL),
('0000000007', '03', 'hale margaret l', 'Hale, Margaret L..', NULL),
('0000000007', '04', 'information retrieval', 'Information retrieval.', NULL),
('0000000007', '05', 'z699', 'Z699', NULL),
('0000000007', '05', '025.04', '025.04', NULL),
('0000000007', '06', '9781944120870', '978-1-94-412087-0', NULL),
('0000000007', '08', 'northfield press', 'Northfield Press,', NULL),
('0000000007', '10', '2018', '2018.', 2018),
('0000000007', '11', '025.04 h35', '025.04/H35', NULL),
('0000000008', '01', 'modern library cataloging practice', 'Modern library cataloging practice /', NULL),
('0000000008', '01', 'mode', 'Modern library cataloging practice /', NULL),
('0000000008', '03', 'ellison david r', 'Ellison, David R..', NULL),
('0000000008', '04', 'cataloging', 'Cataloging.', NULL),
('0000000008', '05', 'z693', 'Z693', NULL),
('0000000008', '05', '025.3', '025.3', NULL),
('0000000008', '06', '9781632085146', '978-1-63-208514-6', NULL),
('0000000008', '08', 'lakeview academic', 'Lakeview Academic,', NULL),
('0000000008', '10', '2016', '2016.', 2016),
('0000000008', '11', '025.3 e45', '025.3/E45', NULL),
('0000000009', '01', 'hong lou meng yan jiu', 'Hong lou meng yan jiu /', NULL),
('0000000009', '01', 'hong', 'Hong lou meng yan jiu /', NULL),
('0000000009', '01', '红楼梦研究', '红楼梦研究 /', NULL),
('0000000009', '01', 'hongloumengyanj', '红楼梦研究 /', NULL),
('0000000009', '03', 'wang lin', 'Wang, Lin.', NULL),
('0000000009', '03', '王林', '王林.', NULL),
('0000000009', '04', 'chinese fiction', 'Chinese fiction', NULL),
('0000000009', '05', 'pl2727 s2', 'PL2727.S2', NULL),
('0000000009', '06', '9787101127508', '9787101127508', NULL),
('0000000009', '08', 'zhonghua shu ju', 'Zhonghua shu ju,', NULL),
('0000000009', '08', '中华书局', '中华书局,', NULL),
('0000000009', '10', '2018', '2018.', 2018),
('0000000009', '11', 'pl2727 w36', 'PL2727/W36', NULL);

INSERT INTO au_marc_idx (au_marc_rec_no, marc_idx_grp, idx_key, idx_value, idx_num) VALUES
('0000000001', '01', '沈青禾', '沈青禾', NULL),
('0000000001', '01', 'shenqinghe', '沈青禾', NULL),
('0000000001', '03', '沈青', '沈青', NULL);

INSERT INTO asord_marc_idx (asord_marc_rec_no, marc_idx_grp, idx_key, idx_value, idx_num) VALUES
('0000000001', '01', '数字图书馆服务创新', '数字图书馆服务创新', NULL),
('0000000001', '01', 'shuzitushuguanfuwuchuangxin', '数字图书馆服务创新', NULL),
('0000000001', '03', '方敏著', '方敏著', NULL),
('0000000001', '06', '9787308237116', '978-7-308-23711-6', NULL),
('0000000001', '08', '浙江大学出版社', '浙江大学出版社', NULL);

INSERT INTO lc_class (marc_rec_no, lc, cls, value) VALUES
('0000000007', 'Z', '699', 'Z699'),
('0000000008', 'Z', '693', 'Z693'),
('0000000009', 'PL', '2727', 'PL2727.S2');

INSERT INTO max_class_serial (doc_type_code, cls_id, cls_no, class_prefix, max_serial, grp_code) VALUES
('01', '01', 'TP311.13', NULL, 12, '01'),
('01', '01', 'TP312', NULL, 45, '01'),
('01', '01', 'I247.5', NULL, 1203, '01'),
('01', '01', 'H164', NULL, 3, '01'),
('01', '01', 'G259.29', NULL, 21, '01'),
('02', '04', '025.04', 'E', 35, '02');

-- ---------------------------------------------------------------------------
-- Readers and loans
-- ---------------------------------------------------------------------------

-- Reader zg1999032 was registered with a lower-case ID number before upper case was enforced.
INSERT INTO reader (cert_id, redr_name, redr_sex, redr_type_code, r_dep_id, redr_dept, code01, lend_grd, redr_tele, reg_date, valid_date, redr_flag, debt_flag, year_lend_qty) VALUES
('2023010101', '林小雨', 'F', '01', '01', '计算机科学与技术学院', '2023级计算机科学与技术1班', '01', '13900000101', '2023-09-05', '2027-07-10', '1', 0.0, 6),
('2023020215', '周子豪', 'M', '01', '02', '文学院', '2023级汉语言文学2班', '01', '13900000215', '2023-09-05', '2027-07-10', '1', 2.0, 9),
('2023110003', '郭敏', 'F', '02', '01', '计算机科学与技术学院', '2023级计算机技术硕士', '02', '13900110003', '2023-09-06', '2026-07-10', '1', 0.0, 14),
('JS2008015', '陈建国', 'M', '04', '03', '经济管理学院', '经济管理学院教师', '03', '13900080015', '2008-08-30', '2030-12-31', '1', 0.0, 21),
('2021120008', '何佳', 'F', '03', '04', '医学院', '2021级临床医学博士', '02', '13900120008', '2021-09-03', '2026-07-10', '1', 0.0, 4),
('zg1999032', '许卫东', 'M', '05', '08', '图书馆', '图书馆职工', '03', '13900990032', '1999-07-15', '2035-12-31', '1', 0.0, 2);

INSERT INTO reader_cert (bar_code, cert_id, cert_flag, oper_date, oper_wkr, remark) VALUES
('0100101', '2023010101', '1', '2023-09-05 09:00:00', '0003', NULL),
('0100215', '2023020215', '1', '2023-09-05 09:03:00', '0003', NULL),
('0110003', '2023110003', '0', '2023-09-06 10:00:00', '0003', '挂失'),
('0110103', '2023110003', '1', '2024-03-11 14:20:00', '0003', '补办'),
('0080015', 'JS2008015', '1', '2008-08-30 08:30:00', '0003', NULL),
('0120008', '2021120008', '1', '2021-09-03 09:30:00', '0006', NULL),
('0990032', 'zg1999032', '1', '1999-07-15 08:00:00', '0003', NULL);

INSERT INTO lend_lst (prop_no, cert_id, rule_no_f, lend_date, norm_ret_date, location, renew_times, lend_wkr) VALUES
('C0000201', '2023010101', '0000000001', '2025-11-20 10:12:36', '2025-12-20', 'ZWLT', 0, '0003'),
('C0000401', '2023020215', '0000000001', '2025-11-28 15:40:02', '2025-12-28', 'ZWLT', 0, '0003'),
('C0000701', 'JS2008015', '0000000004', '2025-12-01 09:05:48', '2025-12-31', 'WWLT', 1, '0003'),
('C0000301', '2023110003', '0000000002', '2025-10-09 14:22:10', '2026-01-07', 'ZWLT', 1, '0003');

-- Unsettled fines (flag 0) add up to the reader's debt.
INSERT INTO exceed_fine_lst (cert_id, prop_no, volt_code, fine_date, exceed_days, fine_amt, debt_deal_flag, deal_date, wkr_no) VALUES
('2023020215', 'C0000502', '99', '2025-12-03', 12, 1.2, '0', NULL, '0003'),
('2023020215', 'C0000102', '99', '2025-11-03', 8, 0.8, '0', NULL, '0003'),
('2023110003', 'C0000301', '99', '2025-06-20', 5, 0.5, '1', '2025-06-20', '0003');

-- ---------------------------------------------------------------------------
-- Acquisitions
-- ---------------------------------------------------------------------------

INSERT INTO asord_cata (asord_cata_no, asord_cata_name, provider, cata_date, remark) VALUES
('ZD2025-01', '2025年春季新书征订目录', '新华书店', '2025-02-20', NULL);

INSERT INTO asord_cata_detl (asord_no, asord_cata_no, asord_marc_rec_no, isbn, title, price, money_code) VALUES
('ZD2025-0001', 'ZD2025-01', '0000000001', '978-7-308-23711-6', '数字图书馆服务创新', 56.0, '0001');

INSERT INTO order_lst (order_no, asord_no, location, order_qty, price, money_code, fund_src_code, order_date, order_stat, wkr_no) VALUES
('DD2025-0001', 'ZD2025-0001', 'ZWLT', 2, 56.0, '0001', '01', '2025-03-02', '0', '0002');

INSERT INTO input_batch (batch_no, batch_name, batch_date, wkr_no, remark) VALUES
('PC2024-003', '2024年秋季中文图书', '2024-09-10', '0002', NULL);

INSERT INTO check_acct (chk_batch_no, chk_date, provider, wkr_no, remark) VALUES
('YS2024-003', '2024-09-20', '新华书店', '0002', NULL);

INSERT INTO location_fund_detl (location, fund_src_code, fund_year, fund_amt, used_amt) VALUES
('ZWLT', '01', '2025', 300000.0, 112.0),
('WWLT', '01', '2025', 150000.0, 0.0),
('NHLT', '01', '2025', 80000.0, 0.0);

-- ---------------------------------------------------------------------------
-- Operation log
-- ---------------------------------------------------------------------------

-- Log types of the other clients that the demo log mentions.
INSERT INTO log_type (log_type, log_name, data_name1, data_name2, data_name3) VALUES
('10001', '新增订单', '订购号', '征订号', '册数'),
('20001', '新增书目MARC', '题名', NULL, NULL),
('20002', '修改书目MARC', '题名', NULL, NULL),
('30001', '财产登记', '条码号', '馆藏地', NULL),
('40001', '借书', '条码号', '应还日期', NULL),
('40002', '还书', '条码号', '超期天数', NULL),
('40003', '续借', '条码号', '应还日期', NULL),
('50001', '期刊记到', '刊名', '卷期', NULL),
('70001', '生成统计报表', '报表名称', '统计时期', NULL);

INSERT INTO log_detl (log_date, log_time, log_type, wkr_no, computer, location_name, marc_rec_no, prop_no, cert_id, data1, data2, data3) VALUES
('2025-09-01', '08:02:11', '60042', 'ROOT', '${COMPUTER_NAME}', '编目部', NULL, NULL, NULL, '系统管理', NULL, NULL),
('2025-09-01', '08:10:45', '60003', 'ROOT', '${COMPUTER_NAME}', '编目部', NULL, NULL, NULL, 'NHQK', '南湖期刊阅览室', NULL),
('2025-09-01', '08:12:03', '60016', 'ROOT', '${COMPUTER_NAME}', '编目部', NULL, NULL, NULL, '0006', '刘洋', NULL),
('2025-09-01', '08:20:37', '60043', 'ROOT', '${COMPUTER_NAME}', '编目部', NULL, NULL, NULL, '系统管理', NULL, NULL),
('2025-09-02', '09:15:20', '60042', '0001', 'BM-01', '编目部', NULL, NULL, NULL, '系统管理', NULL, NULL),
('2025-09-02', '09:18:42', '60026', '0001', 'BM-01', '编目部', NULL, NULL, NULL, '流通类型代码', NULL, NULL),
('2025-09-02', '09:25:06', '60030', '0001', 'BM-01', '编目部', NULL, NULL, NULL, '0000000006', '教学参考书短期借阅', NULL),
('2025-09-02', '09:27:51', '60033', '0001', 'BM-01', '编目部', NULL, NULL, NULL, NULL, NULL, NULL),
('2025-09-02', '09:40:13', '60038', '0001', 'BM-01', '编目部', NULL, NULL, NULL, '中文图书流通库', NULL, NULL),
('2025-09-02', '09:52:30', '60043', '0001', 'BM-01', '编目部', NULL, NULL, NULL, '系统管理', NULL, NULL),
('2025-09-10', '10:30:00', '20001', '0002', 'BM-01', '编目部', '0000000001', NULL, NULL, '数据库系统原理', NULL, NULL),
('2025-09-10', '10:41:17', '20001', '0002', 'BM-01', '编目部', '0000000004', NULL, NULL, '长河落日', NULL, NULL),
('2025-09-20', '15:30:00', '30001', '0004', 'BM-01', '编目部', '0000000004', 'C0000401', NULL, '31010007', 'ZWLT', NULL),
('2025-11-20', '10:12:36', '40001', '0003', 'LT-ZW01', '中文图书流通库', '0000000002', 'C0000201', '2023010101', '31010003', '2025-12-20', NULL),
('2025-11-28', '15:40:02', '40001', '0003', 'LT-ZW02', '中文图书流通库', '0000000004', 'C0000401', '2023020215', '31010007', '2025-12-28', NULL),
('2025-12-01', '09:05:48', '40001', '0003', 'LT-WW01', '外文图书流通库', '0000000007', 'C0000701', 'JS2008015', '31010013', '2025-12-31', NULL),
('2025-12-03', '16:44:09', '40002', '0003', 'LT-ZW01', '中文图书流通库', '0000000005', 'C0000502', '2023020215', '31010010', '12', NULL),
('2025-12-08', '11:02:54', '40003', 'OPAC', 'OPAC', '中文图书流通库', '0000000003', 'C0000301', '2023110003', '31010005', '2026-01-07', NULL),
('2025-12-09', '07:30:00', '70001', 'APP', 'APP', NULL, NULL, NULL, NULL, '月度流通统计', '2025-11', NULL);
