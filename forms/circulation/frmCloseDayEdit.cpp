#include "frmCloseDayEdit.h"

#include "LibMsg.h"
#include "ValueKind.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

QString ClosingPeriod::newDueDate() const {
    return QDate::fromString(lastDay, DateFormat).addDays(extensionDays.toInt() + 1).toString(DateFormat);
}

std::optional<QDate> parseTypedDate(const QString& text) {
    for (const char* format : {"yyyy-M-d", "yyyy/M/d", "yyyyMMdd"}) {
        const QDate date = QDate::fromString(text.trimmed(), QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

frmCloseDayEdit::frmCloseDayEdit(ModalEditor::Mode mode, const ClosingPeriod& shown, StorePeriod storePeriod,
                                 QWidget* parent)
    : ListEditor(mode, QStringLiteral("闭馆日"), {shown.firstDay}, parent),
      m_storePeriod(std::move(storePeriod)) {
    setObjectName(QStringLiteral("frmCloseDayEdit"));
    setWindowTitle(QStringLiteral("闭馆日-") +
                   (this->mode() == Modify ? QStringLiteral("修改") : QStringLiteral("新增")));
    const char* const captions[] = {"闭馆起始日", "闭馆截至日", "延期天数", "说    明"};
    const char* const names[] = {"txtBgnDay", "txtEndDay", "txtExtDays", "txtRemark"};
    const QString values[] = {shown.firstDay, shown.lastDay, shown.extensionDays, shown.remark};
    auto* form = new QFormLayout;
    for (int i = 0; i < FieldCount; ++i) {
        auto* edit = new QLineEdit(values[i], this);
        edit->setObjectName(QLatin1String(names[i]));
        m_fields[static_cast<size_t>(i)] = edit;
        form->addRow(QString::fromUtf8(captions[i]), edit);
    }
    m_fields[ExtensionDays]->setValidator(validatorFor({ValueKind::Integer}, m_fields[ExtensionDays]));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    addButtons(layout);
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("btnOkCancel"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确认(&O)"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消(&C)"));
}

bool frmCloseDayEdit::check() {
    const std::optional<QDate> first = parseTypedDate(m_fields[FirstDay]->text());
    const std::optional<QDate> last = parseTypedDate(m_fields[LastDay]->text());
    const char* problem = !first  ? "E闭馆起始日日期格式不正确"
                          : !last ? "E闭馆截至日日期格式不正确"
                          : m_fields[ExtensionDays]->text().trimmed().isEmpty() ? "E延期天数不能为空"
                                                                                : nullptr;
    if (problem) {
        LIB_ShowMsg(QString::fromUtf8(problem));
        return false;
    }
    m_fields[FirstDay]->setText(first->toString(DateFormat));
    m_fields[LastDay]->setText(last->toString(DateFormat));
    if (*first > *last) {
        LIB_ShowMsg(QStringLiteral("ECM201"));
        return false;
    }
    m_period = {first->toString(DateFormat), last->toString(DateFormat),
                QString::number(m_fields[ExtensionDays]->text().trimmed().toInt()),
                m_fields[Remark]->text().trimmed()};
    return true;
}

bool frmCloseDayEdit::store() {
    setSavedKey({m_period.firstDay});
    return m_storePeriod(m_period);
}
