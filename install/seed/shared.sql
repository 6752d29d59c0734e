-- Seed rows of the school database: code lists, state configuration, data dictionary, subject template.
-- Marker rows and codes carry explicit IDs: the data dictionary (FieldDataCode), the state configuration
-- (StateID) and the grade settings (SysCfg in the system database) refer to them.
-- The school's top unit is not here: its code and name come from setup.ini.

-- Code lists. Each type: its marker row "#Keep Kind#" (CodeKind 0: built in), then its codes.
-- 学生状态
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (100, '学生状态', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (101, '学生状态', '在校');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (102, '学生状态', '借出');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (103, '学生状态', '借读');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (104, '学生状态', '休学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (105, '学生状态', '流失');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (106, '学生状态', '转出');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (107, '学生状态', '退学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (108, '学生状态', '死亡');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (109, '学生状态', '毕业');
-- 性别
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (200, '性别', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (201, '性别', '男');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (202, '性别', '女');
-- 民族
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (300, '民族', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (301, '民族', '汉族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (302, '民族', '蒙古族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (303, '民族', '回族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (304, '民族', '藏族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (305, '民族', '维吾尔族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (306, '民族', '苗族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (307, '民族', '彝族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (308, '民族', '壮族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (309, '民族', '布依族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (310, '民族', '朝鲜族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (311, '民族', '满族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (312, '民族', '侗族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (313, '民族', '瑶族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (314, '民族', '白族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (315, '民族', '土家族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (316, '民族', '哈尼族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (317, '民族', '哈萨克族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (318, '民族', '傣族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (319, '民族', '黎族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (320, '民族', '傈僳族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (321, '民族', '佤族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (322, '民族', '畲族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (323, '民族', '高山族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (324, '民族', '拉祜族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (325, '民族', '水族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (326, '民族', '东乡族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (327, '民族', '纳西族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (328, '民族', '景颇族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (329, '民族', '柯尔克孜族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (330, '民族', '土族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (331, '民族', '达斡尔族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (332, '民族', '仫佬族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (333, '民族', '羌族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (334, '民族', '布朗族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (335, '民族', '撒拉族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (336, '民族', '毛南族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (337, '民族', '仡佬族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (338, '民族', '锡伯族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (339, '民族', '阿昌族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (340, '民族', '普米族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (341, '民族', '塔吉克族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (342, '民族', '怒族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (343, '民族', '乌孜别克族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (344, '民族', '俄罗斯族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (345, '民族', '鄂温克族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (346, '民族', '德昂族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (347, '民族', '保安族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (348, '民族', '裕固族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (349, '民族', '京族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (350, '民族', '塔塔尔族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (351, '民族', '独龙族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (352, '民族', '鄂伦春族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (353, '民族', '赫哲族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (354, '民族', '门巴族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (355, '民族', '珞巴族');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (356, '民族', '基诺族');
-- 籍贯
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (400, '籍贯', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (401, '籍贯', '北京市');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (402, '籍贯', '天津市');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (403, '籍贯', '河北省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (404, '籍贯', '山西省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (405, '籍贯', '内蒙古自治区');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (406, '籍贯', '辽宁省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (407, '籍贯', '吉林省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (408, '籍贯', '黑龙江省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (409, '籍贯', '上海市');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (410, '籍贯', '江苏省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (411, '籍贯', '浙江省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (412, '籍贯', '安徽省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (413, '籍贯', '福建省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (414, '籍贯', '江西省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (415, '籍贯', '山东省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (416, '籍贯', '河南省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (417, '籍贯', '湖北省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (418, '籍贯', '湖南省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (419, '籍贯', '广东省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (420, '籍贯', '广西壮族自治区');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (421, '籍贯', '海南省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (422, '籍贯', '重庆市');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (423, '籍贯', '四川省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (424, '籍贯', '贵州省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (425, '籍贯', '云南省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (426, '籍贯', '西藏自治区');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (427, '籍贯', '陕西省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (428, '籍贯', '甘肃省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (429, '籍贯', '青海省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (430, '籍贯', '宁夏回族自治区');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (431, '籍贯', '新疆维吾尔自治区');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (432, '籍贯', '台湾省');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (433, '籍贯', '香港特别行政区');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (434, '籍贯', '澳门特别行政区');
-- 政治面貌
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (500, '政治面貌', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (501, '政治面貌', '少先队员');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (502, '政治面貌', '共青团员');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (503, '政治面貌', '中共党员');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (504, '政治面貌', '中共预备党员');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (505, '政治面貌', '民主党派');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (506, '政治面貌', '无党派人士');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (507, '政治面貌', '群众');
-- 城乡类别
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (600, '城乡类别', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (601, '城乡类别', '城镇');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (602, '城乡类别', '农村');
-- 学期
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (700, '学期', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (701, '学期', '第一学期');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (702, '学期', '第二学期');
-- 学年
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (800, '学年', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (801, '学年', '2020-2021');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (802, '学年', '2021-2022');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (803, '学年', '2022-2023');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (804, '学年', '2023-2024');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (805, '学年', '2024-2025');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (806, '学年', '2025-2026');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (807, '学年', '2026-2027');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (808, '学年', '2027-2028');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (809, '学年', '2028-2029');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (810, '学年', '2029-2030');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (811, '学年', '2030-2031');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (812, '学年', '2031-2032');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (813, '学年', '2032-2033');
-- 考试类型
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (900, '考试类型', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (901, '考试类型', '期中');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (902, '考试类型', '期末');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (903, '考试类型', '月考');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (904, '考试类型', '单元');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (905, '考试类型', '模拟');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (906, '考试类型', '会考');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (907, '考试类型', '毕业');
-- 考查成绩标准
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (1000, '考查成绩标准', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1001, '考查成绩标准', '优秀');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1002, '考查成绩标准', '良好');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1003, '考查成绩标准', '中等');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1004, '考查成绩标准', '及格');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1005, '考查成绩标准', '不及格');
-- 家庭成员关系
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (1100, '家庭成员关系', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1101, '家庭成员关系', '父亲');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1102, '家庭成员关系', '母亲');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1103, '家庭成员关系', '祖父');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1104, '家庭成员关系', '祖母');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1105, '家庭成员关系', '外祖父');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1106, '家庭成员关系', '外祖母');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1107, '家庭成员关系', '哥哥');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1108, '家庭成员关系', '姐姐');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1109, '家庭成员关系', '弟弟');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1110, '家庭成员关系', '妹妹');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1111, '家庭成员关系', '伯父');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1112, '家庭成员关系', '叔叔');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1113, '家庭成员关系', '姑姑');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1114, '家庭成员关系', '舅舅');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1115, '家庭成员关系', '姨妈');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1116, '家庭成员关系', '监护人');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1117, '家庭成员关系', '其他亲属');
-- 借读学校
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (1200, '借读学校', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1201, '借读学校', 'Halvern第一中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1202, '借读学校', 'Halvern第二中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1203, '借读学校', 'Halvern实验中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1204, '借读学校', 'Halvern东城中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1205, '借读学校', 'Halvern西城中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1206, '借读学校', 'Halvern东城小学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1207, '借读学校', 'Halvern西城小学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1208, '借读学校', 'Halvern南湖学校');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1209, '借读学校', '外区(县)学校');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1210, '借读学校', '外省(市)学校');
-- 转至学校
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (1300, '转至学校', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1301, '转至学校', 'Halvern第一中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1302, '转至学校', 'Halvern第二中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1303, '转至学校', 'Halvern实验中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1304, '转至学校', 'Halvern东城中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1305, '转至学校', 'Halvern西城中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1306, '转至学校', 'Halvern东城小学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1307, '转至学校', 'Halvern西城小学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1308, '转至学校', 'Halvern南湖学校');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1309, '转至学校', '外区(县)学校');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1310, '转至学校', '外省(市)学校');
-- 来自学校
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (1400, '来自学校', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1401, '来自学校', 'Halvern第一中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1402, '来自学校', 'Halvern第二中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1403, '来自学校', 'Halvern实验中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1404, '来自学校', 'Halvern东城中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1405, '来自学校', 'Halvern西城中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1406, '来自学校', 'Halvern东城小学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1407, '来自学校', 'Halvern西城小学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1408, '来自学校', 'Halvern南湖学校');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1409, '来自学校', '外区(县)学校');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1410, '来自学校', '外省(市)学校');
-- 退学原因
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (1500, '退学原因', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1501, '退学原因', '家庭经济困难');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1502, '退学原因', '随父母迁居');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1503, '退学原因', '出国(境)');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1504, '退学原因', '疾病');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1505, '退学原因', '厌学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1506, '退学原因', '就业');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1507, '退学原因', '参军');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1508, '退学原因', '其他');
-- 奖励种类
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (1600, '奖励种类', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1601, '奖励种类', '三好学生');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1602, '奖励种类', '优秀学生干部');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1603, '奖励种类', '优秀少先队员');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1604, '奖励种类', '优秀共青团员');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1605, '奖励种类', '学习标兵');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1606, '奖励种类', '进步奖');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1607, '奖励种类', '学科竞赛获奖');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1608, '奖励种类', '文体竞赛获奖');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1609, '奖励种类', '通报表扬');
-- 奖励单位
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (1700, '奖励单位', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1701, '奖励单位', '班级');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1702, '奖励单位', '年级');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1703, '奖励单位', '学校');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1704, '奖励单位', 'Halvern区教育局');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1705, '奖励单位', 'Halvern市教育局');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1706, '奖励单位', '省教育厅');
-- 处罚种类
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (1800, '处罚种类', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1801, '处罚种类', '警告');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1802, '处罚种类', '严重警告');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1803, '处罚种类', '记过');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1804, '处罚种类', '记大过');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1805, '处罚种类', '留校察看');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1806, '处罚种类', '通报批评');
-- 处罚单位
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (1900, '处罚单位', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1901, '处罚单位', '班级');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1902, '处罚单位', '年级');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1903, '处罚单位', '学校');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (1904, '处罚单位', 'Halvern区教育局');
-- 普高
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (2000, '普高', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2001, '普高', 'Halvern第一中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2002, '普高', 'Halvern第二中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2003, '普高', 'Halvern实验中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2004, '普高', 'Halvern东城中学');
-- 职高
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (2100, '职高', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2101, '职高', 'Halvern职业高级中学');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2102, '职高', 'Halvern旅游职业学校');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2103, '职高', 'Halvern工业技术学校');
-- 师范
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (2200, '师范', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2201, '师范', 'Halvern师范学校');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2202, '师范', 'Halvern幼儿师范学校');
-- 中专
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (2300, '中专', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2301, '中专', 'Halvern卫生学校');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2302, '中专', 'Halvern财经学校');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2303, '中专', 'Halvern农业学校');
-- 不升学
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue, CodeKind) VALUES (2400, '不升学', '#Keep Kind#', 0);
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2401, '不升学', '就业');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2402, '不升学', '务农');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2403, '不升学', '参军');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2404, '不升学', '待业');
INSERT INTO XCodeData (ID, CodeTypeName, CodeValue) VALUES (2405, '不升学', '其他');

-- The state each system action sets.
INSERT INTO XStateSet (ID, NameEn, NameCh, StateID) VALUES (1, 'RJ', '学生入籍', 101);
INSERT INTO XStateSet (ID, NameEn, NameCh, StateID) VALUES (2, 'JC', '学生借出', 102);
INSERT INTO XStateSet (ID, NameEn, NameCh, StateID) VALUES (3, 'XX', '学生休学', 104);
INSERT INTO XStateSet (ID, NameEn, NameCh, StateID) VALUES (4, 'LS', '学生流失', 105);
INSERT INTO XStateSet (ID, NameEn, NameCh, StateID) VALUES (5, 'JR', '学生借入', 103);
INSERT INTO XStateSet (ID, NameEn, NameCh, StateID) VALUES (6, 'ZR', '学生转入', 101);
INSERT INTO XStateSet (ID, NameEn, NameCh, StateID) VALUES (7, 'FX', '学生复学', 101);
INSERT INTO XStateSet (ID, NameEn, NameCh, StateID) VALUES (8, 'HS', '流失学生回收', 101);
INSERT INTO XStateSet (ID, NameEn, NameCh, StateID) VALUES (9, 'JF', '借出学生返校', 101);

-- The data dictionary: per table, every column with caption, type word, code type (the marker row's ID),
-- width, order, visibility, whether it is a system column and whether the lists sort by it.
-- XStudents
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'ID', '学生编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'Sex', '性别', '文本', 200, 40, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'BornDate', '出生日期', '日期', 0, 80, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'Folk', '民族', '文本', 300, 60, 6, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'NativePlace', '籍贯', '文本', 400, 90, 7, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'CityOrCountry', '城乡类别', '文本', 600, 60, 8, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'PoliticsInfo', '政治面貌', '文本', 500, 70, 9, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'InSchoolDate', '入学日期', '日期', 0, 80, 10, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'InteamDate', '入队日期', '日期', 0, 80, 11, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'IsMemberDate', '入团日期', '日期', 0, 80, 12, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'HouseholderName', '家长姓名', '文本', 0, 70, 13, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'HomeAddress', '家庭地址', '文本', 0, 200, 14, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'Postalcode', '邮政编码', '文本', 0, 60, 15, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'Tel', '联系电话', '文本', 0, 90, 16, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'Photo', '照片', '图像', 0, 50, 17, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'State', '学生状态', '整数', 100, -1, 18, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'StudentKind', '学生类别', '整数', 0, -1, 19, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStudents', '学生学籍', 'NoteText', '备注', '文本', 0, 150, 20, 1, 0, 0);
-- XOverStudents
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'ID', '学生编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'Sex', '性别', '文本', 200, 40, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'BornDate', '出生日期', '日期', 0, 80, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'Folk', '民族', '文本', 300, 60, 6, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'NativePlace', '籍贯', '文本', 400, 90, 7, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'CityOrCountry', '城乡类别', '文本', 600, 60, 8, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'PoliticsInfo', '政治面貌', '文本', 500, 70, 9, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'InSchoolDate', '入学日期', '日期', 0, 80, 10, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'InteamDate', '入队日期', '日期', 0, 80, 11, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'IsMemberDate', '入团日期', '日期', 0, 80, 12, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'HouseholderName', '家长姓名', '文本', 0, 70, 13, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'HomeAddress', '家庭地址', '文本', 0, 200, 14, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'Postalcode', '邮政编码', '文本', 0, 60, 15, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'Tel', '联系电话', '文本', 0, 90, 16, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'Photo', '照片', '图像', 0, 50, 17, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'State', '学生状态', '整数', 100, -1, 18, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'StudentKind', '学生类别', '整数', 0, -1, 19, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'NoteText', '备注', '文本', 0, 150, 20, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOverStudents', '毕业学生', 'OverDate', '毕业日期', '日期', 0, 80, 21, 1, 0, 1);
-- XToSchool
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XToSchool', '入学学生', 'ID', '学生编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XToSchool', '入学学生', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XToSchool', '入学学生', 'Name', '姓名', '文本', 0, 70, 2, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XToSchool', '入学学生', 'Sex', '性别', '文本', 200, 40, 3, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XToSchool', '入学学生', 'BornDate', '出生日期', '日期', 0, 80, 4, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XToSchool', '入学学生', 'Folk', '民族', '文本', 300, 60, 5, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XToSchool', '入学学生', 'NativePlace', '籍贯', '文本', 400, 90, 6, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XToSchool', '入学学生', 'PoliticsInfo', '政治面貌', '文本', 500, 70, 7, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XToSchool', '入学学生', 'HouseHolderName', '家长姓名', '文本', 0, 70, 8, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XToSchool', '入学学生', 'HomeAddress', '家庭地址', '文本', 0, 200, 9, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XToSchool', '入学学生', 'Tel', '联系电话', '文本', 0, 90, 10, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XToSchool', '入学学生', 'Postalcode', '邮政编码', '文本', 0, 60, 11, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XToSchool', '入学学生', 'Score', '入学总分', '数值', 0, 70, 12, 1, 0, 0);
-- XUnconvty
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnconvty', '学生异动明细', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnconvty', '学生异动明细', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnconvty', '学生异动明细', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnconvty', '学生异动明细', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnconvty', '学生异动明细', 'SrcClass', '异动前班级(学校)', '文本', 0, 140, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnconvty', '学生异动明细', 'DstClass', '去向', '文本', 0, 140, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnconvty', '学生异动明细', 'UnconvKind', '异动类型', '文本', 0, 70, 6, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnconvty', '学生异动明细', 'UnconvDate', '异动日期', '日期', 0, 80, 7, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnconvty', '学生异动明细', 'ChangeKind', '异动方向', '整数', 0, -1, 8, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnconvty', '学生异动明细', 'Note', '备注', '文本', 0, 150, 9, 1, 0, 0);
-- XOutClassJ
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassJ', '学生借出情况', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassJ', '学生借出情况', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassJ', '学生借出情况', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassJ', '学生借出情况', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassJ', '学生借出情况', 'SrcClass', '原班级', '文本', 0, 120, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassJ', '学生借出情况', 'OutDate', '借出日期', '日期', 0, 80, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassJ', '学生借出情况', 'To', '借读学校', '文本', 1200, 140, 6, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassJ', '学生借出情况', 'IsReSchool', '已返校', '整数', 0, -1, 7, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassJ', '学生借出情况', 'Note', '备注', '文本', 0, 150, 8, 1, 0, 0);
-- XOutClassZ
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassZ', '学生转出情况', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassZ', '学生转出情况', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassZ', '学生转出情况', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassZ', '学生转出情况', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassZ', '学生转出情况', 'SrcClass', '原班级', '文本', 0, 120, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassZ', '学生转出情况', 'OutDate', '转出日期', '日期', 0, 80, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassZ', '学生转出情况', 'To', '转至学校', '文本', 1300, 140, 6, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XOutClassZ', '学生转出情况', 'Note', '备注', '文本', 0, 150, 7, 1, 0, 0);
-- XInClassJ
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XInClassJ', '学生借入情况', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XInClassJ', '学生借入情况', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XInClassJ', '学生借入情况', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XInClassJ', '学生借入情况', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XInClassJ', '学生借入情况', 'InDate', '开始借读日期', '日期', 0, 90, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XInClassJ', '学生借入情况', 'From', '来自学校', '文本', 1400, 140, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XInClassJ', '学生借入情况', 'ToClass', '借读班级', '文本', 0, 120, 6, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XInClassJ', '学生借入情况', 'Note', '备注', '文本', 0, 150, 7, 1, 0, 0);
-- XInClassZ
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XInClassZ', '学生转入情况', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XInClassZ', '学生转入情况', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XInClassZ', '学生转入情况', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XInClassZ', '学生转入情况', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XInClassZ', '学生转入情况', 'InDate', '转入日期', '日期', 0, 80, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XInClassZ', '学生转入情况', 'From', '来自学校', '文本', 1400, 140, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XInClassZ', '学生转入情况', 'ToClass', '转入班级', '文本', 0, 120, 6, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XInClassZ', '学生转入情况', 'Note', '备注', '文本', 0, 150, 7, 1, 0, 0);
-- XStopClass
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStopClass', '学生休学情况', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStopClass', '学生休学情况', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStopClass', '学生休学情况', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStopClass', '学生休学情况', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStopClass', '学生休学情况', 'SrcClass', '原班级', '文本', 0, 120, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStopClass', '学生休学情况', 'StopDate', '休学日期', '日期', 0, 80, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStopClass', '学生休学情况', 'BeginDate', '休学开始日期', '日期', 0, 90, 6, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStopClass', '学生休学情况', 'EndDate', '休学结束日期', '日期', 0, 90, 7, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStopClass', '学生休学情况', 'IsResume', '已复学', '整数', 0, -1, 8, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XStopClass', '学生休学情况', 'Note', '备注', '文本', 0, 150, 9, 1, 0, 0);
-- XResumeClass
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XResumeClass', '学生复学情况', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XResumeClass', '学生复学情况', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XResumeClass', '学生复学情况', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XResumeClass', '学生复学情况', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XResumeClass', '学生复学情况', 'ResumeDate', '复学日期', '日期', 0, 80, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XResumeClass', '学生复学情况', 'ToClass', '编入班级', '文本', 0, 120, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XResumeClass', '学生复学情况', 'Note', '备注', '文本', 0, 150, 6, 1, 0, 0);
-- XLeaveSchool
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLeaveSchool', '学生退学情况', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLeaveSchool', '学生退学情况', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLeaveSchool', '学生退学情况', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLeaveSchool', '学生退学情况', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLeaveSchool', '学生退学情况', 'SrcClass', '原班级', '文本', 0, 120, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLeaveSchool', '学生退学情况', 'LeaveDate', '退学日期', '日期', 0, 80, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLeaveSchool', '学生退学情况', 'LeaveCause', '退学原因', '文本', 1500, 120, 6, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLeaveSchool', '学生退学情况', 'HomeAddr', '家庭地址', '文本', 0, 200, 7, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLeaveSchool', '学生退学情况', 'Note', '备注', '文本', 0, 150, 8, 1, 0, 0);
-- XDied
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDied', '学生死亡情况', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDied', '学生死亡情况', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDied', '学生死亡情况', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDied', '学生死亡情况', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDied', '学生死亡情况', 'SrcClass', '原班级', '文本', 0, 120, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDied', '学生死亡情况', 'DieDate', '死亡日期', '日期', 0, 80, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDied', '学生死亡情况', 'HomeAddr', '家庭地址', '文本', 0, 200, 6, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDied', '学生死亡情况', 'HomeTel', '家庭电话', '文本', 0, 90, 7, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDied', '学生死亡情况', 'Note', '备注', '文本', 0, 150, 8, 1, 0, 0);
-- XLost
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLost', '学生流失情况', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLost', '学生流失情况', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLost', '学生流失情况', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLost', '学生流失情况', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLost', '学生流失情况', 'SrcClass', '原班级', '文本', 0, 120, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLost', '学生流失情况', 'LostDate', '流失日期', '日期', 0, 80, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLost', '学生流失情况', 'HomeAddr', '家庭地址', '文本', 0, 200, 6, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLost', '学生流失情况', 'HomeTel', '家庭电话', '文本', 0, 90, 7, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLost', '学生流失情况', 'IsUnLost', '已回收', '整数', 0, -1, 8, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XLost', '学生流失情况', 'Note', '备注', '文本', 0, 150, 9, 1, 0, 0);
-- XUnLost
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnLost', '流失回收情况', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnLost', '流失回收情况', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnLost', '流失回收情况', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnLost', '流失回收情况', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnLost', '流失回收情况', 'UnLostDate', '流失回收日期', '日期', 0, 90, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnLost', '流失回收情况', 'ToClass', '编入班级', '文本', 0, 120, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XUnLost', '流失回收情况', 'Note', '备注', '文本', 0, 150, 6, 1, 0, 0);
-- XDegrade
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDegrade', '学生降级情况', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDegrade', '学生降级情况', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDegrade', '学生降级情况', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDegrade', '学生降级情况', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDegrade', '学生降级情况', 'SrcClass', '原班级', '文本', 0, 120, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDegrade', '学生降级情况', 'ChgDate', '降级日期', '日期', 0, 80, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDegrade', '学生降级情况', 'DstClass', '降至班级', '文本', 0, 120, 6, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XDegrade', '学生降级情况', 'Note', '备注', '文本', 0, 150, 7, 1, 0, 0);
-- XSkipGrade
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XSkipGrade', '学生跳级情况', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XSkipGrade', '学生跳级情况', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XSkipGrade', '学生跳级情况', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XSkipGrade', '学生跳级情况', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XSkipGrade', '学生跳级情况', 'SrcClass', '原班级', '文本', 0, 120, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XSkipGrade', '学生跳级情况', 'ChgDate', '跳级日期', '日期', 0, 80, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XSkipGrade', '学生跳级情况', 'DstClass', '跳至班级', '文本', 0, 120, 6, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XSkipGrade', '学生跳级情况', 'Note', '备注', '文本', 0, 150, 7, 1, 0, 0);
-- XChgClass
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XChgClass', '学生转班情况', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XChgClass', '学生转班情况', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XChgClass', '学生转班情况', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XChgClass', '学生转班情况', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XChgClass', '学生转班情况', 'SrcClass', '原班级', '文本', 0, 120, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XChgClass', '学生转班情况', 'ChgDate', '转班日期', '日期', 0, 80, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XChgClass', '学生转班情况', 'DstClass', '目标班级', '文本', 0, 120, 6, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XChgClass', '学生转班情况', 'Note', '备注', '文本', 0, 150, 7, 1, 0, 0);
-- XHortation
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XHortation', '学生奖励', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XHortation', '学生奖励', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XHortation', '学生奖励', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XHortation', '学生奖励', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XHortation', '学生奖励', 'Kind', '奖励种类', '文本', 1600, 100, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XHortation', '学生奖励', 'ByUnit', '奖励单位', '文本', 1700, 120, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XHortation', '学生奖励', 'HortationDate', '奖励日期', '日期', 0, 80, 6, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XHortation', '学生奖励', 'Note', '备注', '文本', 0, 150, 7, 1, 0, 0);
-- XPunish
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XPunish', '学生处罚', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XPunish', '学生处罚', 'ClassID', '班级编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XPunish', '学生处罚', 'StudentNo', '学号', '文本', 0, 90, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XPunish', '学生处罚', 'Name', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XPunish', '学生处罚', 'Kind', '处罚种类', '文本', 1800, 100, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XPunish', '学生处罚', 'ByUnit', '处罚单位', '文本', 1900, 120, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XPunish', '学生处罚', 'PunishDate', '处罚日期', '日期', 0, 80, 6, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XPunish', '学生处罚', 'Note', '备注', '文本', 0, 150, 7, 1, 0, 0);
-- XResume
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XResume', '个人简历', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XResume', '个人简历', 'StudentID', '学生编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XResume', '个人简历', 'StuName', '姓名', '文本', 0, 70, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XResume', '个人简历', 'StudentNo', '学号', '文本', 0, 90, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XResume', '个人简历', 'DateFromTo', '何年何月至何年何月', '文本', 0, 150, 4, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XResume', '个人简历', 'InSchool', '在何校学习', '文本', 0, 200, 5, 1, 0, 0);
-- XFamilial
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XFamilial', '家庭成员', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XFamilial', '家庭成员', 'StudentID', '学生编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XFamilial', '家庭成员', 'StuName', '姓名', '文本', 0, 70, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XFamilial', '家庭成员', 'StudentNo', '学号', '文本', 0, 90, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XFamilial', '家庭成员', 'Relation', '家庭成员关系', '文本', 1100, 90, 4, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XFamilial', '家庭成员', 'Name', '成员姓名', '文本', 0, 70, 5, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XFamilial', '家庭成员', 'Age', '年龄', '整数', 0, 40, 6, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XFamilial', '家庭成员', 'PoliticsInfo', '政治面貌', '文本', 500, 70, 7, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XFamilial', '家庭成员', 'JobInfot', '工作单位、职务、地址', '文本', 0, 220, 8, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XFamilial', '家庭成员', 'Tel', '联系电话', '文本', 0, 90, 9, 1, 0, 0);
-- XRemark
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XRemark', '学年评语', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XRemark', '学年评语', 'StudentID', '学生编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XRemark', '学年评语', 'StuName', '姓名', '文本', 0, 70, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XRemark', '学年评语', 'StudentNo', '学号', '文本', 0, 90, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XRemark', '学年评语', 'AcademicYear', '学年', '文本', 800, 80, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XRemark', '学年评语', 'Term', '学期', '文本', 700, 70, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XRemark', '学年评语', 'Remark', '评语', '文本', 0, 250, 6, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XRemark', '学年评语', 'RPAndDate', '奖惩及日期', '文本', 0, 150, 7, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XRemark', '学年评语', 'CaseWork', '担任何社会工作', '文本', 0, 110, 8, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XRemark', '学年评语', 'BanZhuRen', '班主任', '文本', 0, 70, 9, 1, 0, 0);
-- XKaoQing
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XKaoQing', '考勤统计', 'ID', '记录编号', '整数', 0, -1, 0, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XKaoQing', '考勤统计', 'StudentID', '学生编号', '整数', 0, -1, 1, 0, 1, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XKaoQing', '考勤统计', 'GradeClass', '班级', '文本', 0, 100, 2, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XKaoQing', '考勤统计', 'StuName', '姓名', '文本', 0, 70, 3, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XKaoQing', '考勤统计', 'StudentNo', '学号', '文本', 0, 90, 4, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XKaoQing', '考勤统计', 'AcademicYear', '学年', '文本', 800, 80, 5, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XKaoQing', '考勤统计', 'Term', '学期', '文本', 700, 70, 6, 1, 0, 1);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XKaoQing', '考勤统计', 'RrivateAffairLeave', '事假(天)', '数值', 0, 60, 7, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XKaoQing', '考勤统计', 'SickLeave', '病假(天)', '数值', 0, 60, 8, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XKaoQing', '考勤统计', 'CutSchool', '旷课(次)', '整数', 0, 60, 9, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XKaoQing', '考勤统计', 'BeLateFor', '迟到(次)', '整数', 0, 60, 10, 1, 0, 0);
INSERT INTO XDataDict (TableName, TableName_c, FieldName, FieldName_c, FieldDataType, FieldDataCode, FieldColWidth, FieldIndex, FieldVisibled, SystemField, CanIndex) VALUES ('XKaoQing', '考勤统计', 'LeaveEarly', '早退(次)', '整数', 0, 60, 11, 1, 0, 0);

-- The subject template (ExamID -1): the usual subjects and a computed total that sums them.
INSERT INTO CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, SubjectDataType, DecimalDigits, MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, PassPoint, FailPoint, MinValue, InputKind, CalculateExpr_c, CalculateWhere_c, CalculateExpr, CalculateWhere) VALUES (-1, 0, 'Subject0', '语文', 0, '数值', 1, 100, 90, 80, 70, 60, 40, 0, 0, '', '', '', '');
INSERT INTO CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, SubjectDataType, DecimalDigits, MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, PassPoint, FailPoint, MinValue, InputKind, CalculateExpr_c, CalculateWhere_c, CalculateExpr, CalculateWhere) VALUES (-1, 1, 'Subject1', '数学', 0, '数值', 1, 100, 90, 80, 70, 60, 40, 0, 0, '', '', '', '');
INSERT INTO CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, SubjectDataType, DecimalDigits, MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, PassPoint, FailPoint, MinValue, InputKind, CalculateExpr_c, CalculateWhere_c, CalculateExpr, CalculateWhere) VALUES (-1, 2, 'Subject2', '英语', 0, '数值', 1, 100, 90, 80, 70, 60, 40, 0, 0, '', '', '', '');
INSERT INTO CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, SubjectDataType, DecimalDigits, MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, PassPoint, FailPoint, MinValue, InputKind, CalculateExpr_c, CalculateWhere_c, CalculateExpr, CalculateWhere) VALUES (-1, 3, 'Subject3', '政治', 0, '数值', 1, 100, 90, 80, 70, 60, 40, 0, 0, '', '', '', '');
INSERT INTO CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, SubjectDataType, DecimalDigits, MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, PassPoint, FailPoint, MinValue, InputKind, CalculateExpr_c, CalculateWhere_c, CalculateExpr, CalculateWhere) VALUES (-1, 4, 'Subject4', '历史', 0, '数值', 1, 100, 90, 80, 70, 60, 40, 0, 0, '', '', '', '');
INSERT INTO CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, SubjectDataType, DecimalDigits, MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, PassPoint, FailPoint, MinValue, InputKind, CalculateExpr_c, CalculateWhere_c, CalculateExpr, CalculateWhere) VALUES (-1, 5, 'Subject5', '地理', 0, '数值', 1, 100, 90, 80, 70, 60, 40, 0, 0, '', '', '', '');
INSERT INTO CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, SubjectDataType, DecimalDigits, MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, PassPoint, FailPoint, MinValue, InputKind, CalculateExpr_c, CalculateWhere_c, CalculateExpr, CalculateWhere) VALUES (-1, 6, 'Subject6', '物理', 0, '数值', 1, 100, 90, 80, 70, 60, 40, 0, 0, '', '', '', '');
INSERT INTO CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, SubjectDataType, DecimalDigits, MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, PassPoint, FailPoint, MinValue, InputKind, CalculateExpr_c, CalculateWhere_c, CalculateExpr, CalculateWhere) VALUES (-1, 7, 'Subject7', '化学', 0, '数值', 1, 100, 90, 80, 70, 60, 40, 0, 0, '', '', '', '');
INSERT INTO CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, SubjectDataType, DecimalDigits, MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, PassPoint, FailPoint, MinValue, InputKind, CalculateExpr_c, CalculateWhere_c, CalculateExpr, CalculateWhere) VALUES (-1, 8, 'Subject8', '生物', 0, '数值', 1, 100, 90, 80, 70, 60, 40, 0, 0, '', '', '', '');
INSERT INTO CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, SubjectDataType, DecimalDigits, MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, PassPoint, FailPoint, MinValue, InputKind, CalculateExpr_c, CalculateWhere_c, CalculateExpr, CalculateWhere) VALUES (-1, 9, 'Subject9', '体育', 0, '数值', 1, 100, 90, 80, 70, 60, 40, 0, 0, '', '', '', '');
INSERT INTO CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, SubjectDataType, DecimalDigits, MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, PassPoint, FailPoint, MinValue, InputKind, CalculateExpr_c, CalculateWhere_c, CalculateExpr, CalculateWhere) VALUES (-1, 10, 'Subject10', '音乐', 0, '数值', 1, 100, 90, 80, 70, 60, 40, 0, 0, '', '', '', '');
INSERT INTO CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, SubjectDataType, DecimalDigits, MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, PassPoint, FailPoint, MinValue, InputKind, CalculateExpr_c, CalculateWhere_c, CalculateExpr, CalculateWhere) VALUES (-1, 11, 'Subject11', '美术', 0, '数值', 1, 100, 90, 80, 70, 60, 40, 0, 0, '', '', '', '');
INSERT INTO CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, SubjectDataType, DecimalDigits, MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, PassPoint, FailPoint, MinValue, InputKind, CalculateExpr_c, CalculateWhere_c, CalculateExpr, CalculateWhere) VALUES (-1, 12, 'Subject12', '信息技术', 0, '数值', 1, 100, 90, 80, 70, 60, 40, 0, 0, '', '', '', '');
INSERT INTO CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, SubjectDataType, DecimalDigits, MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, PassPoint, FailPoint, MinValue, InputKind, CalculateExpr_c, CalculateWhere_c, CalculateExpr, CalculateWhere) VALUES (-1, 13, 'Subject13', '总分', 0, '数值', 1, 1300, 1170, 1040, 910, 780, 520, 0, 1, '语文+数学+英语+政治+历史+地理+物理+化学+生物+体育+音乐+美术+信息技术', '', '', '');
