#pragma once
#include "backupfile.h"
#include "navigation.h"

#include <QHash>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QAction;
class QMenu;
class QStackedWidget;
class QWidget;

// The program's title and the main window's caption.
inline const QString kProgramTitle = QStringLiteral("Brivant眼镜行业版");
inline const QString kMainCaption = QStringLiteral("《Brivant》眼镜行业") + QStringLiteral("V6.2-20120828");

// The client's main window and the login state every other window reads.
class TFmain : public QMainWindow {
public:
    explicit TFmain(QWidget* parent = nullptr);
    ~TFmain() override;

    // ---- login state (all empty until set)
    QString OperatorName;   // the logged-in user; "超级用户" is the super user
    QString BusinessDate;   // yyyy-MM-dd, chosen at login
    QString AccountSetName; // display name of the account set
    QString AccountSetDb;   // database name of the account set
    QString DatabaseKind;   // "interbase"
    QString SmsSignature;
    QString LongSmsEnabled; // "true" or "false"
    QString NewsRight;      // "true" or "false"

    bool FirstActivation = true;

    // The start-up: folders, local database, server address and connection.
    // Runs once, after the window is first shown; an error ends it through
    // the error handler.
    void FormShow();

    // The first activation after the login: the data-file check, the
    // options, the operator's news right and the news poll.
    void FormActivate();

    // Three panels of a third each: business date, operator, account set.
    void RebuildStatusBar();
    QStringList StatusTexts() const;
    // The caption with the account set's unit name ("单位全名") before it,
    // read from the set in use; the plain caption when the set names none.
    void ShowUnitCaption();

    // ---- login (the start-up and the system menu)
    // The login at start-up: the account set first when the local login
    // setting asks for it, else user and date; then setparam.
    void Login();
    void N153Click(); // 重新登录
    void N212Click(); // 更换帐套
    void N216Click(); // 修改密码
    void N197Click(); // 用负库存商品生成进货订单
    // The maintenance commands (Umain_commands.cpp).
    void N141Click(); // 工资录入
    void N171Click(); // 客户清理
    void N243Click(); // 误差处理
    void SpeedButton14Click(); // 刷卡【Alt+S】
    void N234Click(); // 反月结
    void N236Click(); // 删除考勤记录
    void N261Click(); // 储值卡充值
    void N262Click(); // 储值卡消费

    // ---- rights
    // Whether the operator holds the right; message: show the refusal.
    bool CheckRight(const QString& right, bool message);
    // The operator's sales scope lets a retail or wholesale window open;
    // a refusal shows its box.
    bool SalesScopeAllows(NavScope scope);

    // ---- navigation
    // Runs a control as a click does: its right checks, first steps and
    // window (or the menu item it forwards to).
    void RunEntry(const NavEntry& entry);
    void RunControl(const QString& control);
    // The key handler: Esc closes, Alt+letter runs its control. True when
    // the key was acted on.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Highlights the group panel of the page and shows the page.
    void SwitchPage(const QString& page);
    QString CurrentPage() const;
    QString HighlightedGroup() const;
    // Enables every control whose window can be opened now.
    void RefreshNavigation();

    // The menu item of that caption (main menu or goods popup) can run now.
    bool MenuCaptionAvailable(const QString& caption) const;
    // Runs the menu item of that caption as its click does; false when
    // there is none or it is disabled.
    bool RunMenuCaption(const QString& caption);

    // ---- start-up reminders
    // The reminder reports and flow pages the business settings ask for.
    void StartupReminders();
    void N184Click(); // 过生日的客户
    void N183Click(); // 需复查的客户
    void N204Click(); // 需提醒的批发客户
    void N157Click(); // 需提醒的供货商
    void N273Click(); // 事务记录查询

    // ---- backups
    // The exit question and the backups; false when the window stays open.
    bool FormClose();
    void N134Click(); // 数据备份
    void N232Click(); // 备份配置文件
    // The archive component of every backup and restore; its events show
    // the error box and move the progress window.
    TBackupFile BackupFile1;

    QAction* MenuItem(const QString& control) const;
    QAction* MenuItemByCaption(const QString& caption) const;
    QAbstractButton* Button(const QString& control) const;
    QMenu* PopupMenu1 = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QWidget* Panel1 = nullptr; // first button bar
    QWidget* Panel2 = nullptr; // second button bar
    QWidget* Panel3 = nullptr; // group bar
    QWidget* Panel4 = nullptr; // content panel

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildNavigation();
    void BuildMenus();
    QWidget* BuildButtonBar(NavPlace place, int height);
    QWidget* BuildGroupBar();
    QWidget* BuildContent();
    QWidget* BuildPage(const QString& page);
    QAbstractButton* MakeButton(const NavEntry& entry, QWidget* parent);
    void ShowPopupAt(QAbstractButton* button);
    void StartHelp();
    void Connect(QAction* action, const QString& control);
    void Connect(QAbstractButton* button, const QString& control);
    // setparam with the operator and date; answers the reply's items.
    QStringList SetParam();

    bool m_shown = false;
    QList<QLabel*> m_statusPanels;
    QHash<QString, QAction*> m_items;
    QHash<QString, QAbstractButton*> m_buttons;
    QHash<QString, QWidget*> m_groupPanels; // by page
    QHash<QString, int> m_pages;
    QString m_highlighted;
};

// The main window of the running client.
extern TFmain* Fmain;
