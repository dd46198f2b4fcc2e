#pragma once
#include "shell/clientdataset.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;

// "权限定义": every right of rightinfo as a check box on six pages, ticked
// when the user holds it; the two rights with a value carry a box for it.
// Saved in one call of userright.
class TFqxdefine : public QDialog {
public:
    explicit TFqxdefine(QWidget* parent = nullptr);

    qint64 RightsUserId = 0; // set by the opener

    QTabWidget* PageControl1;
    QList<QWidget*> ScrollBoxes; // ScrollBox1 … ScrollBox6, one per page
    QPushButton* SpeedButton12; // 确定(&O)
    QPushButton* SpeedButton1;  // 取消(&C)
    QPushButton* SpeedButton2;  // 全选(&A)
    QPushButton* SpeedButton3;  // 全清(&E)
    ClientDataSet ClientDataSet1;
    ClientDataSet ClientDataSet2;

    // The check boxes and value boxes in creation order.
    QList<QWidget*> RightControls;
    QCheckBox* RightBox(const QString& name) const;
    QLineEdit* DiscountBox = nullptr;
    QLineEdit* RoundingBox = nullptr;

    void BuildRightCheckBoxes();
    void TickPage(bool on);
    // Checks the values and saves; the window closes on "true".
    void SpeedButton12Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_built = false;
};
