#pragma once
#include "exportwindow.h"

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

// "导出数据到总部": a branch sends its customers, records and documents to
// the head office in an archive (server method fdtozb), named by the store
// it chose as itself.
class TFfdtozb : public ExportWindow {
public:
    explicit TFfdtozb(QWidget* parent = nullptr);

    QGroupBox* GroupBox1; // basic information
    QGroupBox* GroupBox2; // documents
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QDateEdit* DateTimePicker3;
    QDateEdit* DateTimePicker4;
    QLineEdit* Edit3;          // the branch's name
    QPushButton* SpeedButton6; // chooses the branch

    void FormShow() override;
    void SpeedButton6Click();
    // The selection text sent to fdtozb.
    QString ChoicesText() const;

protected:
    void Run() override;
};
