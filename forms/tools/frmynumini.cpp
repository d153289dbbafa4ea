/*
 * Zeroes chosen yearly circulation counters. The dialog shows one check box per entry of
 * yearCounters(), in that order, so a ticked box's position is also the counter's index. OK stays
 * disabled while nothing is ticked. confirm builds the question, adding how many readers are
 * affected when the readers' counter is ticked, then resets the ticked counters with
 * LIB_ResetYearCounters, writes a job-log entry and reports the outcome.
 */
#include "frmynumini.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "LogFile.h"
#include "MessageService.h"
#include "OperLog.h"
#include "WindowRegistry.h"
#include "YearCounters.h"
#include "basLibCommon.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

VELLUM_REGISTER_TOOL(frmynumini)

namespace {

// The readers' yearly loans are the last counter.
constexpr int ReaderCounter = 4;

// Every index must be valid for yearCounters(); chosenCounters yields only such indexes because
// m_ticks has one box per counter.
QStringList captionsOf(const std::vector<int>& chosen) {
    QStringList captions;
    for (int i : chosen)
        captions << yearCounters()[static_cast<std::size_t>(i)].caption;
    return captions;
}

} // namespace

frmynumini::frmynumini(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("流通数据初始化"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setEnabled(false);
    for (const YearCounter& counter : yearCounters()) {
        auto* tick = new QCheckBox(counter.caption, this);
        // Every toggle recomputes the whole ticked set, so unticking the last box disables OK
        // again.
        connect(tick, &QCheckBox::toggled, this, [this] { m_ok->setEnabled(!chosenCounters().empty()); });
        m_ticks.push_back(tick);
        layout->addWidget(tick);
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &frmynumini::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // yearCounters() must yield at least one counter for front() to exist.
    m_ticks.front()->setFocus();
}

std::vector<int> frmynumini::chosenCounters() const {
    std::vector<int> chosen;
    for (int i = 0; i < static_cast<int>(m_ticks.size()); ++i) {
        if (m_ticks[static_cast<std::size_t>(i)]->isChecked())
            chosen.push_back(i);
    }
    return chosen;
}

std::optional<QString> frmynumini::question(const std::vector<int>& chosen) const {
    QString text = QStringLiteral("是否确定进行流通数据初始化？\n将清零：") +
                   captionsOf(chosen).join(QStringLiteral("、"));
    if (std::find(chosen.begin(), chosen.end(), ReaderCounter) != chosen.end()) {
        SelectResult readers;
        // Only readers whose yearly loan count is non-zero are counted; a failed select yields
        // nothing, and confirm then shows the database error instead of asking.
        if (!dbSelect(QStringLiteral("SELECT count(*) AS readers FROM reader WHERE year_lend_qty <> 0"),
                      readers))
            return std::nullopt;
        const std::optional<SelectRecord> counted = readers.first();
        // With no result row, the count is left blank rather than failing the question.
        text += QStringLiteral("\n共 %1 位读者的年借阅册数将清零，此操作不能撤销。")
                    .arg(counted ? counted->text(u"readers") : QString());
    }
    return text;
}

// The failure is told in the window's own words; the database's reason goes to the log file.
void frmynumini::confirm() {
    const std::vector<int> chosen = chosenCounters();
    // OK is already disabled with nothing ticked; this guard covers direct calls to confirm.
    if (chosen.empty())
        return;
    const std::optional<QString> text = question(chosen);
    if (!text) {
        LIB_DB_ShowError();
        return;
    }
    if (LIB_ShowMsg(QLatin1Char('Q') + *text) != MsgOk)
        return;
    const bool reset = LIB_ResetYearCounters(chosen);
    // Copied before the job log is written, so the text written to the log file below is the
    // reset's own description.
    const QString failure = gLastErr.description;
    const auto count = static_cast<std::int64_t>(chosen.size());
    // The reset succeeds or fails as a whole, so all ticked counters are counted one way: for
    // example, three ticked counters log 3 done and 0 failed, or 0 done and 3 failed.
    LIB_WriteJobLog(joblog::CounterReset, captionsOf(chosen).join(QLatin1Char(',')), reset ? count : 0,
                    reset ? 0 : count);
    if (!reset) {
        LIB_WriteLogFile(failure, logmode::Append);
        // Cleared once the description has been written to the log file.
        gLastErr = {};
        LIB_ShowMsg(QStringLiteral("E数据更新失败！"));
        return;
    }
    LIB_ShowMsg(QStringLiteral("I流通数据初始化完成。"));
    // The dialog closes only after a successful reset; after a failure it stays open with the same
    // boxes ticked.
    accept();
}
