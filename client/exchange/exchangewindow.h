#pragma once
// The frame of the four exchange windows: the dial-up panel with its status
// line, the bottom row with the window's action and "退出(&Q)", and the steps
// every exchange runs the same way (the unaudited-documents refusal, a
// server call under the waiting hint, packing and unpacking an exchange
// folder under the progress hint).
#include "dialup.h"
#include "shell/prompts.h"

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

inline const QString kExchangeFailedText = QStringLiteral("操作失败。");

class ExchangeWindow : public QDialog {
public:
    ExchangeWindow(QWidget* parent, const QString& formName, const QString& caption, const QString& actionCaption,
                   const QString& firstStatus, const QString& connectedStatus);

    // The dial-up panel.
    QLabel* Label1;         // "已有的连接："
    QComboBox* ComboBox1;   // phone-book entries
    QPushButton* SpeedButton1; // 新建连接(&N)
    QPushButton* SpeedButton2; // 编辑连接(&E)
    QPushButton* SpeedButton7; // 删除连接(&S)
    QPushButton* SpeedButton3; // 拨号连接(&D)
    QLabel* Label2;         // status line
    QPushButton* SpeedButton4; // the window's action
    QPushButton* SpeedButton5; // 退出(&Q)
    TDialUp DialUp1;

    void ComboBox1DropDown();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton7Click();
    void SpeedButton3Click();

protected:
    // Where a window puts its own controls, above the panel.
    QVBoxLayout* Body() const { return m_body; }
    // The window's action (SpeedButton4).
    virtual void Run() = 0;
    // Fixes the window at its size once its controls are in.
    void FixSize(int width, int height);

    // Refuses an export while unaudited documents exist; true when it did.
    bool RefuseUnaudited();
    // A server method called under the waiting hint, the window disabled.
    QString CallWaiting(const QString& caption, const QString& mode, const QString& method, const QStringList& args = {});
    // Packs the folder's files into archive under the progress hint, the
    // window disabled and the local databases closed; afterPack runs on
    // success while the hint still shows, and its text becomes the hint's
    // closing words. False when the archive failed (its box was shown).
    bool PackFolder(const QString& folder, const QString& archive, const QString& caption, const std::function<QString()>& afterPack);
    // Unpacks archive into folder the same way; false when it failed.
    bool UnpackInto(const QString& archive, const QString& folder);

    void keyPressEvent(QKeyEvent* event) override;

private:
    // The selected phone-book entry into DialUp1.Entry; false (with the
    // refusal) when none is selected.
    bool TakeSelectedEntry();

    QString m_connectedStatus;
    QVBoxLayout* m_body;
};
