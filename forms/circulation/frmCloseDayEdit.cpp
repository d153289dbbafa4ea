/*
 * Edits one library closing period in a ListEditor that has no record of its own. The constructor
 * shows the period, check validates and normalizes the dates, and store hands the result to the
 * callback the manager supplied. ClosingPeriod::newDueDate gives the first open day after the
 * closure plus its extension.
 */
#include "frmCloseDayEdit.h"

#include "LibMsg.h"
#include "ValueKind.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");
// The period's columns in the manager's store.
const QString FirstDay = QStringLiteral("close_bgn_day");
const QString LastDay = QStringLiteral("close_end_day");
const QString ExtensionDays = QStringLiteral("ext_days");
const QString Remark = QStringLiteral("remark");

} // namespace

QString ClosingPeriod::newDueDate() const {
    // Example: with extension "2", the due date is the last closed day plus three days. A last day
    // not in yyyy-MM-dd gives an invalid date and so an empty string.
    return QDate::fromString(lastDay, DateFormat).addDays(extensionDays.toInt() + 1).toString(DateFormat);
}

std::optional<QDate> parseTypedDate(const QString& text) {
    // Formats are tried in order on the trimmed text. Dashes or slashes with one- or two-digit
    // month and day are accepted, as are eight plain digits.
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
    setCaptionOrder(CaptionOrder::TitleFirst);
    // No record of its own: the manager shows the period and stores it under its location.
    setRecord({}, {{.column = FirstDay,
                    .caption = QStringLiteral("闭馆起始日"),
                    .objectName = QStringLiteral("txtBgnDay")},
                   {.column = LastDay,
                    .caption = QStringLiteral("闭馆截至日"),
                    .objectName = QStringLiteral("txtEndDay")},
                   {.column = ExtensionDays,
                    .caption = QStringLiteral("延期天数"),
                    .objectName = QStringLiteral("txtExtDays"),
                    .rule = {ValueKind::Integer}},
                   {.column = Remark,
                    .caption = QStringLiteral("说    明"),
                    .objectName = QStringLiteral("txtRemark")}});
    showValue(FirstDay, shown.firstDay);
    showValue(LastDay, shown.lastDay);
    showValue(ExtensionDays, shown.extensionDays);
    showValue(Remark, shown.remark);
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("btnOkCancel"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确认(&O)"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消(&C)"));
}

bool frmCloseDayEdit::check() {
    if (!ListEditor::check())
        return false;
    const std::optional<QDate> first = parseTypedDate(value(FirstDay));
    const std::optional<QDate> last = parseTypedDate(value(LastDay));
    // Problems are reported one at a time in this order: start date, end date, then an empty
    // extension.
    const char* problem = !first                           ? "E闭馆起始日日期格式不正确"
                          : !last                          ? "E闭馆截至日日期格式不正确"
                          : value(ExtensionDays).isEmpty() ? "E延期天数不能为空"
                                                           : nullptr;
    if (problem) {
        LIB_ShowMsg(QString::fromUtf8(problem));
        return false;
    }
    // The dates are rewritten as yyyy-MM-dd before the order check, so even a refused period shows
    // them normalized.
    showValue(FirstDay, first->toString(DateFormat));
    showValue(LastDay, last->toString(DateFormat));
    // Equal dates pass, giving a one-day closure.
    if (*first > *last) {
        LIB_ShowMsg(QStringLiteral("ECM201"));
        return false;
    }
    // The extension is stored as its integer value, so "07" becomes "7".
    m_period = {value(FirstDay), value(LastDay), QString::number(value(ExtensionDays).toInt()),
                value(Remark)};
    return true;
}

bool frmCloseDayEdit::store() {
    // The saved key is set to the first day before storing, whether or not the store succeeds.
    setSavedKey({m_period.firstDay});
    return m_storePeriod(m_period);
}
