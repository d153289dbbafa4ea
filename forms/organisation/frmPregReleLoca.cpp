/*
 * Edits three location_lst flags, one per tab, plus a delivery flag for each chosen entry of the
 * reservation tab. loadLists places every location once in each tab, in the chosen list when that
 * tab's flag is "1". setDelivery changes the delivery mark of the selected reservation entries,
 * and chosenText shows that mark as a prefix. saveLists sets all four flags to '0' on every row,
 * then sets them again from the chosen lists.
 */
#include "frmPregReleLoca.h"

#include "DbCalls.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QListWidget>
#include <QPushButton>

VELLUM_REGISTER_WINDOW(frmPregReleLoca, Save, Cancel)

namespace {

// One past NameRole, so the delivery mark sits beside the base window's code and name data.
constexpr int DeliveryRole = LocationChoiceWindow::NameRole + 1;
// Both prefixes end in blanks that separate them from the entry text in chosenText.
const QString Delivered = QStringLiteral("可送书    ");
const QString NotDelivered = QStringLiteral("不送书    ");
const QString Yes = QStringLiteral("1");

// The flag each tab is chosen by.
constexpr QStringView TabFlags[frmPregReleLoca::TabCount] = {u"preg_flag", u"rele_flag", u"rele_trans_flag"};

// The statement that marks one chosen entry of a tab.
QString markStatement(int tab, bool delivered) {
    // A delivered reservation also sets preg_trans_flag. A non-delivered one leaves it at the '0'
    // that saveLists wrote just before. Any tab past LocalEntrusted sets rele_trans_flag.
    switch (tab) {
    case frmPregReleLoca::Reservation:
        return delivered ? QStringLiteral("UPDATE location_lst SET preg_flag='1',preg_trans_flag='1'")
                         : QStringLiteral("UPDATE location_lst SET preg_flag='1'");
    case frmPregReleLoca::LocalEntrusted:
        return QStringLiteral("UPDATE location_lst SET rele_flag='1'");
    default:
        return QStringLiteral("UPDATE location_lst SET rele_trans_flag='1'");
    }
}

} // namespace

frmPregReleLoca::frmPregReleLoca(QWidget* parent)
    : LocationChoiceWindow(
          QStringLiteral("PregReleLoca"), QStringLiteral("预约委托馆藏地管理"),
          QStringLiteral("设置预约，预约送书，本地委托，异地委托的馆藏地。"),
          {{QStringLiteral("预约")}, {QStringLiteral("本地委托")}, {QStringLiteral("异地委托")}}, parent) {
    connect(addTabButton(Reservation, QStringLiteral("设为可送书")), &QPushButton::clicked, this,
            [this] { setDelivery(true); });
    connect(addTabButton(Reservation, QStringLiteral("设为不送书")), &QPushButton::clicked, this,
            [this] { setDelivery(false); });
}

QString frmPregReleLoca::chosenText(int tab, const QListWidgetItem& item) const {
    const QString entry = LocationChoiceWindow::chosenText(tab, item);
    if (tab != Reservation)
        return entry;
    // For example, a delivered entry reads as Delivered followed by the base text.
    return (item.data(DeliveryRole).toBool() ? Delivered : NotDelivered) + entry;
}

bool frmPregReleLoca::loadLists() {
    SelectResult rows;
    if (!dbSelect(QStringLiteral(
                      "SELECT preg_flag,rele_flag,rele_trans_flag,preg_trans_flag,location,location_name "
                      "FROM location_lst ORDER BY location_name"),
                  rows))
        return false;
    for (const SelectRecord& location : rows.records()) {
        for (int tab = 0; tab < TabCount; ++tab) {
            // Each location yields one item per tab, so it appears exactly once in every tab.
            const bool chosen = location.text(TabFlags[tab]) == Yes;
            QListWidgetItem* item = addEntry(chosen ? chosenList(tab) : otherList(tab),
                                             location.text(u"location"), location.text(u"location_name"));
            // The mark is true only on reservation items whose preg_trans_flag is "1". It is
            // stored on items of the other list as well.
            item->setData(DeliveryRole, tab == Reservation && location.text(u"preg_trans_flag") == Yes);
        }
    }
    // The chosen texts are refreshed once every item carries its delivery mark.
    for (int tab = 0; tab < TabCount; ++tab)
        refreshChosenText(tab);
    return true;
}

void frmPregReleLoca::setDelivery(bool delivered) {
    const QList<QListWidgetItem*> selected = chosenList(Reservation)->selectedItems();
    // With no selection nothing changes, and the window is not marked changed.
    if (selected.isEmpty())
        return;
    for (QListWidgetItem* item : selected)
        item->setData(DeliveryRole, delivered);
    refreshChosenText(Reservation);
    markChanged();
}

// The save clears the flags of every location.
QStringList frmPregReleLoca::rewrittenSet() const {
    return {QStringLiteral(
        "SELECT location,preg_flag,preg_trans_flag,rele_flag,rele_trans_flag FROM location_lst "
        "ORDER BY location")};
}

// Every flag is cleared, then the chosen entries of each tab are marked by their item codes.
bool frmPregReleLoca::saveLists() {
    if (!dbExecute(QStringLiteral("UPDATE location_lst SET preg_flag='0',rele_flag='0',preg_trans_flag='0',"
                                  "rele_trans_flag='0'")))
        return false;
    // Items are matched by their CodeRole code. A failing statement returns false at once, after
    // the clearing UPDATE has already run.
    for (int tab = 0; tab < TabCount; ++tab) {
        const QListWidget* list = chosenList(tab);
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem* item = list->item(i);
            if (!dbExecute(markStatement(tab, item->data(DeliveryRole).toBool()) +
                           QStringLiteral(" WHERE location = ") +
                           LIB_SQLStr(item->data(CodeRole).toString())))
                return false;
        }
    }
    return true;
}
