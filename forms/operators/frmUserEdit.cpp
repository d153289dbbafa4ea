/*
 * The editor for one operator: the lib_worker fields, password, sex, work group, business types
 * and level sit beside the rights tabs, the allowed workstations and the location tree. load fills
 * these lookups, ticks the grants for modify or copy, and for modify reads the columns the
 * declared fields skip and routes saves through m_grants. check normalises and validates, keeping
 * the logged-in operator's own access. store writes the worker, replaces the three grant tables
 * and syncs the login role. applyLocks decides when every grant is implied, which the chosen*
 * methods honour.
 */
#include "frmUserEdit.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "GridColumns.h"
#include "LibMsg.h"
#include "OperLogCodes.h"
#include "OperatorLogins.h"
#include "OraObjects.h"
#include "PasswordHash.h"
#include "Rights.h"
#include "RuntimeEnv.h"
#include "Transaction.h"
#include "basLibCommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Indexed by business type; a type's digit in code1 is its index plus one, so the first caption
// stands for "1".
const char* const TypeCaptions[BusinessTypeCount] = {"采访", "编目", "典藏", "流通", "期刊"};
// loadRights puts a module code on tab n when its first digit is n + 1, so codes starting with 6
// land on the 系统 tab.
const char* const RightsTabCaptions[frmUserEdit::RightsTabCount] = {"采访", "编目", "典藏", "流通",
                                                                    "期刊", "系统", "统计"};
// Index i of m_cboLevel stands for cata_level i + 1.
const char* const LevelCaptions[] = {"等级一", "等级二", "等级三", "等级四", "等级五",
                                     "等级六", "等级七", "等级八", "等级九"};
// Appended to code1 after the business-type digits for a system user; loadOwnColumns looks for it
// anywhere in code1.
const QChar SystemUserDigit = QLatin1Char('6');
// The module code that keepsOwnAccess refuses to take away from the logged-in operator.
const QString UserManagerRight = QStringLiteral("6007");
// Name of the bind parameter that storeWorker uses to pass the password hash.
const QString PasswordBind = QStringLiteral("WKR_PWD");
constexpr int PasswordLength = 10;
constexpr int WorkGroupLength = 30;
constexpr int TypeNamesLength = 30;
// Workstation names are padded to this width so that, in the monospace list, the location text
// lines up.
constexpr int WorkstationNameWidth = 16;
// Shown for a workstation whose location was deleted.
const QString NoLocation = QStringLiteral("（无馆藏地）");
// The item data role that holds the code behind an entry: a workstation's bare name, or R, T plus
// branch id, or L plus location code in the tree.
constexpr int CodeRole = Qt::UserRole;

// A column, its caption and its control's object name, as plain literals that lineField or
// flagField turn into an EditorField.
struct PlainField {
    const char* column;
    const char* caption;
    const char* objectName;
};
// Declared by fields() right after the identity card; buildFields places them before the business
// types in the form but last in the tab order.
const PlainField Details[] = {
    {"wkr_title", "职称", "txtTitle"},       {"wkr_post", "职位", "txtPost"},
    {"wkr_addr", "家庭住址", "txtAddr"},     {"wkr_tele", "电话", "txtTele"},
    {"wkr_postcode", "邮编", "txtPostcode"}, {"wkr_email", "Email", "txtEmail"},
};

EditorField lineField(const PlainField& plain, const QString& required = {}) {
    return {.column = QLatin1String(plain.column),
            .caption = QString::fromUtf8(plain.caption),
            .objectName = QLatin1String(plain.objectName),
            .required = required};
}
// Like lineField but with the Flag control; used for the tick columns wkr_flag and code2.
EditorField flagField(const PlainField& plain) {
    return {.column = QLatin1String(plain.column),
            .caption = QString::fromUtf8(plain.caption),
            .objectName = QLatin1String(plain.objectName),
            .control = EditorField::Control::Flag};
}

// The operator's plain columns; the password is never among them, and the sex, work group,
// business types and level have controls of their own.
std::vector<EditorField> fields() {
    // Only the number and the name carry a message for an empty value.
    std::vector<EditorField> out = {
        lineField({"wkr_no", "工号", "txtNo"}, QStringLiteral("E工号不能为空！")),
        lineField({"wkr_name", "姓名", "txtName"}, QStringLiteral("E姓名不能为空！")),
        lineField({"wkr_idcard", "身份证号", "txtIdCard"})};
    for (const PlainField& detail : Details)
        out.push_back(lineField(detail));
    out.push_back(flagField({"wkr_flag", "有效", "chkValid"}));
    out.push_back(flagField({"code2", "特权用户", "chkPrivileged"}));
    out.push_back(lineField({"wkr_remark", "说明", "txtRemark"}));
    return out;
}

// Both password fields are built here, masked and capped at PasswordLength characters.
QLineEdit* newSecret(QWidget* parent, const char* objectName) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(objectName));
    edit->setMaxLength(PasswordLength);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Tab moves through the controls in this order.
void chainTabOrder(const std::vector<QWidget*>& controls) {
    // Starting at 1 links each control to the one before it; a list of fewer than two controls
    // sets nothing.
    for (size_t i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

// Every value placed in SQL text in this file is quoted through here.
QString literal(const QString& value) {
    return LIB_SQLStr(value);
}

// Calls a grant procedure once per item, many calls to a block, so that thousands of grants do
// not cost a round trip to the server each.
bool callForEach(const QString& procedure, const QStringList& items, const QString& who) {
    // Example: 1200 items give three blocks of 500, 500 and 200 calls, each sent as one Begin ...
    // end; statement.
    constexpr qsizetype CallsPerBlock = 500;
    // An empty list sends no block and returns true; the first failing block returns false after
    // the earlier blocks have already run.
    for (qsizetype first = 0; first < items.size(); first += CallsPerBlock) {
        QString block = QStringLiteral("Begin ");
        for (const QString& item : items.mid(first, CallsPerBlock))
            block +=
                procedure + QLatin1Char('(') + literal(item) + QLatin1Char(',') + who + QStringLiteral("); ");
        if (!dbExecute(block + QStringLiteral("end;")))
            return false;
    }
    return true;
}

// Values in record order, with duplicates and empty values kept.
QStringList columnOf(const SelectResult& rows, QStringView column) {
    QStringList out;
    for (const SelectRecord& record : rows.records())
        out << record.text(column);
    return out;
}

// Adds a select-all and a select-none button, in that order. Each passes true or false to tick,
// and both are appended to buttons so that applyLocks can enable or disable them together.
QHBoxLayout* selectButtons(QWidget* parent, QList<QPushButton*>& buttons,
                           const std::function<void(bool)>& tick) {
    auto* row = new QHBoxLayout;
    for (const bool ticked : {true, false}) {
        auto* button = new QPushButton(ticked ? QStringLiteral("全选") : QStringLiteral("全不选"), parent);
        QObject::connect(button, &QPushButton::clicked, parent, [tick, ticked] { tick(ticked); });
        buttons << button;
        row->addWidget(button);
    }
    row->addStretch();
    return row;
}

Qt::CheckState checkState(bool ticked) {
    return ticked ? Qt::Checked : Qt::Unchecked;
}

} // namespace

// Example: the first and fourth types ticked for a system user give "14" and then SystemUserDigit.
// No type and no system user give a single blank rather than an empty string.
QString businessTypeCode(const BusinessTypes& types, bool systemUser) {
    QString code;
    for (int i = 0; i < BusinessTypeCount; ++i) {
        if (types[static_cast<size_t>(i)])
            code += QChar(u'1' + i);
    }
    if (systemUser)
        code += SystemUserDigit;
    return code.isEmpty() ? QStringLiteral(" ") : code;
}

// Example: the first and third types ticked give 采访,典藏; none ticked gives an empty string.
QString businessTypeNames(const BusinessTypes& types) {
    QStringList names;
    for (int i = 0; i < BusinessTypeCount; ++i) {
        if (types[static_cast<size_t>(i)])
            names << QString::fromUtf8(TypeCaptions[i]);
    }
    return names.join(QLatin1Char(','));
}

// The constructor only builds widgets; the database reads happen in load.
frmUserEdit::frmUserEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent)
    : ListEditor(mode, Title, std::move(key), parent), m_frmTypes(new QDialog(this)),
      m_grants(Title, [this] { reloadGrants(); }) {
    setObjectName(QStringLiteral("frmUserEdit"));
    // A copy starts from the source's grants only.
    setRecord({.table = QStringLiteral("lib_worker"),
               .keyColumns = this->mode() == Modify ? QStringList{QStringLiteral("wkr_no")} : QStringList{}},
              fields(), Layout::Own);
    // Fields sit on the left at their natural width; on the right, rights sit above the lists, and
    // the two share the extra height equally.
    auto* columns = new QHBoxLayout;
    columns->addWidget(buildFields());
    auto* right = new QVBoxLayout;
    right->addWidget(buildRights(), 1);
    right->addWidget(buildLists(), 1);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    addButtons(layout);
    resize(1100, 720);
}

QWidget* frmUserEdit::buildFields() {
    auto* box = new QGroupBox(QStringLiteral("基本信息"), this);
    auto* form = new QFormLayout(box);
    m_txtPassword = newSecret(box, "txtPassword");
    m_txtConfirm = newSecret(box, "txtConfirm");
    m_chkClearPassword = new QCheckBox(QStringLiteral("清空口令"), box);
    m_chkClearPassword->setObjectName(QStringLiteral("chkClearPassword"));
    // Ticking clear empties both password fields and disables them, so the typed text cannot come
    // back; unticking empties them as well.
    connect(m_chkClearPassword, &QCheckBox::toggled, this, [this](bool clear) {
        for (QLineEdit* secret : {m_txtPassword, m_txtConfirm}) {
            secret->clear();
            secret->setEnabled(!clear);
        }
    });
    // The number and both passwords are trimmed and upper-cased as soon as editing finishes, so
    // the password and its confirmation are compared in the same form.
    for (QLineEdit* keyField : {line(u"wkr_no"), m_txtPassword, m_txtConfirm})
        connect(keyField, &QLineEdit::editingFinished, this, [this] { normaliseKeyFields(); });
    m_optMale = new QRadioButton(QStringLiteral("男"), box);
    m_optFemale = new QRadioButton(QStringLiteral("女"), box);
    m_cboDept = new QComboBox(box);
    m_cboDept->setObjectName(QStringLiteral("cboDept"));
    m_cboDept->setEditable(true);
    m_cboDept->lineEdit()->setMaxLength(WorkGroupLength);
    m_txtTypes = new QLineEdit(box);
    m_txtTypes->setObjectName(QStringLiteral("txtTypes"));
    m_txtTypes->setMaxLength(TypeNamesLength);
    // The business-type text can be changed only through the ... button and chooseBusinessTypes.
    m_txtTypes->setReadOnly(true);
    m_cmdTypes = new QPushButton(QStringLiteral("..."), box);
    m_cmdTypes->setObjectName(QStringLiteral("cmdTypes"));
    connect(m_cmdTypes, &QPushButton::clicked, this, &frmUserEdit::chooseBusinessTypes);
    m_chkSystem = new QCheckBox(QStringLiteral("系统用户"), box);
    m_chkSystem->setObjectName(QStringLiteral("chkSystem"));
    // Ticking or unticking system user locks or unlocks the grant widgets at once.
    connect(m_chkSystem, &QCheckBox::toggled, this, [this] { applyLocks(); });
    m_cboLevel = new QComboBox(box);
    m_cboLevel->setObjectName(QStringLiteral("cboLevel"));

    form->addRow(QStringLiteral("工号"), control(u"wkr_no"));
    form->addRow(QStringLiteral("密码"), m_txtPassword);
    form->addRow(QStringLiteral("确认密码"), m_txtConfirm);
    form->addRow(QString(), m_chkClearPassword);
    form->addRow(QStringLiteral("姓名"), control(u"wkr_name"));
    auto* sex = new QHBoxLayout;
    sex->addWidget(m_optMale);
    sex->addWidget(m_optFemale);
    sex->addStretch();
    form->addRow(QStringLiteral("性别"), sex);
    form->addRow(QStringLiteral("身份证号"), control(u"wkr_idcard"));
    form->addRow(QStringLiteral("工作小组"), m_cboDept);
    for (const PlainField& detail : Details)
        form->addRow(QString::fromUtf8(detail.caption), control(QString::fromLatin1(detail.column)));
    auto* types = new QHBoxLayout;
    types->addWidget(m_txtTypes, 1);
    types->addWidget(m_cmdTypes);
    form->addRow(QStringLiteral("业务类型"), types);
    auto* ticks = new QHBoxLayout;
    for (QWidget* tick : {static_cast<QWidget*>(m_chkSystem), control(u"wkr_flag"), control(u"code2")})
        ticks->addWidget(tick);
    form->addRow(QString(), ticks);
    form->addRow(QStringLiteral("编目等级"), m_cboLevel);
    form->addRow(QStringLiteral("说明"), control(u"wkr_remark"));
    // Tab keeps the order it always had.
    std::vector<QWidget*> tabOrder = {control(u"wkr_no"),
                                      m_txtPassword,
                                      m_txtConfirm,
                                      m_chkClearPassword,
                                      control(u"wkr_idcard"),
                                      control(u"wkr_name"),
                                      m_optMale,
                                      m_optFemale,
                                      m_cboDept,
                                      m_txtTypes,
                                      m_cmdTypes,
                                      m_chkSystem,
                                      control(u"wkr_flag"),
                                      control(u"code2"),
                                      m_cboLevel,
                                      control(u"wkr_remark")};
    // The detail fields go last in the tab order, although the form shows them above the business
    // types.
    for (const PlainField& detail : Details)
        tabOrder.push_back(control(QString::fromLatin1(detail.column)));
    chainTabOrder(tabOrder);

    m_frmTypes->setWindowTitle(QStringLiteral("业务类型"));
    auto* typesLayout = new QVBoxLayout(m_frmTypes);
    // m_chkTypes holds the ticks by type index, the same index that businessTypeCode turns into a
    // digit.
    for (int i = 0; i < BusinessTypeCount; ++i) {
        m_chkTypes[static_cast<size_t>(i)] = new QCheckBox(QString::fromUtf8(TypeCaptions[i]), m_frmTypes);
        typesLayout->addWidget(m_chkTypes[static_cast<size_t>(i)]);
    }
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), m_frmTypes);
    // Only this button accepts; closing the dialog any other way counts as a cancel in
    // chooseBusinessTypes.
    connect(ok, &QPushButton::clicked, m_frmTypes, &QDialog::accept);
    typesLayout->addWidget(ok);
    return box;
}

QWidget* frmUserEdit::buildRights() {
    auto* box = new QGroupBox(QStringLiteral("操作权限"), this);
    auto* layout = new QVBoxLayout(box);
    m_sstRights = new QTabWidget(box);
    m_sstRights->setObjectName(QStringLiteral("sstRights"));
    for (int tab = 0; tab < RightsTabCount; ++tab) {
        // One grid per tab, indexed like RightsTabCaptions, with columns Ticked to ModuRemark read
        // by position elsewhere.
        auto* grid = new QTableWidget(0, ModuRemark + 1, m_sstRights);
        grid->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("模块代码"),
                                         QStringLiteral("模块名称"), QStringLiteral("说明")});
        // No cell is editable as text; the tick column changes only through its checkable item.
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->verticalHeader()->hide();
        m_spdRights[static_cast<size_t>(tab)] = grid;
        m_sstRights->addTab(grid, QString::fromUtf8(RightsTabCaptions[tab]));
    }
    layout->addWidget(m_sstRights);
    layout->addLayout(selectButtons(box, m_rightButtons, [this](bool ticked) { tickCurrentTab(ticked); }));
    return box;
}

QWidget* frmUserEdit::buildLists() {
    auto* pane = new QWidget(this);
    auto* row = new QHBoxLayout(pane);
    row->setContentsMargins(0, 0, 0, 0);
    auto* computers = new QVBoxLayout;
    computers->addWidget(new QLabel(QStringLiteral("用户可登录的工作站："), pane));
    m_lstComputers = new QListWidget(pane);
    m_lstComputers->setObjectName(QStringLiteral("lstComputers"));
    // A fixed-width font keeps the padded workstation names aligned with their locations.
    m_lstComputers->setFont(QFont(QStringLiteral("Monospace")));
    computers->addWidget(m_lstComputers);
    computers->addLayout(selectButtons(pane, m_computerButtons, [this](bool ticked) {
        for (int i = 0; i < m_lstComputers->count(); ++i)
            m_lstComputers->item(i)->setCheckState(checkState(ticked));
    }));
    auto* locations = new QVBoxLayout;
    locations->addWidget(new QLabel(QStringLiteral("用户可处理的馆藏地："), pane));
    m_tvLocations = new QTreeWidget(pane);
    m_tvLocations->setObjectName(QStringLiteral("tvLocations"));
    m_tvLocations->setHeaderHidden(true);
    locations->addWidget(m_tvLocations);
    locations->addLayout(selectButtons(pane, m_locationButtons, [this](bool ticked) {
        // Ticking the root spreads to every branch and location through the auto-tristate flags
        // set in loadLocations.
        if (m_tvLocations->topLevelItemCount() > 0)
            m_tvLocations->topLevelItem(0)->setCheckState(0, checkState(ticked));
    }));
    row->addLayout(computers, 1);
    row->addLayout(locations, 1);
    return pane;
}

bool frmUserEdit::load() {
    // The combo starts at the first level, which a new operator keeps.
    for (const char* caption : LevelCaptions)
        m_cboLevel->addItem(QString::fromUtf8(caption));
    m_cboLevel->setCurrentIndex(0);
    // The lookups come first, because loadGrants and loadOwnColumns tick and select items these
    // calls create; any failed read fails the load.
    if (!loadRights() || !loadWorkstations() || !loadLocations() || !loadWorkGroups())
        return false;
    if (mode() == Modify) {
        // Only in modify mode does m_grants get the grant reads and the operator's row read;
        // remember must succeed before the grants are loaded.
        m_grants.setReads(grantReads());
        m_grants.setRowRead(QStringLiteral("SELECT wkr_no FROM lib_worker WHERE wkr_no = ") +
                                literal(key().value(0)),
                            QStringLiteral("用户 ") + key().value(0));
        if (!m_grants.remember())
            return false;
        // After a refusal the grants are reloaded in place and the fields stay as typed.
        setTransaction([this](const std::function<bool()>& work) { return m_grants.save(work); },
                       AfterRefusal::StayOpen);
    }
    // Copy also loads the source's grants; the declared fields are loaded afterwards by
    // ListEditor::load.
    if ((mode() != New && !loadGrants()) || !ListEditor::load())
        return false;
    // Defaults for a new operator only: enabled and male.
    if (mode() == New) {
        flag(u"wkr_flag")->setChecked(true);
        m_optMale->setChecked(true);
    }
    // Copy leaves sex, work group, business types and level at their defaults; only modify reads
    // them.
    if (mode() == Modify && !loadOwnColumns())
        return false;
    // The server never lets a role log in with an empty password.
    m_chkClearPassword->setEnabled(!LIB_ServerEnforcesRights());
    // Runs last, so the locks follow the loaded system tick and the ROOT key.
    applyLocks();
    return true;
}

// Where the session logs in as the operator's role, the operator's own new password is the session's from
// now on: a reconnection after a lost session logs in with it.
void frmUserEdit::accept() {
    // result() shows whether the save was accepted. Clearing is disabled when the server enforces
    // rights, so a password copied here is the one typed.
    ListEditor::accept();
    if (result() == QDialog::Accepted && mode() == Modify && workerNumber() == gstrOperNo &&
        !keepsPassword() && LIB_ServerEnforcesRights()) {
        gEnv.dbPassword = m_txtPassword->text();
        gEnv.loginPassword = gEnv.dbPassword;
    }
}

bool frmUserEdit::loadRights() {
    SelectResult rows;
    if (!dbSelect(QStringLiteral("SELECT modu_code,modu_name,remark FROM modu_attr_lst ORDER BY modu_code"),
                  rows))
        return false;
    for (const SelectRecord& right : rows.records()) {
        const QString code = right.text(u"modu_code");
        // The tab comes from the code's first character: "3..." goes to index 2 (典藏). A non-digit
        // gives toInt 0, so such a code and one past the last tab are skipped.
        const int tab = code.left(1).toInt() - 1;
        if (tab < 0 || tab >= RightsTabCount)
            continue;
        QTableWidget* grid = m_spdRights[static_cast<size_t>(tab)];
        const int row = grid->rowCount();
        grid->insertRow(row);
        auto* tick = new QTableWidgetItem;
        // The tick cell is checkable but not editable, and it starts unticked until loadGrants
        // sets it.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Unchecked);
        grid->setItem(row, Ticked, tick);
        grid->setItem(row, ModuCode, new QTableWidgetItem(code));
        grid->setItem(row, ModuName, new QTableWidgetItem(right.text(u"modu_name")));
        grid->setItem(row, ModuRemark, new QTableWidgetItem(right.text(u"remark")));
    }
    for (QTableWidget* grid : m_spdRights)
        fitGridColumns(grid);
    return true;
}

bool frmUserEdit::loadWorkstations() {
    SelectResult rows;
    if (!dbSelect(
            QStringLiteral("SELECT loca_comp_lst.comp_name, location_lst.location_name FROM loca_comp_lst "
                           "LEFT JOIN location_lst ON location_lst.location = loca_comp_lst.location "
                           "ORDER BY loca_comp_lst.comp_name"),
            rows))
        return false;
    for (const SelectRecord& workstation : rows.records()) {
        const QString name = workstation.text(u"comp_name");
        const QString location = workstation.text(u"location_name");
        // Example: workstation PC1 at location Main shows as PC1 padded to 16 characters, three
        // spaces, then Main. The bare name kept under CodeRole is what gets saved.
        auto* item = new QListWidgetItem(name.leftJustified(WorkstationNameWidth) + QStringLiteral("   ") +
                                         (location.isEmpty() ? NoLocation : location));
        item->setData(CodeRole, name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_lstComputers->addItem(item);
    }
    return true;
}

bool frmUserEdit::loadLocations() {
    SelectResult branches;
    SelectResult locations;
    if (!dbSelect(QStringLiteral("SELECT branch_id,branch_name FROM branch ORDER BY branch_id"), branches) ||
        !dbSelect(
            QStringLiteral("SELECT location, location_name, branch_id FROM location_lst ORDER BY location"),
            locations))
        return false;
    // Codes under CodeRole are R for the root, T plus the branch id for a branch, and L plus the
    // location code for a location.
    auto* root = new QTreeWidgetItem({QStringLiteral("馆藏地")});
    root->setData(0, CodeRole, QStringLiteral("R"));
    QHash<QString, QTreeWidgetItem*> branchNodes;
    for (const SelectRecord& branch : branches.records()) {
        auto* node = new QTreeWidgetItem(root, {branch.text(u"branch_name")});
        node->setData(0, CodeRole, QStringLiteral("T") + branch.text(u"branch_id"));
        branchNodes.insert(branch.text(u"branch_id"), node);
    }
    for (const SelectRecord& location : locations.records()) {
        const QString code = location.text(u"location");
        // Every location joins m_allLocations, even one whose branch is not in the tree. Such a
        // location gets no node, so chosenLocations falls back to its stored grant.
        m_allLocations << code;
        QTreeWidgetItem* branch = branchNodes.value(location.text(u"branch_id"));
        if (branch == nullptr)
            continue;
        auto* node = new QTreeWidgetItem(branch, {location.text(u"location_name")});
        node->setData(0, CodeRole, QStringLiteral("L") + code);
        m_locationNodes.insert(code, node);
    }
    // A branch shows whether all, some or none of its locations are ticked, also while collapsed, and
    // a tick on it goes to every location below; only the locations' own ticks are stored.
    QList<QTreeWidgetItem*> pending = {root};
    // Walks the whole tree from the root. Only items with children get auto-tristate; leaves are
    // plain checkable, and every item starts unticked.
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeLast();
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable |
                       (item->childCount() > 0 ? Qt::ItemIsAutoTristate : Qt::NoItemFlags));
        item->setCheckState(0, Qt::Unchecked);
        for (int i = 0; i < item->childCount(); ++i)
            pending << item->child(i);
    }
    m_tvLocations->addTopLevelItem(root);
    root->setExpanded(true);
    return true;
}

bool frmUserEdit::loadWorkGroups() {
    SelectResult rows;
    // Ordering makes equal groups adjacent, so the loop adds the first of each run and skips empty
    // values. Example: A, A, B, B list A and B.
    if (!dbSelect(QStringLiteral("SELECT wkr_dept FROM lib_worker ORDER BY wkr_dept"), rows))
        return false;
    QString previous;
    for (const QString& group : columnOf(rows, u"wkr_dept")) {
        if (!group.isEmpty() && group != previous)
            m_cboDept->addItem(group);
        previous = group;
    }
    // No group is selected, so a new operator starts with an empty work group.
    m_cboDept->setCurrentIndex(-1);
    return true;
}

// The grants of the operator opened for modify or copy.
bool frmUserEdit::loadGrants() {
    // The key is the opened operator's number; in copy mode that is the source's number.
    const QString who = literal(key().value(0));
    SelectResult rights;
    SelectResult computers;
    SelectResult locations;
    if (!dbSelect(QStringLiteral("SELECT modu_code FROM user_auth_lst WHERE wkr_no = ") + who +
                      QStringLiteral(" ORDER BY modu_code"),
                  rights) ||
        !dbSelect(QStringLiteral("SELECT comp_name FROM user_comp_lst WHERE wkr_no = ") + who, computers) ||
        !dbSelect(QStringLiteral("SELECT location FROM user_location WHERE wkr_no = ") + who, locations))
        return false;
    // Each right row in every tab is set ticked or unticked, so earlier ticks are overwritten.
    const QStringList granted = columnOf(rights, u"modu_code");
    for (QTableWidget* grid : m_spdRights) {
        for (int row = 0; row < grid->rowCount(); ++row)
            grid->item(row, Ticked)
                ->setCheckState(checkState(granted.contains(grid->item(row, ModuCode)->text())));
    }
    // Kept so that chosenWorkstations can preserve grants for workstations that are not in the
    // list.
    m_grantedWorkstations = columnOf(computers, u"comp_name");
    for (int i = 0; i < m_lstComputers->count(); ++i) {
        QListWidgetItem* item = m_lstComputers->item(i);
        item->setCheckState(checkState(m_grantedWorkstations.contains(item->data(CodeRole).toString())));
    }
    m_grantedLocations = columnOf(locations, u"location");
    // Blocking signals keeps the tree from emitting change signals while the granted locations are
    // ticked.
    const QSignalBlocker quiet(m_tvLocations);
    // A code with no node in the tree is skipped here but stays in m_grantedLocations.
    for (const QString& code : m_grantedLocations) {
        if (QTreeWidgetItem* node = m_locationNodes.value(code))
            node->setCheckState(0, Qt::Checked);
    }
    return true;
}

// Every read is ordered, including the workstation and location reads that loadGrants leaves
// unordered.
QStringList frmUserEdit::grantReads() const {
    const QString who = literal(key().value(0));
    return {QStringLiteral("SELECT modu_code FROM user_auth_lst WHERE wkr_no = ") + who +
                QStringLiteral(" ORDER BY modu_code"),
            QStringLiteral("SELECT comp_name FROM user_comp_lst WHERE wkr_no = ") + who +
                QStringLiteral(" ORDER BY comp_name"),
            QStringLiteral("SELECT location FROM user_location WHERE wkr_no = ") + who +
                QStringLiteral(" ORDER BY location")};
}

// The operator's own fields stay as typed: a later save of them still wins.
void frmUserEdit::reloadGrants() {
    {
        const QSignalBlocker quiet(m_tvLocations);
        // All tree ticks are cleared first, because loadGrants only ticks granted locations and
        // never unticks. Rights and workstations need no such step, since loadGrants sets every
        // row.
        for (QTreeWidgetItemIterator it(m_tvLocations); *it != nullptr; ++it)
            (*it)->setCheckState(0, Qt::Unchecked);
    }
    // A failed reload is reported, and the fields stay as they are.
    if (!m_grants.remember() || !loadGrants())
        LIB_DB_ShowError();
}

// What the declared fields do not show: the sex, work group, business types and level.
bool frmUserEdit::loadOwnColumns() {
    SelectResult rows;
    if (!dbSelect(QStringLiteral("SELECT wkr_sex,wkr_dept,code1,cata_level FROM lib_worker WHERE wkr_no = ") +
                      literal(key().value(0)),
                  rows))
        return false;
    // No row means the number no longer exists: the error is recorded and the load fails.
    // Otherwise any sex other than F, empty included, shows as male.
    const auto row = rows.first();
    if (!row) {
        LIB_RecordRunTimeError(0, QStringLiteral("用户 %1 已不存在。").arg(key().value(0)));
        return false;
    }
    (row->text(u"wkr_sex") == QLatin1String("F") ? m_optFemale : m_optMale)->setChecked(true);
    m_cboDept->setEditText(row->text(u"wkr_dept"));
    // A type is ticked when its digit appears anywhere in code1. For example, "146" ticks the
    // first and fourth types, and the system digit is read separately.
    const QString code1 = row->text(u"code1");
    for (int i = 0; i < BusinessTypeCount; ++i)
        m_chkTypes[static_cast<size_t>(i)]->setChecked(code1.contains(QChar(u'1' + i)));
    showBusinessTypes();
    m_chkSystem->setChecked(code1.contains(SystemUserDigit));
    // The level is clamped to 1..9 before becoming an index: cata_level 0 shows the first level
    // and 12 the ninth, while 4 selects index 3.
    m_cboLevel->setCurrentIndex(std::clamp(static_cast<int>(row->number(u"cata_level")), 1, 9) - 1);
    // An existing operator's number cannot be changed; the grey background shows it is locked.
    line(u"wkr_no")->setReadOnly(true);
    line(u"wkr_no")->setStyleSheet(QStringLiteral("background-color: rgb(192,192,192)"));
    return true;
}

void frmUserEdit::tickCurrentTab(bool ticked) {
    // Ticks or unticks only the rows of the visible tab.
    QTableWidget* grid = m_spdRights[static_cast<size_t>(m_sstRights->currentIndex())];
    for (int row = 0; row < grid->rowCount(); ++row)
        grid->item(row, Ticked)->setCheckState(checkState(ticked));
}

void frmUserEdit::chooseBusinessTypes() {
    // The ticks are saved first so that a cancel restores them; only OK rewrites m_txtTypes.
    BusinessTypes before{};
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = m_chkTypes[i]->isChecked();
    if (m_frmTypes->exec() == QDialog::Accepted) {
        showBusinessTypes();
        return;
    }
    for (size_t i = 0; i < before.size(); ++i)
        m_chkTypes[i]->setChecked(before[i]);
}

void frmUserEdit::showBusinessTypes() {
    BusinessTypes types{};
    for (size_t i = 0; i < types.size(); ++i)
        types[i] = m_chkTypes[i]->isChecked();
    m_txtTypes->setText(businessTypeNames(types));
}

// The system-user rule and the ROOT rule.
void frmUserEdit::applyLocks() {
    // ROOT counts only when modifying the ROOT row itself, not when copying it.
    const bool root = mode() == Modify && key().value(0) == QLatin1String(RootOperator);
    // Either condition implies every grant, so the grant widgets and their select buttons are
    // disabled; grantsEverything reads this state back.
    const bool everything = root || m_chkSystem->isChecked();
    m_sstRights->setEnabled(!everything);
    m_lstComputers->setEnabled(!everything);
    m_tvLocations->setEnabled(!everything);
    for (QPushButton* button : m_rightButtons + m_computerButtons + m_locationButtons)
        button->setEnabled(!everything);
    // Only for ROOT are the system, valid and privileged ticks locked, so they keep their loaded
    // values.
    for (QCheckBox* tick : {m_chkSystem, flag(u"wkr_flag"), flag(u"code2")})
        tick->setEnabled(!root);
}

bool frmUserEdit::grantsEverything() const {
    // Reads the enabled state set by applyLocks, so it is correct only after applyLocks has run.
    return !m_sstRights->isEnabled();
}

void frmUserEdit::normaliseKeyFields() {
    for (QLineEdit* field : {line(u"wkr_no"), m_txtPassword, m_txtConfirm}) {
        // Example: " ab12 " becomes "AB12"; setText runs only when the text actually changes.
        const QString normal = field->text().trimmed().toUpper();
        if (field->text() != normal)
            field->setText(normal);
    }
}

QString frmUserEdit::workerNumber() const {
    // Upper-cased here as well, so comparisons with RootOperator and gstrOperNo use upper case
    // even before the fields are normalised.
    return value(u"wkr_no").toUpper();
}

bool frmUserEdit::check() {
    // Normalising first means the generic checks and the rules below all see trimmed, upper-case
    // values.
    normaliseKeyFields();
    if (!ListEditor::check())
        return false;
    // The rules are checked in order; the first failure shows its message, focuses its control and
    // stops the save.
    const struct {
        bool failed;
        const char* message;
        QWidget* focus;
    } rules[] = {
        {m_txtPassword->text() != m_txtConfirm->text(), "E两次输入密码不相同！", m_txtPassword},
        {mode() != Modify && workerNumber() == QLatin1String(RootOperator), "E工号不能为ROOT！",
         control(u"wkr_no")},
        {mode() != Modify && m_txtPassword->text().isEmpty() && LIB_ServerEnforcesRights(), "E密码不能为空！",
         m_txtPassword},
    };
    for (const auto& rule : rules) {
        if (rule.failed) {
            LIB_ShowMsg(QString::fromUtf8(rule.message));
            rule.focus->setFocus();
            return false;
        }
    }
    return keepsOwnAccess();
}

// The operator logged in may neither disable themselves nor take away their own operator manager.
bool frmUserEdit::keepsOwnAccess() {
    // Applies only when the logged-in operator modifies their own row, and a logged-in ROOT is
    // exempt.
    if (mode() != Modify || workerNumber() != gstrOperNo || gstrOperNo == QLatin1String(RootOperator))
        return true;
    if (!flag(u"wkr_flag")->isChecked()) {
        LIB_ShowMsg(QStringLiteral("E不能停用当前登录的用户！"));
        return false;
    }
    // When everything is granted, chosenRights returns every listed code, so the check is skipped.
    if (!grantsEverything() && !chosenRights().contains(UserManagerRight)) {
        LIB_ShowMsg(QStringLiteral("E不能取消当前登录用户的用户管理权限（%1）！").arg(UserManagerRight));
        return false;
    }
    return true;
}

void frmUserEdit::reportFailure() {
    // m_numberTaken is set by claimNumber; any other failure gets the generic report.
    if (!m_numberTaken) {
        ListEditor::reportFailure();
        return;
    }
    LIB_ShowMsg(QStringLiteral("EXT103"));
    control(u"wkr_no")->setFocus();
}

bool frmUserEdit::store() {
    // Reset on every attempt, so a duplicate number from an earlier try does not change the report
    // for a later, different failure.
    m_numberTaken = false;
    // New and copy claim the number first; modify already has its row.
    if (mode() != Modify && !claimNumber())
        return false;
    // Each step runs only if the previous one succeeded. The login sync gets no password when the
    // old one is kept, otherwise the typed text.
    if (!storeWorker() || !storeRights() || !storeWorkstations() || !storeLocations() ||
        !LIB_SyncOperatorLogin(
            workerNumber(), keepsPassword() ? std::nullopt : std::optional<QString>(m_txtPassword->text())))
        return false;
    // A log row that cannot be written never blocks the change it records.
    LIB_WriteOperLog(mode() == Modify ? userlog::OperatorChanged : userlog::OperatorAdded, {}, {}, {},
                     workerNumber(), value(u"wkr_name"));
    // The upper-cased number becomes the saved key.
    setSavedKey({workerNumber()});
    return true;
}

// A new number is written before anything else: a second client saving the same number waits for
// this transaction and then meets the key, so a new operator never overwrites an existing one.
bool frmUserEdit::claimNumber() {
    if (dbExecute(QStringLiteral("INSERT INTO lib_worker (wkr_no, wkr_name) VALUES (") +
                  literal(workerNumber()) + QLatin1Char(',') + literal(value(u"wkr_name")) +
                  QLatin1Char(')')))
        return true;
    // Only a unique-key violation marks the number as taken.
    m_numberTaken = LIB_DB_LastOraError() == vellum::db::ora::UniqueViolated;
    return false;
}

bool frmUserEdit::keepsPassword() const {
    // Example: in modify with both fields empty and clear unticked, the password is kept. Ticking
    // clear or typing a password replaces it, and new or copy never keep one.
    return mode() == Modify && !m_chkClearPassword->isChecked() && m_txtPassword->text().isEmpty();
}

// The password travels as a bound value, so it never appears in gstrSQL or in an error report; an
// untouched password in modify mode is bound as null, which keeps the stored one.
bool frmUserEdit::storeWorker() {
    // A kept password binds a null; otherwise the typed text is hashed, even when it is empty.
    const QVariant secret = keepsPassword() ? QVariant() : QVariant(LIB_HashPassword(m_txtPassword->text()));
    BusinessTypes types{};
    for (size_t i = 0; i < types.size(); ++i)
        types[i] = m_chkTypes[i]->isChecked();
    // Arguments in order: number, password bind, id card, name, sex, group, six details, type
    // code, code2, flag, remark, a fixed '0001', then the level. For example, 等级三 gives '3'.
    const QStringList arguments =
        QStringList{literal(workerNumber()), QLatin1Char(':') + PasswordBind} +
        quoted({"wkr_idcard", "wkr_name"}) +
        QStringList{literal(m_optMale->isChecked() ? QStringLiteral("M") : QStringLiteral("F")),
                    literal(m_cboDept->currentText().trimmed())} +
        quoted({"wkr_title", "wkr_post", "wkr_addr", "wkr_tele", "wkr_postcode", "wkr_email"}) +
        QStringList{literal(businessTypeCode(types, m_chkSystem->isChecked()))} +
        quoted({"code2", "wkr_flag", "wkr_remark"}) +
        QStringList{QStringLiteral("'0001'"), literal(QString::number(m_cboLevel->currentIndex() + 1))};
    vellum::db::OraParameters& parameters = gOraDatabase->Parameters();
    // The bind is added just before the call and removed right after it, whether or not the call
    // succeeds.
    parameters.Add(PasswordBind, secret, false);
    const bool stored = dbCall(QStringLiteral("XT_lib_worker ") + arguments.join(QLatin1Char(',')));
    parameters.Remove(PasswordBind);
    return stored;
}

bool frmUserEdit::storeRights() {
    const QString who = literal(workerNumber());
    // Replaces rather than merges: every right row is deleted, then each chosen code is inserted
    // in its own statement.
    if (!dbExecute(QStringLiteral("DELETE FROM user_auth_lst WHERE wkr_no = ") + who))
        return false;
    for (const QString& code : chosenRights()) {
        if (!dbExecute(QStringLiteral("INSERT INTO user_auth_lst (modu_code,wkr_no) VALUES( ") +
                       literal(code) + QLatin1Char(',') + who + QLatin1Char(')')))
            return false;
    }
    return true;
}

bool frmUserEdit::storeWorkstations() {
    const QString who = literal(workerNumber());
    // Deletes first, then grants again in blocks; && stops at the first failure.
    return dbExecute(QStringLiteral("DELETE FROM user_comp_lst WHERE wkr_no = ") + who) &&
           callForEach(QStringLiteral("XT_user_comp_lst"), chosenWorkstations(), who);
}

bool frmUserEdit::storeLocations() {
    const QString who = literal(workerNumber());
    return dbExecute(QStringLiteral("DELETE FROM user_location WHERE wkr_no = ") + who) &&
           callForEach(QStringLiteral("XT_user_location"), chosenLocations(), who);
}

QStringList frmUserEdit::chosenRights() const {
    QStringList codes;
    for (QTableWidget* grid : m_spdRights) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            // With everything granted, every listed code is returned whatever its tick.
            if (grantsEverything() || grid->item(row, Ticked)->checkState() == Qt::Checked)
                codes << grid->item(row, ModuCode)->text();
        }
    }
    return codes;
}

// A workstation missing from the list keeps the grant it had.
QStringList frmUserEdit::chosenWorkstations() const {
    QStringList names;
    QStringList listed;
    for (int i = 0; i < m_lstComputers->count(); ++i) {
        const QListWidgetItem* item = m_lstComputers->item(i);
        listed << item->data(CodeRole).toString();
        if (grantsEverything() || item->checkState() == Qt::Checked)
            names << listed.last();
    }
    // Example: stored grants PC1 and PC9, with the list showing only PC1 unticked, give PC9 alone.
    for (const QString& granted : m_grantedWorkstations) {
        if (!listed.contains(granted))
            names << granted;
    }
    return names;
}

// A location outside the tree (its branch is gone) keeps the grant it had.
QStringList frmUserEdit::chosenLocations() const {
    // With everything granted, every known location is returned, including those without a tree
    // node.
    if (grantsEverything())
        return m_allLocations;
    QStringList codes;
    for (const QString& code : m_allLocations) {
        const QTreeWidgetItem* node = m_locationNodes.value(code);
        // A location with a tree node follows its tick; one without a node is kept only if it was
        // granted before.
        if (node != nullptr ? node->checkState(0) == Qt::Checked : m_grantedLocations.contains(code))
            codes << code;
    }
    return codes;
}
