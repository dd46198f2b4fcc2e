#pragma once
#include "shell/clientdataset.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "月结存": closes the open accounting month under the name the user gives
// (server method yjc), after the client's checks of the period.
class TFyjc : public QDialog {
public:
    explicit TFyjc(QWidget* parent = nullptr);

    QLineEdit* Edit1;     // the month's name
    QLabel* Label5;       // first day of the open month
    QLabel* Label7;       // the business date, its last day
    QPushButton* SpeedButton1; // 月结存(&Y)
    QPushButton* SpeedButton2; // 退出(&C)
    ClientDataSet ClientDataSet1;

    void FormShow();
    // Checks, asks and closes the month; the window closes on success.
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
