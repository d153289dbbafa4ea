/*
 * Runs the MARC index rebuild as a batch. The operator picks a family, a kind (for bibliographic
 * records) and a record range. prepareJob asks for confirmation, selects the rows and returns a
 * job whose work step rereads one stored record. That step rebuilds the record's index rows
 * through RebuildStoredRecordIndex.
 */
#include "frmRebuiltMarcIDX.h"

#include "LibMsg.h"
#include "MarcCatalogue.h"
#include "MarcIndexDefinitions.h"
#include "MessageService.h"
#include "OperLog.h"
#include "RecordIndex.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

VELLUM_REGISTER_TOOL(frmRebuiltMarcIDX)

bool RebuildStoredRecordIndex(const IndexPlan& plan, const QString& number) {
    const std::optional<StoredMarc> stored = ReadMarcRecord(plan.family, number, sessionMarcReadMode());
    if (!stored)
        return false;
    QString error;
    const std::optional<MarcRecord> record = MarcRecord::fromText(stored->text, &error);
    // The parse error is recorded with the record number so the failing row can be found.
    if (!record) {
        LIB_RecordRunTimeError(runtimeerr::InvalidCall, QStringLiteral("%1: %2").arg(number, error));
        return false;
    }
    return RebuildRecordIndex(plan, SessionPinyin(), number, *record);
}

frmRebuiltMarcIDX::frmRebuiltMarcIDX(QWidget* parent)
    : BatchToolWindow(QStringLiteral("MARC索引重组"), parent), m_cboFamily(newFamilyCombo(this)),
      m_cboKind(newKindCombo(this, true)), m_lblCurrent(nullptr) {
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("MARC类别："), m_cboFamily);
    form->addRow(QStringLiteral("MARC类型："), m_cboKind);
    m_range = std::make_unique<RecordRangeChoice>(form, this);
    m_lblCurrent =
        addCaptionedValue(form, QStringLiteral("当前记录号："), QStringLiteral("lblCurrent"), this);
    body()->addLayout(form);
    // The kind applies to bibliographic records only.
    connect(m_cboFamily, &QComboBox::currentIndexChanged, this,
            [this] { m_cboKind->setEnabled(chosenFamily(m_cboFamily) == MarcFamily::Bibliographic); });
    for (QRadioButton* option : {m_range->all, m_range->range})
        connect(option, &QRadioButton::toggled, this, &frmRebuiltMarcIDX::refreshCommands);
    for (QLineEdit* edit : {m_range->low, m_range->high})
        connect(edit, &QLineEdit::textChanged, this, &frmRebuiltMarcIDX::refreshCommands);
    refreshCommands();
}

bool frmRebuiltMarcIDX::canStart() const {
    return m_range->complete();
}

std::optional<BatchJob> frmRebuiltMarcIDX::prepareJob() {
    // The bounds are checked before the confirmation, so a bad range never reaches the question.
    if (!m_range->boundsAccepted())
        return std::nullopt;
    if (LIB_ShowMsg(QStringLiteral("QBM005")) == MsgCancel)
        return std::nullopt;
    const MarcFamily family = chosenFamily(m_cboFamily);
    // chosenKind is read even while the kind combo is disabled for a non-bibliographic family.
    std::optional<std::vector<BatchRow>> rows = SelectRecordRows(
        {.family = family, .kind = chosenKind(m_cboKind), .from = m_range->from(), .to = m_range->to()});
    if (!rows)
        return std::nullopt;
    BatchJob job;
    job.rows = std::move(*rows);
    job.log = {.type = joblog::IndexRebuild, .selection = describedRecords(m_cboFamily, m_cboKind, *m_range)};
    // The plans of the two kinds, made once for the run rather than once a record.
    auto plans = std::make_shared<std::array<IndexPlan, 2>>(
        std::array<IndexPlan, 2>{IndexPlan::build(gMarcIndex, family, MarcKind::CNMARC),
                                 IndexPlan::build(gMarcIndex, family, MarcKind::USMARC)});
    // The plans are held by shared pointer, so copies of the work function reuse the same two
    // plans.
    job.work = [this, plans](const BatchRow& row) {
        m_lblCurrent->setText(row.value(0));
        // Each row picks its plan by its own kind: CNMARC rows use the first plan and every other
        // kind uses the USMARC plan. This lets a range of mixed kinds be indexed in one run.
        return RebuildStoredRecordIndex((*plans)[MarcKindOfRow(row) == MarcKind::CNMARC ? 0 : 1],
                                        row.value(0));
    };
    return job;
}
