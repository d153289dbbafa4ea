#pragma once

#include "LocationChoiceWindow.h"
#include "OperLogCodes.h"

#include <array>

// Per business operation the locations its drop-down lists offer, in order.
class frmLocationSort : public LocationChoiceWindow {
    Q_OBJECT
public:
    enum SortKey { ByCode = 0, ByName };

    explicit frmLocationSort(QWidget* parent = nullptr);

    // Moves the current chosen entry of a tab to the first, previous, next or last place.
    void moveCurrent(int tab, int target);
    void moveFirst(int tab) { moveCurrent(tab, 0); }
    void moveLast(int tab);
    void moveUp(int tab);
    void moveDown(int tab);
    // Sorts a tab's chosen list; each press alternates the direction.
    void sort(int tab, SortKey key);
    QPushButton* sortButton(int tab, SortKey key) const;

protected:
    bool loadLists() override;
    bool saveLists() override;
    QStringList rewrittenSet() const override;
    QString saveLogCode() const override { return orglog::LocationOrderSaved; }

private:
    struct SortState {
        QPushButton* button = nullptr;
        bool nextAscending = true;
    };
    void addOrderButtons(int tab);
    void showSortTip(const SortState& state, SortKey key) const;

    std::vector<std::array<SortState, 2>> m_sorts;
};
