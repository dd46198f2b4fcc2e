#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QFrame;
class QPushButton;

// A small window that runs one long maintenance call on the server: a
// panel of explanatory lines, a button that asks its questions and makes the
// call, and "退出(&C)". During the call the cursor is the hourglass and the
// window is disabled. The reply "true" shows the done message and closes the
// window; any other reply leaves it open without a box (unless the window
// takes a text reply as the server's account of what was done).
class MaintenanceWindow : public QDialog {
public:
    struct Texts {
        QString caption;
        QStringList lines;
        QString runCaption;  // "清理(&E)"
        QStringList questions; // all must be answered Yes
        QString method;      // the server method
        QString done;        // shown on "true"
        // A reply other than "true" and "false" is the server's own account
        // of what was done: shown instead of done, and the window closes.
        bool replyTellsDone = false;
    };
    MaintenanceWindow(const Texts& texts, QWidget* parent = nullptr);

    // Asks, calls and reports, as the run button does.
    void Run();

    QFrame* Panel1 = nullptr;
    QPushButton* RunButton = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Texts m_texts;
};
