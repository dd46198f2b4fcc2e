#pragma once
#include "startup/Udata.h"
#include "startup/accountsets.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CardMarksAfterStart;
class QLockFile;

// What the start-up found, for the settings window (or the log when there
// is no window).
struct StartupReport {
    enum Status { Started, AlreadyRunning, Failed };
    Status status = Failed;
    QString error;                  // Failed: why
    ConnectionSettings settings;    // as read from the local table
    quint16 port = 0;               // the port listened on
    QHostAddress address;           // the address listened on
    bool databaseReady = false;     // the active set's database opened
    QList<AccountSets::Row> accountSets;
    // What the start-up did that the shop must know, one text each (a set's
    // file that was no account set and was set aside).
    QStringList notices;
};

// The server's start-up, in this order: one server per data folder (a lock
// file in DataDir), the sweep of databases left half-built, the local
// settings table and the template database,
// the connection settings, the active account set (the default set made
// from the template when none is active or its file is missing), the
// connection test against the active set, the account-set list, the card
// moves of windows a killed server left in each set given back (cardmarks.h:
// for a few seconds, the rest after the listener started, until the
// start-up ends),
// the safety copy of the local table, and last the listener on the configured address
// and port.
class ServerStartup {
public:
    // Starts listening on port of address; false with *error when it cannot.
    using ListenFn = std::function<bool(quint16 port, const QHostAddress& address, QString* error)>;

    ServerStartup();
    ~ServerStartup();   // releases the data folder for the next server
    ServerStartup(const ServerStartup&) = delete;
    ServerStartup& operator=(const ServerStartup&) = delete;

    // portOverride > 0 replaces the port of the local setting, a non-empty
    // addressOverride its listening address.
    StartupReport Run(const ListenFn& listen, int portOverride = 0, const QString& addressOverride = QString());

    Tdata& Data() { return m_data; }

    static QString LockFilePath();
    // Removes the unfinished databases a server killed while building one
    // left in DataDir (see BuildDatabaseFile).
    static void SweepUnfinishedBuilds();

private:
    std::unique_ptr<QLockFile> m_lock;
    Tdata m_data;
    std::unique_ptr<CardMarksAfterStart> m_cardMarks;
};

// What a start that could not make or open its data files says: in Chinese,
// without the files' paths or the database's own words, and what to do next
// (a full disk said as such); the server's own Chinese words as they are.
QString StartFailureText(const QString& why);

// DataDir, or "\\" + address + "\" + DataDir for a database server other
// than the local one.
QString DbServerPathFor(const QString& serverAddress);

// The host's first IPv4 address in dotted form; empty when the host name
// does not resolve.
QString GetLocalIP();

// The message shown when the active set's database cannot be opened.
inline const QString kInstallDatabaseFirst = QStringLiteral("请先安装数据库。");
