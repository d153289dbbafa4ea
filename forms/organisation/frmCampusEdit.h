#pragma once

#include "ModalEditor.h"

class QComboBox;
class QLineEdit;

// The campus dialog of the campus window: code, name, remark and the campus's two pick-up
// locations, chosen among its own locations or "<不使用>".
class frmCampusEdit : public ModalEditor {
    Q_OBJECT
public:
    frmCampusEdit(ModalEditor::Mode mode, const QString& campusCode, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* remarkField() const { return m_remark; }
    QComboBox* takeList() const { return m_take; }
    QComboBox* entrustedTakeList() const { return m_entrustedTake; }
    // False when the stored campus could not be read.
    bool loaded() const { return m_loaded; }

    // Checks and stores the campus in one transaction; false leaves the dialog as it is.
    bool save();

private:
    bool load();
    void fillLocationLists(const QString& campusCode);
    bool insertCampus(const QString& name, bool& duplicate);
    bool updateCampus(const QString& name);
    QString chosenLocation(const QComboBox* list) const;

    QLineEdit* m_code;
    QLineEdit* m_name;
    QLineEdit* m_remark;
    QComboBox* m_take;
    QComboBox* m_entrustedTake;
    bool m_loaded = true;
};
