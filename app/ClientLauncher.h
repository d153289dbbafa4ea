#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;
class QSettings;
class QWidget;

// A client of the suite that the "mnuJump" commands start or bring forward.
struct SuiteClient {
    QString menuKey;
    QString titleWord; // "统计", "系统管理", ...
    QString program;   // file name in the program folder
};

const std::vector<SuiteClient>& suiteClients();
const SuiteClient* findSuiteClient(const QString& menuKey);

// "青简文献信息服务系统Vellum" with major and minor version, " - " and the client's title word.
QString LIB_SuiteWindowTitle(const QString& titleWord);

// This program's title word in the suite.
inline const QString ProgramTitleWord = QStringLiteral("系统管理");
// The program's name and full version, as the about view and --version give them.
QString LIB_ProgramNameAndVersion();

// The local socket a running client listens on: one per title and user, in the user's runtime
// folder when there is one.
QString LIB_ClientSocketName(const QString& title);

// The environment variable that hands the password to a started client; never its command line.
inline constexpr const char* LoginPasswordVariable = "VELLUM_LOGIN_PASSWORD";

// The per-user settings store of this program ("Settings/StyleID", "Settings/UpdateExcute").
std::unique_ptr<QSettings> LIB_UserSettings();

// Starts a program without waiting for it. Tests replace the way it starts; nullptr restores it.
using ProcessStarter = std::function<bool(const QString& program, const QStringList& arguments,
                                          const QProcessEnvironment& environment)>;
bool LIB_StartProcess(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
void LIB_SetProcessStarter(ProcessStarter starter);

enum class LaunchResult { Raised, Started, Failed };

// Asks the running client with the title to come forward; starts the program with the operator
// number on its command line and the password in its environment only when nobody answers.
LaunchResult LIB_LaunchClient(const SuiteClient& client, const QString& operatorNo, const QString& password);

// The upgrade program ("Settings/UpdateExcute", by default in the program folder); when it is missing
// the operator may choose another one.
void LIB_StartUpgradeProgram(QWidget* parent);
QString LIB_DefaultUpgradeProgram();

// Listens for "raise" requests of clients that would otherwise start this program a second time.
class ClientListener : public QObject {
    Q_OBJECT
public:
    explicit ClientListener(const QString& title, QObject* parent = nullptr);

    bool isListening() const;

signals:
    void raiseRequested();

private:
    void listen(const QString& name);
    void accept();
    void read(QLocalSocket* socket);

    QLocalServer* m_server;
};
