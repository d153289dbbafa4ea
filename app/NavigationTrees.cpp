/*
 * Builds three stacked navigation trees from the function table, each under a root that has a key
 * but no menu key, and stores every function node's tree key, menu key and availability in data
 * roles. showState greys a node and sets its tooltip and selectability from LIB_FunctionRefusal.
 * refresh reapplies that to every node, and it runs again when a tree's palette changes. Clicks
 * and activations reach nodeActivated, which emits functionChosen or refused, and showWindow maps
 * a window name back to its node.
 */
#include "NavigationTrees.h"

#include "FunctionTable.h"
#include "Rights.h"
#include "basLibCommon.h"

#include <QEvent>
#include <QHash>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

const QString NotProvided = QStringLiteral("尚未提供");

// The roots carry no menu key and stand for no function.
const FunctionEntry* functionOf(const QTreeWidgetItem& item) {
    // An item with no menu key, such as a root, maps to no entry, and every caller then skips it.
    const QString menuKey = item.data(0, NavigationTrees::MenuKeyRole).toString();
    return menuKey.isEmpty() ? nullptr : findFunctionByMenuKey(menuKey);
}

// Halfway between the tree's text and its background. Not the palette's disabled text: a theme's fore
// colour sets that too, and a refused node would look like any other.
QColor greyedText(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    // Each channel is the integer mean: black text on a white base gives (127, 127, 127).
    return QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                  (text.blue() + base.blue()) / 2);
}

} // namespace

QString LIB_FunctionRefusal(const FunctionEntry& entry) {
    // Checked first, so an unprovided function reports this text even when a right is also
    // missing.
    if (!entry.isAvailable())
        return NotProvided;
    const QString right = entry.neededRight();
    // The root-only right is never looked up with LIB_HasRight; only the root operator number
    // passes.
    if (right == QLatin1String(RootOnlyRight))
        return gstrOperNo == QLatin1String(RootOperator) ? QString()
                                                         : QStringLiteral("此功能只限ROOT用户使用。");
    if (right.isEmpty() || LIB_HasRight(right))
        return {};
    return QStringLiteral("缺少功能权限 %1").arg(right);
}

NavigationTrees::NavigationTrees(QWidget* parent) : QSplitter(Qt::Vertical, parent) {
    addWidget(buildTree(FunctionTree::System, QStringLiteral("tvSystem")));
    addWidget(buildTree(FunctionTree::Circulation, QStringLiteral("tvCirculate")));
    addWidget(buildTree(FunctionTree::Tools, QStringLiteral("tvTools")));
}

QTreeWidget* NavigationTrees::buildTree(FunctionTree tree, const QString& objectName) {
    auto* view = new QTreeWidget;
    view->setObjectName(objectName);
    view->setHeaderHidden(true);
    const TreeRoot rootNode = treeRoot(tree);
    auto* root = new QTreeWidgetItem(view, {rootNode.caption});
    root->setData(0, KeyRole, rootNode.key);
    QHash<QString, QTreeWidgetItem*> nodes;
    for (const FunctionEntry& entry : functionTable()) {
        // Menu-only entries get no node, so any children of theirs fall back to the root.
        if (entry.tree != tree || entry.menuOnly)
            continue;
        // A parent is found only if its entry came earlier in the table; otherwise the node is
        // placed under the root.
        auto* item = new QTreeWidgetItem(nodes.value(entry.parentKey, root), {entry.caption});
        item->setData(0, KeyRole, entry.treeKey);
        item->setData(0, MenuKeyRole, entry.menuKey);
        showState(item, entry);
        nodes.insert(entry.treeKey, item);
    }
    // The Tools tree opens one level deeper than the other two.
    view->expandToDepth(tree == FunctionTree::Tools ? 1 : 0);
    view->installEventFilter(this);
    connect(view, &QTreeWidget::itemClicked, this, &NavigationTrees::nodeActivated);
    connect(view, &QTreeWidget::itemActivated, this, &NavigationTrees::nodeActivated);
    return view;
}

// Greyed by hand: a disabled group node would disable the tools under it as well.
void NavigationTrees::showState(QTreeWidgetItem* item, const FunctionEntry& entry) {
    const bool available = entry.isAvailable();
    // Availability is kept apart from the refusal: a node refused only for a right stays
    // selectable, and nodeActivated emits functionChosen for it.
    item->setData(0, AvailableRole, available);
    const QString refusal = LIB_FunctionRefusal(entry);
    item->setToolTip(0, refusal);
    // A usable node keeps the tree's own text colour, so that it follows the theme.
    item->setData(0, Qt::ForegroundRole,
                  refusal.isEmpty() ? QVariant() : QVariant(greyedText(item->treeWidget()->palette())));
    item->setFlags(available ? item->flags() | Qt::ItemIsSelectable : item->flags() & ~Qt::ItemIsSelectable);
}

void NavigationTrees::refresh() {
    for (QTreeWidget* tree : findChildren<QTreeWidget*>()) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (const FunctionEntry* entry = functionOf(**it))
                showState(*it, *entry);
        }
    }
}

void NavigationTrees::showWindow(const QString& windowName) {
    bool found = false;
    for (QTreeWidget* tree : findChildren<QTreeWidget*>()) {
        QTreeWidgetItem* node = nullptr;
        // After one tree finds the node, later trees run no iterations and end with no current
        // item; an empty name matches nothing and clears all three.
        for (QTreeWidgetItemIterator it(tree); *it != nullptr && node == nullptr && !found; ++it) {
            const FunctionEntry* entry = functionOf(**it);
            // A node with a tab index only selects a tab, so only the tab-less node of a window
            // counts.
            if (entry != nullptr && !windowName.isEmpty() && entry->windowName == windowName &&
                entry->tab < 0)
                node = *it;
        }
        found = found || node != nullptr;
        tree->clearSelection();
        tree->setCurrentItem(node);
    }
}

// A theme that recolours a tree greys its refused nodes anew.
bool NavigationTrees::eventFilter(QObject* watched, QEvent* event) {
    // refresh greys the refused nodes against each tree's new palette.
    if (event->type() == QEvent::PaletteChange && qobject_cast<QTreeWidget*>(watched) != nullptr)
        refresh();
    return QSplitter::eventFilter(watched, event);
}

void NavigationTrees::nodeActivated(QTreeWidgetItem* item) {
    // One highlighted function across the three trees.
    for (QTreeWidget* tree : findChildren<QTreeWidget*>()) {
        if (tree != item->treeWidget())
            tree->clearSelection();
    }
    const FunctionEntry* entry = functionOf(*item);
    if (entry == nullptr)
        return;
    // The availability stored by showState decides here, not a fresh check.
    if (!item->data(0, AvailableRole).toBool()) {
        emit refused(LIB_FunctionRefusal(*entry));
        return;
    }
    emit functionChosen(*entry);
}
