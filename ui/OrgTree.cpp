/*
 * Classifies node keys by their first letter and works out, for each kind of node, which toolbar
 * commands are enabled and what they are called. OrgTree builds its items from groupings and
 * locations, records each item by key in m_nodes and stores the key in the item's user role.
 * Dragging is narrowed step by step: startDrag starts only for location nodes and remembers the
 * dragged key, the enter and move handlers accept only drags from this tree onto another grouping,
 * and the drop handler lets Qt move nothing and later emits locationDropped, leaving the move to
 * the listener.
 */
#include "OrgTree.h"

#include <QDragMoveEvent>
#include <QDropEvent>

namespace {

// Each item's key is kept under this role in column 0; keyOf reads it back.
constexpr int KeyRole = Qt::UserRole;
const QString RootKey = QStringLiteral("R");

// The caption is verb plus noun: "新增" and "分馆" give "新增分馆".
NodeCommand command(bool enabled, const char* verb, const QString& noun) {
    return {enabled, QString::fromUtf8(verb) + noun};
}

} // namespace

// A bare "T" or "L" has no code and is None, as is the empty key.
NodeKind nodeKindOf(const QString& key) {
    if (key == RootKey)
        return NodeKind::Root;
    if (key.size() > 1 && key.front() == QLatin1Char('T'))
        return NodeKind::Level;
    if (key.size() > 1 && key.front() == QLatin1Char('L'))
        return NodeKind::Location;
    return NodeKind::None;
}

// "L012" gives "012"; the root key gives an empty code.
QString nodeCode(const QString& key) {
    return key.mid(1);
}

QString levelKey(const QString& code) {
    return QLatin1Char('T') + code;
}

QString locationKey(const QString& code) {
    return QLatin1Char('L') + code;
}

// For the root only New, creating a grouping, is enabled. A grouping's New adds a location in
// windows that edit locations and is otherwise off. Fixed groupings lose all three commands, and
// undeletable ones lose only Delete. Locations get Modify and Delete only in location-editing
// windows; anywhere else they fall through to three disabled commands named after the grouping.
// For example, with "Z" fixed, "TZ" gets nothing enabled.
NodeCommands commandsFor(const QString& key, const NodeCommandRules& rules) {
    const bool editsLocations = !rules.locationNoun.isEmpty();
    switch (nodeKindOf(key)) {
    case NodeKind::Root:
        return {command(true, "新增", rules.levelNoun), command(false, "修改", rules.levelNoun),
                command(false, "删除", rules.levelNoun)};
    case NodeKind::Level: {
        const QString code = nodeCode(key);
        const bool fixed = rules.fixedCodes.contains(code);
        return {editsLocations ? command(!fixed, "新增", rules.locationNoun)
                               : command(false, "新增", rules.levelNoun),
                command(!fixed, "修改", rules.levelNoun),
                command(!fixed && !rules.undeletable.contains(code), "删除", rules.levelNoun)};
    }
    case NodeKind::Location:
        if (editsLocations)
            return {command(false, "新增", rules.locationNoun), command(true, "修改", rules.locationNoun),
                    command(true, "删除", rules.locationNoun)};
        [[fallthrough]];
    case NodeKind::None:
        break;
    }
    return {command(false, "新增", rules.levelNoun), command(false, "修改", rules.levelNoun),
            command(false, "删除", rules.levelNoun)};
}

OrgTree::OrgTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // A move is proposed, but dropEvent replaces it with IgnoreAction, so Qt never removes the
    // dragged item.
    setDefaultDropAction(Qt::MoveAction);
}

void OrgTree::build(const QString& rootText, const std::vector<OrgLevel>& levels,
                    const std::vector<OrgLocation>& locations, bool orphansUnderRoot) {
    // Blocked so that clearing and refilling raise no currentItemChanged or itemChanged for the
    // window.
    const QSignalBlocker quiet(this);
    clear();
    m_nodes.clear();
    addNode({}, RootKey, rootText);
    // Groupings go in before locations so that each location finds its parent in m_nodes.
    for (const OrgLevel& level : levels)
        addNode(RootKey, levelKey(level.code), level.name);
    for (const OrgLocation& location : locations) {
        const QString parent = levelKey(location.levelCode);
        if (m_nodes.contains(parent))
            addNode(parent, locationKey(location.code), location.name);
        else if (orphansUnderRoot)
            addNode(RootKey, locationKey(location.code), location.name);
    }
    node(RootKey)->setExpanded(true);
}

QTreeWidgetItem* OrgTree::addNode(const QString& parentKey, const QString& key, const QString& text) {
    // An empty parent key, or one not in m_nodes, makes the item top-level.
    QTreeWidgetItem* parent = parentKey.isEmpty() ? nullptr : node(parentKey);
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(this, {text});
    item->setData(0, KeyRole, key);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only location items can be dragged, which matches startDrag's check.
    if (nodeKindOf(key) == NodeKind::Location)
        flags |= Qt::ItemIsDragEnabled;
    item->setFlags(flags);
    // A repeated key replaces the earlier entry in m_nodes, though both items stay in the tree.
    m_nodes.insert(key, item);
    return item;
}

// Returns nullptr for a key that is not in the tree.
QTreeWidgetItem* OrgTree::node(const QString& key) const {
    return m_nodes.value(key);
}

QString OrgTree::keyOf(const QTreeWidgetItem* item) const {
    return item == nullptr ? QString() : item->data(0, KeyRole).toString();
}

QString OrgTree::currentKey() const {
    return keyOf(currentItem());
}

void OrgTree::selectKey(const QString& key) {
    if (QTreeWidgetItem* item = node(key)) {
        setCurrentItem(item);
        scrollToItem(item);
    }
}

QString OrgTree::parentKey(const QString& key) const {
    const QTreeWidgetItem* item = node(key);
    // A top-level item has no parent, so the root's parent key is empty.
    return item == nullptr ? QString() : keyOf(item->parent());
}

bool OrgTree::hasLocations(const QString& key) const {
    const QTreeWidgetItem* item = node(key);
    return item != nullptr && item->childCount() > 0;
}

// With "L01" under "T1", a drop onto "T2" is accepted, while one onto "T1", onto the root or onto
// another location is refused.
bool OrgTree::acceptsDrop(const QString& draggedKey, const QString& targetKey) const {
    return nodeKindOf(draggedKey) == NodeKind::Location && node(draggedKey) != nullptr &&
           nodeKindOf(targetKey) == NodeKind::Level && node(targetKey) != nullptr &&
           parentKey(draggedKey) != targetKey;
}

bool OrgTree::dropLocation(const QString& draggedKey, const QString& targetKey) {
    if (!acceptsDrop(draggedKey, targetKey))
        return false;
    emit locationDropped(draggedKey, targetKey);
    return true;
}

QString OrgTree::targetKeyAt(const QPoint& position) const {
    return keyOf(itemAt(position));
}

// QTreeWidget::startDrag runs the whole drag before returning, so m_dragged holds the key exactly
// while a location drag is under way.
void OrgTree::startDrag(Qt::DropActions supportedActions) {
    m_dragged = currentKey();
    if (nodeKindOf(m_dragged) != NodeKind::Location)
        return;
    QTreeWidget::startDrag(supportedActions);
    m_dragged.clear();
}

void OrgTree::dragEnterEvent(QDragEnterEvent* event) {
    // Drags from elsewhere, or drags with no recorded location, are refused from the start.
    if (event->source() == this && !m_dragged.isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void OrgTree::dragMoveEvent(QDragMoveEvent* event) {
    // Checked at each position, so the cursor shows a valid target only over another grouping.
    if (event->source() == this && acceptsDrop(m_dragged, targetKeyAt(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The window moves the node once the database has the move; Qt must not move it here, and the
// window rebuilds nodes only after the drag has ended.
void OrgTree::dropEvent(QDropEvent* event) {
    const QString target = targetKeyAt(event->position().toPoint());
    // IgnoreAction keeps Qt from moving the item or deleting it from its old place.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // The call is queued so that it runs after startDrag has returned and cleared m_dragged, which
    // is why the dragged key is captured by value.
    if (event->source() == this)
        QMetaObject::invokeMethod(
            this, [this, dragged = m_dragged, target] { dropLocation(dragged, target); },
            Qt::QueuedConnection);
}
