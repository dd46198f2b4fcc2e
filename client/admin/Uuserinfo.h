#pragma once
#include "shell/clientdataset.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

// "用户信息": the users of the account set, laid out from the metadata rows
// of "用户信息录入": add from the employees, delete, name and password,
// scopes, rights and copying rights from another user.
class TFuserinfo : public QDialog {
public:
    explicit TFuserinfo(QWidget* parent = nullptr);

    QTableWidget* StringGrid1; // column 0 hidden (id), column 1 the row number
    QPushButton* SpeedButton1; // 添加(&I)
    QPushButton* SpeedButton3; // 删除(&D)
    QPushButton* SpeedButton5; // 密码(&M)
    QPushButton* SpeedButton7; // 权限(&Q)
    QPushButton* SpeedButton2; // 权限范围(&F)
    QPushButton* SpeedButton4; // 复制权限
    QPushButton* SpeedButton6; // 退出(&C)
    ClientDataSet ClientDataSet1;

    void FormShow();
    void AddUser();
    void DeleteUser();
    void EditPassword();
    void EditRights();
    void EditScopes();
    void CopyRights();
    // The column widths back into the metadata rows.
    void SaveWidths();
    // The id of the current row ("" when none).
    QString CurrentId() const;

private:
    // writeuserinfo; the list is rebuilt on "true", any other reply shown.
    void WriteUser(const QString& dotype, const QString& pstring);
    // The user's row into ClientDataSet1; false when it is gone.
    bool LoadUser(const QString& id);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
};

// A float as the list shows it: cut, not rounded, to two decimals.
QString UserListNumber(const QString& text);
