/*
 * Runs the MARC field add-or-replace tool as a batch. The operator picks a family and a record
 * range and types a field in the field dialog. prepareJob then checks the tag, asks for
 * confirmation, selects the record rows and returns a job whose work step rewrites one stored
 * record. RewriteStoredRecord does the per-record read, parse, edit and save, while the window
 * only shows the current record number.
 */
#include "frmRebuiltMarc.h"

#include "LibMsg.h"
#include "MarcCatalogue.h"
#include "MessageService.h"
#include "OperLog.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

VELLUM_REGISTER_TOOL(frmRebuiltMarc)

namespace {

// The field as the operator typed it, with "$" for each subfield delimiter.
QString shownField(const MarcFieldEdit& edit) {
    // Example: replacing tag 245 with indicators "10" and subfield a "题名" shows as "替换 245
    // 10$a题名". This same text goes into the confirmation question and the job log.
    const QString mode = edit.replace ? QStringLiteral("替换") : QStringLiteral("添加");
    return mode + QLatin1Char(' ') + edit.field.tag() + QLatin1Char(' ') +
           QString(edit.field.data()).replace(QChar(marcchar::SubfieldDelimiter), QLatin1Char('$'));
}

} // namespace

bool RewriteStoredRecord(MarcFamily family, const QString& number, const MarcFieldEdit& edit) {
    std::optional<StoredMarc> stored = ReadMarcRecord(family, number, sessionMarcReadMode());
    if (!stored)
        return false;
    QString error;
    // A parse failure is recorded as a runtime error naming the record number, so the failing row
    // can be traced.
    std::optional<MarcRecord> record = MarcRecord::fromText(stored->text, &error);
    if (!record) {
        LIB_RecordRunTimeError(runtimeerr::InvalidCall, QStringLiteral("%1: %2").arg(number, error));
        return false;
    }
    ApplyFieldEdit(*record, edit);
    // The stored header is passed back unchanged, so only the record body carries the edit. The
    // result is whether the save succeeded.
    return SaveMarcRecord(family, {.number = number, .header = stored->header, .record = std::move(*record)})
        .has_value();
}

frmRebuiltMarc::frmRebuiltMarc(QWidget* parent)
    : BatchToolWindow(QStringLiteral("MARC字段增删"), parent), m_cboFamily(newFamilyCombo(this)),
      m_cmdField(new QPushButton(QStringLiteral("字段(&F)…"), this)), m_lblField(new QLabel(this)),
      m_lblCurrent(nullptr) {
    m_cmdField->setObjectName(QStringLiteral("cmdField"));
    m_lblField->setObjectName(QStringLiteral("lblField"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("MARC类别："), m_cboFamily);
    // RecordRangeChoice adds its options and bounds to this form, so creating it here puts them
    // between the family row and the field row.
    m_range = std::make_unique<RecordRangeChoice>(form, this);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(m_lblField, 1);
    fieldRow->addWidget(m_cmdField);
    form->addRow(QStringLiteral("字段："), fieldRow);
    m_lblCurrent =
        addCaptionedValue(form, QStringLiteral("当前记录号："), QStringLiteral("lblCurrent"), this);
    body()->addLayout(form);
    connect(m_cmdField, &QPushButton::clicked, this, &frmRebuiltMarc::chooseField);
    // Any change to the range options or bounds refreshes the commands. A field choice refreshes
    // them through setFieldEdit.
    for (QRadioButton* option : {m_range->all, m_range->range})
        connect(option, &QRadioButton::toggled, this, &frmRebuiltMarc::refreshCommands);
    for (QLineEdit* edit : {m_range->low, m_range->high})
        connect(edit, &QLineEdit::textChanged, this, &frmRebuiltMarc::refreshCommands);
    refreshCommands();
}

void frmRebuiltMarc::chooseField() {
    frmRebuiltMarcAddField dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        setFieldEdit(dialog.edit());
}

void frmRebuiltMarc::setFieldEdit(const MarcFieldEdit& edit) {
    m_edit = edit;
    m_lblField->setText(shownField(edit));
    refreshCommands();
}

// Both a field and a complete range are required. prepareJob reads m_edit directly, so start must
// not be possible without a field.
bool frmRebuiltMarc::canStart() const {
    return m_edit.has_value() && m_range->complete();
}

std::optional<BatchJob> frmRebuiltMarc::prepareJob() {
    // setFieldEdit is public and takes any field, so the tag is checked here as well as in the
    // dialog.
    if (const QString refusal = TypedTagRefusal(m_edit->field.tag()); !refusal.isEmpty()) {
        LIB_ShowMsg(QStringLiteral("E") + refusal);
        return std::nullopt;
    }
    if (!m_range->boundsAccepted())
        return std::nullopt;
    if (LIB_ShowMsg(QStringLiteral("Q将在所选记录中") + m_lblField->text() +
                    QStringLiteral("，确实要开始吗？")) == MsgCancel)
        return std::nullopt;
    const MarcFamily family = chosenFamily(m_cboFamily);
    std::optional<std::vector<BatchRow>> rows =
        SelectRecordRows({.family = family, .kind = {}, .from = m_range->from(), .to = m_range->to()});
    if (!rows)
        return std::nullopt;
    BatchJob job;
    job.rows = std::move(*rows);
    job.log = {.type = joblog::MarcFieldEdit,
               .selection =
                   describedRecords(m_cboFamily, nullptr, *m_range) + QLatin1Char(' ') + m_lblField->text()};
    // The edit is copied into the closure, so choosing another field later does not change a job
    // already built.
    job.work = [this, family, edit = *m_edit](const BatchRow& row) {
        m_lblCurrent->setText(row.value(0));
        return RewriteStoredRecord(family, row.value(0), edit);
    };
    return job;
}
