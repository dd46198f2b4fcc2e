#pragma once
#include "maintenancewindow.h"

// "零售客户清理": removes the retail customers that owe nothing and are
// owed nothing (server method khclear), after two confirmations.
class TFkhclear : public MaintenanceWindow {
public:
    explicit TFkhclear(QWidget* parent = nullptr);
};
