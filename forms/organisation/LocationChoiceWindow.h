#pragma once

#include "ChildWindow.h"
#include "GuardedSet.h"

#include <QString>
#include <vector>

class QBoxLayout;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

// One tab of a location-choice window.
struct ChoiceTab {
    QString caption;
};

// The shape of the location ordering and pre-release windows: per tab the chosen locations
// ("已使用的馆藏地：") and the others ("未使用的馆藏地："), buttons that move entries between them,
// and Save / Cancel for all tabs at once. Entries show the code in six characters and the name;
// each carries its code as item data, which the saves use.
class LocationChoiceWindow : public ChildWindow {
    Q_OBJECT
public:
    enum Role { CodeRole = Qt::UserRole, NameRole };

    void subOperate(const QString& key, int argument = 0) override;
    void selectTab(int index) override;

    int tabCount() const { return static_cast<int>(m_chosen.size()); }
    int currentTab() const;
    QListWidget* chosenList(int tab) const { return m_chosen[static_cast<size_t>(tab)]; }
    QListWidget* otherList(int tab) const { return m_other[static_cast<size_t>(tab)]; }

    // Moves the selected entries of the other list to the chosen list, or back.
    void choose(int tab);
    void release(int tab);
    // The codes of a tab's chosen entries, in list order.
    QStringList chosenCodes(int tab) const;

    static QString entryText(const QString& code, const QString& name);

protected:
    LocationChoiceWindow(const QString& kind, const QString& title, const QString& help,
                         const std::vector<ChoiceTab>& tabs, QWidget* parent = nullptr);
    // Fills the lists.
    bool readContents() override;

    virtual bool loadLists() = 0;
    // Writes every tab inside the save's transaction.
    virtual bool saveLists() = 0;
    // The statements that read the rows the save rewrites (GuardedSet).
    virtual QStringList rewrittenSet() const = 0;
    virtual QString saveLogCode() const = 0;
    // The text an entry shows on a tab's chosen list (the reservation tab adds its prefix).
    virtual QString chosenText(int tab, const QListWidgetItem& item) const;

    QListWidgetItem* addEntry(QListWidget* list, const QString& code, const QString& name);
    void clearLists();
    // Adds a button to a tab's button column.
    QPushButton* addTabButton(int tab, const QString& caption);
    void refreshChosenText(int tab);
    void markChanged() { setDirty(true); }

private:
    void save();
    void cancel();
    // Reads the set's fingerprint, then the lists; false (last error recorded) on a failed read.
    bool readLists();
    void reload();
    void moveSelected(int tab, QListWidget* from, QListWidget* to);

    QTabWidget* m_tabs;
    std::vector<QListWidget*> m_chosen;
    std::vector<QListWidget*> m_other;
    std::vector<QBoxLayout*> m_buttons;
    GuardedSet m_set;
};
