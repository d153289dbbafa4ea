/*
 * Declares the window that keeps the circulation opening calendar, built on ChildWindow. An hours
 * grid works on the location picked in a combo box, or on every location through a check box. A
 * closing-periods grid shows a calendar beside it and a list of locations. Public accessors expose
 * the grids and controls. Loading, checking, saving, period editing and loan extension are private
 * helpers behind subOperate, selectTab, readContents and discardChanges.
 */
#pragma once

#include "ChildWindow.h"
#include "GuardedSet.h"
#include "RuleComboLists.h"
#include "frmCloseDayEdit.h"

class GridModel;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QListWidget;
class QTabWidget;
class QTableView;

// The opening calendar of the circulation locations: opening hours per weekday (tab 0) and closing
// periods (tab 1), with the loans falling due in a closing period moved past it.
class frmOpenClose : public ChildWindow {
    Q_OBJECT
public:
    // The values are the tab indices, so HoursTab is 0 and ClosingTab is 1. selectTab and
    // onTabChanged receive them as an int.
    enum Tab { HoursTab, ClosingTab };
    // Opening-hours grid columns.
    enum HoursColumn { Week, MornOpen, MornClose, AftnOpen, AftnClose, EvenOpen, EvenClose, Closed };
    // Closing-days grid columns.
    enum PeriodColumn { FirstDay, LastDay, ExtDays, Zero, Remark };

    explicit frmOpenClose(QWidget* parent = nullptr);

    void subOperate(const QString& key, int argument = 0) override;
    void selectTab(int index) override;

    // Dereferences m_hours, so the grid model must exist first. The caller may change it, while
    // periods() hands out only a const view.
    GridModel& hours() const { return *m_hours; }
    QTableView* hoursView() const { return m_hoursView; }
    QComboBox* hoursLocation() const { return m_cboLocation1; }
    QCheckBox* allLocations1() const { return m_chkAllLoca1; }
    const GridModel& periods() const { return *m_periods; }
    QCalendarWidget* calendar() const { return m_calendar; }
    void selectLocations(const QStringList& codes);
    void selectPeriodRows(const QList<int>& rows);

protected:
    bool readContents() override;
    void discardChanges() override;

private:
    QWidget* buildHoursTab();
    QWidget* buildClosingTab();
    bool loadHours(const QString& location);
    void reloadHours();
    bool timesAreValid();
    bool hoursAreValid();
    bool saveHours();
    void cancelHours();
    void onLocation1Changed(int index);
    void onTabChanged(int index);
    QStringList selectedLocations() const;
    QString chosenLocation() const;
    bool loadPeriods();
    void markCalendar();
    void openPeriodEditor(ModalEditor::Mode mode);
    bool storePeriod(ModalEditor::Mode mode, const ClosingPeriod& shown, const ClosingPeriod& period);
    void extendLoans(const ClosingPeriod& period, const QStringList& locations);
    void deletePeriods();
    void updateKeys();

    CodeList m_locations;
    QTabWidget* m_tabs;
    GridModel* m_hours;
    QTableView* m_hoursView = nullptr;
    QComboBox* m_cboLocation1 = nullptr;
    QCheckBox* m_chkAllLoca1 = nullptr;
    // Index of the location whose hours are shown. It starts at -1, which means no location has
    // been loaded yet.
    int m_shownLocation1 = -1;
    // The tab last shown. It starts on the hours tab.
    int m_shownTab = HoursTab;
    GridModel* m_periods;
    QTableView* m_periodsView = nullptr;
    QListWidget* m_lstLocation2 = nullptr;
    QCheckBox* m_chkAllLoca2 = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    // The hours a save rewrites: the chosen location's, or every location's.
    GuardedSet m_locationHours;
    // The guard used when a save covers every location, beside m_locationHours for a single one.
    GuardedSet m_allHours;
};
