/*
 * Runs an unpack on the calling thread while the window stays responsive. unpack disables the
 * window's enabled buttons, shows the bar and passes keepGoing to LIB_UnpackPackage, which reports
 * progress through it and stops when it returns false. mayClose turns a close during an unpack
 * into a stop request that keepGoing passes on, and unpack closes the window itself once the
 * library has returned.
 */
#include "PackageUnpacker.h"

#include "MessageService.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace {

const QString CloseButton = QStringLiteral("cmdClose");
constexpr int ProgressSteps = 1000;

// The buttons that would start another change while one unpacks; they rest until it ends.
class RestingButtons {
public:
    // Only buttons that are enabled now are kept, so the destructor re-enables those and leaves
    // buttons that were already disabled off.
    explicit RestingButtons(QWidget* window) {
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (button->objectName() != CloseButton && button->isEnabled()) {
                button->setEnabled(false);
                m_buttons.push_back(button);
            }
        }
    }
    ~RestingButtons() {
        for (QPushButton* button : m_buttons)
            button->setEnabled(true);
    }
    RestingButtons(const RestingButtons&) = delete;
    RestingButtons& operator=(const RestingButtons&) = delete;

private:
    std::vector<QPushButton*> m_buttons;
};

} // namespace

PackageUnpacker::PackageUnpacker(QWidget* window) : m_window(window), m_progress(new QProgressBar(window)) {
    m_progress->setObjectName(QStringLiteral("prgUnpack"));
    m_progress->setRange(0, ProgressSteps);
    m_progress->setFormat(QStringLiteral("正在解压文件 %p%"));
    m_progress->hide();
}

bool PackageUnpacker::unpack(const QString& package, const QString& folder, QString* problem) {
    const RestingButtons resting(m_window);
    m_running = true;
    m_stopped = false;
    m_progress->setValue(0);
    m_progress->show();
    const bool unpacked = LIB_UnpackPackage(
        package, folder, problem, [this](qint64 written, qint64 total) { return keepGoing(written, total); });
    m_progress->hide();
    m_running = false;
    if (m_closeAfterwards) {
        m_closeAfterwards = false;
        // Queued, so the close runs from the event loop after unpack has returned and the buttons
        // are enabled again.
        QTimer::singleShot(0, m_window, &QWidget::close);
    }
    return unpacked;
}

bool PackageUnpacker::keepGoing(qint64 written, qint64 total) {
    if (total > 0)
        m_progress->setValue(static_cast<int>(written * ProgressSteps / total));
    // These events repaint the bar and let a close of the window reach mayClose in the middle of
    // an unpack.
    QCoreApplication::processEvents();
    return !m_stopped;
}

bool PackageUnpacker::mayClose() {
    if (!m_running)
        return true;
    if (m_stopped)
        return false;
    const int answer = messageService().show({.kind = MsgKind::YesNoQuestion,
                                              .title = QStringLiteral("警告"),
                                              .text = QStringLiteral("正在解压文件，是否中断此次操作？")});
    if (answer == MsgOk) {
        m_stopped = true;
        m_closeAfterwards = true;
    }
    // Even after a yes the close is refused here; unpack closes the window once the library has
    // stopped.
    return false;
}
