/*
 * Sets the circulation type and/or lending grade of the books under call numbers chosen by scope:
 * all, a prefix, or a low–high range. The constructor wires every option and field to
 * refreshCommands, which relies on canStart to require a complete scope, a grade when the grade is
 * to change, and at least one change. prepareJob asks for confirmation, selects the matching call
 * numbers and builds a job whose work updates one call number per row, while a label counts down
 * the rows left after each success or failure.
 */
#include "frmRebuiltCallNo.h"

#include "CatalogueToolKit.h"
#include "CodeCache.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "MessageService.h"
#include "OperLog.h"
#include "RuntimeEnv.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

VELLUM_REGISTER_TOOL(frmRebuiltCallNo)

frmRebuiltCallNo::frmRebuiltCallNo(QWidget* parent)
    : BatchToolWindow(QStringLiteral("流通类型重整"), parent),
      m_optAll(new QRadioButton(QStringLiteral("全部"), this)),
      m_optPrefix(new QRadioButton(QStringLiteral("前缀"), this)),
      m_optRange(new QRadioButton(QStringLiteral("区间"), this)), m_txtPrefix(new QLineEdit(this)),
      m_txtLow(new QLineEdit(this)), m_txtHigh(new QLineEdit(this)),
      m_chkCircType(new QCheckBox(QStringLiteral("修改流通类型"), this)),
      m_chkGrade(new QCheckBox(QStringLiteral("修改等级"), this)), m_cboGrade(new QComboBox(this)),
      m_lblLeft(nullptr) {
    // These defaults make the window startable at once: all call numbers, circulation type
    // changed.
    m_optAll->setChecked(true);
    m_chkCircType->setChecked(true);
    // The grade choices come from the cached lending-grade codes.
    fillCodes(m_cboGrade, gCodeCache[cache::LendGrade]);
    auto* form = new QFormLayout;
    auto* prefixRow = new QHBoxLayout;
    prefixRow->addWidget(m_optPrefix);
    prefixRow->addWidget(m_txtPrefix, 1);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(m_optRange);
    rangeRow->addWidget(m_txtLow, 1);
    rangeRow->addWidget(new QLabel(QStringLiteral("—"), this));
    rangeRow->addWidget(m_txtHigh, 1);
    form->addRow(QStringLiteral("索书号："), m_optAll);
    form->addRow(QString(), prefixRow);
    form->addRow(QString(), rangeRow);
    auto* gradeRow = new QHBoxLayout;
    gradeRow->addWidget(m_chkGrade);
    gradeRow->addWidget(m_cboGrade, 1);
    form->addRow(QStringLiteral("选项："), m_chkCircType);
    form->addRow(QString(), gradeRow);
    m_lblLeft = addCaptionedValue(form, QStringLiteral("剩余索书号数："), QStringLiteral("lblLeft"), this);
    body()->addLayout(form);
    hideRowCounter();
    for (QRadioButton* option : {m_optAll, m_optPrefix, m_optRange})
        connect(option, &QRadioButton::toggled, this, &frmRebuiltCallNo::refreshCommands);
    for (QCheckBox* option : {m_chkCircType, m_chkGrade})
        connect(option, &QCheckBox::toggled, this, &frmRebuiltCallNo::refreshCommands);
    for (QLineEdit* edit : {m_txtPrefix, m_txtLow, m_txtHigh})
        connect(edit, &QLineEdit::textChanged, this, &frmRebuiltCallNo::refreshCommands);
    connect(m_cboGrade, &QComboBox::currentIndexChanged, this, &frmRebuiltCallNo::refreshCommands);
    // Applies the initial state once, since no signal has fired yet.
    refreshCommands();
}

CallNoScope frmRebuiltCallNo::scope() const {
    // Prefix is checked before range; with neither checked the default scope, used for the all
    // option, is returned. Texts are trimmed, so blanks alone count as empty.
    if (m_optPrefix->isChecked())
        return {.kind = CallNoScope::Kind::Prefix, .prefix = m_txtPrefix->text().trimmed()};
    if (m_optRange->isChecked())
        return {.kind = CallNoScope::Kind::Range,
                .low = m_txtLow->text().trimmed(),
                .high = m_txtHigh->text().trimmed()};
    return {};
}

bool frmRebuiltCallNo::canStart() const {
    const CallNoScope chosen = scope();
    // For example a range with a low bound and an empty high bound is incomplete, and so is a
    // checked grade with no code chosen.
    const bool scopeComplete =
        chosen.kind == CallNoScope::Kind::All ||
        (chosen.kind == CallNoScope::Kind::Prefix && !chosen.prefix.isEmpty()) ||
        (chosen.kind == CallNoScope::Kind::Range && !chosen.low.isEmpty() && !chosen.high.isEmpty());
    const bool gradeComplete = !m_chkGrade->isChecked() || !chosenCode(m_cboGrade).isEmpty();
    return scopeComplete && gradeComplete && (m_chkCircType->isChecked() || m_chkGrade->isChecked());
}

std::optional<BatchJob> frmRebuiltCallNo::prepareJob() {
    // Cancelling the confirmation prepares no job.
    if (LIB_ShowMsg(QStringLiteral("QBM007")) == MsgCancel)
        return std::nullopt;
    const std::optional<std::vector<CallNoRow>> callNos = SelectCallNumbers(scope());
    // A failed select is reported as a database error and no job starts; an empty result still
    // gives a job with no rows.
    if (!callNos) {
        LIB_DB_ShowError();
        return std::nullopt;
    }
    BatchJob job;
    job.rows.reserve(callNos->size());
    for (const CallNoRow& row : *callNos)
        job.rows.push_back({row.callNo, row.clsId});
    const CircTypeUpdate update = {.circType = m_chkCircType->isChecked(),
                                   .grade = m_chkGrade->isChecked(),
                                   .lendGrade = chosenCode(m_cboGrade)};
    job.log = {.type = joblog::CircTypeRebuild, .selection = DescribedCallNoScope(scope(), update)};
    // The sort rows and the separator are read once here, so the whole run uses the values current
    // at its start.
    job.work = [update, sortRows = CachedCircTypeSortRows(),
                separator = LIB_GetSysPara(syspara::CallNoSeparator).toString()](const BatchRow& row) {
        return UpdateCallNoCircType({row.value(0), row.value(1)}, update, sortRows, separator);
    };
    // The counter starts at the row count and each success or failure lowers it by one, so it
    // reaches 0 when every row was tried.
    m_left = static_cast<qsizetype>(job.rows.size());
    m_lblLeft->setNum(static_cast<int>(m_left));
    const auto countDown = [this](const BatchRow&) { m_lblLeft->setNum(static_cast<int>(--m_left)); };
    job.hooks.succeeded = countDown;
    job.hooks.failed = [countDown](const BatchRow& row, const QString&) { countDown(row); };
    return job;
}
