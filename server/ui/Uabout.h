#pragma once
#include <QDialog>

// The about box: the product line and a button that closes it.
class TFabout : public QDialog {
    Q_OBJECT
public:
    explicit TFabout(QWidget* parent = nullptr);
};
