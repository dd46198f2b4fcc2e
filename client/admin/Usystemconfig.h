#pragma once
#include "shell/clientdataset.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimeEdit;

// "系统配置": the business configuration of the account set on eight pages,
// loaded from systemset and saved in one call of xtpz. Its controls carry
// the names of ConfigControlMap's keys ("Edit1", "CheckBox1", "SpinEdit1" …).
class TFsystemconfig : public QDialog {
public:
    explicit TFsystemconfig(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QTableWidget* StringGrid1; // the discount ladder: 3 columns, 30 rows
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QPushButton* SpeedButton1; // 确定(&O)
    QPushButton* SpeedButton2; // 取消(&C)
    ClientDataSet ClientDataSet1;

    // A control by its name, without regard to case.
    QWidget* Control(const QString& name) const;
    template <class T> T* Find(const QString& name) const { return dynamic_cast<T*>(Control(name)); }

    void FormShow();
    // Checks the four number boxes and the discount ladder and composes the
    // text sent to xtpz; false (after the message) when a box does not hold
    // a number or a ladder row lacks a cell or holds one that is no number
    // (the ladder page shown and that cell current).
    bool ComposeText(QString* text);
    // Checks, saves and closes on success.
    void SpeedButton1Click();
    // The SMS text picker for a text box ("Memo1" …).
    void ChooseSmsText(const QString& memo);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildPages();
    void LoadGroup(const QString& group);
    QHash<QString, QWidget*> m_controls; // lower-case name -> control
    QHash<QString, int> m_loadedCounters; // counters as loaded, by key
};
