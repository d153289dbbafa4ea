/*
 * A child window showing one organisation tree described by an OrgTreeDefinition, with a detail
 * pane that shows a location's fields when a location is selected and a blank page for any other
 * node. Each read rebuilds everything in turn: the location lists, the groupings from levelSql,
 * the branch, group and location names, then the tree, and finally reselects a node. Toolbar
 * commands arrive through subOperate and create, rename or delete groupings or move locations.
 * Each change runs in a database transaction with an operation log entry and is followed by a
 * reload that selects the changed node. Dragging and the assignment menu both end in moveLocation.
 */
#include "OrgTreeWindow.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "LocationLists.h"
#include "MessageService.h"
#include "OperLogCodes.h"
#include "Transaction.h"
#include "basLibCommon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Must equal the root key that OrgTree uses.
const QString RootKey = QStringLiteral("R");

// When two rows share a code, the later row's name wins.
QHash<QString, QString> namesOf(const SelectResult& rows, QStringView codeColumn, QStringView nameColumn) {
    QHash<QString, QString> names;
    for (const SelectRecord& row : rows.records())
        names.insert(row.text(codeColumn), row.text(nameColumn));
    return names;
}

} // namespace

OrgTreeWindow::OrgTreeWindow(OrgTreeDefinition definition, QWidget* parent)
    : ChildWindow(definition.kind, parent), m_definition(std::move(definition)), m_tree(new OrgTree(this)),
      m_detail(new QStackedWidget(this)), m_panel(new LocationPanel(m_detail)), m_help(new QLabel(this)) {
    setWindowTitle(m_definition.title);
    connect(this, &OrgTreeWindow::commandCaptionsChanged, this, &ChildWindow::keyCaptionsChanged);
    m_tree->setObjectName(QStringLiteral("tvOrganisation"));
    m_help->setObjectName(QStringLiteral("lblHelp"));
    m_help->setWordWrap(true);
    m_help->setText(m_definition.help);
    // Page 0 stays blank; nodeSelected shows it for any node that is not a location.
    m_detail->addWidget(new QWidget(m_detail));
    m_detail->addWidget(m_panel);
    auto* body = new QHBoxLayout;
    body->addWidget(m_tree, 2);
    body->addWidget(m_detail, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(m_help);
    // Keeps the detail pane and the toolbar in step with every change of selection in the tree.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        nodeSelected(m_tree->keyOf(item));
        updateCommands();
    });
    connect(m_tree, &QTreeWidget::itemChanged, this, &OrgTreeWindow::onItemChanged);
    connect(m_tree, &OrgTree::locationDropped, this, &OrgTreeWindow::moveLocation);
}

// A first read selects the root.
bool OrgTreeWindow::readContents() {
    setDirty(false);
    return readTree(RootKey);
}

// Reports the database error itself, so callers only check the result.
bool OrgTreeWindow::reload(const QString& keyToSelect) {
    if (readTree(keyToSelect))
        return true;
    LIB_DB_ShowError();
    return false;
}

bool OrgTreeWindow::readTree(const QString& keyToSelect) {
    // reloadLocationLists signals success with 0; any failure stops the read before the tree is
    // touched.
    if (reloadLocationLists() != 0 || !loadLevels() || !loadNames())
        return false;
    buildTree();
    // A key that has gone, such as that of a deleted grouping, falls back to the root.
    select(m_tree->node(keyToSelect) != nullptr ? keyToSelect : RootKey);
    emit organisationChanged();
    return true;
}

bool OrgTreeWindow::loadLevels() {
    SelectResult rows;
    if (!dbSelect(m_definition.levelSql, rows))
        return false;
    // Cleared only after the query succeeded, so a failed read keeps the previous groupings.
    m_levels.clear();
    for (const SelectRecord& row : rows.records())
        m_levels.push_back({row.text(m_definition.codeColumn), row.text(m_definition.nameColumn)});
    return true;
}

bool OrgTreeWindow::loadNames() {
    SelectResult branches;
    SelectResult groups;
    if (!dbSelect(QStringLiteral(" SELECT branch_id,branch_name FROM branch ORDER BY branch_id "),
                  branches) ||
        !dbSelect(QStringLiteral(" SELECT group_id,group_name FROM loca_group ORDER BY group_id "), groups))
        return false;
    // Both queries must succeed before m_names is replaced.
    m_names = {namesOf(branches, u"branch_id", u"branch_name"), namesOf(groups, u"group_id", u"group_name"),
               locationNamesByCode()};
    return true;
}

void OrgTreeWindow::buildTree() {
    const SelectResult& rows = locationFullList();
    const int codeColumn = rows.fieldIndex(u"location");
    const int nameColumn = rows.fieldIndex(u"location_name");
    // The definition names the column of location_lst that holds each location's grouping in this
    // tree.
    const int levelColumn = rows.fieldIndex(m_definition.locationColumn);
    std::vector<OrgLocation> locations;
    locations.reserve(static_cast<size_t>(rows.recordCount()));
    for (const SelectRecord& row : rows.records())
        locations.push_back({row.text(codeColumn), row.text(nameColumn), row.text(levelColumn)});
    // The tree gets the fixed grouping as well, while only the loaded groupings become editable
    // below.
    m_tree->build(m_definition.rootText, menuEntries(), locations, m_definition.orphansUnderRoot);
    if (m_definition.renameLog.isEmpty())
        return;
    // setFlags would raise itemChanged, which would reach onItemChanged and attempt a rename.
    const QSignalBlocker quiet(m_tree);
    for (const OrgLevel& level : m_levels)
        m_tree->node(levelKey(level.code))
            ->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
}

std::vector<OrgLevel> OrgTreeWindow::menuEntries() const {
    std::vector<OrgLevel> entries;
    // The fixed grouping comes first, so menu indexes count it as entry 0.
    if (m_definition.fixedLevel)
        entries.push_back(*m_definition.fixedLevel);
    entries.insert(entries.end(), m_levels.cbegin(), m_levels.cend());
    return entries;
}

bool OrgTreeWindow::menuEntryEnabled(int index) const {
    const QString key = m_tree->currentKey();
    const std::vector<OrgLevel> entries = menuEntries();
    // An entry is offered only while a location is selected and the entry is not that location's
    // current grouping.
    return nodeKindOf(key) == NodeKind::Location && index >= 0 && index < static_cast<int>(entries.size()) &&
           levelKey(entries[static_cast<size_t>(index)].code) != m_tree->parentKey(key);
}

std::optional<OrgLevel> OrgTreeWindow::levelOf(const QString& code) const {
    for (const OrgLevel& level : menuEntries()) {
        if (level.code == code)
            return level;
    }
    return std::nullopt;
}

// Codes still held by locations count as taken: a new grouping must not adopt the locations of
// one that was deleted.
std::optional<QString> OrgTreeWindow::proposedCode() const {
    // Both the groupings' own codes and the codes written on locations count as taken; empty codes
    // are skipped.
    QSet<QString> taken;
    for (const OrgLevel& level : m_levels)
        taken.insert(level.code);
    for (const SelectRecord& location : locationFullList().records()) {
        if (const QString code = location.text(m_definition.locationColumn); !code.isEmpty())
            taken.insert(code);
    }
    // proposeCode receives the taken codes sorted and may return none, in which case nothing is
    // created.
    QStringList codes(taken.cbegin(), taken.cend());
    codes.sort();
    return m_definition.proposeCode(codes);
}

QString OrgTreeWindow::commandCaption(const QString& key) const {
    const NodeCommands commands = commandsFor(m_tree->currentKey(), m_definition.commands);
    // Keys other than New, Modify and Delete have no caption from the tree.
    if (key == QLatin1String("New"))
        return commands.create.caption;
    if (key == QLatin1String("Modify"))
        return commands.modify.caption;
    if (key == QLatin1String("Delete"))
        return commands.remove.caption;
    return {};
}

void OrgTreeWindow::updateCommands() {
    const NodeCommands commands = commandsFor(m_tree->currentKey(), m_definition.commands);
    setKeyEnabled(QStringLiteral("New"), commands.create.enabled);
    setKeyEnabled(QStringLiteral("Modify"), commands.modify.enabled);
    setKeyEnabled(QStringLiteral("Delete"), commands.remove.enabled);
    // Forwarded to keyCaptionsChanged by the constructor, so the toolbar rereads the captions.
    emit commandCaptionsChanged();
}

void OrgTreeWindow::select(const QString& key) {
    // Setting the same current item raises no currentItemChanged, so the handler's work is done
    // here by hand.
    if (m_tree->currentKey() == key) {
        nodeSelected(key);
        updateCommands();
        return;
    }
    m_tree->selectKey(key);
}

void OrgTreeWindow::subOperate(const QString& key, int argument) {
    const QString current = m_tree->currentKey();
    const NodeKind kind = nodeKindOf(current);
    // The menu key passes its entry index as the argument. MoveTo only announces a change. Every
    // other key must be enabled. Location nodes, and New on a grouping, go to locationCommand; on
    // the root or a grouping, New, Modify and Delete manage groupings.
    if (key == m_definition.menuKey)
        assignByMenu(argument);
    else if (key == QLatin1String("MoveTo"))
        emit organisationChanged();
    else if (!isKeyEnabled(key))
        return;
    else if (kind == NodeKind::Location || (kind == NodeKind::Level && key == QLatin1String("New")))
        locationCommand(key);
    else if (key == QLatin1String("New"))
        newLevel();
    else if (key == QLatin1String("Modify"))
        modifyLevel(nodeCode(current));
    else if (key == QLatin1String("Delete"))
        deleteLevel(current);
    else
        locationCommand(key);
}

void OrgTreeWindow::newLevel() {
    // Without a name prefix, New on a grouping does nothing here.
    if (!m_definition.newNamePrefix.isEmpty())
        createLevelAtOnce();
}

void OrgTreeWindow::modifyLevel(const QString& code) {
    // Opens the inline editor only when renames are logged, the same condition under which
    // buildTree made groupings editable.
    if (QTreeWidgetItem* item = m_tree->node(levelKey(code));
        item != nullptr && !m_definition.renameLog.isEmpty())
        m_tree->editItem(item);
}

void OrgTreeWindow::locationCommand(const QString&) {}

void OrgTreeWindow::createLevelAtOnce() {
    const std::optional<QString> code = proposedCode();
    if (!code)
        return;
    // A prefix "分馆" and code "03" give "分馆03"; the row is inserted with use_flag '1'.
    const QString name = m_definition.newNamePrefix + *code;
    const bool created = LIB_DB_InTransaction([&] {
        if (!dbExecute(QStringLiteral("INSERT INTO %1(%2,%3,use_flag) VALUES (")
                           .arg(m_definition.table, m_definition.codeColumn, m_definition.nameColumn) +
                       LIB_SQLStr(*code) + QLatin1Char(',') + LIB_SQLStr(name) + QStringLiteral(",'1')")))
            return false;
        LIB_WriteOperLog(m_definition.newLog, {}, {}, {}, *code, name);
        return true;
    });
    // After the reload selects the new grouping, its editor opens so that the user can name it
    // straight away.
    if (!created || !reload(levelKey(*code)))
        return;
    modifyLevel(*code);
}

bool OrgTreeWindow::renameLevel(const QString& code, const QString& name) {
    const std::optional<OrgLevel> stored = levelOf(code);
    const QString text = name.trimmed();
    QTreeWidgetItem* item = m_tree->node(levelKey(code));
    // Puts the stored name back with signals blocked, so that setText does not call onItemChanged
    // again.
    const auto restore = [&] {
        const QSignalBlocker quiet(m_tree);
        if (item != nullptr && stored)
            item->setText(0, stored->name);
    };
    // An unknown code, an empty name or an unchanged name writes nothing and restores the item's
    // text.
    if (!stored || text.isEmpty() || text == stored->name) {
        restore();
        return false;
    }
    const bool renamed = LIB_DB_InTransaction([&] {
        if (!dbExecute(
                QStringLiteral("UPDATE %1 SET %2 = ").arg(m_definition.table, m_definition.nameColumn) +
                LIB_SQLStr(text) + QStringLiteral(" WHERE %1 = ").arg(m_definition.codeColumn) +
                LIB_SQLStr(code)))
            return false;
        LIB_WriteOperLog(m_definition.renameLog, {}, {}, {}, code, text);
        return true;
    });
    if (!renamed) {
        restore();
        return false;
    }
    return reload(levelKey(code));
}

// The code and text are copied into the call, because the reload it leads to rebuilds every item.
void OrgTreeWindow::onItemChanged(QTreeWidgetItem* item) {
    const QString key = m_tree->keyOf(item);
    if (nodeKindOf(key) == NodeKind::Level)
        // The item's editor is still closing; the reload must not delete it underneath.
        QMetaObject::invokeMethod(
            this, [this, code = nodeCode(key), text = item->text(0)] { renameLevel(code, text); },
            Qt::QueuedConnection);
}

void OrgTreeWindow::deleteLevel(const QString& key) {
    const QString code = nodeCode(key);
    // A grouping that still holds locations is not deleted; a warning is shown instead.
    if (m_tree->hasLocations(key)) {
        LIB_ShowMsg(QLatin1Char('W') + m_definition.deleteWarning);
        return;
    }
    const QString name = m_tree->node(key)->text(0);
    if (LIB_ConfirmDelete(LIB_NameRow({{QStringLiteral("代码"), code}, {QStringLiteral("名称"), name}})) ==
        MsgCancel)
        return;
    const bool deleted = LIB_DB_InTransaction([&] {
        if (!dbExecute(QStringLiteral("DELETE FROM %1 WHERE %2 = ")
                           .arg(m_definition.table, m_definition.codeColumn) +
                       LIB_SQLStr(code)))
            return false;
        LIB_WriteOperLog(m_definition.deleteLog, {}, {}, {}, code, name);
        return true;
    });
    // The deleted node is gone, so the reload selects the root.
    if (deleted)
        reload(RootKey);
}

// Gives the definition's grouping column set to the target code, such as "<column> = '03'".
QString OrgTreeWindow::moveAssignment(const OrgLevel& target) const {
    return m_definition.locationColumn + QStringLiteral(" = ") + LIB_SQLStr(target.code);
}

bool OrgTreeWindow::moveLocation(const QString& locationNodeKey, const QString& targetLevelKey) {
    // Checked again here because the menu path calls this without a drop.
    if (!m_tree->acceptsDrop(locationNodeKey, targetLevelKey))
        return false;
    const std::optional<OrgLevel> target = levelOf(nodeCode(targetLevelKey));
    if (!target)
        return false;
    const QString code = nodeCode(locationNodeKey);
    const QString name = m_tree->node(locationNodeKey)->text(0);
    const bool moved = LIB_DB_InTransaction([&] {
        if (!dbExecute(QStringLiteral("UPDATE location_lst SET ") + moveAssignment(*target) +
                       QStringLiteral(" WHERE location = ") + LIB_SQLStr(code)))
            return false;
        LIB_WriteOperLog(orglog::LocationChanged, {}, {}, {}, code, name);
        return true;
    });
    // The reload keeps the moved location selected under its new grouping.
    return moved && reload(locationNodeKey);
}

void OrgTreeWindow::assignByMenu(int index) {
    // The menu does nothing while the tree is disabled or the entry is not offered for the current
    // node.
    if (!m_tree->isEnabled() || !menuEntryEnabled(index))
        return;
    moveLocation(m_tree->currentKey(), levelKey(menuEntries()[static_cast<size_t>(index)].code));
}

void OrgTreeWindow::nodeSelected(const QString& key) {
    if (nodeKindOf(key) != NodeKind::Location) {
        m_detail->setCurrentIndex(0);
        return;
    }
    // The labels of missing list entries that showLocation returns are not used here.
    m_panel->showLocation(nodeCode(key), m_names);
    m_detail->setCurrentWidget(m_panel);
}

void OrgTreeWindow::showDetail(QWidget* page) {
    m_detail->setCurrentWidget(page);
}

void OrgTreeWindow::addDetailPage(QWidget* page) {
    m_detail->addWidget(page);
}

void OrgTreeWindow::setTreeEnabled(bool enabled) {
    m_tree->setEnabled(enabled);
}
