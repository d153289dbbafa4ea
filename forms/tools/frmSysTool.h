#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class QListWidget;
class QListWidgetItem;

// One tool of the launcher: its caption, the window it opens and the tools group it belongs to.
struct LauncherTool {
    QString caption;
    QString windowName;
    QString group; // the caption of the tools group node that lists it
};

// Every tool of the launcher, in its order.
const std::vector<LauncherTool>& launcherTools();

// The tool list. Its caption, when it names a tools group ("MARC工具", "系统工具", "维护工具"), selects
// the tools it lists; any other caption lists them all. A tool whose window is not registered is shown
// disabled and says so in its tooltip; choosing another opens it through the installed tool opener.
class frmSysTool : public QDialog {
    Q_OBJECT
public:
    explicit frmSysTool(QWidget* parent = nullptr);

    QListWidget* toolList() const { return m_lstTools; }
    // Opens the current tool when it is there.
    void openCurrent();

private:
    void fillList();

    QListWidget* m_lstTools;
};
