/*
 * Runs a batch tool that recomputes the highest serial numbers for one document type,
 * classification scheme and group, with an optional trimmed prefix and suffix. The constructor
 * fills the three pick lists, and any change to them re-checks whether a run may start. prepareJob
 * asks for confirmation and builds a one-row job whose work calls RebuildMaxClassSerials, showing
 * each class number and how many remain while it runs. The outcome is kept in m_outcome, which
 * prepareJob clears. The operation log's counts and finished both read it, and finished reports
 * what was written and refused.
 */
#include "frmCallNoMaxNo.h"

#include "CatalogueToolKit.h"
#include "CodeCache.h"
#include "DbCalls.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "MessageService.h"
#include "OperLog.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

VELLUM_REGISTER_TOOL(frmCallNoMaxNo)

namespace {

// Runs a pick-list query. On failure the database error is shown, and the window still opens with
// the list filled from whatever the result holds.
SelectResult selected(const QString& sql) {
    SelectResult rows;
    if (!dbSelect(sql, rows))
        LIB_DB_ShowError();
    return rows;
}

} // namespace

frmCallNoMaxNo::frmCallNoMaxNo(QWidget* parent)
    : BatchToolWindow(QStringLiteral("种次号最大号自动生成"), parent), m_cboDocType(new QComboBox(this)),
      m_cboScheme(new QComboBox(this)), m_cboGroup(new QComboBox(this)), m_txtPrefix(new QLineEdit(this)),
      m_txtSuffix(new QLineEdit(this)), m_lblCurrent(nullptr), m_lblLeft(nullptr) {
    m_cboDocType->setObjectName(QStringLiteral("cboDocType"));
    m_cboScheme->setObjectName(QStringLiteral("cboScheme"));
    m_cboGroup->setObjectName(QStringLiteral("cboGroup"));
    fillCodes(m_cboDocType,
              selected(QStringLiteral(
                  "SELECT doc_type_code,doc_type_name FROM doc_type_code ORDER BY doc_type_code")));
    fillCodes(m_cboScheme,
              selected(QStringLiteral("SELECT cls_id,cls_name FROM classifica_code ORDER BY cls_id")));
    // The group list comes from the code cache rather than from a query.
    fillCodes(m_cboGroup, gCodeCache[cache::ClsGroup]);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("文献类型："), m_cboDocType);
    form->addRow(QStringLiteral("分类法："), m_cboScheme);
    form->addRow(QStringLiteral("分组："), m_cboGroup);
    form->addRow(QStringLiteral("前缀："), m_txtPrefix);
    form->addRow(QStringLiteral("后缀："), m_txtSuffix);
    // These two labels stay blank until showClass fills them during a run.
    m_lblCurrent = addCaptionedValue(form, QStringLiteral("当前类号："), QStringLiteral("lblCurrent"), this);
    m_lblLeft = addCaptionedValue(form, QStringLiteral("剩余类号："), QStringLiteral("lblLeft"), this);
    body()->addLayout(form);
    // The job has a single row, so a row counter would show nothing useful.
    hideRowCounter();
    // Only the three pick lists decide canStart, so the prefix and suffix edits are not connected
    // here.
    for (QComboBox* list : {m_cboDocType, m_cboScheme, m_cboGroup})
        connect(list, &QComboBox::currentIndexChanged, this, &frmCallNoMaxNo::refreshCommands);
    refreshCommands();
}

MaxSerialScope frmCallNoMaxNo::scope() const {
    return {.docType = chosenCode(m_cboDocType),
            .clsId = chosenCode(m_cboScheme),
            .group = chosenCode(m_cboGroup),
            .prefix = m_txtPrefix->text().trimmed(),
            .suffix = m_txtSuffix->text().trimmed()};
}

// The prefix and suffix may be empty; the document type, scheme and group must all be chosen.
bool frmCallNoMaxNo::canStart() const {
    const MaxSerialScope chosen = scope();
    return !chosen.docType.isEmpty() && !chosen.clsId.isEmpty() && !chosen.group.isEmpty();
}

// The rebuild calls this once per class. processEvents lets the labels repaint between calls.
void frmCallNoMaxNo::showClass(const QString& classNo, qsizetype left) {
    m_lblCurrent->setText(classNo);
    m_lblLeft->setNum(static_cast<int>(left));
    QCoreApplication::processEvents();
}

// One row: the numbers of the scope are computed and written together, so the run is one unit; the
// log counts the class numbers.
std::optional<BatchJob> frmCallNoMaxNo::prepareJob() {
    // If the confirmation message QBM008 is cancelled, no job is made.
    if (LIB_ShowMsg(QStringLiteral("QBM008")) == MsgCancel)
        return std::nullopt;
    // Cleared so that a failed rebuild leaves no earlier outcome for the log counts or for
    // finished.
    m_outcome.reset();
    const MaxSerialScope chosen = scope();
    BatchJob job;
    // The single row stands for the whole scope; its text is the document type.
    job.rows = {BatchRow{chosen.docType}};
    // The scope is captured by value, so edits to the form during the run do not change it. The
    // row is ignored, and the row succeeds only when the rebuild returns an outcome.
    job.work = [this, chosen](const BatchRow&) {
        m_outcome = RebuildMaxClassSerials(
            chosen, [this](const QString& classNo, qsizetype left) { showClass(classNo, left); });
        return m_outcome.has_value();
    };
    job.log = {.type = joblog::SerialRebuild,
               .selection = DescribedMaxSerialScope(chosen),
               .counts = [this](const BatchOutcome&) {
                   return m_outcome
                              ? std::pair<qint64, qint64>{m_outcome->written,
                                                          static_cast<qint64>(m_outcome->refused.size())}
                              : std::pair<qint64, qint64>{0, 0};
               }};
    return job;
}

void frmCallNoMaxNo::finished(const BatchOutcome&) {
    // With no outcome there is nothing to report.
    if (!m_outcome)
        return;
    // Builds a count line, then a header and one "class：reason" line for each refused class. For
    // 120 written and 2 refused, the message has four lines.
    QStringList lines{QStringLiteral("I已写入%1个类号的最大号。").arg(m_outcome->written)};
    if (!m_outcome->refused.empty())
        lines << QStringLiteral("%1个类号未改：").arg(m_outcome->refused.size());
    for (const RefusedClass& refused : m_outcome->refused)
        lines << refused.classNo + QStringLiteral("：") + refused.reason;
    LIB_ShowMsg(lines.join(QLatin1Char('\n')));
}
