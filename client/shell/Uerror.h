#pragma once
#include <QApplication>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>

// The client's one place for errors that nothing nearer handled: a lost
// server link, a refused connection, a server-side error, a local database
// error, or a fault of the program itself. Event handlers let such errors
// travel up; Papplication::notify and Guarded() hand them to
// HandleApplicationException, which shows the fixed messages below and ends
// the program where the state can no longer be trusted.

// A statement on the local database (local.db) failed.
class LocalDbError : public std::runtime_error {
public:
    explicit LocalDbError(const QString& message) : std::runtime_error(message.toStdString()) { }
    QString text() const { return QString::fromStdString(what()); }
};

// The server could not be reached when connecting (refused, no such host,
// timed out).
class ConnectError : public std::runtime_error {
public:
    ConnectError(const QString& message, bool refused)
        : std::runtime_error(message.toStdString()), m_refused(refused) { }
    QString text() const { return QString::fromStdString(what()); }
    bool refused() const { return m_refused; }

private:
    bool m_refused;
};

inline const QString kInfoCaption = QStringLiteral("提示");
inline const QString kConfirmCaption = QStringLiteral("确认");
inline const QString kLinkLostText = QStringLiteral("服务器已关闭或已经和服务器断开，请重新连接。");
inline const QString kNoServerText = QStringLiteral("请先运行服务器上的数据代理程序。");
inline const QString kRecordLockedText = QStringLiteral("别的用户正在修改相同的数据，请稍候再进行修改。");
inline const QString kRowDeletedText = QStringLiteral("本条数据已被别的用户删除。");
inline const QString kOrderByText = QStringLiteral("查询结果中必需包含用于排序的项目。");
inline const QString kLocalTablesBrokenText =
    QStringLiteral("配置文件已损坏，请使用软件的【系统维护】 → 【恢复配置文件】功能恢复配置文件。");
inline const QString kProgramFaultText = QStringLiteral("系统出错，系统将自动关闭。系统关闭后，您再重新运行既可恢复。");
inline const QString kLinkTestFailedText = QStringLiteral("系统出错，将自动关闭，请重新进入系统。");

// One box of the error handler: its text and caption, and whether the
// program ends after it.
struct ErrorAction {
    QString text;
    QString caption;
    bool endsProgram = false;
};

// What the handler does for an error, in order; never empty. Rows:
//   LinkError                       -> kLinkLostText, ends
//   ConnectError (refused)          -> kNoServerText, ends
//   a database lock ("database is locked", server or local)
//                                   -> kRecordLockedText
//   a save that found its row gone  -> kRowDeletedText
//   LocalDbError of a damaged file  -> kLocalTablesBrokenText
//   a compound select sorted by a term it does not list
//                                   -> kOrderByText
//   not a std::exception, bad_alloc -> kProgramFaultText, ends
// and when no row matched: "发生" + message + "错误".
QList<ErrorAction> ErrorActions(std::exception_ptr error);
// True when the handler has a box of its own for the error, false when it
// would only show the general "发生" + message + "错误".
bool HandlerHasOwnBox(std::exception_ptr error);

// Shows the boxes of ErrorActions and ends the program when one says so.
// A box is not shown again while the same box is open, nor once it has
// ended the program that is closing now. Never throws.
void HandleApplicationException(std::exception_ptr error);

// Runs fn; an error out of it goes to HandleApplicationException. False
// when fn threw.
bool Guarded(const std::function<void()>& fn);

// Shows an information box. Tests replace the presenter to collect the
// texts instead of opening boxes; Set* answers the previous one.
using MessagePresenter = std::function<void(const QString& text, const QString& caption)>;
MessagePresenter SetMessagePresenter(MessagePresenter presenter);
void ShowMessage(const QString& text, const QString& caption = kInfoCaption);

// Ends the program: the current handler finishes, then the message loop
// ends (also when it has not started yet). Tests replace the ender;
// ProgramEnding() stays true once asked until ResetProgramEnding().
using ProgramEnder = std::function<void()>;
ProgramEnder SetProgramEnder(ProgramEnder ender);
void EndProgram();
bool ProgramEnding();
void ResetProgramEnding();

// The client's application object: errors that leave an event handler end
// in HandleApplicationException.
class Papplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
