#include "frmUserEdit.h"

#include "ErrorReport.h"
#include "GridColumns.h"
#include "LibMsg.h"
#include "OperLogCodes.h"
#include "OraObjects.h"
#include "PasswordHash.h"
#include "Rights.h"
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

const char* const TypeCaptions[BusinessTypeCount] = {"采访", "编目", "典藏", "流通", "期刊"};
const char* const RightsTabCaptions[frmUserEdit::RightsTabCount] = {"采访", "编目", "典藏", "流通",
                                                                    "期刊", "系统", "统计"};
const char* const LevelCaptions[] = {"等级一", "等级二", "等级三", "等级四", "等级五",
                                     "等级六", "等级七", "等级八", "等级九"};
const QChar SystemUserDigit = QLatin1Char('6');
const QString UserManagerRight = QStringLiteral("6007");
const QString PasswordBind = QStringLiteral("WKR_PWD");
constexpr int NumberLength = 4;
constexpr int PasswordLength = 10;
constexpr int WorkstationNameWidth = 16;
// Shown for a workstation whose location was deleted.
const QString NoLocation = QStringLiteral("（无馆藏地）");
constexpr int CodeRole = Qt::UserRole;

// The columns the editor reads, in this order; the password is never among them.
const QString RowColumns = QStringLiteral("wkr_no,wkr_idcard,wkr_name,wkr_sex,wkr_dept,wkr_title,wkr_post,"
                                          "wkr_addr,wkr_tele,wkr_postcode,wkr_email,code1,code2,wkr_flag,"
                                          "wkr_remark,cata_level");
enum RowColumn {
    RowIdCard = 1,
    RowName,
    RowSex,
    RowDept,
    RowFirstDetail,
    RowCode1 = 11,
    RowCode2,
    RowFlag,
    RowRemark,
    RowLevel
};

struct DetailField {
    const char* caption;
    const char* objectName;
    int length;
};
const DetailField Details[] = {
    {"职称", "txtTitle", 10}, {"职位", "txtPost", 10},     {"家庭住址", "txtAddr", 25},
    {"电话", "txtTele", 20},  {"邮编", "txtPostcode", 10}, {"Email", "txtEmail", 50},
};

QString literal(const QString& value) {
    return LIB_SQLStr(value);
}

QString flagText(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

bool select(const QString& sql, SelectResult& rows) {
    gstrSQL = sql;
    return LIB_DB_Select(gstrSQL, rows) == 0;
}

bool execute(const QString& sql) {
    gstrSQL = sql;
    return LIB_DB_Execute(gstrSQL, 0) == 0;
}

// Calls a grant procedure once per item, many calls to a block, so that thousands of grants do
// not cost a round trip to the server each.
bool callForEach(const QString& procedure, const QStringList& items, const QString& who) {
    constexpr qsizetype CallsPerBlock = 500;
    for (qsizetype first = 0; first < items.size(); first += CallsPerBlock) {
        QString block = QStringLiteral("Begin ");
        for (const QString& item : items.mid(first, CallsPerBlock))
            block +=
                procedure + QLatin1Char('(') + literal(item) + QLatin1Char(',') + who + QStringLiteral("); ");
        if (!execute(block + QStringLiteral("end;")))
            return false;
    }
    return true;
}

QStringList firstColumn(const SelectResult& rows) {
    QStringList out;
    for (qsizetype r = 2; r < rows.recordCount() + 2; ++r)
        out << rows.text(r, 0);
    return out;
}

QLineEdit* newEdit(QWidget* parent, const char* objectName, int length) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(objectName));
    edit->setMaxLength(length);
    return edit;
}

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

QString businessTypeNames(const BusinessTypes& types) {
    QStringList names;
    for (int i = 0; i < BusinessTypeCount; ++i) {
        if (types[static_cast<size_t>(i)])
            names << QString::fromUtf8(TypeCaptions[i]);
    }
    return names.join(QLatin1Char(','));
}

frmUserEdit::frmUserEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent)
    : ListEditor(mode, Title, std::move(key), parent), m_frmTypes(new QDialog(this)),
      m_grants(Title, [this] { reloadGrants(); }) {
    setObjectName(QStringLiteral("frmUserEdit"));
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
    m_txtNo = newEdit(box, "txtNo", NumberLength);
    m_txtPassword = newEdit(box, "txtPassword", PasswordLength);
    m_txtConfirm = newEdit(box, "txtConfirm", PasswordLength);
    for (QLineEdit* secret : {m_txtPassword, m_txtConfirm})
        secret->setEchoMode(QLineEdit::Password);
    m_chkClearPassword = new QCheckBox(QStringLiteral("清空口令"), box);
    m_chkClearPassword->setObjectName(QStringLiteral("chkClearPassword"));
    connect(m_chkClearPassword, &QCheckBox::toggled, this, [this](bool clear) {
        for (QLineEdit* secret : {m_txtPassword, m_txtConfirm}) {
            secret->clear();
            secret->setEnabled(!clear);
        }
    });
    for (QLineEdit* keyField : {m_txtNo, m_txtPassword, m_txtConfirm})
        connect(keyField, &QLineEdit::editingFinished, this, [this] { normaliseKeyFields(); });
    m_txtIdCard = newEdit(box, "txtIdCard", 20);
    m_txtName = newEdit(box, "txtName", 10);
    m_optMale = new QRadioButton(QStringLiteral("男"), box);
    m_optFemale = new QRadioButton(QStringLiteral("女"), box);
    m_cboDept = new QComboBox(box);
    m_cboDept->setObjectName(QStringLiteral("cboDept"));
    m_cboDept->setEditable(true);
    m_cboDept->lineEdit()->setMaxLength(30);
    m_txtTypes = newEdit(box, "txtTypes", 30);
    m_txtTypes->setReadOnly(true);
    m_cmdTypes = new QPushButton(QStringLiteral("..."), box);
    m_cmdTypes->setObjectName(QStringLiteral("cmdTypes"));
    connect(m_cmdTypes, &QPushButton::clicked, this, &frmUserEdit::chooseBusinessTypes);
    m_chkSystem = new QCheckBox(QStringLiteral("系统用户"), box);
    m_chkValid = new QCheckBox(QStringLiteral("有效"), box);
    m_chkPrivileged = new QCheckBox(QStringLiteral("特权用户"), box);
    connect(m_chkSystem, &QCheckBox::toggled, this, [this] { applyLocks(); });
    m_cboLevel = new QComboBox(box);
    m_cboLevel->setObjectName(QStringLiteral("cboLevel"));
    m_txtRemark = newEdit(box, "txtRemark", 128);

    form->addRow(QStringLiteral("工号"), m_txtNo);
    form->addRow(QStringLiteral("密码"), m_txtPassword);
    form->addRow(QStringLiteral("确认密码"), m_txtConfirm);
    form->addRow(QString(), m_chkClearPassword);
    form->addRow(QStringLiteral("姓名"), m_txtName);
    auto* sex = new QHBoxLayout;
    sex->addWidget(m_optMale);
    sex->addWidget(m_optFemale);
    sex->addStretch();
    form->addRow(QStringLiteral("性别"), sex);
    form->addRow(QStringLiteral("身份证号"), m_txtIdCard);
    form->addRow(QStringLiteral("工作小组"), m_cboDept);
    for (size_t i = 0; i < m_txtDetails.size(); ++i) {
        m_txtDetails[i] = newEdit(box, Details[i].objectName, Details[i].length);
        form->addRow(QString::fromUtf8(Details[i].caption), m_txtDetails[i]);
    }
    auto* types = new QHBoxLayout;
    types->addWidget(m_txtTypes, 1);
    types->addWidget(m_cmdTypes);
    form->addRow(QStringLiteral("业务类型"), types);
    auto* ticks = new QHBoxLayout;
    for (QCheckBox* tick : {m_chkSystem, m_chkValid, m_chkPrivileged})
        ticks->addWidget(tick);
    form->addRow(QString(), ticks);
    form->addRow(QStringLiteral("编目等级"), m_cboLevel);
    form->addRow(QStringLiteral("说明"), m_txtRemark);

    m_frmTypes->setWindowTitle(QStringLiteral("业务类型"));
    auto* typesLayout = new QVBoxLayout(m_frmTypes);
    for (int i = 0; i < BusinessTypeCount; ++i) {
        m_chkTypes[static_cast<size_t>(i)] = new QCheckBox(QString::fromUtf8(TypeCaptions[i]), m_frmTypes);
        typesLayout->addWidget(m_chkTypes[static_cast<size_t>(i)]);
    }
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), m_frmTypes);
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
        auto* grid = new QTableWidget(0, ModuRemark + 1, m_sstRights);
        grid->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("模块代码"),
                                         QStringLiteral("模块名称"), QStringLiteral("说明")});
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
        if (m_tvLocations->topLevelItemCount() > 0)
            m_tvLocations->topLevelItem(0)->setCheckState(0, checkState(ticked));
    }));
    connect(m_tvLocations, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { propagateTick(item); });
    row->addLayout(computers, 1);
    row->addLayout(locations, 1);
    return pane;
}

bool frmUserEdit::load() {
    for (const char* caption : LevelCaptions)
        m_cboLevel->addItem(QString::fromUtf8(caption));
    m_cboLevel->setCurrentIndex(0);
    if (!loadRights() || !loadWorkstations() || !loadLocations() || !loadWorkGroups())
        return false;
    if (mode() == Modify) {
        m_grants.setReads(grantReads());
        m_grants.setRowRead(QStringLiteral("SELECT wkr_no FROM lib_worker WHERE wkr_no = ") +
                                literal(key().value(0)),
                            QStringLiteral("用户 ") + key().value(0));
        if (!m_grants.remember())
            return false;
    }
    if (mode() != New && !loadGrants())
        return false;
    if (mode() == New) {
        m_chkValid->setChecked(true);
        m_optMale->setChecked(true);
    }
    if (mode() == Modify && !loadRow())
        return false;
    applyLocks();
    return true;
}

bool frmUserEdit::loadRights() {
    SelectResult rows;
    if (!select(QStringLiteral("SELECT modu_code,modu_name,remark FROM modu_attr_lst ORDER BY modu_code"),
                rows))
        return false;
    for (qsizetype r = 2; r < rows.recordCount() + 2; ++r) {
        const int tab = rows.text(r, 0).left(1).toInt() - 1;
        if (tab < 0 || tab >= RightsTabCount)
            continue;
        QTableWidget* grid = m_spdRights[static_cast<size_t>(tab)];
        const int row = grid->rowCount();
        grid->insertRow(row);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Unchecked);
        grid->setItem(row, Ticked, tick);
        for (int column = ModuCode; column <= ModuRemark; ++column)
            grid->setItem(row, column, new QTableWidgetItem(rows.text(r, column - ModuCode)));
    }
    for (QTableWidget* grid : m_spdRights)
        fitGridColumns(grid);
    return true;
}

bool frmUserEdit::loadWorkstations() {
    SelectResult rows;
    if (!select(
            QStringLiteral("SELECT loca_comp_lst.location, loca_comp_lst.comp_name, loca_comp_lst.comp_ip, "
                           "location_lst.location_name FROM loca_comp_lst LEFT JOIN location_lst ON "
                           "location_lst.location = loca_comp_lst.location ORDER BY loca_comp_lst.comp_name"),
            rows))
        return false;
    for (qsizetype r = 2; r < rows.recordCount() + 2; ++r) {
        const QString name = rows.text(r, 1);
        const QString location = rows.text(r, 3).isEmpty() ? NoLocation : rows.text(r, 3);
        auto* item =
            new QListWidgetItem(name.leftJustified(WorkstationNameWidth) + QStringLiteral("   ") + location);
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
    if (!select(QStringLiteral("SELECT branch_id,branch_name FROM branch ORDER BY branch_id"), branches) ||
        !select(
            QStringLiteral("SELECT location, location_name, branch_id FROM location_lst ORDER BY location"),
            locations))
        return false;
    auto* root = new QTreeWidgetItem({QStringLiteral("馆藏地")});
    root->setData(0, CodeRole, QStringLiteral("R"));
    QHash<QString, QTreeWidgetItem*> branchNodes;
    for (qsizetype r = 2; r < branches.recordCount() + 2; ++r) {
        auto* node = new QTreeWidgetItem(root, {branches.text(r, 1)});
        node->setData(0, CodeRole, QStringLiteral("T") + branches.text(r, 0));
        branchNodes.insert(branches.text(r, 0), node);
    }
    for (qsizetype r = 2; r < locations.recordCount() + 2; ++r) {
        m_allLocations << locations.text(r, 0);
        QTreeWidgetItem* branch = branchNodes.value(locations.text(r, 2));
        if (branch == nullptr)
            continue;
        auto* node = new QTreeWidgetItem(branch, {locations.text(r, 1)});
        node->setData(0, CodeRole, QStringLiteral("L") + locations.text(r, 0));
        m_locationNodes.insert(locations.text(r, 0), node);
    }
    QList<QTreeWidgetItem*> pending = {root};
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeLast();
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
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
    if (!select(QStringLiteral("SELECT wkr_dept FROM lib_worker ORDER BY wkr_dept"), rows))
        return false;
    QString previous;
    for (const QString& group : firstColumn(rows)) {
        if (!group.isEmpty() && group != previous)
            m_cboDept->addItem(group);
        previous = group;
    }
    m_cboDept->setCurrentIndex(-1);
    return true;
}

// The grants of the operator opened for modify or copy.
bool frmUserEdit::loadGrants() {
    const QString who = literal(key().value(0));
    SelectResult rights;
    SelectResult computers;
    SelectResult locations;
    if (!select(QStringLiteral("SELECT modu_code FROM user_auth_lst WHERE wkr_no = ") + who +
                    QStringLiteral(" ORDER BY modu_code"),
                rights) ||
        !select(QStringLiteral("SELECT comp_name FROM user_comp_lst WHERE wkr_no = ") + who, computers) ||
        !select(QStringLiteral("SELECT location FROM user_location WHERE wkr_no = ") + who, locations))
        return false;
    const QStringList granted = firstColumn(rights);
    for (QTableWidget* grid : m_spdRights) {
        for (int row = 0; row < grid->rowCount(); ++row)
            grid->item(row, Ticked)
                ->setCheckState(checkState(granted.contains(grid->item(row, ModuCode)->text())));
    }
    m_grantedWorkstations = firstColumn(computers);
    for (int i = 0; i < m_lstComputers->count(); ++i) {
        QListWidgetItem* item = m_lstComputers->item(i);
        item->setCheckState(checkState(m_grantedWorkstations.contains(item->data(CodeRole).toString())));
    }
    m_grantedLocations = firstColumn(locations);
    const QSignalBlocker quiet(m_tvLocations);
    for (const QString& code : m_grantedLocations) {
        if (QTreeWidgetItem* node = locationNode(code))
            node->setCheckState(0, Qt::Checked);
    }
    return true;
}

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
        for (QTreeWidgetItemIterator it(m_tvLocations); *it != nullptr; ++it)
            (*it)->setCheckState(0, Qt::Unchecked);
    }
    if (!m_grants.remember() || !loadGrants())
        LIB_DB_ShowError();
}

bool frmUserEdit::loadRow() {
    SelectResult rows;
    if (!select(QStringLiteral("SELECT ") + RowColumns + QStringLiteral(" FROM lib_worker WHERE wkr_no = ") +
                    literal(key().value(0)),
                rows))
        return false;
    if (rows.recordCount() == 0) {
        LIB_RecordRunTimeError(0, QStringLiteral("用户 %1 已不存在。").arg(key().value(0)));
        return false;
    }
    auto text = [&rows](int column) { return rows.text(2, column); };
    m_txtNo->setText(text(0));
    m_txtIdCard->setText(text(RowIdCard));
    m_txtName->setText(text(RowName));
    (text(RowSex) == QLatin1String("F") ? m_optFemale : m_optMale)->setChecked(true);
    m_cboDept->setEditText(text(RowDept));
    for (size_t i = 0; i < m_txtDetails.size(); ++i)
        m_txtDetails[i]->setText(text(RowFirstDetail + static_cast<int>(i)));
    const QString code1 = text(RowCode1);
    for (int i = 0; i < BusinessTypeCount; ++i)
        m_chkTypes[static_cast<size_t>(i)]->setChecked(code1.contains(QChar(u'1' + i)));
    showBusinessTypes();
    m_chkSystem->setChecked(code1.contains(SystemUserDigit));
    m_chkPrivileged->setChecked(text(RowCode2) == QLatin1String("1"));
    m_chkValid->setChecked(text(RowFlag) == QLatin1String("1"));
    m_txtRemark->setText(text(RowRemark));
    m_cboLevel->setCurrentIndex(std::clamp(text(RowLevel).toInt(), 1, 9) - 1);
    m_txtNo->setReadOnly(true);
    m_txtNo->setStyleSheet(QStringLiteral("background-color: rgb(192,192,192)"));
    return true;
}

QTreeWidgetItem* frmUserEdit::locationNode(const QString& code) const {
    return m_locationNodes.value(code);
}

void frmUserEdit::tickCurrentTab(bool ticked) {
    QTableWidget* grid = m_spdRights[static_cast<size_t>(m_sstRights->currentIndex())];
    for (int row = 0; row < grid->rowCount(); ++row)
        grid->item(row, Ticked)->setCheckState(checkState(ticked));
}

void frmUserEdit::chooseBusinessTypes() {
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

// Ticking a node gives the same tick to every node below it.
void frmUserEdit::propagateTick(QTreeWidgetItem* item) {
    if (m_propagating)
        return;
    m_propagating = true;
    const Qt::CheckState state = item->checkState(0);
    QList<QTreeWidgetItem*> pending;
    for (int i = 0; i < item->childCount(); ++i)
        pending << item->child(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem* below = pending.takeLast();
        below->setCheckState(0, state);
        for (int i = 0; i < below->childCount(); ++i)
            pending << below->child(i);
    }
    m_propagating = false;
}

// The system-user rule and the ROOT rule.
void frmUserEdit::applyLocks() {
    const bool root = mode() == Modify && key().value(0) == QLatin1String(RootOperator);
    const bool everything = root || m_chkSystem->isChecked();
    m_sstRights->setEnabled(!everything);
    m_lstComputers->setEnabled(!everything);
    m_tvLocations->setEnabled(!everything);
    for (QPushButton* button : m_rightButtons + m_computerButtons + m_locationButtons)
        button->setEnabled(!everything);
    for (QCheckBox* tick : {m_chkSystem, m_chkValid, m_chkPrivileged})
        tick->setEnabled(!root);
}

bool frmUserEdit::grantsEverything() const {
    return !m_sstRights->isEnabled();
}

void frmUserEdit::normaliseKeyFields() {
    for (QLineEdit* field : {m_txtNo, m_txtPassword, m_txtConfirm}) {
        const QString normal = field->text().trimmed().toUpper();
        if (field->text() != normal)
            field->setText(normal);
    }
}

QString frmUserEdit::workerNumber() const {
    return m_txtNo->text().trimmed().toUpper();
}

bool frmUserEdit::check() {
    normaliseKeyFields();
    const struct {
        bool failed;
        const char* message;
        QWidget* focus;
    } rules[] = {
        {workerNumber().isEmpty(), "E工号不能为空！", m_txtNo},
        {m_txtPassword->text() != m_txtConfirm->text(), "E两次输入密码不相同！", m_txtPassword},
        {m_txtName->text().trimmed().isEmpty(), "E姓名不能为空！", m_txtName},
        {mode() != Modify && workerNumber() == QLatin1String(RootOperator), "E工号不能为ROOT！", m_txtNo},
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
    if (mode() != Modify || workerNumber() != gstrOperNo || gstrOperNo == QLatin1String(RootOperator))
        return true;
    if (!m_chkValid->isChecked()) {
        LIB_ShowMsg(QStringLiteral("E不能停用当前登录的用户！"));
        return false;
    }
    if (!grantsEverything() && !chosenRights().contains(UserManagerRight)) {
        LIB_ShowMsg(QStringLiteral("E不能取消当前登录用户的用户管理权限（%1）！").arg(UserManagerRight));
        return false;
    }
    return true;
}

void frmUserEdit::accept() {
    m_numberTaken = false;
    if (!check())
        return;
    if (mode() == Modify) {
        if (m_grants.save([this] { return store(); }) == GuardedSet::Outcome::Saved)
            ModalEditor::accept();
        return;
    }
    if (LIB_DB_InTransaction([this] { return store(); }, FailureReport::Silent)) {
        ModalEditor::accept();
        return;
    }
    if (m_numberTaken) {
        LIB_ShowMsg(QStringLiteral("EXT103"));
        m_txtNo->setFocus();
        return;
    }
    LIB_DB_ShowError();
}

bool frmUserEdit::store() {
    if (mode() != Modify && !claimNumber())
        return false;
    if (!storeWorker() || !storeRights() || !storeWorkstations() || !storeLocations())
        return false;
    // A log row that cannot be written never blocks the change it records.
    LIB_WriteOperLog(mode() == Modify ? userlog::OperatorChanged : userlog::OperatorAdded, {}, {}, {},
                     workerNumber(), m_txtName->text().trimmed());
    setSavedKey({workerNumber()});
    return true;
}

// A new number is written before anything else: a second client saving the same number waits for
// this transaction and then meets the key, so a new operator never overwrites an existing one.
bool frmUserEdit::claimNumber() {
    if (execute(QStringLiteral("INSERT INTO lib_worker (wkr_no, wkr_name) VALUES (") +
                literal(workerNumber()) + QLatin1Char(',') + literal(m_txtName->text().trimmed()) +
                QLatin1Char(')')))
        return true;
    m_numberTaken = LIB_DB_LastOraError() == vellum::db::ora::UniqueViolated;
    return false;
}

// The password travels as a bound value, so it never appears in gstrSQL or in an error report; an
// untouched password in modify mode is bound as null, which keeps the stored one.
bool frmUserEdit::storeWorker() {
    const bool keep = mode() == Modify && !m_chkClearPassword->isChecked() && m_txtPassword->text().isEmpty();
    const QVariant secret = keep ? QVariant() : QVariant(LIB_HashPassword(m_txtPassword->text()));
    QStringList arguments = {literal(workerNumber()),
                             QLatin1Char(':') + PasswordBind,
                             literal(m_txtIdCard->text().trimmed()),
                             literal(m_txtName->text().trimmed()),
                             literal(m_optMale->isChecked() ? QStringLiteral("M") : QStringLiteral("F")),
                             literal(m_cboDept->currentText().trimmed())};
    for (QLineEdit* detail : m_txtDetails)
        arguments << literal(detail->text().trimmed());
    BusinessTypes types{};
    for (size_t i = 0; i < types.size(); ++i)
        types[i] = m_chkTypes[i]->isChecked();
    arguments << literal(businessTypeCode(types, m_chkSystem->isChecked()))
              << literal(flagText(m_chkPrivileged->isChecked())) << literal(flagText(m_chkValid->isChecked()))
              << literal(m_txtRemark->text().trimmed()) << QStringLiteral("'0001'")
              << literal(QString::number(m_cboLevel->currentIndex() + 1));
    vellum::db::OraParameters& parameters = gOraDatabase->Parameters();
    parameters.Add(PasswordBind, secret, false);
    gstrSQL = QStringLiteral("XT_lib_worker ") + arguments.join(QLatin1Char(','));
    const bool stored = LIB_DB_CallProc(gstrSQL, 0) == 0;
    parameters.Remove(PasswordBind);
    return stored;
}

bool frmUserEdit::storeRights() {
    const QString who = literal(workerNumber());
    if (!execute(QStringLiteral("DELETE FROM user_auth_lst WHERE wkr_no = ") + who))
        return false;
    for (const QString& code : chosenRights()) {
        if (!execute(QStringLiteral("INSERT INTO user_auth_lst (modu_code,wkr_no) VALUES( ") + literal(code) +
                     QLatin1Char(',') + who + QLatin1Char(')')))
            return false;
    }
    return true;
}

bool frmUserEdit::storeWorkstations() {
    const QString who = literal(workerNumber());
    return execute(QStringLiteral("DELETE FROM user_comp_lst WHERE wkr_no = ") + who) &&
           callForEach(QStringLiteral("XT_user_comp_lst"), chosenWorkstations(), who);
}

bool frmUserEdit::storeLocations() {
    const QString who = literal(workerNumber());
    return execute(QStringLiteral("DELETE FROM user_location WHERE wkr_no = ") + who) &&
           callForEach(QStringLiteral("XT_user_location"), chosenLocations(), who);
}

QStringList frmUserEdit::chosenRights() const {
    QStringList codes;
    for (QTableWidget* grid : m_spdRights) {
        for (int row = 0; row < grid->rowCount(); ++row) {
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
    for (const QString& granted : m_grantedWorkstations) {
        if (!listed.contains(granted))
            names << granted;
    }
    return names;
}

// A location outside the tree (its branch is gone) keeps the grant it had.
QStringList frmUserEdit::chosenLocations() const {
    if (grantsEverything())
        return m_allLocations;
    QStringList codes;
    for (const QString& code : m_allLocations) {
        const QTreeWidgetItem* node = m_locationNodes.value(code);
        if (node != nullptr ? node->checkState(0) == Qt::Checked : m_grantedLocations.contains(code))
            codes << code;
    }
    return codes;
}
