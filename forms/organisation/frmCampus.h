#pragma once

#include "ModalEditor.h"
#include "OrgTreeWindow.h"

class QLineEdit;

// Campuses and the locations of each: campuses are edited in frmCampusEdit; a move into a campus
// also copies the campus name into the location.
class frmCampus : public OrgTreeWindow {
    Q_OBJECT
public:
    explicit frmCampus(QWidget* parent = nullptr);

    // Shows the campus dialog for a new or a stored campus; the window reloads after an OK.
    void editCampus(ModalEditor::Mode mode, const QString& code);
    // The campus page's fields in the order shown: code, name, remark and the two pick-up locations.
    const std::array<QLineEdit*, 5>& campusFields() const { return m_campusFields; }

protected:
    void newLevel() override;
    void modifyLevel(const QString& code) override;
    QString moveAssignment(const OrgLevel& target) const override;
    void nodeSelected(const QString& key) override;

private:
    QWidget* m_campusPage;
    std::array<QLineEdit*, 5> m_campusFields{};
};
