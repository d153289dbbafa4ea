#include "AppVersion.h"
#include "CodeCache.h"
#include "MarcIndexDefinitions.h"
#include "OraObjects.h"
#include "RuntimeEnv.h"
#include "SchemaInstaller.h"
#include "basLibCommon.h"
#include "basSYSMain.h"
#include "frmSysLogo.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class Startup : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        SKIP_UNLESS_ENGINE_AVAILABLE(GetParam());
        testsupport::resetSharedState();
        LIB_SetProcedureRegistry(&vellum::schema::procedures());
        setMessageService(&messages);
        LIB_SetExitHandler([this](int status) { exitStatus = status; });
    }
    void TearDown() override {
        LIB_SetExitHandler([](int status) { std::exit(status); });
        testsupport::resetSharedState();
    }

    bool start(const QStringList& arguments = {QStringLiteral("vellum-sys")}) {
        return SubMain(logo, arguments);
    }
    QStringList shownTexts() const {
        QStringList texts;
        for (const auto& m : messages.shown())
            texts << m.text;
        return texts;
    }
    void prepare(bool withDemoData = false) {
        database = std::make_unique<testsupport::TestDatabase>(GetParam(), withDemoData);
        folder = std::make_unique<testsupport::ProgramFolder>(database->dsn());
    }
    void change(const QString& sql) {
        auto engine = database->connect();
        engine->execute(sql);
    }

    ScriptedMessageService messages;
    frmSysLogo logo;
    std::optional<int> exitStatus;
    std::unique_ptr<testsupport::TestDatabase> database;
    std::unique_ptr<testsupport::ProgramFolder> folder;
};

TEST_P(Startup, ReachesTheLoginWindowWithEverythingLoaded) {
    prepare(true);
    ASSERT_TRUE(start()) << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(exitStatus.has_value());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(logo.inLoginMode());
    EXPECT_EQ(logo.status(), QStringLiteral("用户登录"));
    EXPECT_GT(gEnv.messageRows.recordCount(), 0);
    EXPECT_TRUE(gEnv.wideMarc);
    EXPECT_TRUE(gEnv.extendedMarc);
    EXPECT_GT(gCodeCache[cache::LocationShort].recordCount(), 0);
    EXPECT_FALSE(gMarcIndex.fieldNames[0].empty());
    EXPECT_EQ(LIB_GetSysPara(99).toString(), LIB_ClientVersionText());
    QFile verIni(gEnv.folders[folder::Cfg] + QStringLiteral("Update/ver.ini"));
    ASSERT_TRUE(verIni.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(verIni.readAll());
    EXPECT_TRUE(content.startsWith(QLatin1String("[sys]\nurl=")));
    EXPECT_TRUE(content.contains(QStringLiteral("locVer=") + LIB_ClientVersionText()));
    EXPECT_TRUE(content.contains(QLatin1String("error=0")));
}

TEST_P(Startup, CommandLineFillsTheEntriesAndLogsInAtOnce) {
    prepare();
    QSignalSpy login(&logo, &frmSysLogo::loginRequested);
    ASSERT_TRUE(start({QStringLiteral("vellum-sys"), QStringLiteral("ROOT/")}));
    EXPECT_EQ(login.count(), 1);
    EXPECT_EQ(logo.findChild<QLineEdit*>(QStringLiteral("txtOperNo"))->text(), QStringLiteral("ROOT"));
    EXPECT_EQ(logo.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->text(), QString());
    EXPECT_EQ(gEnv.commandLine, QStringLiteral("ROOT/"));
}

TEST_P(Startup, VersionMismatchEndsWithTheCriticalBox) {
    prepare();
    change(QStringLiteral("UPDATE sys_comm_para SET sys_para_value = '0.0.0' WHERE sys_para_code = '99'"));
    EXPECT_FALSE(start());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MsgKind::Error);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("青简文献信息服务系统"));
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("客户端和服务端版本不一致。"));
    EXPECT_EQ(exitStatus, 1);
    EXPECT_EQ(gOraDatabase, nullptr) << "the session is closed on the way out";
}

TEST_P(Startup, EmptyMessageTableStopsTheStart) {
    prepare();
    change(QStringLiteral("DELETE FROM msg_mst"));
    EXPECT_FALSE(start());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("系统初始化出错，启动失败！")});
    EXPECT_EQ(exitStatus, 1);
}

TEST_P(Startup, MissingCodeTableStopsTheStart) {
    prepare();
    change(QStringLiteral("DROP TABLE limit_type"));
    EXPECT_FALSE(start());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("系统初始化出错，启动失败！")});
}

INSTANTIATE_TEST_SUITE_P(Engines, Startup, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

class StartupWithoutDatabase : public Startup {};

TEST_P(StartupWithoutDatabase, BadConfigurationEndsWithItsMessage) {
    struct Case {
        const char* ini;
        const char* shownStart;
    } cases[] = {
        {"[LIB-DATA]\nLIB_SERVER=\n", "与数据库连接失败，启动失败！"},
        {"[LIB-DATA]\nLIB_SERVER=MAIN\n[MAIN]\nDSN=sqlite:DAT/missing.db\n", "与数据库连接失败，启动失败！"},
        {"[LIB-DATA]\nLIB_SERVER=MAIN\n[MAIN]\nDSN=postgresql://nobody@127.0.0.1:1/none\n",
         "与数据库连接失败，启动失败！"},
        {"[LIB-DATA]\nLIB_SERVER=MAIN\n[MAIN]\nDSN=oracle:lib\n", "与数据库连接失败，启动失败！"},
        {"LIB_SERVER MAIN\n", "系统环境出错，启动失败！"},
    };
    for (const auto& c : cases) {
        testsupport::ProgramFolder programFolder(QString{});
        programFolder.writeIni(QByteArray(c.ini));
        messages.clear();
        exitStatus.reset();
        EXPECT_FALSE(start()) << c.ini;
        ASSERT_EQ(messages.shown().size(), 1u) << c.ini;
        EXPECT_TRUE(messages.shown()[0].text.startsWith(QString::fromUtf8(c.shownStart))) << c.ini;
        EXPECT_EQ(exitStatus, 1);
        EXPECT_FALSE(QFile::exists(programFolder.path() + QStringLiteral("DAT/missing.db")))
            << "a missing database file is never created";
    }
}

TEST_P(StartupWithoutDatabase, DatabaseWithoutOurSchemaIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.db"));
    {
        auto engine = vellum::db::openEngine(QStringLiteral("sqlite:") + path, {}, {}, dir.path(), true);
        engine->execute(QStringLiteral("CREATE TABLE something_else (x INTEGER)"));
    }
    testsupport::ProgramFolder programFolder(QStringLiteral("sqlite:") + path);
    EXPECT_FALSE(start());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.contains(QLatin1String("vellum-admin init")));
}

INSTANTIATE_TEST_SUITE_P(Sqlite, StartupWithoutDatabase, testing::Values(std::string("sqlite")),
                         testsupport::engineName);

} // namespace
