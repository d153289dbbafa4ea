/*
 * Runs the locations window: a tree of virtual branches from loca_group with their locations, and
 * a LocationPanel that shows and edits one location. locationCommand dispatches the keys. New and
 * Modify call enterEditing, which snapshots the panel in m_stored, locks the tree and the other
 * keys, and leaves Save enabled only while fieldsChanged holds. save validates, then calls
 * XT_location_lst in a transaction, guarded for a modify so a row deleted elsewhere comes back as
 * Gone, and reloads the tree. leaveEditing undoes the locks, and printJob lists every location
 * with its codes turned into names.
 */
#include "frmLocation.h"

#include "CodeGenerator.h"
#include "DbCalls.h"
#include "DbError.h"
#include "ErrorReport.h"
#include "GuardedSet.h"
#include "LibMsg.h"
#include "LocationLists.h"
#include "MessageService.h"
#include "OperLogCodes.h"
#include "Transaction.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "frmLocationInput.h"

#include <QLineEdit>

VELLUM_REGISTER_WINDOW(frmLocation, New, Modify, Delete, Save, Cancel, Print)

namespace {

// Passed by saveArguments in place of an empty string only when a new location is saved.
const QString MainCampus = QStringLiteral("00");
// Only this branch's name is shown for a new location. save writes the same code as a literal
// branch_id.
const QString DefaultBranch = QStringLiteral("00000");
const QString NewCircType = QStringLiteral("0");
// An SQL literal of one space, passed by argumentOf wherever a field is blank.
const QString Blank = QStringLiteral("' '");
// Lending, return and fine lists are stored as codes joined by this.
const QChar ListSeparator = QLatin1Char(',');
// Campus is the first field not passed as typed. saveArguments passes the campus name looked up by
// mainCampusName in its place.
constexpr int PassedFields = LocationPanel::Campus; // fields 0 to 7 go to the procedure as shown

// The printed list: each column's header and how its stored value is shown.
enum class Shown { AsStored, GroupName, BranchName, LocationNames };
struct PrintedColumn {
    const char* header;
    QStringView column;
    Shown shown;
};
// Rows are read by column name, so this order sets only the printed column order.
constexpr PrintedColumn PrintedColumns[] = {
    {"代码", u"location", Shown::AsStored},
    {"名称", u"location_name", Shown::AsStored},
    {"缩写", u"loca_py", Shown::AsStored},
    {"简称", u"short_loca_name", Shown::AsStored},
    {"地址", u"location_address", Shown::AsStored},
    {"电话", u"location_tele", Shown::AsStored},
    {"联系人", u"contact", Shown::AsStored},
    {"虚拟分馆", u"group_id", Shown::GroupName},
    {"校区", u"location_dept", Shown::AsStored},
    {"分馆", u"branch_id", Shown::BranchName},
    {"借书地", u"lend_location", Shown::LocationNames},
    {"还书地", u"ret_location", Shown::LocationNames},
    {"可罚款地", u"fine_location", Shown::LocationNames},
};

// A group or branch code shows its name. A list such as lend_location goes through
// LocationPanel::namesOf with the location names, and any other value prints as stored.
QString shownText(Shown shown, const QString& value, const LocationNames& names) {
    switch (shown) {
    case Shown::GroupName:
        return names.groups.value(value);
    case Shown::BranchName:
        return names.branches.value(value);
    case Shown::LocationNames:
        return LocationPanel::namesOf(value, names.locations);
    case Shown::AsStored:
        break;
    }
    return value;
}

// These keys are disabled while a location is edited. Save is set apart by onEdited, and
// leaveEditing restores the rest.
const QStringList EditingKeys{QStringLiteral("New"), QStringLiteral("Modify"), QStringLiteral("Delete"),
                              QStringLiteral("Print")};

OrgTreeDefinition teamDefinition() {
    // No fixed level exists here, and locations without a group appear under the root.
    return {
        .kind = QStringLiteral("Location"),
        .title = QStringLiteral("虚拟分馆及馆藏地"),
        .rootText = QStringLiteral("虚拟分馆"),
        .commands = {.levelNoun = QStringLiteral("虚拟分馆"),
                     .locationNoun = QStringLiteral("馆藏地"),
                     .fixedCodes = {},
                     .undeletable = {}},
        .levelSql = QStringLiteral(" SELECT group_id,group_name FROM loca_group ORDER BY group_id "),
        .table = QStringLiteral("loca_group"),
        .codeColumn = QStringLiteral("group_id"),
        .nameColumn = QStringLiteral("group_name"),
        .locationColumn = QStringLiteral("group_id"),
        .fixedLevel = std::nullopt,
        .orphansUnderRoot = true,
        .menuKey = QStringLiteral("Team"),
        .proposeCode = [](const QStringList& codes) { return nextFreeCode(codes, QStringLiteral("0000")); },
        .newNamePrefix = QStringLiteral("新虚拟分馆"),
        .newLog = orglog::VirtualBranchAdded,
        .renameLog = orglog::VirtualBranchRenamed,
        .deleteLog = orglog::VirtualBranchDeleted,
        .deleteWarning = QStringLiteral("该虚拟分馆已存在所属馆藏地，不能删除。"),
        .help = QStringLiteral(
            "虚拟分馆：任意几个馆藏地可以组成一个虚拟分馆，可以对一个虚拟分馆内所有馆藏地书刊的"
            "总的借阅量进行限制。\n借书地，还书地：指定选择馆藏地的书刊允许在属于本馆藏地或其他"
            "馆藏地的计算机上进行借还操作。\n可罚款地：指定属于选择馆藏地的计算机上允许对本馆藏地"
            "或其他馆藏地的书刊进行罚款操作。"),
    };
}

// Only these three fields come from the picker as code lists.
bool isListField(int field) {
    return field == LocationPanel::LendList || field == LocationPanel::ReturnList ||
           field == LocationPanel::FineList;
}

// A blank field becomes Blank, not an empty quoted string. For example, "  12 " passes as
// LIB_SQLStr("12").
QString argumentOf(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? Blank : LIB_SQLStr(trimmed);
}

} // namespace

frmLocation::frmLocation(QWidget* parent) : OrgTreeWindow(teamDefinition(), parent) {
    // Each edit re-evaluates Save through onEdited.
    connect(panel(), &LocationPanel::edited, this, &frmLocation::onEdited);
    // The list buttons open frmLocationInput for the field they belong to.
    connect(panel(), &LocationPanel::listRequested, this, &frmLocation::openPicker);
}

void frmLocation::nodeSelected(const QString& key) {
    // The notice appears only when leaving a location whose lists showLocation reported as
    // changed. Reselecting the same location stays silent.
    if (!m_changedLists.isEmpty() && key != locationKey(m_shownCode))
        showChangedListsNotice();
    // Root and level nodes end with an empty panel and no shown code.
    m_changedLists.clear();
    m_shownCode.clear();
    panel()->clearFields();
    if (nodeKindOf(key) == NodeKind::Location) {
        m_shownCode = nodeCode(key);
        // showLocation returns the labels of the lists that changed. A non-empty result triggers
        // the notice on leaving.
        m_changedLists = panel()->showLocation(m_shownCode, names());
    }
    showDetail(panel());
}

void frmLocation::showChangedListsNotice() {
    QString labels = m_changedLists;
    // chop(1) drops the final character of the collected labels, so the message ends without a
    // trailing separator.
    labels.chop(1);
    LIB_ShowMsg(QStringLiteral("I该馆藏地的") + labels + QStringLiteral("发生了变化，请点击确定更改！"));
}

void frmLocation::locationCommand(const QString& key) {
    // A disabled key does nothing, even when it arrives by a shortcut.
    if (!isKeyEnabled(key))
        return;
    const QString current = tree()->currentKey();
    // New acts only on a level node, and the new location joins that virtual branch. Modify and
    // Delete need a location node.
    if (key == QLatin1String("New") && nodeKindOf(current) == NodeKind::Level)
        beginNew(nodeCode(current));
    else if (key == QLatin1String("Modify") && nodeKindOf(current) == NodeKind::Location)
        beginModify();
    else if (key == QLatin1String("Delete") && nodeKindOf(current) == NodeKind::Location)
        removeLocation();
    else if (key == QLatin1String("Save") && isEditing())
        save();
    else if (key == QLatin1String("Cancel") && isEditing())
        cancel();
    else if (key == QLatin1String("Print"))
        PrintService::preview(printJob(), this);
}

void frmLocation::beginNew(const QString& groupCode) {
    m_newLocation = true;
    m_group = groupCode;
    m_changedLists.clear();
    panel()->clearFields();
    // A new location starts with the default branch, the main campus and the selected group filled
    // in.
    panel()->setText(LocationPanel::Branch, names().branches.value(DefaultBranch));
    panel()->setText(LocationPanel::Campus, mainCampusName());
    panel()->setText(LocationPanel::Group, names().groups.value(groupCode));
    enterEditing(true);
    panel()->field(LocationPanel::Code)->setFocus();
}

void frmLocation::beginModify() {
    m_newLocation = false;
    enterEditing(false);
    panel()->field(LocationPanel::Name)->setFocus();
}

void frmLocation::enterEditing(bool newLocation) {
    for (int i = 0; i < LocationPanel::FieldCount; ++i)
        m_stored[static_cast<size_t>(i)] = panel()->text(i).trimmed();
    panel()->setEditing(true, newLocation);
    setTreeEnabled(false);
    for (const QString& key : EditingKeys)
        setKeyEnabled(key, false);
    setDirty(true);
    // Save stays disabled until onEdited or takeListChoice finds a real change.
    setKeyEnabled(QStringLiteral("Save"), false);
}

void frmLocation::leaveEditing() {
    panel()->setEditing(false, false);
    setTreeEnabled(true);
    m_newLocation = false;
    setDirty(false);
    // Print is enabled explicitly, and updateCommands then sets the other keys for the current
    // node.
    setKeyEnabled(QStringLiteral("Print"), true);
    updateCommands();
}

void frmLocation::discardChanges() {
    if (isEditing())
        leaveEditing();
    // The panel is unlocked before the base window discards, so no editing state outlives it.
    OrgTreeWindow::discardChanges();
}

bool frmLocation::fieldsChanged() const {
    for (int i = 0; i < LocationPanel::FieldCount; ++i) {
        if (panel()->text(i).trimmed() != m_stored[static_cast<size_t>(i)])
            return true;
    }
    return false;
}

// A new location lends, takes back and fines only its own items unless told otherwise.
void frmLocation::onEdited(int field) {
    // Naming a new location resets all three lists to one empty code. listArgument later replaces
    // that code with the location's own.
    if (m_newLocation && field == LocationPanel::Name) {
        for (int list : {LocationPanel::LendList, LocationPanel::ReturnList, LocationPanel::FineList})
            panel()->setList(list, {QString()}, names().locations);
    }
    setKeyEnabled(QStringLiteral("Save"), fieldsChanged());
}

void frmLocation::openPicker(int field) {
    // The picker starts from the field's current codes and is given the trimmed name.
    frmLocationInput picker(panel()->listCodes(field), panel()->text(LocationPanel::Name).trimmed(), this);
    if (picker.exec() == QDialog::Accepted)
        takeListChoice(field, picker.result());
}

void frmLocation::takeListChoice(int field, const QStringList& codes) {
    // A choice arriving after editing ended, or for a field that is not a list, is dropped.
    if (!isEditing() || !isListField(field))
        return;
    const QStringList previous = panel()->listCodes(field);
    panel()->setList(field, codes, names().locations);
    // An unchanged selection leaves Save as it was.
    if (codes != previous)
        setKeyEnabled(QStringLiteral("Save"), fieldsChanged());
}

QString frmLocation::mainCampusName() {
    SelectResult row;
    const bool read =
        dbSelect(QStringLiteral(" SELECT campus_name FROM campus WHERE campus_code='00' "), row);
    const std::optional<SelectRecord> campus = row.first();
    // A failed read or a missing row clears the recorded error and falls back to "总馆", so a new
    // location still gets a campus name.
    if (!read || !campus) {
        gLastErr = LastErrorRecord{};
        return QStringLiteral("总馆");
    }
    return campus->text(u"campus_name");
}

// Returns nullopt after showing the error when the query fails. It returns true when another
// location has this code or this name.
std::optional<bool> frmLocation::duplicateExists(const QString& code, const QString& name) {
    SelectResult rows;
    if (!dbSelect(QStringLiteral("SELECT location FROM location_lst WHERE location = ") + LIB_SQLStr(code) +
                      QStringLiteral(" OR location_name = ") + LIB_SQLStr(name),
                  rows)) {
        LIB_DB_ShowError();
        return std::nullopt;
    }
    return rows.recordCount() > 0;
}

QString frmLocation::listArgument(int field, const QString& code) const {
    // Each empty code in the list stands for the location being saved. For example, codes {"",
    // "0102"} with code "0101" give "0101,0102".
    QStringList codes = panel()->listCodes(field);
    for (QString& listed : codes) {
        if (listed.isEmpty())
            listed = code;
    }
    return codes.join(QLatin1Char(','));
}

bool frmLocation::nameIsAcceptable() {
    // A comma in a name would break the comma-joined lists.
    if (!panel()->text(LocationPanel::Name).contains(ListSeparator))
        return true;
    LIB_ShowMsg(QStringLiteral("W名称中不能含有“,”（借书地、还书地、可罚款地以“,”分隔馆藏地）。"));
    panel()->field(LocationPanel::Name)->setFocus();
    return false;
}

QString frmLocation::saveArguments(const QString& code, const QString& campusName) const {
    // The argument order is: code, fields Name up to PassedFields − 1, campus name, the lend,
    // return and fine lists, the campus code, the circulation type, three NULLs and the operator
    // number.
    QStringList arguments{LIB_SQLStr(code)};
    for (int i = LocationPanel::Name; i < PassedFields; ++i)
        arguments << argumentOf(panel()->text(i));
    arguments << LIB_SQLStr(campusName);
    for (int list : {LocationPanel::LendList, LocationPanel::ReturnList, LocationPanel::FineList})
        arguments << argumentOf(listArgument(list, code));
    // Only a new location passes MainCampus. A modify passes an empty string there.
    arguments << LIB_SQLStr(m_newLocation ? MainCampus : QString()) << LIB_SQLStr(NewCircType)
              << QStringLiteral("NULL,NULL,NULL") << LIB_SQLStr(gstrOperNo);
    return arguments.join(QLatin1Char(','));
}

void frmLocation::save() {
    const QString code = m_newLocation ? panel()->text(LocationPanel::Code).trimmed() : m_shownCode;
    const QString name = panel()->text(LocationPanel::Name).trimmed();
    if (!nameIsAcceptable())
        return;
    if (m_newLocation) {
        const std::optional<bool> duplicate = duplicateExists(code, name);
        // value_or(true) stops the save both on a duplicate and on a failed check. Only the
        // duplicate shows a message, since duplicateExists already reported the failure.
        if (duplicate.value_or(true)) {
            if (duplicate)
                LIB_ShowMsg(QStringLiteral("W代码或者名称已经存在。"));
            panel()->field(LocationPanel::Code)->setFocus();
            return;
        }
    }
    // Only a new location looks up the main campus name. A modify passes an empty one.
    const QString campusName = m_newLocation ? mainCampusName() : QString();
    const bool created = m_newLocation;
    // work returns false at the first failed statement. A false return makes the transaction fail,
    // and the log is written only after all statements succeed.
    const auto work = [&] {
        if (!dbCall(QStringLiteral("XT_location_lst ") + saveArguments(code, campusName)))
            return false;
        if (created) {
            // The procedure does not take the group or branch, so a new location gets them by this
            // separate update.
            if (!dbExecute(QStringLiteral("UPDATE location_lst SET group_id = ") + LIB_SQLStr(m_group) +
                           QStringLiteral(", branch_id='00000' WHERE location = ") + LIB_SQLStr(code)))
                return false;
            // Every operator whose code1 contains '6' is granted the new location, the same rule
            // frmComputerEdit uses for workstations.
            if (!dbExecute(QStringLiteral("INSERT INTO user_location(wkr_no,location) SELECT wkr_no, ") +
                           LIB_SQLStr(code) + QStringLiteral(" FROM lib_worker WHERE instr(code1,'6')>0")))
                return false;
        }
        LIB_WriteOperLog(created ? orglog::LocationAdded : orglog::LocationChanged, {}, {}, {}, code, name);
        return true;
    };
    // The procedure stores by code: a modify of a location deleted elsewhere would create it again.
    const QString what = QStringLiteral("馆藏地 ") + code;
    GuardedSet stored(what, {});
    if (!created)
        stored.setRowRead(
            QStringLiteral("SELECT location FROM location_lst WHERE location = ") + LIB_SQLStr(code), what);
    // A new location runs in a plain transaction. A modify goes through GuardedSet, which reads
    // the row first and yields Gone instead of recreating it.
    const GuardedSet::Outcome outcome =
        created ? (LIB_DB_InTransaction(work) ? GuardedSet::Outcome::Saved : GuardedSet::Outcome::Failed)
                : stored.save(work);
    if (outcome == GuardedSet::Outcome::Failed)
        return;
    const QString shown =
        outcome == GuardedSet::Outcome::Gone ? tree()->parentKey(locationKey(code)) : locationKey(code);
    leaveEditing();
    m_changedLists.clear();
    // The status note appears only when the reload succeeded and the save really stored.
    if (reload(shown) && outcome == GuardedSet::Outcome::Saved)
        showStatusNote(QStringLiteral("馆藏地 %1：保存成功").arg(name));
}

void frmLocation::cancel() {
    if (!confirmDiscard())
        return;
    // wasNew is captured before leaveEditing, because leaveEditing clears m_newLocation.
    const bool wasNew = m_newLocation;
    leaveEditing();
    // A cancelled new location redisplays the selected level, which empties the panel. A cancelled
    // modify rereads the stored location.
    if (wasNew)
        nodeSelected(tree()->currentKey());
    else
        m_changedLists = panel()->showLocation(m_shownCode, names());
}

void frmLocation::removeLocation() {
    if (LIB_ShowMsg(QStringLiteral("QCM003")) == MsgCancel)
        return;
    const QString code = m_shownCode;
    const QString name = panel()->text(LocationPanel::Name);
    // The parent key is taken while the node still exists, to reload there after the delete.
    const QString parent = tree()->parentKey(locationKey(code));
    const bool deleted = LIB_DB_InTransaction(
        [&] {
            if (!dbCall(QStringLiteral("LT_DEL01_location_lst ") + LIB_SQLStr(code)))
                return false;
            LIB_WriteOperLog(orglog::LocationDeleted, {}, {}, {}, code, name);
            return true;
        },
        FailureReport::Silent);
    if (deleted) {
        m_changedLists.clear();
        reload(parent);
        return;
    }
    // The procedure's own refusal names what still uses the location.
    if (gLastErr.oraNumber == vellum::db::ora::ApplicationError) {
        // Only the text between the first and second ": " is kept. For example, "X: in use" gives
        // "in use".
        const QString reason = gLastErr.description.section(QStringLiteral(": "), 1);
        gLastErr = LastErrorRecord{};
        LIB_ShowMsg(QLatin1Char('E') + reason);
        return;
    }
    LIB_DB_ShowError();
}

PrintJob frmLocation::printJob() const {
    PrintJob job{QStringLiteral("馆藏地管理"), {}, {}};
    for (const PrintedColumn& printed : PrintedColumns)
        job.headers << QString::fromUtf8(printed.header);
    SelectResult rows;
    if (!dbSelect(QStringLiteral(" SELECT location,location_name,loca_py,short_loca_name,location_address,"
                                 "location_tele,contact,group_id,location_dept,branch_id,lend_location, "
                                 "ret_location,fine_location FROM location_lst "),
                  rows)) {
        // On failure the job keeps only its headers, with no rows.
        LIB_DB_ShowError();
        return job;
    }
    for (const SelectRecord& location : rows.records()) {
        QStringList line;
        for (const PrintedColumn& printed : PrintedColumns)
            line << shownText(printed.shown, location.text(printed.column), names());
        job.rows.push_back(line);
    }
    return job;
}
