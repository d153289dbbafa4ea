#pragma once

#include "OrgTreeWindow.h"
#include "PrintService.h"

#include <array>
#include <optional>

// Virtual branches and the editing of locations: the tree is the virtual-branch tree, the panel
// edits the selected location or a new one in the selected virtual branch.
class frmLocation : public OrgTreeWindow {
    Q_OBJECT
public:
    explicit frmLocation(QWidget* parent = nullptr);

    bool isEditing() const { return panel()->isEditing(); }
    // The printed list of locations, with groupings and lists by name.
    PrintJob printJob() const;
    // Writes the picker's result (codes) into a list field, as an OK in frmLocationInput does.
    void takeListChoice(int field, const QStringList& codes);

protected:
    void nodeSelected(const QString& key) override;
    void locationCommand(const QString& key) override;
    void discardChanges() override;

private:
    void beginNew(const QString& groupCode);
    void beginModify();
    void enterEditing(bool newLocation);
    void leaveEditing();
    void onEdited(int field);
    void openPicker(int field);
    bool fieldsChanged() const;
    void save();
    void cancel();
    void removeLocation();
    // Whether a location holds the code or the name; nothing when the query failed (reported).
    std::optional<bool> duplicateExists(const QString& code, const QString& name);
    QString mainCampusName();
    QString saveArguments(const QString& code, const QString& campusName) const;
    // A list field's codes joined by ",", the new location's own entry as its code.
    QString listArgument(int field, const QString& code) const;
    // A name holding the lists' separator would split in two wherever a list is read as names.
    bool nameIsAcceptable();
    void showChangedListsNotice();

    std::array<QString, LocationPanel::FieldCount> m_stored;
    bool m_newLocation = false;
    QString m_group;        // the virtual branch of a new location
    QString m_shownCode;    // the location the panel shows
    QString m_changedLists; // labels of its lists that named removed locations
};
