#pragma once

#include "ListEditor.h"

#include <QHash>
#include <QString>
#include <array>

class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The business types of an operator, in the order of their digits 1 to 5 in code1.
inline constexpr int BusinessTypeCount = 5;
using BusinessTypes = std::array<bool, BusinessTypeCount>;

// code1: the digits of the ticked business types, then "6" for a system user; " " when empty.
QString businessTypeCode(const BusinessTypes& types, bool systemUser);
// The captions of the ticked types joined by "," (采访,编目).
QString businessTypeNames(const BusinessTypes& types);

// The operator editor: the operator's fields, rights by subsystem tab, workstations and locations.
// The stored password is never read: an untouched password field keeps it, a typed one replaces it
// and the tick "清空口令" empties it. ROOT's rights, lists and flags are fixed; a system user is
// granted every module, workstation and location. Where the server enforces the rights, each save brings
// the operator's login role in step in the same transaction, and a password is never empty.
class frmUserEdit : public ListEditor {
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("用户管理");
    static constexpr int RightsTabCount = 7;
    // The columns of a rights grid.
    enum RightColumn { Ticked, ModuCode, ModuName, ModuRemark };

    frmUserEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent = nullptr);

    bool load() override;
    void accept() override;

    // Ticks or clears every right of the current tab.
    void tickCurrentTab(bool ticked);
    // Shows the business-type pop-up; the ticks take effect with its OK.
    void chooseBusinessTypes();

protected:
    bool check() override;
    bool store() override;
    void reportFailure() override;

private:
    QWidget* buildFields();
    QWidget* buildRights();
    QWidget* buildLists();
    bool loadRights();
    bool loadWorkstations();
    bool loadLocations();
    bool loadWorkGroups();
    bool loadGrants();
    // The operator's grants as stored now, in place of the ticks shown.
    void reloadGrants();
    QStringList grantReads() const;
    bool loadOwnColumns();
    void normaliseKeyFields();
    void applyLocks();
    void showBusinessTypes();
    bool grantsEverything() const;
    bool keepsOwnAccess();
    bool claimNumber();
    // A modify with the password field left alone keeps the stored password.
    bool keepsPassword() const;
    bool storeWorker();
    bool storeRights();
    bool storeWorkstations();
    bool storeLocations();
    QStringList chosenRights() const;
    QStringList chosenWorkstations() const;
    QStringList chosenLocations() const;
    QString workerNumber() const;

    QLineEdit* m_txtPassword;
    QLineEdit* m_txtConfirm;
    QCheckBox* m_chkClearPassword;
    QRadioButton* m_optMale;
    QRadioButton* m_optFemale;
    QComboBox* m_cboDept;
    QLineEdit* m_txtTypes;
    QPushButton* m_cmdTypes;
    QDialog* m_frmTypes;
    std::array<QCheckBox*, BusinessTypeCount> m_chkTypes{};
    QCheckBox* m_chkSystem;
    QComboBox* m_cboLevel;
    QTabWidget* m_sstRights;
    std::array<QTableWidget*, RightsTabCount> m_spdRights{};
    QList<QPushButton*> m_rightButtons;
    QListWidget* m_lstComputers;
    QList<QPushButton*> m_computerButtons;
    QTreeWidget* m_tvLocations;
    QList<QPushButton*> m_locationButtons;
    QStringList m_allLocations;
    QHash<QString, QTreeWidgetItem*> m_locationNodes;
    QStringList m_grantedLocations;
    QStringList m_grantedWorkstations;
    bool m_numberTaken = false;
    // A modify rewrites the operator's rights, workstations and locations whole.
    GuardedSet m_grants;
};
