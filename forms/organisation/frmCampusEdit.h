#pragma once

#include "ListEditor.h"

// The campus dialog of the campus window: code, name, remark and the campus's two pick-up
// locations, chosen among its own locations or "<不使用>". A new campus is stored under the free code
// the window proposes; a changed name is copied into the campus's locations.
class frmCampusEdit : public ListEditor {
    Q_OBJECT
public:
    // campusCode: the proposed code of a new campus, or the code of the campus to modify.
    frmCampusEdit(ModalEditor::Mode mode, const QString& campusCode, QWidget* parent = nullptr);

    bool load() override;

protected:
    bool store() override;
    void reportFailure() override;

private:
    bool insertCampus();
    bool updateCampus();

    bool m_duplicate = false;
};
