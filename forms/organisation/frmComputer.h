#pragma once

#include "ListWindow.h"

// The workstations: the staff computers known by name, with their address and location. The
// location decides, through its lending, return and fine lists, what operators may do there.
class frmComputer : public ListWindow {
    Q_OBJECT
public:
    // The list's columns.
    enum Column { Name, Address, LocationName };

    explicit frmComputer(QWidget* parent = nullptr);
};
