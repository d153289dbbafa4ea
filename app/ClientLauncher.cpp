/*
 * Starts or brings forward the suite's client programs and keeps one running instance per window
 * title and user. A launch first sends a raise line over a local socket whose name is derived from
 * the title, and starts the program detached only when nobody answers within the timeout.
 * ClientListener is the receiving side: it listens on the same derived name, takes over a name
 * left by a process that no longer answers, and emits raiseRequested for each raise line. Every
 * start goes through a replaceable function held in a function-local static. The upgrade starter
 * reads its program from the user settings and asks the operator for another file when that one
 * cannot be run.
 */
#include "ClientLauncher.h"

#include "AppVersion.h"
#include "MessageService.h"
#include "RuntimeEnv.h"
#include "Version.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <unistd.h>

namespace {

// The newline ends the request; ClientListener::read compares whole lines, newline included,
// against this exact value.
const QByteArray RaiseRequest = QByteArrayLiteral("raise\n");
// Bounds each blocking socket wait, so a launch that finds no listener waits at most about this
// long per wait.
constexpr int AnswerTimeoutMs = 500;
// Read and written by LIB_StartUpgradeProgram, so a program the operator chose is reused on later
// starts.
const QString UpgradeSetting = QStringLiteral("Settings/UpdateExcute");

bool startDetached(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    // The started program runs in its own folder, so relative paths inside it resolve there.
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    return process.startDetached();
}

ProcessStarter& processStarter() {
    // A function-local static, so the default exists on first use and LIB_SetProcessStarter can
    // reassign the same object.
    static ProcessStarter starter = startDetached;
    return starter;
}

// Only letters, digits, "-" and "_" reach the socket name; an unusable name falls back to the uid.
QString userPart() {
    QString user = qEnvironmentVariable("USER");
    for (QChar& c : user) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    // A USER of "j.doe" becomes "j_doe", and any non-ASCII character also becomes "_"; only an
    // empty USER falls back to the numeric uid.
    return user.isEmpty() ? QString::number(getuid()) : user;
}

// A client that answers is running; the request makes it come forward.
bool sendRaise(const QString& title) {
    QLocalSocket socket;
    socket.connectToServer(LIB_ClientSocketName(title));
    if (!socket.waitForConnected(AnswerTimeoutMs))
        return false;
    socket.write(RaiseRequest);
    // Success means the request was written within the timeout; no reply is awaited.
    const bool sent = socket.waitForBytesWritten(AnswerTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

bool answers(const QString& name) {
    QLocalSocket probe;
    probe.connectToServer(name);
    // A successful connection alone shows a listener is alive; nothing is sent, so the probe never
    // triggers a raise.
    return probe.waitForConnected(AnswerTimeoutMs);
}

bool isRunnable(const QString& program) {
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
}

bool askForUpgradeProgram(QWidget* parent, QString& program) {
    const MessageRequest question{MsgKind::Question, QStringLiteral("提示"),
                                  QStringLiteral("没有找到默认的智能升级程序，是否选择新的升级程序文件？")};
    if (messageService().show(question) != MsgOk)
        return false;
    program = QFileDialog::getOpenFileName(parent, QStringLiteral("选择升级执行程序"),
                                           gEnv.folders[folder::Program], QStringLiteral("执行程序(*)"));
    // A cancelled dialog returns an empty path, which fails isRunnable, so false also covers
    // cancelling.
    return isRunnable(program);
}

} // namespace

const std::vector<SuiteClient>& suiteClients() {
    static const std::vector<SuiteClient> clients = {
        {QStringLiteral("mnuJumpCF"), QStringLiteral("采访"), QStringLiteral("vellum-acq")},
        {QStringLiteral("mnuJumpBM"), QStringLiteral("编目"), QStringLiteral("vellum-cat")},
        {QStringLiteral("mnuJumpDC"), QStringLiteral("典藏"), QStringLiteral("vellum-hold")},
        {QStringLiteral("mnuJumpLTJH"), QStringLiteral("流通借还"), QStringLiteral("vellum-loan")},
        {QStringLiteral("mnuJumpLTGL"), QStringLiteral("流通管理"), QStringLiteral("vellum-circ")},
        {QStringLiteral("mnuJumpLTYL"), QStringLiteral("流通阅览"), QStringLiteral("vellum-read")},
        {QStringLiteral("mnuJumpLTWT"), QStringLiteral("流通委托"), QStringLiteral("vellum-commission")},
        {QStringLiteral("mnuJumpQK"), QStringLiteral("连续出版物"), QStringLiteral("vellum-serials")},
        {QStringLiteral("mnuJumpSYS"), ProgramTitleWord, QStringLiteral("vellum-sys")},
        {QStringLiteral("mnuJumpTJ"), QStringLiteral("统计"), QStringLiteral("vellum-stat")},
    };
    return clients;
}

const SuiteClient* findSuiteClient(const QString& menuKey) {
    for (const SuiteClient& client : suiteClients()) {
        if (client.menuKey == menuKey)
            return &client;
    }
    return nullptr;
}

QString LIB_SuiteWindowTitle(const QString& titleWord) {
    // LIB_LaunchClient hashes this text into the socket name, so a client's listener must be
    // created with the same title.
    return QStringLiteral("青简文献信息服务系统Vellum%1.%2 - %3")
        .arg(vellum::VersionMajor)
        .arg(vellum::VersionMinor)
        .arg(titleWord);
}

QString LIB_ProgramNameAndVersion() {
    return QStringLiteral("青简文献信息服务系统Vellum - %1 %2")
        .arg(ProgramTitleWord, LIB_ClientVersionText());
}

QString LIB_ClientSocketName(const QString& title) {
    // Hashing keeps the name short and free of the title's spaces and non-ASCII text; only the
    // first 24 hex digits are used.
    const QByteArray digest = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString name = QStringLiteral("vellum-%1-%2").arg(userPart(), QString::fromLatin1(digest.left(24)));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // With XDG_RUNTIME_DIR set, the name becomes a full path in that folder; otherwise the local
    // socket classes resolve the plain name themselves.
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

std::unique_ptr<QSettings> LIB_UserSettings() {
    return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Vellum"), ProgramTitleWord);
}

bool LIB_StartProcess(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment) {
    return processStarter()(program, arguments, environment);
}

void LIB_SetProcessStarter(ProcessStarter starter) {
    // An empty std::function restores the detached starter, so a test undoes its replacement by
    // passing nullptr.
    processStarter() = starter ? std::move(starter) : ProcessStarter(startDetached);
}

LaunchResult LIB_LaunchClient(const SuiteClient& client, const QString& operatorNo, const QString& password) {
    // When a running client takes the request, nothing is started.
    if (sendRaise(LIB_SuiteWindowTitle(client.titleWord)))
        return LaunchResult::Raised;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(LoginPasswordVariable), password);
    // Plain concatenation relies on the program folder path ending with a separator.
    const QString program = gEnv.folders[folder::Program] + client.program;
    return LIB_StartProcess(program, {operatorNo}, environment) ? LaunchResult::Started
                                                                : LaunchResult::Failed;
}

QString LIB_DefaultUpgradeProgram() {
    return gEnv.folders[folder::Program] + QStringLiteral("vellum-liveupdate");
}

void LIB_StartUpgradeProgram(QWidget* parent) {
    const auto settings = LIB_UserSettings();
    // The stored path wins; the default is used only while the key is absent.
    QString program = settings->value(UpgradeSetting, LIB_DefaultUpgradeProgram()).toString();
    if (!isRunnable(program)) {
        if (!askForUpgradeProgram(parent, program))
            return;
        // Only a runnable choice is stored; a cancelled or unusable choice returns before this
        // line and leaves the setting as it was.
        settings->setValue(UpgradeSetting, program);
    }
    LIB_StartProcess(program, {gEnv.folders[folder::Program]});
}

ClientListener::ClientListener(const QString& title, QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this)) {
    // Limits the socket to the current user, matching the per-user name.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &ClientListener::accept);
    listen(LIB_ClientSocketName(title));
}

bool ClientListener::isListening() const {
    return m_server->isListening();
}

// A socket left behind by a client that crashed is taken over; one that still answers is not.
void ClientListener::listen(const QString& name) {
    // Any failure other than the name being in use is left as it is, and isListening then reports
    // false.
    if (m_server->listen(name) || m_server->serverError() != QAbstractSocket::AddressInUseError)
        return;
    if (answers(name))
        return;
    // removeServer deletes the leftover socket so the second listen can bind; if that also fails,
    // the listener stays inactive.
    QLocalServer::removeServer(name);
    m_server->listen(name);
}

void ClientListener::accept() {
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // Lines that arrived together with the close are read before the socket is scheduled
            // for deletion.
            read(socket);
            socket->deleteLater();
        });
        // Data may already be buffered before the readyRead connection existed, so it is read at
        // once.
        read(socket);
    }
}

void ClientListener::read(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        // Only a complete line equal to the raise request counts; a partial line waits in the
        // buffer until its newline arrives, and other lines are discarded.
        if (socket->readLine() == RaiseRequest)
            emit raiseRequested();
    }
}
