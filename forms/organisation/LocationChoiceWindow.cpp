/*
 * Builds a tabbed window in which each tab holds two lists: the chosen locations and the others,
 * with a column of buttons between them that moves selected entries across. Subclasses supply how
 * the lists load and save, the statements for the rows a save rewrites, and the log code. This
 * class runs each read through the guarded set's remember and each save through its save, and
 * gives the set reload as its callback. Every move marks the window dirty; a successful read,
 * reload or save clears it.
 */
#include "LocationChoiceWindow.h"

#include "ErrorReport.h"
#include "LibMsg.h"
#include "Transaction.h"
#include "basLibCommon.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// A code shorter than this gets trailing spaces, so "A1" becomes "A1" plus four spaces. A longer
// code is kept whole, because leftJustified does not truncate without its truncate flag.
constexpr int CodeWidth = 6;
}

LocationChoiceWindow::LocationChoiceWindow(const QString& kind, const QString& title, const QString& help,
                                           const std::vector<ChoiceTab>& tabs, QWidget* parent)
    : ChildWindow(kind, parent), m_tabs(new QTabWidget(this)), m_set(title, [this] { reload(); }) {
    setWindowTitle(title);
    m_tabs->setObjectName(QStringLiteral("sstLocation"));
    for (size_t t = 0; t < tabs.size(); ++t) {
        const int tab = static_cast<int>(t);
        auto* page = new QWidget(m_tabs);
        auto* chosen = new QListWidget(page);
        auto* other = new QListWidget(page);
        for (QListWidget* list : {chosen, other}) {
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
            // The codes are padded to one width; a fixed font lines the names up.
            list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        }
        // The stretch goes in first and addTabButton inserts each button just before it, so the
        // buttons stack at the top of the column in the order added.
        auto* buttons = new QVBoxLayout;
        buttons->addStretch();
        // The three vectors are indexed by tab and each gets exactly one entry per tab; tabCount
        // is read from m_chosen's size.
        m_chosen.push_back(chosen);
        m_other.push_back(other);
        m_buttons.push_back(buttons);
        auto* grid = new QGridLayout(page);
        grid->addWidget(new QLabel(QStringLiteral("已使用的馆藏地："), page), 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("未使用的馆藏地："), page), 0, 2);
        grid->addWidget(chosen, 1, 0);
        grid->addLayout(buttons, 1, 1);
        grid->addWidget(other, 1, 2);
        // tab is captured by value, so each tab's buttons act only on that tab's lists.
        connect(addTabButton(tab, QStringLiteral("置为使用")), &QPushButton::clicked, this,
                [this, tab] { choose(tab); });
        connect(addTabButton(tab, QStringLiteral("置为不使用")), &QPushButton::clicked, this,
                [this, tab] { release(tab); });
        m_tabs->addTab(page, tabs[t].caption);
    }
    auto* helpLabel = new QLabel(help, this);
    helpLabel->setObjectName(QStringLiteral("lblHelp"));
    helpLabel->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(helpLabel);
}

QPushButton* LocationChoiceWindow::addTabButton(int tab, const QString& caption) {
    QBoxLayout* column = m_buttons[static_cast<size_t>(tab)];
    // The button is parented to the tab page, which is reached through the chosen list's parent
    // widget.
    auto* button = new QPushButton(caption, chosenList(tab)->parentWidget());
    column->insertWidget(column->count() - 1, button);
    return button;
}

bool LocationChoiceWindow::readContents() {
    // The read statements are handed to the set before the first read, so remember in readLists
    // has them.
    m_set.setReads(rewrittenSet());
    if (!readLists())
        return false;
    setDirty(false);
    return true;
}

QString LocationChoiceWindow::entryText(const QString& code, const QString& name) {
    return code.leftJustified(CodeWidth) + name;
}

QListWidgetItem* LocationChoiceWindow::addEntry(QListWidget* list, const QString& code, const QString& name) {
    auto* item = new QListWidgetItem(entryText(code, name), list);
    item->setData(CodeRole, code);
    item->setData(NameRole, name);
    return item;
}

void LocationChoiceWindow::clearLists() {
    for (int t = 0; t < tabCount(); ++t) {
        chosenList(t)->clear();
        otherList(t)->clear();
    }
}

// The base text ignores the tab and rebuilds plain code-and-name text from the item data; an
// override can vary it per tab.
QString LocationChoiceWindow::chosenText(int, const QListWidgetItem& item) const {
    return entryText(item.data(CodeRole).toString(), item.data(NameRole).toString());
}

void LocationChoiceWindow::refreshChosenText(int tab) {
    QListWidget* list = chosenList(tab);
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setText(chosenText(tab, *list->item(i)));
}

void LocationChoiceWindow::moveSelected(int tab, QListWidget* from, QListWidget* to) {
    const QList<QListWidgetItem*> selected = from->selectedItems();
    // With nothing selected it returns without marking the window changed.
    if (selected.isEmpty())
        return;
    for (QListWidgetItem* item : selected) {
        // takeItem removes the item without deleting it, so the same object is appended to the
        // target list. Its selection is cleared so it does not arrive selected.
        QListWidgetItem* moved = from->takeItem(from->row(item));
        moved->setSelected(false);
        to->addItem(moved);
    }
    // Chosen entries are re-texted through the overridable chosenText. Entries on the other list
    // always get the plain code-and-name text, which drops any prefix they carried while chosen.
    refreshChosenText(tab);
    for (int i = 0; i < otherList(tab)->count(); ++i) {
        QListWidgetItem* item = otherList(tab)->item(i);
        item->setText(entryText(item->data(CodeRole).toString(), item->data(NameRole).toString()));
    }
    markChanged();
}

void LocationChoiceWindow::choose(int tab) {
    moveSelected(tab, otherList(tab), chosenList(tab));
}

void LocationChoiceWindow::release(int tab) {
    moveSelected(tab, chosenList(tab), otherList(tab));
}

QStringList LocationChoiceWindow::chosenCodes(int tab) const {
    QStringList codes;
    const QListWidget* list = chosenList(tab);
    for (int i = 0; i < list->count(); ++i)
        codes << list->item(i)->data(CodeRole).toString();
    return codes;
}

int LocationChoiceWindow::currentTab() const {
    return m_tabs->currentIndex();
}

void LocationChoiceWindow::selectTab(int index) {
    // Indexes out of range, negative ones included, are ignored.
    if (index >= 0 && index < tabCount())
        m_tabs->setCurrentIndex(index);
}

void LocationChoiceWindow::subOperate(const QString& key, int) {
    // Keys other than Save and Cancel, and disabled keys, do nothing.
    if (key == QLatin1String("Save") && isKeyEnabled(key))
        save();
    else if (key == QLatin1String("Cancel") && isKeyEnabled(key))
        cancel();
}

void LocationChoiceWindow::save() {
    // If saveLists fails, the callback returns false before writing the operation log.
    const GuardedSet::Outcome outcome = m_set.save([&] {
        if (!saveLists())
            return false;
        LIB_WriteOperLog(saveLogCode());
        return true;
    });
    // Only the Saved outcome clears the dirty flag; any other outcome leaves the edits marked.
    if (outcome == GuardedSet::Outcome::Saved)
        setDirty(false);
}

void LocationChoiceWindow::cancel() {
    if (confirmDiscard())
        reload();
}

void LocationChoiceWindow::reload() {
    // The lists are cleared first because loading adds entries. On a failed read the error is
    // shown and the dirty flag is left as it was.
    clearLists();
    if (!readLists()) {
        LIB_DB_ShowError();
        return;
    }
    setDirty(false);
}

bool LocationChoiceWindow::readLists() {
    // If remember fails, the lists are not loaded.
    return m_set.remember() && loadLists();
}
