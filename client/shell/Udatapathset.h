#pragma once
#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The address of the server as the client keeps it between starts, in the
// settings of organisation "Zeqa" (INI format): "ipaddress", "host" and
// "ljfs" (connection kind "IP" or "域名").
struct ServerAddress {
    QString ip = QStringLiteral("127.0.0.1");
    QString host = QStringLiteral("localhost");
    QString kind = QStringLiteral("IP");
};

// Reads the kept address; a value that is empty or missing is written with
// its default and answered as the default.
ServerAddress ReadServerAddress();
void WriteServerAddress(const ServerAddress& address);
// Writes the program folder under "binpath" (read by nothing; kept for
// the installer and support).
void WriteProgramFolder(const QString& folder);

inline constexpr quint16 kDefaultServerPort = 211;
// "host" or "host:port"; without a port the port is 211. False when the
// port text is not a port number (also when it is empty).
bool ParseServerAddress(const QString& text, QString* host, quint16* port);

// The server address dialog: asks at every start for the server's IP
// address or host name and connects the data module's link with it.
class TFdatapathset : public QDialog {
public:
    explicit TFdatapathset(QWidget* parent = nullptr);

    // In: the last address and kind. Out: the address and kind that
    // connected, and AddressAccepted true.
    QString ServerIp;
    QString ServerHost;
    QString ConnectKind;
    bool AddressAccepted = false;

    QGroupBox* GroupBox1;
    QRadioButton* RadioButton1; // 使用IP地址连接
    QLabel* Label1;
    QLineEdit* Edit1;           // the IP address
    QRadioButton* RadioButton2; // 使用域名连接
    QLabel* Label2;
    QLineEdit* Edit2;           // the host name
    QCheckBox* CheckBox1;       // 不显示上次登录时的IP地址和域名
    QPushButton* BitBtn1;       // 确定(&O)
    QPushButton* BitBtn2;       // 取消(&C)

    // Fills the edits from the fields and the local option (runs on every show).
    void FormShow();
    // Connects with the address of the ticked side; closes the dialog when
    // the connection is made, else says so and stays open.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ChooseSide(bool ipSide);
};

inline const QString kHideLastAddressOption = QStringLiteral("不显示上次登录时的IP地址和域名");
inline const QString kLoginSettingsGroup = QStringLiteral("登录设置");
