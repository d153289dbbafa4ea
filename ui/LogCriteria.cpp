/*
 * Builds the criteria box shared by the log windows: two date pickers that start at the server's
 * date, and business, operation, operator and computer lists that each begin with the "[不限]"
 * entry. load() fills the operation, worker and computer lists from the database and appends the
 * fixed service ids to the operator list. Choosing a business type refills the operation list with
 * that type's operations, resets it to "[不限]" and raises operationChanged with an empty code.
 * filter() reads the choices back, turning each entry into its code and "[不限]" into an empty
 * string.
 */
#include "LogCriteria.h"

#include "DbCalls.h"
#include "EnvValues.h"
#include "ErrorReport.h"
#include "WholeDateEdit.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <array>

namespace {

// Pairs the first character of an operation code with the business name the list shows.
struct BusinessType {
    QChar code;
    const char16_t* name;
};

// In the order the business list offers them.
const std::array<BusinessType, 7> BusinessTypes = {{
    {QLatin1Char('1'), u"采访"},
    {QLatin1Char('2'), u"编目"},
    {QLatin1Char('3'), u"典藏"},
    {QLatin1Char('4'), u"流通"},
    {QLatin1Char('5'), u"期刊"},
    {QLatin1Char('7'), u"统计"},
    {QLatin1Char('6'), u"系统"},
}};

// A fixed operator id listed after the workers. deletionCaption replaces caption only in the
// Deletion set, and deletionOnly entries appear only there.
struct ServiceId {
    const char* id;
    const char16_t* caption;
    const char16_t* deletionCaption; // the deletion window's own caption, where it differs
    bool deletionOnly;
};

const std::array<ServiceId, 8> ServiceIds = {{
    {"OPAC", u"OPAC", nullptr, false},
    {"APP", u"应用服务", nullptr, false},
    {"SMS", u"短信服务", nullptr, false},
    {"IVR", u"语音自助", u"语音自助服务", false},
    {"RFID", u"自助借还服务", nullptr, true},
    {"MWEB", u"掌上门户", nullptr, true},
    {"MAPP", u"掌上APP", nullptr, true},
    {"MWEI", u"微信服务", nullptr, true},
}};

// listEntry pads shorter ids to this width but does not cut longer ones: "12" becomes "12" and two
// blanks.
constexpr int PaddedIdWidth = 4;
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// Parses the server date kept in the environment as yyyy-MM-dd, and uses the local clock when that
// text does not parse.
QDate today() {
    const QDate server = QDate::fromString(LIB_GetEnv(envcode::ServerDate).toString(), DateFormat);
    return server.isValid() ? server : QDate::currentDate();
}

QDateEdit* newDateEdit(const QString& name, QWidget* parent) {
    auto* edit = new WholeDateEdit(today(), parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    return edit;
}

// Index 0 is always the "[不限]" entry; chosenValue and filter treat index 0 as no restriction.
QComboBox* newList(const QString& name, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setMinimumContentsLength(16);
    list->addItem(LogCriteria::AnyEntry);
    return list;
}

// Refills a list after its "[不限]" entry with the codes a query gives, each with its name when the
// list shows names ("code    name"); false when the query failed.
bool fillList(QComboBox* list, const QString& sql, QStringView codeColumn, QStringView nameColumn = {}) {
    // The query runs before the list is emptied, so a failed query leaves the previous entries in
    // place.
    SelectResult rows;
    if (!dbSelect(sql, rows))
        return false;
    // Removing from the end keeps the "[不限]" entry at index 0.
    while (list->count() > 1)
        list->removeItem(list->count() - 1);
    // Codes are trimmed only for name lists; a code-only list, such as the computers, shows the
    // column's text as it is.
    for (const SelectRecord& row : rows.records())
        list->addItem(nameColumn.isEmpty() ? row.text(codeColumn)
                                           : listEntry(row.text(codeColumn).trimmed(), row.text(nameColumn)));
    return true;
}

} // namespace

// Compares whole names, so "[不限]" or any other unknown text gives '0'.
QChar businessCharOf(const QString& businessName) {
    for (const BusinessType& type : BusinessTypes) {
        if (businessName == QString::fromUtf16(type.name))
            return type.code;
    }
    return QLatin1Char('0');
}

QString businessNameOf(QChar businessChar) {
    for (const BusinessType& type : BusinessTypes) {
        if (businessChar == type.code)
            return QString::fromUtf16(type.name);
    }
    return {};
}

// "12      张三" gives "12"; "[不限]" has no blanks and comes back whole, and blanks inside the name
// are never reached.
QString listEntryValue(const QString& entry) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return entry.trimmed().section(blanks, 0, 0).trimmed();
}

// listEntry("12", "张三") gives "12", then six blanks, then "张三", which listEntryValue turns back
// into "12".
QString listEntry(const QString& id, const QString& name) {
    return id.trimmed().leftJustified(PaddedIdWidth) + QStringLiteral("    ") + name;
}

// Each field takes two grid columns, its label at column * 2 and the field at column * 2 + 1, so
// the criteria fill rows 0 to 2 and columns 0 to 3 of grid().
LogCriteria::LogCriteria(ServiceIdSet services, QWidget* parent)
    : QGroupBox(QStringLiteral("查询条件"), parent), m_services(services),
      m_startDate(newDateEdit(QStringLiteral("dtpStartDate"), this)),
      m_endDate(newDateEdit(QStringLiteral("dtpEndDate"), this)),
      m_business(newList(QStringLiteral("cboBusiness"), this)),
      m_operation(newList(QStringLiteral("cboOperation"), this)),
      m_worker(newList(QStringLiteral("cboWorker"), this)),
      m_computer(newList(QStringLiteral("cboComputer"), this)), m_grid(new QGridLayout(this)) {
    setObjectName(QStringLiteral("fraCriteria"));
    for (const BusinessType& type : BusinessTypes)
        m_business->addItem(QString::fromUtf16(type.name));
    const auto addField = [this](int row, int column, const QString& caption, QWidget* field) {
        m_grid->addWidget(new QLabel(caption, this), row, column * 2);
        m_grid->addWidget(field, row, column * 2 + 1);
    };
    addField(0, 0, QStringLiteral("起始日期"), m_startDate);
    addField(0, 1, QStringLiteral("截止日期"), m_endDate);
    addField(1, 0, QStringLiteral("业务类型"), m_business);
    addField(1, 1, QStringLiteral("操作类型"), m_operation);
    addField(2, 0, QStringLiteral("工作人员"), m_worker);
    addField(2, 1, QStringLiteral("计算机名"), m_computer);
    // No caller waits on this refill, so a failed query is reported here through the last database
    // error.
    connect(m_business, &QComboBox::currentIndexChanged, this, [this] {
        if (!loadOperations())
            LIB_DB_ShowError();
    });
    // loadOperations blocks this list's signals while refilling, so this emission runs only when
    // the user picks an entry.
    connect(m_operation, &QComboBox::currentIndexChanged, this,
            [this] { emit operationChanged(chosenValue(m_operation)); });
}

// Stops at the first failed query and leaves the later lists untouched. fillList empties the
// worker list first, so a repeated load does not duplicate the service ids.
bool LogCriteria::load() {
    if (!loadOperations())
        return false;
    if (!fillList(m_worker,
                  QStringLiteral("SELECT distinct wkr_no, wkr_name FROM lib_worker ORDER BY wkr_no"),
                  u"wkr_no", u"wkr_name"))
        return false;
    // The search and statistics set offers the first four services; the Deletion set offers all
    // eight, with IVR captioned "语音自助服务".
    for (const ServiceId& service : ServiceIds) {
        if (service.deletionOnly && m_services != ServiceIdSet::Deletion)
            continue;
        const char16_t* caption = m_services == ServiceIdSet::Deletion && service.deletionCaption != nullptr
                                      ? service.deletionCaption
                                      : service.caption;
        m_worker->addItem(listEntry(QLatin1String(service.id), QString::fromUtf16(caption)));
    }
    return fillList(m_computer,
                    QStringLiteral("SELECT distinct comp_name FROM loca_comp_lst ORDER BY comp_name"),
                    u"comp_name");
}

// All operations, or only those of the business type chosen.
bool LogCriteria::loadOperations() {
    QString sql = QStringLiteral("SELECT distinct log_type,log_name FROM log_type");
    // Index 0 is "[不限]", so the WHERE clause is added only when a business type is chosen, and it
    // matches the first character of log_type.
    if (m_business->currentIndex() > 0)
        sql += QStringLiteral(" WHERE substr(log_type,1,1) = ") +
               LIB_SQLStr(QString(businessCharOf(m_business->currentText())));
    sql += QStringLiteral(" ORDER BY log_type");
    // Without the blocker each removal and insertion would raise operationChanged; one empty
    // emission follows instead.
    const QSignalBlocker quiet(m_operation);
    const bool filled = fillList(m_operation, sql, u"log_type", u"log_name");
    // The choice returns to "[不限]" even when the query failed and the old entries remain.
    m_operation->setCurrentIndex(0);
    emit operationChanged({});
    return filled;
}

QString LogCriteria::chosenValue(const QComboBox* list) const {
    return list->currentIndex() > 0 ? listEntryValue(list->currentText()) : QString();
}

// Computer entries carry no padded name, so their whole text is the value, whereas operation and
// worker entries pass through listEntryValue.
LogFilter LogCriteria::filter() const {
    return {
        .startDate = m_startDate->date().toString(DateFormat),
        .endDate = m_endDate->date().toString(DateFormat),
        .businessChar =
            m_business->currentIndex() > 0 ? QString(businessCharOf(m_business->currentText())) : QString(),
        .operationCode = chosenValue(m_operation),
        .operatorId = chosenValue(m_worker),
        .computer = m_computer->currentIndex() > 0 ? m_computer->currentText() : QString(),
    };
}
