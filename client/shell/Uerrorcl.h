#pragma once
#include "maintenancewindow.h"

// "误差处理": clears the floating-point residues of the stored amounts
// (server method errorcl) after a confirmation.
class TFerrorcl : public MaintenanceWindow {
public:
    explicit TFerrorcl(QWidget* parent = nullptr);
};
