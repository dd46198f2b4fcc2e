/*
 * Builds the settings window and carries out its buttons. The constructor lays out the connection
 * fields, the host's addresses, the account-set grid with its three buttons and the log group,
 * fills the grid from the startup report and fixes the window's size. The settings button,
 * activating a set and closing the window ask through AskToStop and may end in Stop; creating,
 * activating and deleting go through AccountSets, and activating and deleting then reread the
 * grid. A tray icon exists only where the desktop has a notification area.
 */
#include "Umain.h"

#include "Uabout.h"
#include "Udialog.h"
#include "messagebox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kConfirm = QStringLiteral("确认");

// At least 16 data rows show; FillGrid adds rows past that, so one empty row always follows the
// last set.
constexpr int kGridRows = 17; // the header row included

} // namespace

TFmain::TFmain(ServerStartup& startup, const StartupReport& report, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_startup(startup)
{
    setWindowTitle(kServerTitle);
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));

    // Menu
    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H) "));
    N150 = help->addAction(QStringLiteral("帮助..."));
    N150->setShortcut(QKeySequence(Qt::Key_F1));
    N150->setEnabled(false); // no help file ships with the program
    N151 = help->addAction(QStringLiteral("关于..."));
    N151->setShortcut(QKeySequence(Qt::Key_F2));
    help->addSeparator();
    N2 = help->addAction(QStringLiteral("退出系统"));
    connect(N151, &QAction::triggered, this, &TFmain::N151Click);
    connect(N2, &QAction::triggered, this, &TFmain::N2Click);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);

    // 数据库连接设置
    auto* connection = new QGroupBox(QStringLiteral("数据库连接设置"), central);
    auto* form = new QGridLayout(connection);
    Edit1 = new QLineEdit(report.settings.serverAddress, connection);
    Edit2 = new QLineEdit(report.settings.adminName, connection);
    Edit3 = new QLineEdit(report.settings.adminPassword, connection);
    Edit3->setEchoMode(QLineEdit::Password);
    Edit3->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    form->addWidget(new QLabel(QStringLiteral("数据库服务器的IP地址"), connection), 0, 0);
    form->addWidget(Edit1, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("系统管理员名称"), connection), 1, 0);
    form->addWidget(Edit2, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("系统管理员密码"), connection), 2, 0);
    form->addWidget(Edit3, 2, 1);
    // The port in the report wins over the saved one; a report port of 0 falls back to the
    // settings.
    AddPortAndNote(form, connection, 3, report.port ? report.port : quint16(report.settings.port));
    SpeedButton3 = new QPushButton(QStringLiteral("启用设置(&B)"), connection);
    form->addWidget(SpeedButton3, 5, 1, Qt::AlignRight);
    connect(SpeedButton3, &QPushButton::clicked, this, &TFmain::SpeedButton3Click);

    // 本机的IP地址
    auto* host = new QGroupBox(QStringLiteral("本机的IP地址"), central);
    auto* hostLayout = new QHBoxLayout(host);
    Label5 = new QLabel(LocalAddresses(), host);
    Label5->setTextInteractionFlags(Qt::TextSelectableByMouse);
    hostLayout->addWidget(Label5);

    auto* top = new QHBoxLayout;
    top->addWidget(connection, 3);
    top->addWidget(host, 1, Qt::AlignTop);
    column->addLayout(top);

    // 帐套设置
    auto* sets = new QGroupBox(QStringLiteral("帐套设置"), central);
    auto* setsLayout = new QVBoxLayout(sets);
    // kGridRows counts the header, so the table gets one row fewer.
    StringGrid1 = new QTableWidget(kGridRows - 1, 4, sets);
    StringGrid1->setHorizontalHeaderLabels({ QStringLiteral("行号"), QStringLiteral("帐套名称"),
        QStringLiteral("数据库名称"), QStringLiteral("是否启用") });
    const int widths[] = { 37, 170, 170, 57 };
    for (int c = 0; c < 4; ++c)
        StringGrid1->setColumnWidth(c, widths[c]);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The minimum width is the four column widths (37 + 170 + 170 + 57 = 434 pixels) plus the
    // vertical scroll bar's width and 4 pixels.
    StringGrid1->setMinimumSize(37 + 170 + 170 + 57 + StringGrid1->verticalScrollBar()->sizeHint().width() + 4, 260);
    setsLayout->addWidget(StringGrid1);
    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("创建帐套(&I)"), sets);
    SpeedButton4 = new QPushButton(QStringLiteral("删除帐套(&D)"), sets);
    SpeedButton5 = new QPushButton(QStringLiteral("启用帐套(&Q)"), sets);
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton4);
    buttons->addWidget(SpeedButton5);
    setsLayout->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFmain::SpeedButton1Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TFmain::SpeedButton4Click);
    connect(SpeedButton5, &QPushButton::clicked, this, &TFmain::SpeedButton5Click);
    column->addWidget(sets);
    column->addWidget(MakeLogGroup(central));

    setCentralWidget(central);
    // The grid first shows the sets the startup report holds, without reading them again.
    FillGrid(report.accountSets);

    // A fixed window, centred on the screen.
    adjustSize();
    setFixedSize(sizeHint());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(windowIcon(), this);
        m_tray->setToolTip(kTrayTip);
        // Only a double click brings the window back; any other activation does nothing.
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                ShowFromTray();
        });
    }
}

TFmain::~TFmain() = default;

void TFmain::SendToTray()
{
    hide();
    if (m_tray)
        m_tray->show();
}

void TFmain::ShowAtStart()
{
    if (m_tray)
        SendToTray();
    else
        ShowFromTray();
}

void TFmain::ShowFromTray()
{
    // The icon is hidden while the window shows, so at most one of the two is visible.
    if (m_tray)
        m_tray->hide();
    showNormal();
    raise();
    activateWindow();
}

void TFmain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The hide is posted through a zero timer, so it runs after this state-change handling has
    // returned.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray) {
        // Minimizing sends the window to the tray.
        QTimer::singleShot(0, this, &TFmain::SendToTray);
    }
}

void TFmain::closeEvent(QCloseEvent* event)
{
    // With m_stopping set, nothing is asked and Stop is not called a second time; with an empty
    // question, AskToStop asks only when clients are connected.
    if (!m_stopping && !AskToStop(QString())) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_tray)
        m_tray->hide();
    if (!m_stopping)
        Stop(QStringLiteral("退出系统"));
}

void TFmain::FillGrid(const QList<AccountSets::Row>& rows)
{
    // clearContents keeps the row count and the header labels; setRowCount then grows or shrinks
    // the table.
    StringGrid1->clearContents();
    // There is always one empty row below the last set.
    StringGrid1->setRowCount(qMax<int>(kGridRows - 1, int(rows.size()) + 1));
    for (int i = 0; i < rows.size(); ++i) {
        const AccountSets::Row& r = rows.at(i);
        // Column 0 is the 1-based row number; columns 1 to 3 hold the set's name, its database and
        // its mark.
        const QString cells[] = { QString::number(i + 1), r.name, r.db, r.param };
        for (int c = 0; c < 4; ++c)
            StringGrid1->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
}

void TFmain::RefreshGrid()
{
    FillGrid(AccountSets::Load(m_startup.Data()));
}

bool TFmain::SelectedSet(QString* name, QString* db, QString* param) const
{
    // A current row that is not selected is no choice, and neither is an empty row, recognised by
    // its empty row-number cell.
    const int row = StringGrid1->currentRow();
    if (row < 0 || !StringGrid1->selectionModel()->isRowSelected(row, QModelIndex()))
        return false;
    auto cell = [&](int c) {
        const QTableWidgetItem* item = StringGrid1->item(row, c);
        return item ? item->text() : QString();
    };
    if (cell(0).isEmpty())
        return false;
    *name = cell(1);
    *db = cell(2);
    *param = cell(3);
    return true;
}

void TFmain::SpeedButton3Click()
{
    bool portOk = false;
    // Spaces around the port are dropped; anything but a whole number from 1 to 65535 is refused
    // before anything is asked.
    const int port = EditPort->text().trimmed().toInt(&portOk);
    if (!portOk || port < 1 || port > 65535) {
        ShowMessage(this, QStringLiteral("端口应为 1 到 65535 之间的整数。"), QStringLiteral("提示"));
        EditPort->setFocus();
        return;
    }
    if (!AskToStop(QStringLiteral("是否真的启用当前的数据库连接设置？。")))
        return;
    // The saved settings are read first, so fields not on this window keep their values; only the
    // address, name, password and port change.
    ConnectionSettings s = m_startup.Data().ReadConnectionSettings();
    s.serverAddress = Edit1->text();
    s.adminName = Edit2->text();
    s.adminPassword = Edit3->text();
    s.port = port;
    QString why;
    if (!m_startup.Data().SaveConnectionSettings(s, &why)) {
        ShowMessage(this, QStringLiteral("发生") + why + QStringLiteral("错误"), QStringLiteral("提示"));
        return;
    }
    ShowMessage(this, QStringLiteral("数据库连接设置已启用，系统将自动关闭，请重新运行系统即可。"), kConfirm);
    // The message asks the user to run the program again; Stop then ends it.
    Stop(QStringLiteral("启用设置"));
}

void TFmain::SpeedButton1Click()
{
    // A refused name opens the dialog again with what was typed.
    QStringList typed;
    // Each round makes a fresh dialog; the loop ends when the dialog is cancelled or CreateSet
    // returns true, and on false it opens again holding both entries.
    for (;;) {
        TFdialog dialog(this);
        dialog.DialogMode = QStringLiteral("创建帐套");
        dialog.Inputs = typed;
        dialog.exec();
        // Results holds two entries only after OkClick accepted; cancelling or closing leaves it
        // empty.
        if (dialog.Results.size() != 2)
            return;
        if (CreateSet(dialog.Results.at(0), dialog.Results.at(1)))
            return;
        typed = dialog.Results;
    }
}

void TFmain::SpeedButton5Click()
{
    QString name, db, param;
    // Nothing happens when no set is selected or the selected one already carries kActiveMark.
    if (!SelectedSet(&name, &db, &param) || param == AccountSets::kActiveMark)
        return;
    if (!AskToStop(QStringLiteral("是否真的启用当前选中的帐套？。")))
        return;
    const AccountSets::Outcome o = AccountSets::Activate(m_startup.Data(), name);
    // The grid is reread whatever the outcome, before any message shows.
    RefreshGrid();
    if (!o.message.isEmpty())
        ShowMessage(this, o.message, o.caption);
    // The server stops only when the outcome asks for it, and the set's name goes into the reason.
    if (o.quit)
        Stop(QStringLiteral("启用帐套“") + name + QStringLiteral("”"));
}

void TFmain::SpeedButton4Click()
{
    QString name, db, param;
    if (!SelectedSet(&name, &db, &param))
        return;
    if (param == AccountSets::kActiveMark) {
        ShowMessage(this, QStringLiteral("当前启用的帐套不能被删除。"), kConfirm);
        return;
    }
    // Deleting needs two yes answers in a row; either no ends it.
    if (!AskYesNo(this, QStringLiteral("删除帐套后，帐套里的数据也将被删除，是否真的删除当前选中的帐套？"), kConfirm))
        return;
    if (!AskYesNo(this, QStringLiteral("请再次确认，是否真的删除当前选中的帐套？"), kConfirm))
        return;
    const AccountSets::Outcome o = AccountSets::Delete(m_startup.Data(), name);
    RefreshGrid();
    if (!o.message.isEmpty())
        ShowMessage(this, o.message, o.caption);
}

void TFmain::N151Click()
{
    TFabout about(this);
    about.exec();
}

void TFmain::N2Click()
{
    // close() runs closeEvent, so leaving through the menu asks the same question as closing the
    // window.
    close();
}
