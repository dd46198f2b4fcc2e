/*
 * Keeps the server address in the INI settings of organisation Zeqa and runs the server address
 * dialog. ReadServerAddress writes any missing value back as its ServerAddress default, while
 * WriteServerAddress and WriteProgramFolder store values as given. The dialog gets the last
 * address and kind in its fields, and each time it is shown it fills the edits unless the local
 * hide option is ticked. On OK it parses the ticked side's text with ParseServerAddress and
 * connects the data module's link through ConnectServer. Only after a made connection does it
 * write the fields back and store the hide option in the local settings before closing.
 */
#include "Udatapathset.h"

#include "Udata.h"
#include "Uerror.h"
#include "metadata.h"
#include "textfuncs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>
#include <memory>

namespace {

// These are the two values of ConnectKind and of the kept "ljfs" key; with any other kind FormShow
// leaves the edits empty and the sides as the constructor set them.
const QString kIpKind = QStringLiteral("IP");
const QString kHostKind = QStringLiteral("域名");

// Values straight under the organisation: one file Zeqa.ini for the
// programs of the installation.
std::unique_ptr<QSettings> ZeqaSettings()
{
    // A new QSettings object is made on each call, so every read or write goes through the one
    // user-scope INI file; the unique_ptr frees it when the caller's scope ends.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zeqa"));
}

} // namespace

ServerAddress ReadServerAddress()
{
    const auto settings = ZeqaSettings();
    ServerAddress address;
    // A stored non-empty value replaces the default in *value; otherwise the default already in
    // *value is written, so after a first start all three keys are in the file.
    auto take = [&settings](const QString& key, QString* value) {
        const QString stored = settings->value(key).toString();
        if (stored.isEmpty())
            settings->setValue(key, *value);
        else
            *value = stored;
    };
    take(QStringLiteral("ipaddress"), &address.ip);
    take(QStringLiteral("host"), &address.host);
    take(QStringLiteral("ljfs"), &address.kind);
    return address;
}

void WriteServerAddress(const ServerAddress& address)
{
    const auto settings = ZeqaSettings();
    // All three keys are overwritten as given; an empty value written here is turned back into its
    // default by the next ReadServerAddress.
    settings->setValue(QStringLiteral("ipaddress"), address.ip);
    settings->setValue(QStringLiteral("host"), address.host);
    settings->setValue(QStringLiteral("ljfs"), address.kind);
}

void WriteProgramFolder(const QString& folder)
{
    ZeqaSettings()->setValue(QStringLiteral("binpath"), folder);
}

bool ParseServerAddress(const QString& text, QString* host, quint16* port)
{
    // The default port stands unless the text holds a colon.
    QString portText = QString::number(kDefaultServerPort);
    *host = text;
    if (text.contains(QLatin1Char(':'))) {
        // Only the first two pieces are looked at. "a:5000" gives host "a" and port 5000, while
        // "a:" leaves an empty port text that toUInt rejects.
        const QStringList items = SplitString(text, QStringLiteral(":"));
        *host = items.value(0);
        portText = items.value(1);
    }
    bool ok = false;
    const uint value = portText.toUInt(&ok);
    // Port 0 and values above 65535 are refused; *host is always written, but *port only on
    // success.
    if (!ok || value == 0 || value > 65535)
        return false;
    *port = quint16(value);
    return true;
}

TFdatapathset::TFdatapathset(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("服务器地址设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    GroupBox1 = new QGroupBox(QStringLiteral("请输入服务器的IP地址或域名"), this);
    RadioButton1 = new QRadioButton(QStringLiteral("使用IP地址连接"), GroupBox1);
    Label1 = new QLabel(QStringLiteral("服务器的IP地址"), GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    RadioButton2 = new QRadioButton(QStringLiteral("使用域名连接"), GroupBox1);
    Label2 = new QLabel(QStringLiteral("服务器的域名"), GroupBox1);
    Edit2 = new QLineEdit(GroupBox1);
    CheckBox1 = new QCheckBox(kHideLastAddressOption, GroupBox1);
    BitBtn1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    // The IP side starts ticked, but both edits stay enabled until ChooseSide runs from FormShow
    // or a click.
    RadioButton1->setChecked(true);
    Edit1->setMinimumWidth(260);

    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(RadioButton1, 0, 0, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(RadioButton2, 2, 0, 1, 2);
    grid->addWidget(Label2, 3, 0);
    grid->addWidget(Edit2, 3, 1);
    grid->addWidget(CheckBox1, 4, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    // Fixes the dialog at the layout's preferred size, which is why this comes after all widgets
    // are placed.
    setFixedSize(sizeHint());

    // Enter in an edit means OK, once: the buttons take no part in the
    // dialog's own Enter handling.
    for (QPushButton* button : { BitBtn1, BitBtn2 }) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(Edit1, &QLineEdit::returnPressed, BitBtn1, &QPushButton::click);
    connect(Edit2, &QLineEdit::returnPressed, BitBtn1, &QPushButton::click);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { ChooseSide(true); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { ChooseSide(false); });
}

void TFdatapathset::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Guarded([this] { FormShow(); });
}

// Ticks one side, enables only its edit and moves the focus there; both buttons are set because
// this runs from the radio buttons' clicked signals.
void TFdatapathset::ChooseSide(bool ipSide)
{
    RadioButton1->setChecked(ipSide);
    RadioButton2->setChecked(!ipSide);
    Edit1->setEnabled(ipSide);
    Edit2->setEnabled(!ipSide);
    (ipSide ? Edit1 : Edit2)->setFocus();
}

void TFdatapathset::FormShow()
{
    Edit1->clear();
    Edit2->clear();
    QString hide;
    // Without a data module or a stored option the box stays unticked; only the exact text "true"
    // ticks it.
    const bool found = ::data && LocalSettings::Find(::data->Dbsetdata, kLoginSettingsGroup, kHideLastAddressOption, &hide);
    CheckBox1->setChecked(found && hide == QLatin1String("true"));
    // With an unknown kind the edits stay empty and neither is disabled.
    if (ConnectKind != kIpKind && ConnectKind != kHostKind)
        return;
    ChooseSide(ConnectKind == kIpKind);
    // A ticked hide option keeps both edits empty, although the kind still picks the side.
    if (!CheckBox1->isChecked()) {
        Edit1->setText(ServerIp);
        Edit2->setText(ServerHost);
    }
}

void TFdatapathset::BitBtn1Click()
{
    const bool ipSide = RadioButton1->isChecked();
    QLineEdit* edit = ipSide ? Edit1 : Edit2;
    // A text that is no address says so; an address where no server
    // answers says that, for the clerk to start the server or mend the
    // address.
    QString failure = ipSide ? QStringLiteral("服务器的IP地址设置不正确，请重新设置。")
                             : QStringLiteral("服务器的域名设置不正确，请重新设置。");
    bool connected = false;
    QString host;
    quint16 port = 0;
    // The connection is tried only with a data module, a parsable text and a host that is not
    // blank; otherwise the message about a wrong address stays.
    if (::data && ParseServerAddress(edit->text(), &host, &port) && !host.trimmed().isEmpty()) {
        failure = QStringLiteral("服务器【") + edit->text() + QStringLiteral("】没有应答：服务器程序可能没有运行，或者服务器的")
            + (ipSide ? QStringLiteral("IP地址") : QStringLiteral("域名")) + QStringLiteral("不正确。请检查后重新连接。");
        try {
            ::data->ConnectServer(host, port);
            // ConnectServer can return without a connection, so the link's own state decides.
            connected = ::data->SocketConnection1.isConnected();
            if (connected) {
                (ipSide ? ServerIp : ServerHost) = edit->text();
                AddressAccepted = true;
                ConnectKind = ipSide ? kIpKind : kHostKind;
                // The hide option is stored only after a made connection, so a failed try leaves
                // the stored choice unchanged.
                LocalSettings::Set(::data->Dbsetdata, kLoginSettingsGroup, kHideLastAddressOption,
                                   CheckBox1->isChecked() ? QStringLiteral("true") : QStringLiteral("false"));
            }
        } catch (...) {
            // Any exception, ConnectError included, counts as the server not answering and shows
            // the no-answer text.
            connected = false;
        }
    }
    if (connected) {
        accept();
        return;
    }
    // The dialog stays open, with the focus back in the edit that failed.
    ShowMessage(failure);
    edit->setFocus();
}
