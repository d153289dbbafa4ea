#pragma once

#include "PackageArchive.h"

#include <QString>

class QProgressBar;
class QWidget;

// Unpacks a package for a manager window while the window keeps answering. Closing the window
// meanwhile asks "正在解压文件，是否中断此次操作？": 否 goes on, 是 stops the unpack, which leaves
// nothing, and the window closes once it has stopped. The window's other buttons rest meanwhile.
class PackageUnpacker {
public:
    // The window asks mayClose() before it closes (QDialog::done()).
    explicit PackageUnpacker(QWidget* window);

    // As LIB_UnpackPackage.
    bool unpack(const QString& package, const QString& folder, QString* problem);
    // True when the librarian stopped the last unpack.
    bool stopped() const { return m_stopped; }
    // For the window's close: true when it may close now; during an unpack it asks whether to stop.
    bool mayClose();
    // Shows how far an unpack is; the window puts it in its layout.
    QProgressBar* progressBar() const { return m_progress; }

private:
    bool keepGoing(qint64 written, qint64 total);

    QWidget* m_window;
    QProgressBar* m_progress;
    bool m_running = false;
    bool m_stopped = false;
    bool m_closeAfterwards = false;
};
