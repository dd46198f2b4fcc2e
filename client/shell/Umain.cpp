#include "Umain.h"

#include "Udata.h"
#include "Udatapathset.h"
#include "Uerror.h"
#include "datadir.h"
#include "devices.h"
#include "localrepair.h"
#include "openers.h"
#include "screenfit.h"

#include <QCoreApplication>
#include <QDir>
#include <QStatusBar>
#include <QTimer>
#include <stdexcept>

TFmain* Fmain = nullptr;

TFmain::TFmain(QWidget* parent) : QMainWindow(parent)
{
    FirstActivation = true;
    setWindowTitle(kMainCaption);
    // Maximised on any screen; the geometry stands in where no window
    // manager honours the state (and draws no frame).
    setGeometry(AvailableArea(this));
    setWindowState(windowState() | Qt::WindowMaximized);
    // One error box for every use of the archive component.
    BackupFile1.OnError = [](TBackupFile::Failure failure, const QString& text) { ShowMessage(ArchiveErrorText(failure, text), kInfoCaption); };
    BuildNavigation();
    RebuildStatusBar();
    // The pole display stays open while the main window lives.
    Devices::OpenCustomerDisplay();
}

TFmain::~TFmain()
{
    Devices::CloseCustomerDisplay();
    if (Fmain == this)
        Fmain = nullptr;
}

void TFmain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // After the window is on screen, so the address dialog opens over it.
    // The first activation follows also when the start-up failed or logged
    // nobody in: it ends the program then, so the window is never left open
    // without an operator.
    QTimer::singleShot(0, this, [this] {
        Guarded([this] { FormShow(); });
        if (::data && FirstActivation && !ProgramEnding())
            Guarded([this] { FormActivate(); });
    });
}

void TFmain::FormShow()
{
    DatabaseKind = QStringLiteral("interbase");

    ServerAddress address; // the defaults

    // The exchange folders beside the data folder (both beside the
    // program folder in an installation).
    const QDir install(QDir(DataDir()).absoluteFilePath(QStringLiteral("..")));
    for (const QString& folder : { QStringLiteral("outtemp"), QStringLiteral("intemp") }) {
        if (!install.mkpath(folder))
            throw std::runtime_error(QStringLiteral("不能建立文件夹%1").arg(QDir::cleanPath(install.absoluteFilePath(folder))).toStdString());
    }

    // Without the data folder there is neither the local database nor an
    // address step; the first local read reports it.
    if (::data && QDir(DataDir()).exists()) {
        // A damaged settings file would lock the counter out: it is set
        // aside and made again, and the clerk is told how.
        const QString repaired = RepairLocalFileIfDamaged();
        if (!repaired.isEmpty())
            ShowMessage(repaired, kInfoCaption);
        QString error;
        if (!::data->OpenLocalDatabases(&error))
            throw LocalDbError(error);

        address = ReadServerAddress();
        TFdatapathset dialog(this);
        dialog.ServerIp = address.ip;
        dialog.ServerHost = address.host;
        dialog.ConnectKind = address.kind;
        dialog.exec();
        if (!dialog.AddressAccepted) {
            EndProgram();
            return;
        }
        address.ip = dialog.ServerIp;
        address.host = dialog.ServerHost;
        address.kind = dialog.ConnectKind;
        WriteServerAddress(address);
        if (ProgramEnding()) // the link test failed
            return;
    }

    WriteProgramFolder(QCoreApplication::applicationDirPath());
    setWindowTitle(kMainCaption);

    RefreshNavigation();
    if (!::data || !::data->SocketConnection1.isConnected())
        return; // nobody to log in with; the first activation ends the program
    Login();
    if (ProgramEnding())
        return;
    FormActivate();
}

void TFmain::RebuildStatusBar()
{
    QStatusBar* bar = statusBar();
    for (QLabel* panel : m_statusPanels) {
        bar->removeWidget(panel);
        delete panel;
    }
    m_statusPanels.clear();
    const QString texts[] = {
        QStringLiteral("       当前日期：") + BusinessDate,
        QStringLiteral("       操作员：") + OperatorName,
        QStringLiteral("       当前帐套：") + AccountSetName,
    };
    for (const QString& text : texts) {
        auto* panel = new QLabel(text, bar);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panel, 1); // equal stretch: a third of the width each
        m_statusPanels.append(panel);
    }
}

QStringList TFmain::StatusTexts() const
{
    QStringList texts;
    for (const QLabel* panel : m_statusPanels)
        texts.append(panel->text());
    return texts;
}
