#include "frmynumini.h"

#include "LibMsg.h"
#include "LogFile.h"
#include "MessageService.h"
#include "WindowRegistry.h"
#include "YearCounters.h"
#include "basLibCommon.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

VELLUM_REGISTER_TOOL(frmynumini)

frmynumini::frmynumini(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("流通数据初始化"));
    auto* layout = new QVBoxLayout(this);
    for (const YearCounter& counter : yearCounters()) {
        auto* tick = new QCheckBox(counter.caption, this);
        tick->setChecked(true);
        m_ticks.push_back(tick);
        layout->addWidget(tick);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmynumini::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The failure is told in the window's own words; the database's reason goes to the log file.
void frmynumini::confirm() {
    if (LIB_ShowMsg(QStringLiteral("S是否确定进行流通数据初始化？")) == MsgCancel)
        return;
    std::vector<int> chosen;
    for (int i = 0; i < static_cast<int>(m_ticks.size()); ++i) {
        if (m_ticks[static_cast<std::size_t>(i)]->isChecked())
            chosen.push_back(i);
    }
    if (!LIB_ResetYearCounters(chosen)) {
        LIB_WriteLogFile(gLastErr.description, logmode::Append);
        gLastErr = {};
        LIB_ShowMsg(QStringLiteral("E数据更新失败！"));
        return;
    }
    LIB_ShowMsg(QStringLiteral("I流通数据初始化完成。"));
    accept();
}
