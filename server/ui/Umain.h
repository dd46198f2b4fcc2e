#pragma once
#include "startup/startup.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;
class QTableWidget;

// The server's settings window: the database connection settings, the
// host's address and the account sets. It lives in the notification area:
// minimizing hides it behind the tray icon, a double click on the icon
// brings it back; a desktop without a notification area shows the window
// and minimizes it as any other. Closing it or "退出系统" ends the program.
class TFmain : public QMainWindow {
    Q_OBJECT
public:
    TFmain(ServerStartup& startup, const StartupReport& report, QWidget* parent = nullptr);
    ~TFmain() override;

    // Hides the window behind the tray icon.
    void SendToTray();
    // The state after start: behind the tray icon where the desktop has a
    // notification area; without one the window itself shows, as nothing
    // else could bring it up.
    void ShowAtStart();

    // Refills StringGrid1 from the local table.
    void RefreshGrid();

    // How many clients are connected now (none when not set).
    void SetClientCount(std::function<int()> count) { m_clientCount = std::move(count); }
    // Asks before the server stops while clients are connected, naming how
    // many, after question (which may be empty: then nothing is asked of a
    // server without clients). True when the stop goes ahead.
    bool AskToStop(const QString& question);
    // Logs the stop and its reason, and ends the program.
    void Stop(const QString& why);
    // The machine's network addresses, one a line (the loopback only when it has no other).
    static QString LocalAddresses();
    // Rereads the last lines of the server's log into LogView.
    void RefreshLog();

    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* EditPort = nullptr;
    QLabel* Label5 = nullptr;
    QPlainTextEdit* LogView = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QPushButton* SpeedButton5 = nullptr;
    QAction* N150 = nullptr;
    QAction* N151 = nullptr;
    QAction* N2 = nullptr;

public slots:
    void SpeedButton1Click();   // 创建帐套
    void SpeedButton3Click();   // 启用设置
    void SpeedButton4Click();   // 删除帐套
    void SpeedButton5Click();   // 启用帐套
    void N151Click();           // 关于...
    void N2Click();             // 退出系统

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FillGrid(const QList<AccountSets::Row>& rows);
    // The set of the selected grid row; false when the row is empty.
    bool SelectedSet(QString* name, QString* db, QString* param) const;
    void ShowFromTray();

    // The port row, the note on the fields nothing reads, and the log's view.
    void AddPortAndNote(class QGridLayout* form, QWidget* parent, int row, quint16 port);
    QWidget* MakeLogGroup(QWidget* parent);
    // The name typed into 创建帐套 refused or taken.
    bool CreateSet(const QString& name, const QString& db);

    ServerStartup& m_startup;
    QSystemTrayIcon* m_tray = nullptr;
    std::function<int()> m_clientCount;
    bool m_stopping = false;
};

// The caption of the window and the tooltip of its tray icon.
inline const QString kServerTitle = QStringLiteral("Brivant眼镜行业版服务器");
inline const QString kTrayTip = QStringLiteral("Brivant眼镜行业版服务器（双击打开）");
