// What the settings window says about the running server: the stop and the
// clients it would cut off, the port, the machine's addresses, the log's
// last lines, and the new account set's name.
#include "Umain.h"

#include "session/serverlog.h"
#include "messagebox.h"

#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kConfirm = QStringLiteral("确认");
constexpr int kLogLines = 6;
constexpr qint64 kLogTail = 16 * 1024; // bytes read from the end of the log

int ClientsNow(const std::function<int()>& count) { return count ? count() : 0; }

} // namespace

bool TFmain::AskToStop(const QString& question)
{
    const int clients = ClientsNow(m_clientCount);
    QString text = question;
    if (clients > 0) {
        const QString warning = QStringLiteral("现在有%1个客户端连接在应用服务器上，应用服务器停止后它们都将断开，未保存的工作会丢失。").arg(clients);
        text = question.isEmpty() ? warning + QStringLiteral("\n是否真的停止应用服务器？") : warning + QStringLiteral("\n") + question;
    }
    return text.isEmpty() || AskYesNo(this, text, kConfirm);
}

void TFmain::Stop(const QString& why)
{
    m_stopping = true;
    ServerLog::Write(QStringLiteral("应用服务器停止（%1），断开%2个客户端。").arg(why).arg(ClientsNow(m_clientCount)));
    QCoreApplication::quit();
}

QString TFmain::LocalAddresses()
{
    QStringList found;
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.isLoopback() || a.isLinkLocal() || a.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        if (!found.contains(a.toString()))
            found << a.toString();
    }
    if (found.isEmpty())
        found << QStringLiteral("127.0.0.1");
    return found.join(QLatin1Char('\n'));
}

void TFmain::AddPortAndNote(QGridLayout* form, QWidget* parent, int row, quint16 port)
{
    EditPort = new QLineEdit(QString::number(port), parent);
    EditPort->setValidator(new QIntValidator(1, 65535, EditPort));
    form->addWidget(new QLabel(QStringLiteral("端口"), parent), row, 0);
    form->addWidget(EditPort, row, 1);
    // The server keeps its databases in its own data folder: the address and the
    // administrator are kept for older settings and read by nothing.
    for (QLineEdit* unused : { Edit1, Edit2, Edit3 }) {
        unused->setReadOnly(true);
        unused->setEnabled(false);
    }
    auto* note = new QLabel(QStringLiteral("数据库在本机的数据文件夹中，上面三项不再使用；客户端连接时使用本机的IP地址和此端口。"), parent);
    note->setWordWrap(true);
    form->addWidget(note, row + 1, 0, 1, 2);
}

QWidget* TFmain::MakeLogGroup(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("运行日志"), parent);
    auto* layout = new QVBoxLayout(group);
    LogView = new QPlainTextEdit(group);
    LogView->setReadOnly(true);
    LogView->setLineWrapMode(QPlainTextEdit::NoWrap);
    LogView->setFixedHeight(LogView->fontMetrics().lineSpacing() * kLogLines + 10);
    layout->addWidget(LogView);
    RefreshLog();
    auto* timer = new QTimer(group);
    timer->setInterval(3000);
    connect(timer, &QTimer::timeout, this, [this] {
        if (isVisible())
            RefreshLog();
    });
    timer->start();
    return group;
}

void TFmain::RefreshLog()
{
    QFile file(ServerLog::Path());
    QStringList lines;
    if (file.open(QIODevice::ReadOnly)) {
        const bool cut = file.size() > kLogTail;
        if (cut)
            file.seek(file.size() - kLogTail);
        lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (cut && !lines.isEmpty())
            lines.removeFirst(); // begun in the middle of a line
    }
    const QString text = lines.mid(qMax(0, int(lines.size()) - kLogLines)).join(QLatin1Char('\n'));
    if (LogView->toPlainText() == text)
        return;
    LogView->setPlainText(text);
    LogView->moveCursor(QTextCursor::End); // the newest line in sight
    LogView->ensureCursorVisible();
}

bool TFmain::CreateSet(const QString& name, const QString& db)
{
    // Names that differ only by spaces would be two sets of one name in the client's list.
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        const QTableWidgetItem* item = StringGrid1->item(r, 1);
        if (item && !item->text().isEmpty() && item->text().trimmed() == name) {
            ShowMessage(this, QStringLiteral("已经存在相同的帐套。"), QStringLiteral("提示"));
            return false;
        }
    }
    const AccountSets::Outcome o = AccountSets::Create(m_startup.Data(), name, db);
    if (o.done)
        RefreshGrid();
    if (!o.message.isEmpty())
        ShowMessage(this, o.message, o.caption);
    return o.done;
}
