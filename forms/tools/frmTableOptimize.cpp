/*
 * Offers two ways to refresh optimiser statistics: the whole database with one ANALYZE, or table
 * by table for the tables of the groups chosen from a text file in the configuration folder. The
 * constructor builds two radio buttons and a multi-selection list, and wires toggling and
 * selection to refreshCommands. canStart tells whether a run may begin. prepareJob asks for
 * confirmation and then hands the batch base a BatchJob whose rows are each passed to the job's
 * work function.
 */
#include "frmTableOptimize.h"

#include "DbCalls.h"
#include "LibMsg.h"
#include "MessageService.h"
#include "RuntimeEnv.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

VELLUM_REGISTER_TOOL(frmTableOptimize)

namespace {

// Relative to the configuration folder; loadGroups prepends gEnv.folders[folder::Cfg].
const QString GroupsFile = QStringLiteral("sys/TableOptimize.txt");

// The engine's own statement refreshes every table of the database.
bool analyzeDatabase(const BatchRow&) {
    return dbExecute(QStringLiteral("ANALYZE"));
}

// The name comes from a text file: only a plain identifier goes into the statement.
bool analyzeTable(const BatchRow& row) {
    const QString table = row.value(0);
    // A rejected name records a runtime error and fails only this row, without sending any
    // statement.
    if (!isPlainTableName(table)) {
        LIB_RecordRunTimeError(runtimeerr::InvalidCall,
                               QStringLiteral("\"%1\" is not a table name").arg(table));
        return false;
    }
    return dbExecute(QStringLiteral(" ANALYZE TABLE ") + table + QStringLiteral(" COMPUTE STATISTICS"));
}

} // namespace

frmTableOptimize::frmTableOptimize(QWidget* parent)
    : BatchToolWindow(QStringLiteral("物理表优化"), parent),
      m_optWhole(new QRadioButton(QStringLiteral("整个数据库"), this)),
      m_optGroups(new QRadioButton(QStringLiteral("选定的表分组"), this)),
      m_lstGroups(new QListWidget(this)) {
    m_optWhole->setObjectName(QStringLiteral("optWhole"));
    m_optGroups->setObjectName(QStringLiteral("optGroups"));
    m_lstGroups->setObjectName(QStringLiteral("lstGroups"));
    m_lstGroups->setSelectionMode(QAbstractItemView::MultiSelection);
    m_optWhole->setChecked(true);
    body()->addWidget(m_optWhole);
    body()->addWidget(m_optGroups);
    body()->addWidget(m_lstGroups);
    // toggled fires both when the groups option is checked and when it is unchecked, so switching
    // back to the whole database also disables the list and refreshes the commands.
    connect(m_optGroups, &QRadioButton::toggled, this, [this](bool groups) {
        m_lstGroups->setEnabled(groups);
        refreshCommands();
    });
    connect(m_lstGroups, &QListWidget::itemSelectionChanged, this, &frmTableOptimize::refreshCommands);
    // Checking m_optWhole above does not emit toggled on m_optGroups, which was already unchecked,
    // so the list has to be disabled here explicitly.
    m_lstGroups->setEnabled(false);
    // The groups are loaded before the first refreshCommands so that the starting state already
    // reflects the list.
    loadGroups();
    refreshCommands();
    resize(420, 360);
}

// A missing file leaves the group list empty: the whole database can still be refreshed.
void frmTableOptimize::loadGroups() {
    QFile file(gEnv.folders[folder::Cfg] + GroupsFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_groups = parseTableGroups(QString::fromUtf8(file.readAll()));
    for (const TableGroup& group : m_groups)
        m_lstGroups->addItem(group.name);
}

// List rows line up with m_groups positions because loadGroups adds exactly one item per group, in
// order.
std::vector<int> frmTableOptimize::chosenGroupIndexes() const {
    std::vector<int> chosen;
    for (int row = 0; row < m_lstGroups->count(); ++row) {
        if (m_lstGroups->item(row)->isSelected())
            chosen.push_back(row);
    }
    return chosen;
}

bool frmTableOptimize::canStart() const {
    // Start is allowed for the whole database, or for groups once at least one list row is
    // selected.
    return m_optWhole->isChecked() || !m_lstGroups->selectedItems().isEmpty();
}

std::optional<BatchJob> frmTableOptimize::prepareJob() {
    if (m_optWhole->isChecked()) {
        if (LIB_ShowMsg(QStringLiteral("Q是否开始更新整个数据库的统计信息？")) != MsgOk)
            return std::nullopt;
        // One placeholder row makes the job run analyzeDatabase exactly once; the row's content is
        // ignored.
        return BatchJob{.rows = {{QStringLiteral("*")}}, .work = analyzeDatabase};
    }
    // tablesOfGroups receives MaxTables (200), so one run covers at most that many tables; the
    // confirmation shows the count actually returned.
    const QStringList tables = tablesOfGroups(m_groups, chosenGroupIndexes(), MaxTables);
    if (LIB_ShowMsg(QStringLiteral("Q是否开始更新%1个表的统计信息？").arg(tables.size())) != MsgOk)
        return std::nullopt;
    // One row per table, with the name in column 0, where analyzeTable reads it.
    BatchJob job{.work = analyzeTable};
    for (const QString& table : tables)
        job.rows.push_back({table});
    return job;
}
