#pragma once
#include "exportwindow.h"

class QDateEdit;
class QGroupBox;
class QLineEdit;

// "导出总部的数据": the head office chooses what its branches get and writes
// it into an archive (server method dcalldata).
class TFdcalldata : public ExportWindow {
public:
    explicit TFdcalldata(QWidget* parent = nullptr);

    QGroupBox* GroupBox2; // basic information
    QGroupBox* GroupBox1; // documents
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QDateEdit* DateTimePicker3;
    QDateEdit* DateTimePicker4;

    void FormShow() override;
    // The selection text sent to dcalldata.
    QString ChoicesText() const;

protected:
    void Run() override;
};
