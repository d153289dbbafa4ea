/*
 * Keeps the weekly opening hours and the closing periods of the circulation locations, on two
 * tabs. The hours tab shows one weekday per row in an editable grid. Its edits mark the window
 * dirty, and Save writes them through a GuardedSet for either one location or all of them. The
 * closing tab lists periods for the current location and marks their days on a calendar. New and
 * Modify open frmCloseDayEdit, which stores through storePeriod inside its transaction; loans are
 * then extended separately. Tab and location switches ask before dropping unsaved hours, and
 * updateKeys sets the toolbar keys from the tab, the dirty state and the selection.
 */
#include "frmOpenClose.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "GridColumns.h"
#include "GridModel.h"
#include "LibMsg.h"
#include "MessageService.h"
#include "OperLogCodes.h"
#include "Rights.h"
#include "ToolbarKeys.h"
#include "Transaction.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>

VELLUM_REGISTER_WINDOW(frmOpenClose, New, Modify, Delete, Save, Cancel)

namespace {

// Stored by code, shown by name.
struct Weekday {
    // The three-letter code is what open_time.week stores. weekdayCode maps the shown name back to
    // it.
    const char* code;
    const char* name;
};
constexpr Weekday Weekdays[] = {{"MON", "星期一"}, {"TUE", "星期二"}, {"WED", "星期三"}, {"THU", "星期四"},
                                {"FRI", "星期五"}, {"SAT", "星期六"}, {"SUN", "星期日"}};
// Six times, in the order of the grid's time columns, given to every weekday that has no stored
// row.
const QStringList DefaultTimes = {"08:00", "12:00", "12:00", "18:00", "18:00", "22:00"};
// A closed day stores this time in all six columns, and loadHours treats six of them as closed.
const QString ClosedTime = QStringLiteral("00:00");
// Two digits each, hours 00 to 23 and minutes 00 to 59. For example "08:30" passes, while "8:30"
// and "24:00" fail.
const QString TimePattern = QStringLiteral("([01]\\d|2[0-3]):[0-5]\\d");
const QString LoanExtensionRight = QStringLiteral("4017");
const QString SameDayQuestion =
    QStringLiteral("是否删除其他馆藏地相同的闭馆日？\n"
                   "是：删除所有馆藏地的这些闭馆日；否：只删除本馆藏地的；取消：不删除。");
// The number of time columns: a morning, afternoon and evening pair of open and close.
constexpr int TimeCount = 6;
// The stored times in the order of the hours grid, morning opening first.
constexpr QStringView TimeColumns[TimeCount] = {u"morn_open_time",  u"morn_close_time", u"aftn_open_time",
                                                u"aftn_close_time", u"even_open_time",  u"even_close_time"};
// Both guarded sets share this caption. Each reloads the grid through reloadHours when it needs
// to.
const QString HoursCaption = QStringLiteral("开放时间及闭馆日（开放时间）");

// The stored hours of one location, or of every location (no location given).
QString hoursRead(const QString& location) {
    const QString columns = QStringLiteral(
        "SELECT location,week,morn_open_time,morn_close_time,aftn_open_time,aftn_close_time,even_open_time,"
        "even_close_time FROM open_time");
    // An empty location means every location, so the rows are ordered by location and then by
    // week.
    return location.isEmpty() ? columns + QStringLiteral(" ORDER BY location,week")
                              : columns + QStringLiteral(" WHERE location = ") + LIB_SQLStr(location) +
                                    QStringLiteral(" ORDER BY week");
}

// Returns an empty code for a name that is not in Weekdays.
QString weekdayCode(const QString& name) {
    for (const Weekday& day : Weekdays) {
        if (name == QString::fromUtf8(day.name))
            return QLatin1String(day.code);
    }
    return {};
}

// A time cell keeps what was typed, so that the save can name a bad time instead of losing it.
GridModel::Column timeColumn(const char* caption) {
    // No value rule is attached, so any text can be typed. The check happens in timesAreValid at
    // save time.
    return {.caption = QString::fromUtf8(caption)};
}

bool isTime(const QString& text) {
    // Empty text is rejected here, so a blank cell of an open day fails the save.
    return !text.isEmpty() && valueFits({.kind = ValueKind::Code, .pattern = TimePattern}, text);
}

GridModel::Column closedColumn() {
    // Built from the shared flag column, so isChecked can read it, then renamed.
    GridModel::Column column = columns::flag();
    column.caption = QStringLiteral("闭馆");
    return column;
}

} // namespace

// Each grid column holds text. The periods grid keeps a hidden column, filled by the query's
// constant zero, between the extension and the remark.
frmOpenClose::frmOpenClose(QWidget* parent)
    : ChildWindow(parent), m_tabs(new QTabWidget(this)),
      m_hours(new GridModel({columns::shown("星期"), timeColumn("上午开放"), timeColumn("上午关闭"),
                             timeColumn("下午开放"), timeColumn("下午关闭"), timeColumn("晚上开放"),
                             timeColumn("晚上关闭"), closedColumn()},
                            this)),
      m_periods(new GridModel({columns::shown("闭馆起始日"), columns::shown("闭馆截至日"),
                               columns::shown("延期天数"), columns::shown(""), columns::shown("说明")},
                              this)),
      m_locationHours(HoursCaption, [this] { reloadHours(); }),
      m_allHours(HoursCaption, [this] { reloadHours(); }) {
    setWindowTitle(QStringLiteral("开放时间及闭馆日"));
    // The all-locations set always reads the whole table. The per-location set gets its query in
    // loadHours.
    m_allHours.setReads({hoursRead(QString())});
}

// The tabs are built here: both offer the locations read first.
bool frmOpenClose::readContents() {
    // The tabs are built only after the location list is read, because both fill their location
    // controls from it. A failed read leaves the window without tabs.
    if (!readCodeList(CirculationLocationsQuery, m_locations))
        return false;
    m_tabs->addTab(buildHoursTab(), QStringLiteral("开放时间"));
    m_tabs->addTab(buildClosingTab(), QStringLiteral("闭馆日"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, &frmOpenClose::onTabChanged);
    // The first shown location is recorded before any change, so a refused switch in
    // onLocation1Changed has an index to go back to.
    m_shownLocation1 = m_cboLocation1->currentIndex();
    if (!loadHours(m_cboLocation1->currentData().toString()) || !loadPeriods())
        return false;
    updateKeys();
    return true;
}

QWidget* frmOpenClose::buildHoursTab() {
    auto* tab = new QWidget(this);
    m_cboLocation1 = new QComboBox(tab);
    m_cboLocation1->setObjectName(QStringLiteral("cboLocation1"));
    for (const auto& [code, name] : m_locations.entries)
        m_cboLocation1->addItem(code + QLatin1Char(' ') + name, code);
    m_chkAllLoca1 = new QCheckBox(QStringLiteral("所有馆藏地"), tab);
    m_chkAllLoca1->setObjectName(QStringLiteral("chkAllLoca1"));
    m_hoursView = new QTableView(tab);
    m_hoursView->setObjectName(QStringLiteral("spdOpenTime"));
    m_hoursView->setModel(m_hours);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("馆藏地："), tab));
    top->addWidget(m_cboLocation1, 1);
    top->addWidget(m_chkAllLoca1);
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(top);
    layout->addWidget(m_hoursView, 1);
    layout->addWidget(new QLabel(QStringLiteral("用于定义流通，阅览馆藏地的开放时间。"), tab));
    // Every index change goes through onLocation1Changed, which may undo it.
    connect(m_cboLocation1, &QComboBox::currentIndexChanged, this, &frmOpenClose::onLocation1Changed);
    connect(m_hours, &GridModel::cellEdited, this, [this] { setDirty(true); });
    return tab;
}

QWidget* frmOpenClose::buildClosingTab() {
    auto* tab = new QWidget(this);
    m_lstLocation2 = new QListWidget(tab);
    m_lstLocation2->setObjectName(QStringLiteral("lstLocation2"));
    // Several locations can be selected, so one new period can be stored for all of them. The
    // current item alone decides which location's periods are shown.
    m_lstLocation2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const auto& [code, name] : m_locations.entries) {
        auto* item = new QListWidgetItem(code + QLatin1Char(' ') + name, m_lstLocation2);
        item->setData(Qt::UserRole, code);
    }
    // Making the first location current lets loadPeriods in readContents show its periods.
    m_lstLocation2->setCurrentRow(0);
    m_chkAllLoca2 = new QCheckBox(QStringLiteral("所有馆藏地"), tab);
    m_chkAllLoca2->setObjectName(QStringLiteral("chkAllLoca2"));
    m_periodsView = new QTableView(tab);
    m_periodsView->setObjectName(QStringLiteral("spdCloseDay"));
    m_periodsView->setModel(m_periods);
    m_periodsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_periodsView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The hidden column holds the query's constant zero.
    m_periodsView->setColumnHidden(Zero, true);
    m_calendar = new QCalendarWidget(tab);
    m_calendar->setObjectName(QStringLiteral("calCloseDays"));
    auto* left = new QVBoxLayout;
    left->addWidget(m_lstLocation2, 1);
    left->addWidget(m_chkAllLoca2);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addWidget(m_periodsView, 2);
    middle->addWidget(m_calendar);
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(middle, 1);
    layout->addWidget(new QLabel(QStringLiteral("用于定义流通馆藏地的闭馆日期，\n"
                                                "对在闭馆期间所到期的借阅图书可按延期天数顺延。"),
                                 tab));
    // Only a change of the current row reloads the periods. A change of the selection only updates
    // the keys.
    connect(m_lstLocation2, &QListWidget::currentRowChanged, this, [this] {
        if (!loadPeriods())
            LIB_DB_ShowError();
    });
    connect(m_lstLocation2, &QListWidget::itemSelectionChanged, this, &frmOpenClose::updateKeys);
    connect(m_periodsView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmOpenClose::updateKeys);
    connect(m_chkAllLoca2, &QCheckBox::toggled, this, [this](bool all) {
        // Checking the box selects every location and locks the list. Unchecking unlocks it but
        // keeps the selection.
        if (all)
            m_lstLocation2->selectAll();
        m_lstLocation2->setEnabled(!all);
        updateKeys();
    });
    return tab;
}

void frmOpenClose::subOperate(const QString& key, int) {
    // On the hours tab only Save and Cancel do anything, and only while there are unsaved edits.
    if (m_tabs->currentIndex() == HoursTab) {
        if (key == toolbar::Save && isDirty())
            saveHours();
        else if (key == toolbar::Cancel && isDirty())
            cancelHours();
        return;
    }
    if (key == toolbar::New)
        openPeriodEditor(ModalEditor::New);
    else if (key == toolbar::Modify && m_periodsView->currentIndex().row() >= 0)
        openPeriodEditor(ModalEditor::Modify);
    else if (key == toolbar::Delete)
        deletePeriods();
}

void frmOpenClose::selectTab(int index) {
    m_tabs->setCurrentIndex(index);
}

// Every weekday starts with the default hours; the stored rows replace them.
bool frmOpenClose::loadHours(const QString& location) {
    // The per-location set is pointed at this location's rows before both sets remember, so a
    // later save is checked against what was read here.
    m_locationHours.setReads({hoursRead(location)});
    if (!m_locationHours.remember() || !m_allHours.remember())
        return false;
    SelectResult rows;
    if (!dbSelect(QStringLiteral(
                      " SELECT location,week,morn_open_time,morn_close_time,aftn_open_time,aftn_close_time,"
                      "even_open_time,even_close_time"
                      " FROM OPEN_TIME WHERE location = ") +
                      LIB_SQLStr(location),
                  rows))
        return false;
    const std::vector<SelectRecord> stored = rows.records();
    m_hours->clear();
    for (const Weekday& day : Weekdays) {
        // A weekday starts open with the default hours and the closed flag "0". A stored row for
        // it overwrites the six times.
        QStringList cells =
            QStringList{QString::fromUtf8(day.name)} + DefaultTimes + QStringList{QStringLiteral("0")};
        for (const SelectRecord& hours : stored) {
            if (hours.text(u"week") != QLatin1String(day.code))
                continue;
            bool closed = true;
            for (int t = 0; t < TimeCount; ++t) {
                cells[MornOpen + t] = hours.text(TimeColumns[t]);
                // A day counts as closed only when all six stored times equal "00:00". Example:
                // "00:00" in five columns and "18:00" in one makes it open.
                closed = closed && cells[MornOpen + t] == ClosedTime;
            }
            cells[Closed] = closed ? QStringLiteral("1") : QStringLiteral("0");
        }
        // The rows are appended as stored rows, and setDirty(false) below marks the grid as
        // matching the database.
        m_hours->appendStoredRow(cells);
    }
    setDirty(false);
    updateKeys();
    return true;
}

// Every time of an open day must be a time of day; a closed day stores zeros whatever it shows.
bool frmOpenClose::timesAreValid() {
    for (int row = 0; row < m_hours->rowCount(); ++row) {
        // A closed day's cells are not checked, because saveHours writes zeros for it whatever it
        // shows.
        if (m_hours->isChecked(row, Closed))
            continue;
        for (int t = MornOpen; t <= EvenClose; ++t) {
            const QString time = m_hours->cell(row, t);
            if (isTime(time))
                continue;
            // The first bad cell is made current, and the message names its weekday, its column
            // and the text typed there.
            m_hoursView->setCurrentIndex(m_hours->index(row, t));
            LIB_ShowMsg(QStringLiteral("E%1的“%2”填的是“%3”，不是时间：请按“时:分”填写，如 08:30。")
                            .arg(m_hours->cell(row, Week), m_hours->column(t).caption, time));
            return false;
        }
    }
    return true;
}

// Checks the hours in order: every time is well formed, no open day has all six times at zero, at
// least one day is open, and each open time is not later than its close time.
bool frmOpenClose::hoursAreValid() {
    if (!timesAreValid())
        return false;
    bool anyOpen = false;
    for (int row = 0; row < m_hours->rowCount(); ++row) {
        if (m_hours->isChecked(row, Closed))
            continue;
        anyOpen = true;
        QString joined;
        for (int t = MornOpen; t <= EvenClose; ++t)
            joined += m_hours->cell(row, t);
        // Six "00:00" joined together is what an open day with every time at zero produces.
        if (joined == ClosedTime.repeated(TimeCount)) {
            LIB_ShowMsg(QStringLiteral("W如果不闭馆的话开放时间不能全部为零。"));
            return false;
        }
    }
    if (!anyOpen) {
        LIB_ShowMsg(QStringLiteral("W不允许全部设为闭馆。"));
        return false;
    }
    // A closed day's times are not stored, so their order does not matter either.
    for (int row = 0; row < m_hours->rowCount(); ++row) {
        // The loop steps by two over the pairs morning, afternoon and evening, comparing each open
        // time with the close time right after it.
        for (int open = MornOpen; open <= EvenOpen && !m_hours->isChecked(row, Closed); open += 2) {
            // Text comparison is enough because every time has passed the two-digit pattern. For
            // example "13:00" against "12:00" compares greater and is refused, while "12:00"
            // against "12:00" passes.
            if (m_hours->cell(row, open) > m_hours->cell(row, open + 1)) {
                m_hoursView->setCurrentIndex(m_hours->index(row, open));
                LIB_ShowMsg(QStringLiteral("ECM202"));
                return false;
            }
        }
    }
    return true;
}

bool frmOpenClose::saveHours() {
    if (!hoursAreValid())
        return false;
    // With "all locations" checked, every location gets this grid and the whole table is
    // rewritten. Otherwise only the shown location is.
    const bool all = m_chkAllLoca1->isChecked();
    const QString location = m_cboLocation1->currentData().toString();
    QStringList targets;
    for (const auto& entry : m_locations.entries)
        targets << entry.first;
    if (!all)
        targets = {location};
    // The set used matches the scope of the rewrite. The lambda's statements are counted as saved
    // only when the set reports Outcome::Saved.
    GuardedSet& rewritten = all ? m_allHours : m_locationHours;
    const bool saved = rewritten.save([&] {
        // Old rows are deleted first. For each weekday row and each target location, XT_open_time
        // then writes one row with the location, the weekday code and six times.
        if (!dbExecute(all ? QStringLiteral("DELETE FROM open_time ")
                           : QStringLiteral("DELETE FROM open_time WHERE location=") + LIB_SQLStr(location)))
            return false;
        for (int row = 0; row < m_hours->rowCount(); ++row) {
            const bool closed = m_hours->isChecked(row, Closed);
            for (const QString& target : targets) {
                QStringList arguments = {LIB_SQLStr(target),
                                         LIB_SQLStr(weekdayCode(m_hours->cell(row, Week)))};
                for (int t = MornOpen; t <= EvenClose; ++t)
                    arguments << LIB_SQLStr(closed ? ClosedTime : m_hours->cell(row, t));
                if (!dbCall(QStringLiteral("XT_open_time ") + arguments.join(QLatin1Char(','))))
                    return false;
            }
        }
        LIB_WriteOperLog(circlog::OpeningTimesSaved, {}, {}, {},
                         all ? QStringLiteral("所有馆藏地") : m_locations.nameOf(location));
        return true;
    }) == GuardedSet::Outcome::Saved;
    if (saved)
        loadHours(location);
    return saved;
}

void frmOpenClose::cancelHours() {
    // confirmDiscard decides whether the edits are dropped. If so, the grid is reread from the
    // database.
    if (confirmDiscard())
        reloadHours();
}

void frmOpenClose::reloadHours() {
    if (!loadHours(m_cboLocation1->currentData().toString()))
        LIB_DB_ShowError();
}

void frmOpenClose::discardChanges() {
    setDirty(false);
}

void frmOpenClose::onLocation1Changed(int index) {
    // The previous index is restored with signals blocked, so this handler does not run again for
    // the restore.
    if (!confirmLeaveChanges()) {
        const QSignalBlocker blocker(m_cboLocation1);
        m_cboLocation1->setCurrentIndex(m_shownLocation1);
        return;
    }
    m_shownLocation1 = index;
    if (!loadHours(m_cboLocation1->itemData(index).toString()))
        LIB_DB_ShowError();
}

void frmOpenClose::onTabChanged(int index) {
    // Only leaving the hours tab needs a confirmation. A refusal puts the hours tab back without
    // signals.
    if (m_shownTab == HoursTab && index != HoursTab) {
        if (!confirmLeaveChanges()) {
            const QSignalBlocker blocker(m_tabs);
            m_tabs->setCurrentIndex(HoursTab);
            return;
        }
        // If the grid is still dirty after the confirmation, it is reread, so the hours tab shows
        // the stored hours when it comes back.
        if (isDirty() && !loadHours(m_cboLocation1->currentData().toString()))
            LIB_DB_ShowError();
    }
    m_shownTab = index;
    updateKeys();
}

// The selected location codes. They decide where new periods are stored and what a delete removes.
QStringList frmOpenClose::selectedLocations() const {
    QStringList codes;
    for (int i = 0; i < m_lstLocation2->count(); ++i) {
        if (m_lstLocation2->item(i)->isSelected())
            codes << m_lstLocation2->item(i)->data(Qt::UserRole).toString();
    }
    return codes;
}

// The current location code, whose periods the grid shows. It is empty when there is no current
// item.
QString frmOpenClose::chosenLocation() const {
    const QListWidgetItem* item = m_lstLocation2->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// The first code given becomes the current item, so its periods load. The other codes are only
// selected.
void frmOpenClose::selectLocations(const QStringList& codes) {
    m_lstLocation2->clearSelection();
    for (int i = 0; i < m_lstLocation2->count(); ++i) {
        QListWidgetItem* item = m_lstLocation2->item(i);
        if (codes.contains(item->data(Qt::UserRole).toString())) {
            if (item->data(Qt::UserRole).toString() == codes.value(0))
                m_lstLocation2->setCurrentItem(item, QItemSelectionModel::Select);
            item->setSelected(true);
        }
    }
}

// Each given row is added to the selection, and the last one ends up current.
void frmOpenClose::selectPeriodRows(const QList<int>& rows) {
    m_periodsView->clearSelection();
    for (int row : rows) {
        m_periodsView->setCurrentIndex(m_periods->index(row, 0));
        m_periodsView->selectionModel()->select(m_periods->index(row, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Reads the periods of the current location only, then refreshes the calendar marks and the keys.
bool frmOpenClose::loadPeriods() {
    SelectResult rows;
    if (!dbSelect(
            QStringLiteral(" SELECT location,close_bgn_day,close_end_day,ext_days,0 AS zero,remark FROM "
                           "close_day WHERE location = ") +
                LIB_SQLStr(chosenLocation()),
            rows))
        return false;
    m_periods->clear();
    for (const SelectRecord& period : rows.records())
        m_periods->appendStoredRow({period.text(u"close_bgn_day"), period.text(u"close_end_day"),
                                    period.text(u"ext_days"), period.text(u"zero"), period.text(u"remark")});
    markCalendar();
    updateKeys();
    return true;
}

// The closed days of the chosen location stand out on the month calendar.
void frmOpenClose::markCalendar() {
    // A null date clears every date format, so marks from the previous location do not stay.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat closed;
    closed.setBackground(QColor(255, 205, 205));
    closed.setForeground(Qt::darkRed);
    for (int row = 0; row < m_periods->rowCount(); ++row) {
        const std::optional<QDate> first = parseTypedDate(m_periods->cell(row, FirstDay));
        const std::optional<QDate> last = parseTypedDate(m_periods->cell(row, LastDay));
        // Every day from the first day to the last day, both included, is marked. A row whose
        // first or last day does not parse marks nothing.
        for (QDate day = first.value_or(QDate()); first && last && day <= *last; day = day.addDays(1))
            m_calendar->setDateTextFormat(day, closed);
        // The calendar turns to the month of the first row's first day.
        if (row == 0 && first)
            m_calendar->setCurrentPage(first->year(), first->month());
    }
}

void frmOpenClose::openPeriodEditor(ModalEditor::Mode mode) {
    // Stops with a status note when no location is selected, even for a modify.
    const QStringList locations = selectedLocations();
    if (locations.isEmpty()) {
        showStatusNote(QStringLiteral("请先选择馆藏地。"));
        return;
    }
    ClosingPeriod shown;
    const int row = m_periodsView->currentIndex().row();
    if (mode == ModalEditor::Modify)
        shown = {m_periods->cell(row, FirstDay), m_periods->cell(row, LastDay), m_periods->cell(row, ExtDays),
                 m_periods->cell(row, Remark)};
    // The editor calls storePeriod inside its transaction. The lambda keeps shown, so a modify can
    // find the stored row by its old first day.
    frmCloseDayEdit editor(
        mode, shown,
        [this, mode, &shown](const ClosingPeriod& period) { return storePeriod(mode, shown, period); }, this);
    if (editor.exec() != QDialog::Accepted)
        return;
    // The grid is reread only after the editor was accepted and its transaction committed.
    if (!loadPeriods())
        LIB_DB_ShowError();
    // A new period extends loans at every selected location, and a modified one only at the
    // current location.
    extendLoans(editor.period(), mode == ModalEditor::New ? locations : QStringList{chosenLocation()});
}

bool frmOpenClose::storePeriod(ModalEditor::Mode mode, const ClosingPeriod& shown,
                               const ClosingPeriod& period) {
    // The extension days go into the call without quotes, while the other values are quoted.
    const auto insert = [&period](const QString& location) {
        const QStringList arguments{LIB_SQLStr(location), LIB_SQLStr(period.firstDay),
                                    LIB_SQLStr(period.lastDay), period.extensionDays,
                                    LIB_SQLStr(period.remark)};
        return dbCall(QStringLiteral(" XT_close_day ") + arguments.join(QLatin1Char(',')));
    };
    if (mode == ModalEditor::New) {
        // A new period is stored once per selected location, with one log entry for each.
        for (const QString& location : selectedLocations()) {
            if (!insert(location))
                return false;
            LIB_WriteOperLog(circlog::ClosingDaysAdded, {}, {}, {}, m_locations.nameOf(location));
        }
        return true;
    }
    const QString location = chosenLocation();
    // A modify finds the stored row by location and its original first day, removes it, and
    // inserts the edited period. This way a changed first day replaces the old row instead of
    // adding a second one.
    if (!dbExecute(QStringLiteral(" DELETE FROM close_day WHERE location= ") + LIB_SQLStr(location) +
                   QStringLiteral(" AND close_bgn_day= ") + LIB_SQLStr(shown.firstDay)) ||
        !insert(location))
        return false;
    LIB_WriteOperLog(circlog::ClosingDaysChanged, {}, {}, {}, m_locations.nameOf(location));
    return true;
}

// Runs after the period was committed, in a transaction of its own: when it cannot run, the
// period stays saved and the operator is told that the loans did not move.
void frmOpenClose::extendLoans(const ClosingPeriod& period, const QStringList& locations) {
    const QString notMoved = QStringLiteral("W闭馆日已保存，但闭馆期间到期的借阅图书未顺延应还日期。");
    // Without this right, no loans are moved, and the operator is told that the period was saved
    // anyway.
    if (!LIB_CheckRight(LoanExtensionRight)) {
        LIB_ShowMsg(notMoved);
        return;
    }
    // All locations are handled in one transaction, so a failure at any of them leaves no
    // location's loans moved.
    const bool moved = LIB_DB_InTransaction([&] {
        for (const QString& location : locations) {
            const QStringList arguments{LIB_SQLStr(period.firstDay), LIB_SQLStr(period.lastDay),
                                        LIB_SQLStr(period.newDueDate()), LIB_SQLStr(location),
                                        QStringLiteral(" NULL ")};
            if (!dbCall(QStringLiteral(" LT_batch_lend_lst2 ") + arguments.join(QLatin1Char(','))))
                return false;
        }
        return true;
    });
    LIB_ShowMsg(moved ? QStringLiteral("ICM002") : notMoved);
}

void frmOpenClose::deletePeriods() {
    const QStringList locations = selectedLocations();
    QList<int> rows;
    for (const QModelIndex& index : m_periodsView->selectionModel()->selectedRows())
        rows << index.row();
    // With one location, rows must be selected. With several, the period selection does not
    // matter.
    if (locations.isEmpty() || (locations.size() == 1 && rows.isEmpty()))
        return;
    if (LIB_ShowMsg(QStringLiteral("QCM003")) == MsgCancel)
        return;
    // With several locations every period of each goes, whatever the answer would be.
    const int scope = locations.size() > 1 ? MsgNo : LIB_AskYesNo(SameDayQuestion);
    if (scope == MsgCancel)
        return;
    // Only a MsgOk answer removes the chosen first days at every location. Any other non-cancel
    // answer removes them only at this location.
    const bool everywhere = scope == MsgOk;
    // All deletions run in one transaction, with one log entry per statement, so a failure leaves
    // every period in place.
    const bool deleted = LIB_DB_InTransaction([&] {
        const auto run = [](const QString& sql, const QString& name) {
            if (!dbExecute(sql))
                return false;
            LIB_WriteOperLog(circlog::ClosingDaysDeleted, {}, {}, {}, name);
            return true;
        };
        if (locations.size() > 1) {
            for (const QString& location : locations) {
                if (!run(QStringLiteral(" DELETE FROM close_day WHERE location= ") + LIB_SQLStr(location),
                         m_locations.nameOf(location)))
                    return false;
            }
            return true;
        }
        const QString location = locations.front();
        for (int row : rows) {
            // A period is identified by its first day alone, so every period starting on that day
            // at the location goes.
            const QString first = LIB_SQLStr(m_periods->cell(row, FirstDay));
            const QString sql =
                everywhere ? QStringLiteral(" DELETE FROM close_day WHERE close_bgn_day= ") + first
                           : QStringLiteral(" DELETE FROM close_day WHERE location= ") +
                                 LIB_SQLStr(location) + QStringLiteral(" AND close_bgn_day= ") + first;
            if (!run(sql, m_locations.nameOf(location)))
                return false;
        }
        return true;
    });
    // The grid is reread only after a committed delete.
    if (deleted && !loadPeriods())
        LIB_DB_ShowError();
}

void frmOpenClose::updateKeys() {
    const bool hoursTab = m_tabs->currentIndex() == HoursTab;
    // The periods view is checked for null, which covers calls made before the closing tab exists.
    const bool onPeriod = m_periodsView && m_periodsView->currentIndex().row() >= 0;
    setKeyEnabled(toolbar::Save, hoursTab && isDirty());
    setKeyEnabled(toolbar::Cancel, hoursTab && isDirty());
    setKeyEnabled(toolbar::New, !hoursTab);
    setKeyEnabled(toolbar::Modify, !hoursTab && onPeriod);
    // Delete is enabled either with a current period or with several locations selected, matching
    // what deletePeriods accepts.
    setKeyEnabled(toolbar::Delete, !hoursTab && (onPeriod || selectedLocations().size() > 1));
}
