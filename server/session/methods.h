#pragma once
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

// What an automation method sees of the client session it runs in. One
// Session belongs to one connection; its methods run one at a time on the
// connection's own thread, on the session's own database connection.
struct Session {
    QSqlDatabase db;            // the active account set's business database
    // The same file for the methods that write (WriterScope): while one
    // runs, db and writer change places.
    QSqlDatabase writer;
    // The connection that writes clients' statements alone, with the rules
    // of their rows (booksguard.h): opened at a session's first such write,
    // so the server's own statements never carry those rules.
    QSqlDatabase statements;
    // The file db and writer opened.
    QString SetFile;
    // Whether a user has logged in on this connection (login): until then
    // the session answers only the calls open before a login.
    bool LoggedIn = false;
    QString SessionUser;        // the user who logged in; setparam names no other
    // His row and his password as kept when he logged in (or changed it
    // himself), and the users' version the session last checked against:
    // loggedinuser.h keeps SessionUser true while the session lives.
    qint64 SessionUserId = 0;
    QString SessionUserKept;
    quint64 UsersSeen = 0;
    QString PeerAddress;        // the client's address, for the login's log
    QString SessionDate;        // business date "yyyy-MM-dd", from setparam
    QString SessionDb;          // database name of the set this session opened
    QString SessionSetName;     // name of that set
    QString LastNewsId;
    bool KeepAliveFlag = false;
    QString ModuleSessionName;
    QString PostingAction;
    // The marks under which this session's document windows moved cards
    // (cardmarks.h): what no save claimed goes back when the session ends.
    QSet<qint64> CardMarks;
    // Every mark this session's windows moved cards under, with the file it
    // was used on: a mark is its maker's alone while the session lives, and
    // no other session moves, saves or gives back under it (cardmarks.h).
    QHash<qint64, QString> OwnCardMarks;
    quint64 CardOwner = 0; // who the session is to the marks, from its first mark
};

// A method gets its text arguments without the trailing returnstring and
// answers the text of returnstring. A method that cannot go on throws
// MethodError (or any std::exception): the call fails with its message and
// the session goes on.
using MethodFn = std::function<QString(Session&, const QStringList& args)>;

class MethodError : public std::runtime_error {
public:
    explicit MethodError(const QString& message)
        : std::runtime_error(message.toStdString()) { }
    QString text() const { return QString::fromStdString(what()); }
};

// The method table. Every area registers its methods in its Register*
// function; RegisterAllMethods calls them all once.
void RegisterMethod(const QString& name, MethodFn fn);
// A method that writes: each call runs whole on the session's writing
// connection, holding the account set's write gate (WriterScope).
void RegisterWritingMethod(const QString& name, MethodFn fn);
const MethodFn* FindMethod(const QString& name);
void RegisterAllMethods();

// One per area of the server; each lives with the methods it registers.
void RegisterSessionMethods();  // session methods of the remote data module
void RegisterLoginMethods();    // the login and the users it offers
void RegisterWriterMethods();   // record writers and small services
void RegisterPostingMethods();  // shcheck
void RegisterGenerationMethods(); // draft documents made by the server
void RegisterMaintenanceMethods(); // configuration, backup, restore, older installations
