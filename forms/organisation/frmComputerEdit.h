#pragma once

#include "ListEditor.h"

// The edit dialog of a workstation: its name, address and location. The name is the key: it is
// kept trimmed and in upper case as it is typed, and it cannot change once stored (a changed
// name would store a second workstation beside the first). A new workstation is granted to every
// system operator; a name already stored, in any case, is refused with "EXT101" and nothing written.
// A modify stores the row under its stored name, whatever case that has, and is refused when another
// workstation deleted the row meanwhile.
class frmComputerEdit : public ListEditor {
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("计算机管理");

    // key: the name of the workstation to modify.
    frmComputerEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent = nullptr);

protected:
    bool store() override;
    void reportFailure() override;

private:
    // The key a save stores: the stored name when modifying, else the name as typed.
    QString savedName() const;
    void normaliseName();
    // Whether a stored workstation has the name, in any case; sets m_nameTaken.
    bool checkNameFree(const QString& name);
    bool grantToSystemOperators(const QString& name);

    bool m_nameTaken = false;
};
