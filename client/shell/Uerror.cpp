#include "Uerror.h"

#include "wire.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QSet>
#include <new>
#include <utility>

namespace {

void ShowBox(const QString& text, const QString& caption)
{
    QMessageBox::information(QApplication::activeWindow(), caption, text);
}

MessagePresenter& Presenter()
{
    static MessagePresenter presenter = ShowBox;
    return presenter;
}

void QueueQuit()
{
    // Queued, so it takes effect when the message loop runs, also when it
    // has not started yet.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

ProgramEnder& Ender()
{
    static ProgramEnder ender = QueueQuit;
    return ender;
}

bool g_ending = false;

// The texts of the boxes the handler has open now, and of those that ended
// the program. When the link drops, every timer that asks the server meets
// the same error, also while the first box is still open: one box says it,
// and the program ends after it.
QSet<QString>& OpenTexts()
{
    static QSet<QString> texts;
    return texts;
}

QSet<QString>& EndingTexts()
{
    static QSet<QString> texts;
    return texts;
}

bool IsLockText(const QString& message)
{
    return message.contains(QLatin1String("database is locked")) || message.contains(QLatin1String("database table is locked"));
}

bool IsDamagedFileText(const QString& message)
{
    return message.contains(QLatin1String("malformed")) || message.contains(QLatin1String("file is not a database"));
}

ErrorAction Box(const QString& text, bool ends = false) { return ErrorAction { text, kInfoCaption, ends }; }

// The server's save found the row gone (deleted or changed meanwhile).
bool IsRowGoneText(const QString& message) { return message.contains(QStringLiteral("记录未找到，或已被其他用户修改")); }

// A compound select sorted by something it does not list.
bool IsOrderByText(const QString& message)
{
    return message.contains(QLatin1String("ORDER BY term does not match any column in the result set"));
}

// The rows of a database error's text, in the order the boxes show.
void AppendDatabaseRows(const QString& message, bool local, QList<ErrorAction>* actions)
{
    if (IsLockText(message))
        actions->append(Box(kRecordLockedText));
    if (IsRowGoneText(message))
        actions->append(Box(kRowDeletedText));
    if (local && IsDamagedFileText(message))
        actions->append(Box(kLocalTablesBrokenText));
    if (IsOrderByText(message))
        actions->append(Box(kOrderByText));
}

// The boxes of an error; *general tells whether they are only the general
// one, "发生" + message + "错误".
QList<ErrorAction> Actions(std::exception_ptr error, bool* general)
{
    *general = false;
    QList<ErrorAction> actions;
    QString message;
    try {
        if (error)
            std::rethrow_exception(error);
        return actions;
    } catch (const LinkError&) {
        actions.append(Box(kLinkLostText, true));
        return actions;
    } catch (const ConnectError& e) {
        if (e.refused()) {
            actions.append(Box(kNoServerText, true));
            return actions;
        }
        message = e.text();
    } catch (const ServerError& e) {
        message = e.text();
        AppendDatabaseRows(message, false, &actions);
    } catch (const LocalDbError& e) {
        message = e.text();
        AppendDatabaseRows(message, true, &actions);
    } catch (const std::bad_alloc&) {
        actions.append(Box(kProgramFaultText, true));
        return actions;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        actions.append(Box(kProgramFaultText, true));
        return actions;
    }
    if (actions.isEmpty()) {
        *general = true;
        actions.append(Box(QStringLiteral("发生") + message + QStringLiteral("错误")));
    }
    return actions;
}

} // namespace

QList<ErrorAction> ErrorActions(std::exception_ptr error)
{
    bool general = false;
    return Actions(error, &general);
}

bool HandlerHasOwnBox(std::exception_ptr error)
{
    bool general = false;
    Actions(error, &general);
    return !general;
}

void HandleApplicationException(std::exception_ptr error)
{
    try {
        bool end = false;
        for (const ErrorAction& action : ErrorActions(error)) {
            // Not shown again: the box that is open, or that was shown,
            // ends the program once the clerk has read it.
            if (OpenTexts().contains(action.text) || (g_ending && EndingTexts().contains(action.text)))
                continue;
            end = end || action.endsProgram;
            if (action.endsProgram)
                EndingTexts().insert(action.text);
            struct Open {
                const QString& text;
                explicit Open(const QString& t) : text(t) { OpenTexts().insert(text); }
                ~Open() { OpenTexts().remove(text); }
            } open(action.text);
            ShowMessage(action.text, action.caption);
        }
        if (end)
            EndProgram();
    } catch (...) {
        // The handler is the last stop: nothing may leave it.
    }
}

bool Guarded(const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (...) {
        HandleApplicationException(std::current_exception());
        return false;
    }
}

MessagePresenter SetMessagePresenter(MessagePresenter presenter)
{
    return std::exchange(Presenter(), presenter ? std::move(presenter) : MessagePresenter(ShowBox));
}

void ShowMessage(const QString& text, const QString& caption)
{
    Presenter()(text, caption);
}

ProgramEnder SetProgramEnder(ProgramEnder ender)
{
    return std::exchange(Ender(), ender ? std::move(ender) : ProgramEnder(QueueQuit));
}

void EndProgram()
{
    g_ending = true;
    Ender()();
}

bool ProgramEnding() { return g_ending; }

void ResetProgramEnding()
{
    g_ending = false;
    EndingTexts().clear();
}

bool Papplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
    return false;
}
