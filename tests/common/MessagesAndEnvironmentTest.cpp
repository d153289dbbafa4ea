/*
 * Tests the shared message, error, system-parameter, folder, INI-file and log helpers, all of
 * which work through global state such as gEnv, gLastErr, gstrOperNo and gblnInTrans. Each test
 * resets that state first, and again at the end where it changed it, so the tests do not depend on
 * their order. The Messages fixture loads message and parameter rows as text tables and routes
 * every box to a ScriptedMessageService. That service records each box's kind, text and title and
 * hands out queued answers. Error reports flow from a LastErrorRecord through LIB_DB_ShowError to
 * one box, or to none.
 */
#include "EnvValues.h"
#include "ErrorReport.h"
#include "FieldCaptions.h"
#include "LibMsg.h"
#include "RuntimeEnv.h"
#include "basLibCommon.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::textRows;

namespace {

class Messages : public testing::Test {
protected:
    void SetUp() override {
        // Message texts mark the argument with %S or %s and a line break with a literal backslash
        // and N or n.
        testsupport::resetSharedState();
        gEnv.messageRows =
            textRows({QStringLiteral("MSG_ID"), QStringLiteral("MSG_CONTENT")},
                     {{QStringLiteral("WCM001"), QStringLiteral("放弃%S的修改吗？%s\\N请确认")},
                      {QStringLiteral("QCM003"), QStringLiteral("确实要删除吗？")},
                      {QStringLiteral("ICM002"), QStringLiteral("完成%s\\n")},
                      {QStringLiteral("ECM010"), QStringLiteral("关键字重复")}});
        // Parameter 01 is the library name, which every box must carry as its title.
        gEnv.parameterRows = textRows({QStringLiteral("SYS_PARA_CODE"), QStringLiteral("SYS_PARA_VALUE")},
                                      {{QStringLiteral("01"), QStringLiteral("青简图书馆")}});
        setMessageService(&messages);
    }
    void TearDown() override { testsupport::resetSharedState(); }

    ScriptedMessageService messages;
};

// Whatever follows the six-character id is the argument and fills the marker. The literal
// backslash-N turns into a real line break, and an unknown id comes back exactly as given.
TEST_F(Messages, TextsTakeTheArgumentAndOneLineBreak) {
    EXPECT_EQ(LIB_GetMsgText(QStringLiteral("WCM001第3页")), QStringLiteral("放弃第3页的修改吗？%s\n请确认"))
        << "only the first marker is replaced";
    EXPECT_EQ(LIB_GetMsgText(QStringLiteral("ICM002")), QStringLiteral("完成\n"))
        << "markers match in any case";
    EXPECT_EQ(LIB_GetMsgText(QStringLiteral("XYZ999")), QStringLiteral("XYZ999"));
}

// The first letter picks the kind. A known id shows its stored text; otherwise everything after
// the letter is shown, so WCM999 shows CM999. W with a known id becomes WarningQuestion, while W
// with plain text is a Warning.
TEST_F(Messages, KindLetterChoosesTheDialogue) {
    struct Case {
        const char* shown;
        MsgKind kind;
        const char* text;
    } cases[] = {
        {"QCM003", MsgKind::Question, "确实要删除吗？"},
        {"ECM010", MsgKind::Error, "关键字重复"},
        {"I数据库连接成功！", MsgKind::Information, "数据库连接成功！"},
        {"S网络非正常中断，重新连接数据库？", MsgKind::QuestionOkDefault, "网络非正常中断，重新连接数据库？"},
        {"WCM999", MsgKind::Warning, "CM999"},
        {"W该规则已经存在。", MsgKind::Warning, "该规则已经存在。"},
        {"WCM001第3页", MsgKind::WarningQuestion, "放弃第3页的修改吗？%s\n请确认"},
        {"X无类别", MsgKind::Other, "无类别"},
    };
    for (const auto& c : cases) {
        messages.clear();
        LIB_ShowMsg(QString::fromUtf8(c.shown));
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].kind, c.kind) << c.shown;
        EXPECT_EQ(messages.shown()[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(messages.shown()[0].title, QStringLiteral("青简图书馆"));
    }
}

// Answers are 1 for OK and 2 for Cancel. With nothing queued, Q and W boxes give 2 and S gives 1.
// A queued 2 on a box with only OK, such as X or a plain W text, still gives 1.
TEST_F(Messages, AnswersFollowTheButtonsOfTheKind) {
    EXPECT_EQ(LIB_ShowMsg(QStringLiteral("QCM003")), 2) << "Escape or the close button give Cancel";
    EXPECT_EQ(LIB_ShowMsg(QStringLiteral("WCM001")), 2);
    EXPECT_EQ(LIB_ShowMsg(QStringLiteral("S继续？")), 1) << "OK is the default of S";
    messages.answerNext(1);
    EXPECT_EQ(LIB_ShowMsg(QStringLiteral("QCM003")), 1);
    messages.answerNext(2);
    EXPECT_EQ(LIB_ShowMsg(QStringLiteral("X只有确定")), 1) << "a box without Cancel cannot answer it";
    messages.answerNext(2);
    EXPECT_EQ(LIB_ShowMsg(QStringLiteral("W不能删除最近一年的日志明细。")), 1) << "a warning only tells";
    EXPECT_FALSE(kindBeeps(MsgKind::Other));
    EXPECT_FALSE(kindBeeps(MsgKind::Information));
    EXPECT_TRUE(kindBeeps(MsgKind::Question));
}

// Each case fills gLastErr as the database layer would and expects one box, or none with result -1
// for run-time error 364. Duplicate keys map by constraint name, and unknown names fall back to
// the generic duplicate text. Ids missing from this fixture's table, such as CM011, appear as
// their code without the kind letter.
TEST_F(Messages, ErrorReportsChooseTheMessageFromTheErrorText) {
    struct Case {
        int kind;
        int ora;
        int runTime;
        const char* description;
        const char* shown; // nullptr: nothing shown
    } cases[] = {
        {errkind::Execute, 1, 0, "ORA-00001: unique constraint (VELLUM.PK_ASORD_CATA_DETL) violated",
         "征订号重复!"},
        {errkind::Execute, 1, 0, "ORA-00001: unique constraint (VELLUM.PK_ASORD_CATA) violated",
         "征订目录重复!"},
        {errkind::Execute, 1, 0, "ORA-00001: unique constraint (VELLUM.PK_READER_CERT) violated",
         "读者条码号重复!"},
        {errkind::Execute, 1, 0, "ORA-00001: unique constraint (VELLUM.PK_READER) violated",
         "读者证件号重复!"},
        {errkind::Select, 1, 0, "ORA-00001: unique constraint (VELLUM.PK_OTHER) violated", "关键字重复"},
        {errkind::Execute, 54, 0, "ORA-00054: resource busy", "该记录已经被锁定!"},
        {errkind::Execute, 2292, 0, "ORA-02292: integrity constraint (VELLUM.FK_LEND_LST_RE_READER) violated",
         "该读者已经被相关记录引用!"},
        {errkind::Execute, 2292, 0, "ORA-02292: integrity constraint (VELLUM.FK_ITEM_RE_INDI_ACCT) violated",
         "CM011"},
        {errkind::Execute, -1, 0, "no server text at all", "CM012"},
        {errkind::Select, 1578, 0, "ORA-01578: damaged database file /d/vellum.db (file is not a database)",
         "数据库文件已损坏，请从备份恢复！"},
        {errkind::Execute, 1653, 0, "ORA-01653: disk full, cannot extend database file /d/vellum.db",
         "磁盘已满，数据库无法写入！"},
        {errkind::Select, 1157, 0, "ORA-01157: cannot open database file /d/vellum.db",
         "无法打开数据库文件！"},
        {errkind::Select, 1115, 0, "ORA-01115: I/O error on database file /d/vellum.db",
         "数据库文件读写出错！"},
        {errkind::RunTime, -1, 5, "bad call", "CM204"},
        {errkind::RunTime, -1, 6, "overflow", "CM205"},
        {errkind::RunTime, -1, 9, "subscript", "CM206"},
        {errkind::RunTime, -1, 364, "unloaded", nullptr},
        {errkind::Close, -1, 0, "close", "关闭数据库出错！系统非正常退出！"},
        {errkind::LogFile, -1, 0, "disk full", "CM002"},
    };
    for (const auto& c : cases) {
        messages.clear();
        // The fields given are kind, ORA number, description and run-time number; the other two
        // stay empty.
        gLastErr = LastErrorRecord{c.kind, c.ora, {}, QString::fromUtf8(c.description), {}, c.runTime};
        const short result = LIB_DB_ShowError();
        if (c.shown == nullptr) {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(messages.shown().empty());
        } else {
            ASSERT_EQ(messages.shown().size(), 1u) << c.description << " offers no reconnection";
            // A refusal by the data says all in Chinese; other database errors name the database's own
            // reason on a second line.
            const bool refusal = c.ora == 1 || c.ora == 54 || c.ora == 2292;
            const bool reasonShown = (c.kind == errkind::Select || c.kind == errkind::Execute) && !refusal;
            const QStringList lines = messages.shown()[0].text.split(QLatin1Char('\n'));
            EXPECT_EQ(lines[0], QString::fromUtf8(c.shown)) << c.description;
            EXPECT_EQ(lines.value(1), reasonShown ? QString::fromUtf8(c.description) : QString())
                << c.description;
        }
        // Showing an error resets the record to kind RunTime with no description.
        EXPECT_EQ(gLastErr.kind, errkind::RunTime) << "the record is cleared";
        EXPECT_TRUE(gLastErr.description.isEmpty());
    }
}

// Each common kind of refusal, worded as either engine reports it, in Chinese with the field's caption
// where the window saving it named one, and the engine's words kept for the log file only.
TEST_F(Messages, RefusalsNameTheFieldByItsCaptionAndTheLimit) {
    const FieldCaptions outer({{QStringLiteral("cls_name"), QStringLiteral("外层名称")}});
    // An empty caption, as for cls_code, falls back to the column name as the engine wrote it,
    // CLS_CODE. A column with no entry, such as NOTE, does the same.
    const FieldCaptions captions({{QStringLiteral("cls_name"), QStringLiteral("分类法名称")},
                                  {QStringLiteral("redr_type_code"), QStringLiteral("读者类型")},
                                  {QStringLiteral("cls_code"), QString()}});
    struct Case {
        const char* description;
        const char* shown;
    } cases[] = {
        {"ORA-12899: value too large for column \"CLS_NAME\" (maximum: 50)",
         "“分类法名称”太长：最多只能输入 50 个字符！"},
        {"ORA-12899: value too large for column \"VELLUM\".\"CLS_LST\".\"CLS_NAME\" (actual: 60, maximum: "
         "50)",
         "“分类法名称”太长：最多只能输入 50 个字符！"},
        {"ORA-12899: value too large for column (ERROR:  value too long for type character "
         "varying(50)\n(22001))",
         "输入的内容太长：最多只能输入 50 个字符！"},
        {"ORA-12899: value too large for column \"NOTE\" (maximum: 20)",
         "“NOTE”太长：最多只能输入 20 个字符！"},
        {"ORA-00001: unique constraint (VELLUM.PK_REDR_TYPE) violated on (REDR_TYPE_CODE)",
         "“读者类型”的值已经存在，不能重复，请换一个！"},
        {"ORA-00001: unique constraint (VELLUM.PK_CLS) violated on (CLS_CODE, CLS_NAME)",
         "“CLS_CODE”、“分类法名称”的值已经存在，不能重复，请换一个！"},
        {"ORA-00001: unique constraint (VELLUM.PK_INDI_ACCT) violated on (PROP_NO)", "财产号重复!"},
        {"ORA-01400: cannot insert NULL into (REDR_TYPE_LST.REDR_TYPE_CODE)", "“读者类型”不能为空！"},
        {"ORA-01400: cannot insert NULL into (CLS_NAME)", "“分类法名称”不能为空！"},
        {"ORA-00060: deadlock detected while waiting for resource", "该记录正被其他工作站修改，请稍后再试！"},
        {"ORA-01031: insufficient privileges (ERROR:  permission denied for table lib_worker\n(42501))",
         "缺少功能权限：服务器拒绝了此操作，请与系统管理员联系。"},
    };
    for (const auto& c : cases) {
        messages.clear();
        // The ORA number comes from characters 4 to 8 of the text, e.g. 12899 from ORA-12899.
        gLastErr = LastErrorRecord{errkind::Execute,
                                   QString::fromUtf8(c.description).mid(4, 5).toInt(),
                                   {},
                                   QString::fromUtf8(c.description),
                                   {},
                                   0};
        LIB_DB_ShowError();
        ASSERT_EQ(messages.shown().size(), 1u) << c.description;
        EXPECT_EQ(messages.shown()[0].text, QString::fromUtf8(c.shown)) << c.description;
        // LIB_DB_ErrorText must produce the same text without showing a box.
        EXPECT_EQ(LIB_DB_ErrorText(QString::fromUtf8(c.description)), QString::fromUtf8(c.shown))
            << c.description;
    }
}

// The database path points at a missing file, so every reconnection fails. A lost session (3113)
// asks once, each failure asks again, and Cancel ends the loop after three boxes.
TEST_F(Messages, LostSessionOffersReconnectionUntilCancelled) {
    gEnv.dbName = QStringLiteral("sqlite:/nonexistent/vellum.db");
    gLastErr = LastErrorRecord{errkind::Execute, 3113, {}, QStringLiteral("ORA-03113: end-of-file"), {}, 0};
    messages.answerNext(1); // reconnect
    messages.answerNext(1); // try again after the first failure
    messages.answerNext(2); // give up after the second
    LIB_DB_ShowError();
    ASSERT_EQ(messages.shown().size(), 3u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("网络非正常中断，重新连接数据库？"));
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("数据库连接失败，重新连接数据库？"));
    EXPECT_EQ(messages.shown()[2].text, QStringLiteral("数据库连接失败，重新连接数据库？"));
}

// After a reset, beginning a transaction fails and records ORA 3114 under the procedure's name,
// leaving gblnInTrans false. Commit and rollback likewise return -1 rather than throw.
TEST(Transactions, FailuresAreRecordedNotThrown) {
    testsupport::resetSharedState();
    EXPECT_EQ(LIB_DB_BeginTrans(), -1);
    EXPECT_EQ(gLastErr.oraNumber, 3114);
    EXPECT_EQ(gLastErr.procedure, QStringLiteral("LIB_DB_BeginTrans"));
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(LIB_DB_CommitTrans(), -1);
    EXPECT_EQ(LIB_DB_Rollback(), -1);
    testsupport::resetSharedState();
}

// The code decides the conversion. Codes 3, 4, 7 and 29 are booleans where only "1", after
// trimming, is true. Code 5 is a number. Code 14 gives the first comma item and 142 the second.
// Code 20 turns underscores into spaces, 22 is trimmed, and a blank 28 reads as -1.
TEST(SystemParameters, ConvertByCode) {
    testsupport::resetSharedState();
    gEnv.parameterRows = textRows({QStringLiteral("C"), QStringLiteral("V")},
                                  {{QStringLiteral("03"), QStringLiteral("1")},
                                   {QStringLiteral("04"), QStringLiteral("yes")},
                                   {QStringLiteral("05"), QStringLiteral("50000")},
                                   {QStringLiteral("14"), QStringLiteral("a,b,c")},
                                   {QStringLiteral("20"), QStringLiteral("A_B")},
                                   {QStringLiteral("22"), QStringLiteral("  x  ")},
                                   {QStringLiteral("28"), QStringLiteral("   ")},
                                   {QStringLiteral("29"), QStringLiteral(" 1 ")},
                                   {QStringLiteral("30"), QStringLiteral(" raw ")}});
    EXPECT_EQ(LIB_GetSysPara(3), QVariant(true));
    EXPECT_EQ(LIB_GetSysPara(4), QVariant(false));
    EXPECT_EQ(LIB_GetSysPara(7), QVariant(false)) << "a missing boolean is false";
    EXPECT_EQ(LIB_GetSysPara(5), QVariant(50000.0));
    EXPECT_EQ(LIB_GetSysPara(14), QVariant(QStringLiteral("a")));
    EXPECT_EQ(LIB_GetSysPara(142), QVariant(QStringLiteral("b")));
    EXPECT_EQ(LIB_GetSysPara(20), QVariant(QStringLiteral("A B")));
    EXPECT_EQ(LIB_GetSysPara(22), QVariant(QStringLiteral("x")));
    EXPECT_EQ(LIB_GetSysPara(28), QVariant(-1));
    EXPECT_EQ(LIB_GetSysPara(29), QVariant(true));
    EXPECT_EQ(LIB_GetSysPara(30), QVariant(QStringLiteral(" raw"))) << "read right-trimmed, then unchanged";
    EXPECT_EQ(LIB_GetSysPara(31), QVariant(QString())) << "no row gives an empty value";
    // An empty code-20 value comes back as a single space.
    gEnv.parameterRows =
        textRows({QStringLiteral("C"), QStringLiteral("V")}, {{QStringLiteral("20"), QString()}});
    EXPECT_EQ(LIB_GetSysPara(20), QVariant(QStringLiteral(" ")));
    testsupport::resetSharedState();
}

TEST(Environment, FolderTableAndNumbers) {
    testsupport::resetSharedState();
    // Folder numbers 10 to 20 map to the root and fixed subfolders, each ending in a slash. Number
    // 4 is the operator number, 8 reads true, and 6 gives an invalid QVariant.
    LIB_BuildFolderTable(QStringLiteral("/opt/vellum"));
    const struct {
        int n;
        const char* folder;
    } expected[] = {{10, "/opt/vellum/"},
                    {11, "/opt/vellum/BIN/"},
                    {12, "/opt/vellum/DOC/"},
                    {13, "/opt/vellum/TMP/"},
                    {14, "/opt/vellum/CFG/"},
                    {15, "/opt/vellum/LOG/"},
                    {16, "/opt/vellum/DAT/"},
                    {17, "/opt/vellum/CFG/BM/BaseParam/"},
                    {18, "/opt/vellum/CFG/BM/CardParam/"},
                    {19, "/opt/vellum/CFG/BM/Template/"},
                    {20, "/opt/vellum/CFG/BM/Z3950/"}};
    for (const auto& e : expected)
        EXPECT_EQ(LIB_GetEnv(e.n).toString(), QString::fromUtf8(e.folder)) << e.n;
    gstrOperNo = QStringLiteral("ROOT");
    EXPECT_EQ(LIB_GetEnv(4).toString(), QStringLiteral("ROOT"));
    EXPECT_EQ(LIB_GetEnv(8), QVariant(true));
    EXPECT_FALSE(LIB_GetEnv(6).isValid());
    testsupport::resetSharedState();
}

// Sections and keys match regardless of case. A value keeps everything after the first "=",
// including further "=", commas and quotes. An absent key gives an empty string.
TEST(Environment, IniFileReadsLikeTheProfileCall) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("vellum.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("; comment\n[LIB-DATA]\nlib_server = MAIN\n\n[main]\nDSN=sqlite:DAT/a.db\nPWD=a=b,c;%\"\n");
    file.close();
    IniFile ini;
    ASSERT_TRUE(ini.load(file.fileName()));
    EXPECT_EQ(ini.value(QStringLiteral("lib-data"), QStringLiteral("LIB_SERVER")), QStringLiteral("MAIN"));
    EXPECT_EQ(ini.value(QStringLiteral("MAIN"), QStringLiteral("pwd")), QStringLiteral("a=b,c;%\""));
    EXPECT_EQ(ini.value(QStringLiteral("MAIN"), QStringLiteral("UID")), QString());

    // Lines that are no setting are skipped, as the profile call skips them.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The content holds a byte-order mark, CRLF line ends, a key outside any section, a line
    // without "=" and a line of control bytes. The three bad lines are skipped and the later
    // setting still loads.
    file.write("\xef\xbb\xbforphan=1\n[LIB-DATA]\r\nLIB_SERVER MAIN\r\n\x1b[2J\xff\r\nLIB_SERVER=MAIN\r\n");
    file.close();
    ASSERT_TRUE(ini.load(file.fileName()));
    EXPECT_EQ(ini.value(QStringLiteral("LIB-DATA"), QStringLiteral("LIB_SERVER")), QStringLiteral("MAIN"));
    // Each skipped entry names its line number, and unprintable bytes appear as backslash-x
    // escapes.
    ASSERT_EQ(ini.skipped.size(), 3);
    EXPECT_TRUE(ini.skipped[0].contains(QStringLiteral("第1行"))) << ini.skipped[0].toStdString();
    EXPECT_TRUE(ini.skipped[0].endsWith(QStringLiteral("：orphan=1"))) << "the byte-order mark is no text";
    EXPECT_TRUE(ini.skipped[1].endsWith(
        QStringLiteral("第3行既不是[节]也不是某节下的“键=值”，已略过：LIB_SERVER MAIN")));
    EXPECT_TRUE(ini.skipped[2].endsWith(
        QStringLiteral("第4行既不是[节]也不是某节下的“键=值”，已略过：\\x1B[2J\\xFF")));

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QString utf16 = QStringLiteral("\uFEFF[库]\n名称=青简\n");
    // Writes the string's UTF-16 units in the machine's byte order, two bytes each, led by the
    // byte-order mark. The load must detect this and read the file without skipping any line.
    file.write(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2);
    file.close();
    ASSERT_TRUE(ini.load(file.fileName()));
    EXPECT_EQ(ini.value(QStringLiteral("库"), QStringLiteral("名称")), QStringLiteral("青简"));
    EXPECT_TRUE(ini.skipped.isEmpty());

    QString problem;
    // A missing file fails and is named in the problem text.
    EXPECT_FALSE(ini.load(dir.filePath(QStringLiteral("missing.ini")), &problem));
    EXPECT_TRUE(problem.contains(QLatin1String("missing.ini")));
}

// Logs go to folder::Log, one file per day named yyyy-MM-dd_Log.log, and each line puts a
// semicolon at index 19 before the text. Mode 0 appends, while mode 1 starts the file afresh,
// leaving one line.
TEST(LocalLog, OneFilePerDayWithDatedLines) {
    testsupport::resetSharedState();
    QTemporaryDir dir;
    LIB_BuildFolderTable(dir.path());
    QDir().mkpath(gEnv.folders[folder::Log]);
    ASSERT_EQ(LIB_WriteLogFile(QStringLiteral("第一条"), 0), 0);
    ASSERT_EQ(LIB_WriteLogFile(QStringLiteral("second"), 0), 0);
    QFile log(gEnv.folders[folder::Log] + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
              QStringLiteral("_Log.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(";第一条")));
    EXPECT_EQ(lines[0].indexOf(QLatin1Char(';')), 19);
    log.close();
    ASSERT_EQ(LIB_WriteLogFile(QStringLiteral("anew"), 1), 0);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count(QLatin1Char('\n')), 1);

    // With a log folder that does not exist, writing returns -1 and records kind LogFile instead
    // of creating the folder.
    LIB_BuildFolderTable(dir.filePath(QStringLiteral("missing")));
    EXPECT_EQ(LIB_WriteLogFile(QStringLiteral("x"), 0), -1);
    EXPECT_EQ(gLastErr.kind, errkind::LogFile);
    testsupport::resetSharedState();
}

} // namespace
