/*
 * Lets the user set, for each business tab, which locations its drop-down lists offer and in what
 * order. loadLists fills each tab's chosen list from location_sort by sequence, and its other list
 * from the cached locations. The move and sort buttons rearrange only the chosen list and mark the
 * window changed. saveLists rewrites each tab's rows from the chosen list's order. m_sorts keeps,
 * per tab and key, the sort button and the direction its next press will use.
 */
#include "frmLocationSort.h"

#include "CodeCache.h"
#include "DbCalls.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QListWidget>
#include <QPushButton>
#include <algorithm>

VELLUM_REGISTER_WINDOW(frmLocationSort, Save, Cancel)

namespace {

// oper_type is the tab's index.
std::vector<ChoiceTab> businessTabs() {
    return {{QStringLiteral("采访")}, {QStringLiteral("编目")}, {QStringLiteral("典藏")},
            {QStringLiteral("流通")}, {QStringLiteral("期刊")}, {QStringLiteral("OPAC")}};
}

const QString Help = QStringLiteral("根据图书馆业务操作，如采访、编目、典藏、流通、期刊等，\n"
                                    "可定义馆藏地的排列顺序（在业务操作时，下拉框中所排列的顺序）。\n"
                                    "同时还可指定馆藏地是否在业务窗口中出现。");

struct SortTexts {
    const char* ascending;
    const char* descending;
};
constexpr SortTexts SortTips[] = {
    {"按馆藏地代码升序排列", "按馆藏地代码降序排列"},
    {"按馆藏地名称升序排列", "按馆藏地名称降序排列"},
};

// For example, tab 3 gives "3". Loading, deleting and inserting all go through this, so the three
// agree.
QString operType(int tab) {
    return QString::number(tab);
}

// Zero-pads to three digits, e.g. position 7 gives "007", so ordering the text column matches list
// order for positions up to 999.
QString sequenceOf(int position) {
    return QStringLiteral("%1").arg(position, 3, 10, QLatin1Char('0'));
}

} // namespace

frmLocationSort::frmLocationSort(QWidget* parent)
    : LocationChoiceWindow(QStringLiteral("LocationSort"), QStringLiteral("业务馆藏地调整"), Help,
                           businessTabs(), parent),
      m_sorts(static_cast<size_t>(tabCount())) {
    for (int tab = 0; tab < tabCount(); ++tab)
        addOrderButtons(tab);
}

void frmLocationSort::addOrderButtons(int tab) {
    connect(addTabButton(tab, QStringLiteral("移至最前")), &QPushButton::clicked, this,
            [this, tab] { moveFirst(tab); });
    connect(addTabButton(tab, QStringLiteral("上移")), &QPushButton::clicked, this,
            [this, tab] { moveUp(tab); });
    connect(addTabButton(tab, QStringLiteral("下移")), &QPushButton::clicked, this,
            [this, tab] { moveDown(tab); });
    connect(addTabButton(tab, QStringLiteral("移至最后")), &QPushButton::clicked, this,
            [this, tab] { moveLast(tab); });
    // Each key gets one sort button. Its tooltip starts on the ascending text because SortState
    // starts with nextAscending true.
    for (const SortKey key : {ByCode, ByName}) {
        SortState& state = m_sorts[static_cast<size_t>(tab)][key];
        state.button =
            addTabButton(tab, key == ByCode ? QStringLiteral("代码排序") : QStringLiteral("名称排序"));
        showSortTip(state, key);
        connect(state.button, &QPushButton::clicked, this, [this, tab, key] { sort(tab, key); });
    }
}

bool frmLocationSort::loadLists() {
    const SelectResult& locations = gCodeCache[cache::LocationShort];
    QHash<QString, QString> names;
    // Names come from the code cache; a chosen code the cache lacks is listed with an empty name.
    for (const SelectRecord& location : locations.records())
        names.insert(location.text(u"location"), location.text(u"location_name"));
    for (int tab = 0; tab < tabCount(); ++tab) {
        SelectResult chosen;
        // A failed query stops loading at this tab, leaving the tabs before it already filled.
        if (!dbSelect(QStringLiteral("SELECT location FROM location_sort WHERE oper_type = ") +
                          LIB_SQLStr(operType(tab)) + QStringLiteral(" ORDER BY sequence"),
                      chosen))
            return false;
        // taken keeps each chosen code out of the other list, which follows the cache's order.
        QSet<QString> taken;
        for (const SelectRecord& entry : chosen.records()) {
            const QString code = entry.text(u"location");
            taken.insert(code);
            addEntry(chosenList(tab), code, names.value(code));
        }
        for (const SelectRecord& location : locations.records()) {
            if (!taken.contains(location.text(u"location")))
                addEntry(otherList(tab), location.text(u"location"), location.text(u"location_name"));
        }
    }
    return true;
}

bool frmLocationSort::saveLists() {
    for (int tab = 0; tab < tabCount(); ++tab) {
        // Each tab's rows are deleted and reinserted at positions 0, 1, 2 and so on, in the chosen
        // list's current order. The first failing statement returns false, and statements already
        // run are not undone here.
        if (!dbExecute(QStringLiteral("DELETE FROM location_sort WHERE oper_type = ") +
                       LIB_SQLStr(operType(tab))))
            return false;
        const QStringList codes = chosenCodes(tab);
        for (int position = 0; position < codes.size(); ++position) {
            if (!dbExecute(
                    QStringLiteral("INSERT INTO location_sort (location,oper_type,sequence) VALUES (") +
                    LIB_SQLStr(codes[position]) + QLatin1Char(',') + LIB_SQLStr(operType(tab)) +
                    QLatin1Char(',') + LIB_SQLStr(sequenceOf(position)) + QLatin1Char(')')))
                return false;
        }
    }
    return true;
}

QStringList frmLocationSort::rewrittenSet() const {
    return {QStringLiteral(
        "SELECT oper_type,sequence,location FROM location_sort ORDER BY oper_type,sequence,location")};
}

// Does nothing without a current row, with a target outside the list, or with a target equal to
// the current row. Otherwise the item is taken, reinserted at target and kept current, so repeated
// presses keep moving the same entry.
void frmLocationSort::moveCurrent(int tab, int target) {
    QListWidget* list = chosenList(tab);
    const int row = list->currentRow();
    if (row < 0 || target < 0 || target >= list->count() || target == row)
        return;
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(target, item);
    list->setCurrentItem(item);
    markChanged();
}

void frmLocationSort::moveLast(int tab) {
    // An empty list gives target -1, which moveCurrent ignores.
    moveCurrent(tab, chosenList(tab)->count() - 1);
}

void frmLocationSort::moveUp(int tab) {
    // On the first row, or with no current row, the target is negative and moveCurrent ignores it.
    moveCurrent(tab, chosenList(tab)->currentRow() - 1);
}

void frmLocationSort::moveDown(int tab) {
    const int row = chosenList(tab)->currentRow();
    // On the last row the target equals count and is ignored.
    if (row >= 0)
        moveCurrent(tab, row + 1);
}

void frmLocationSort::sort(int tab, SortKey key) {
    SortState& state = m_sorts[static_cast<size_t>(tab)][key];
    QListWidget* list = chosenList(tab);
    // Every item is taken out and re-added after sorting. The stable sort keeps entries with equal
    // keys in their previous relative order.
    std::vector<QListWidgetItem*> items;
    while (list->count() > 0)
        items.push_back(list->takeItem(0));
    const int role = key == ByCode ? CodeRole : NameRole;
    const bool ascending = state.nextAscending;
    std::stable_sort(
        items.begin(), items.end(), [key, role, ascending](QListWidgetItem* a, QListWidgetItem* b) {
            const QString left = a->data(role).toString();
            const QString right = b->data(role).toString();
            // Codes compare as plain strings; names compare locale-aware, so name order follows
            // the user's locale.
            const int order = key == ByCode ? left.compare(right) : QString::localeAwareCompare(left, right);
            return ascending ? order < 0 : order > 0;
        });
    for (QListWidgetItem* item : items)
        list->addItem(item);
    // For example, the first press of the name button sorts ascending, then sets nextAscending to
    // false and switches the tooltip to the descending text, so the second press reverses the
    // order.
    state.nextAscending = !ascending;
    showSortTip(state, key);
    markChanged();
}

void frmLocationSort::showSortTip(const SortState& state, SortKey key) const {
    // The SortKey values 0 and 1 index SortTips directly, so its rows follow the enum order.
    const SortTexts& tips = SortTips[key];
    state.button->setToolTip(QString::fromUtf8(state.nextAscending ? tips.ascending : tips.descending));
}

QPushButton* frmLocationSort::sortButton(int tab, SortKey key) const {
    return m_sorts[static_cast<size_t>(tab)][key].button;
}
