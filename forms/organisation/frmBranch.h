#pragma once

#include "OrgTreeWindow.h"

// Branches and the locations of each; branches are created at once and renamed in place.
class frmBranch : public OrgTreeWindow {
    Q_OBJECT
public:
    explicit frmBranch(QWidget* parent = nullptr);
};
