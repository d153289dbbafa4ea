#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <vector>

// The nodes of an organisation tree are keyed by a letter and a code: "R" the root, "T" + code a
// grouping (campus, branch, virtual branch), "L" + code a location.
enum class NodeKind { None, Root, Level, Location };

NodeKind nodeKindOf(const QString& key);
QString nodeCode(const QString& key);
QString levelKey(const QString& code);
QString locationKey(const QString& code);

struct OrgLevel {
    QString code;
    QString name;
};

struct OrgLocation {
    QString code;
    QString name;
    QString levelCode; // the grouping the location belongs to in this tree
};

// What differs between the trees in the commands a node offers.
struct NodeCommandRules {
    QString levelNoun;       // "校区", "分馆", "虚拟分馆": the captions' object
    QString locationNoun;    // "馆藏地" when the window edits locations, else empty
    QStringList fixedCodes;  // groupings that offer no command (gift and exchange)
    QStringList undeletable; // groupings that are never deleted (main campus, default branch)
};

struct NodeCommand {
    bool enabled = false;
    QString caption;
};

// The toolbar's New, Modify and Delete for the selected node, with the captions that follow it.
struct NodeCommands {
    NodeCommand create;
    NodeCommand modify;
    NodeCommand remove;
};

NodeCommands commandsFor(const QString& key, const NodeCommandRules& rules);

// A tree of groupings and their locations. Only location nodes are dragged, and only onto a
// grouping other than their own; the tree never moves nodes itself, it reports the drop.
class OrgTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit OrgTree(QWidget* parent = nullptr);

    // Rebuilds the tree: the root, one node per grouping in order, each location under its grouping;
    // a location of no listed grouping hangs under the root when orphansUnderRoot, else is left out.
    void build(const QString& rootText, const std::vector<OrgLevel>& levels,
               const std::vector<OrgLocation>& locations, bool orphansUnderRoot);

    QTreeWidgetItem* node(const QString& key) const;
    QString keyOf(const QTreeWidgetItem* item) const;
    QString currentKey() const;
    void selectKey(const QString& key);
    QString parentKey(const QString& key) const;
    bool hasLocations(const QString& levelKey) const;

    // Whether dropping the dragged node onto the target moves a location.
    bool acceptsDrop(const QString& draggedKey, const QString& targetKey) const;
    // Reports the move when the drop is accepted; true then.
    bool dropLocation(const QString& draggedKey, const QString& targetKey);

    QTreeWidgetItem* addNode(const QString& parentKey, const QString& key, const QString& text);

signals:
    void locationDropped(const QString& locationKey, const QString& targetKey);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString targetKeyAt(const QPoint& position) const;

    QHash<QString, QTreeWidgetItem*> m_nodes;
    QString m_dragged;
};
