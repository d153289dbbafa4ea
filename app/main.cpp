#include "ClientLauncher.h"
#include "QtMessageService.h"
#include "QtTranslations.h"
#include "SchemaInstaller.h"
#include "basLibCommon.h"
#include "basSYSMain.h"
#include "frmMain.h"
#include "frmSysLogo.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

// Milliseconds since the kernel started this process (clock-tick resolution), so that loading the
// program counts too.
qint64 millisecondsSinceStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which may hold blanks, start with the third one.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    constexpr int StartTimeField = 22 - 3;
    if (fields.size() <= StartTimeField)
        return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const qint64 ticksPerSecond = sysconf(_SC_CLK_TCK);
    const qint64 startMs = fields[StartTimeField].toLongLong() * 1000 / ticksPerSecond;
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000 - startMs;
}

// With VELLUM_STARTUP_PROBE set: reports when the login window is ready and when the main window is
// shown, then ends the program.
class StartupProbe : public QObject {
public:
    StartupProbe() : m_enabled(qEnvironmentVariableIsSet("VELLUM_STARTUP_PROBE")) {}

    // The login button appears when the login window switches to login mode.
    void watchLoginWindow(QWidget& logo) {
        if (QPushButton* login = logo.findChild<QPushButton*>(QStringLiteral("cmdLogin")); m_enabled && login)
            login->installEventFilter(this);
    }

    void mainWindowShown() {
        if (!m_enabled)
            return;
        // After the pending events, so that the first paint counts.
        QTimer::singleShot(0, qApp, [] {
            report("main-window-ms");
            // exit, not quit: quit would close the main window, which asks first.
            QCoreApplication::exit(0);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            report("login-window-ms");
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    static void report(const char* what) {
        std::fprintf(stderr, "startup-probe %s=%lld\n", what,
                     static_cast<long long>(millisecondsSinceStart()));
    }

    bool m_enabled;
};

// Ends the database session before Qt's connection registry goes, on every way out of main.
class SessionEnd {
public:
    SessionEnd() = default;
    ~SessionEnd() { LIB_DB_EndSession(); }
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;
};

// Without a screen, or when asked, no one could answer a box: messages go to standard error and a
// failed start ends the program with status 1.
bool noOneToAnswer() {
    return QGuiApplication::platformName() == QLatin1String("offscreen") ||
           qEnvironmentVariable("VELLUM_CONSOLE_MESSAGES") == QLatin1String("1");
}

} // namespace

int main(int argc, char* argv[]) {
    // Before the application, which needs a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", qUtf8Printable(LIB_ProgramNameAndVersion()));
        return 0;
    }
    QApplication app(argc, argv);
    const SessionEnd sessionEnd;
    const QStringList arguments = QCoreApplication::arguments();
    LIB_HideCommandLinePassword(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vellum-sys.png")));
    const QtTranslations qtTexts(LIB_ProgramLocale());
    QtMessageService messages;
    if (!noOneToAnswer())
        setMessageService(&messages);
    LIB_SetProcedureRegistry(&vellum::schema::procedures());
    StartupProbe probe;
    frmSysLogo::setMainWindowLoader([&probe] {
        auto* mainWindow = new frmMain;
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->show();
        probe.mainWindowShown();
    });
    frmSysLogo logo;
    probe.watchLoginWindow(logo);
    if (!SubMain(logo, arguments))
        return 1;
    return QApplication::exec();
}
