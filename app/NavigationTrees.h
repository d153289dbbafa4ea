#pragma once

#include <QSplitter>

class QTreeWidget;
class QTreeWidgetItem;
struct FunctionEntry;
enum class FunctionTree;

// The three navigation trees of the main window, built from the function table. A function that cannot
// be used is greyed and says why in its tooltip; choosing it reports the reason instead of opening.
class NavigationTrees : public QSplitter {
    Q_OBJECT
public:
    // Data roles of the nodes: the tree key, the menu key and whether the function is there.
    static constexpr int KeyRole = Qt::UserRole;
    static constexpr int MenuKeyRole = Qt::UserRole + 1;
    static constexpr int AvailableRole = Qt::UserRole + 2;

    explicit NavigationTrees(QWidget* parent = nullptr);

    // Greys the nodes again for the operator now logged in.
    void refresh();
    // Highlights the node that opens the window (none when no node does, or no window is open).
    void showWindow(const QString& windowName);

signals:
    void functionChosen(const FunctionEntry& entry);
    // A greyed function was chosen; the text says why ("尚未提供" or the missing right).
    void refused(const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* buildTree(FunctionTree tree, const QString& objectName);
    void showState(QTreeWidgetItem* item, const FunctionEntry& entry);
    void nodeActivated(QTreeWidgetItem* item);
};

// Why the operator cannot use a function, or an empty text when it can be used.
QString LIB_FunctionRefusal(const FunctionEntry& entry);
