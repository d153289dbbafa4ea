/*
 * Runs the repair job picked in the combo box through the batch tool window. prepareJob may open
 * result files, then fetches the job's rows and hands them, with the job's work and log entry, to
 * the batch run. finished reports where the files went and releases them.
 */
#include "frmSomeTool.h"

#include "EnvValues.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "OperLog.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

VELLUM_REGISTER_TOOL(frmSomeTool)

frmSomeTool::frmSomeTool(QWidget* parent)
    : BatchToolWindow(QStringLiteral("系统维护小工具"), parent), m_cboJob(new QComboBox(this)) {
    m_cboJob->setObjectName(QStringLiteral("cboJob"));
    // Combo index i is the i-th entry of repairJobs(), which chosenJob relies on.
    for (const RepairJob& job : repairJobs())
        m_cboJob->addItem(job.caption);
    body()->addWidget(new QLabel(QStringLiteral("维护项目"), this));
    body()->addWidget(m_cboJob);
    body()->addStretch();
    resize(420, 160);
}

const RepairJob& frmSomeTool::chosenJob() const {
    return repairJobs().at(static_cast<std::size_t>(m_cboJob->currentIndex()));
}

// The result files are opened before the driving rows are read, so that a job whose outcome could
// not be recorded touches nothing.
std::optional<BatchJob> frmSomeTool::prepareJob() {
    const RepairJob& job = chosenJob();
    // Drops any files left from an earlier run, so a job without result files ends with m_files
    // empty and shows no summary.
    m_files.reset();
    BatchHooks hooks;
    if (job.writesResultFiles) {
        m_files = std::make_unique<ConversionFiles>();
        if (!m_files->open(LIB_GetEnv(envcode::TmpFolder).toString())) {
            LIB_ShowMsg(QStringLiteral("E无法打开结果文件，没有转换任何记录。\n") + m_files->error());
            m_files.reset();
            return std::nullopt;
        }
        hooks = m_files->hooks();
    }
    // A failed row query also releases the files just opened, so nothing stays open for a job that
    // never runs.
    std::optional<std::vector<BatchRow>> rows = LIB_RepairJobRows(job);
    if (!rows) {
        m_files.reset();
        LIB_DB_ShowError();
        return std::nullopt;
    }
    return BatchJob{.rows = std::move(*rows),
                    .work = job.work,
                    .hooks = hooks,
                    .log = {.type = joblog::RepairJob, .selection = job.caption}};
}

void frmSomeTool::finished(const BatchOutcome& outcome) {
    if (!m_files)
        return;
    // places() is read before reset() destroys the files object.
    const QString places = m_files->places();
    m_files.reset();
    LIB_ShowMsg(QStringLiteral("I") + ConversionFiles::summary(outcome) + QLatin1Char('\n') + places);
}
