#pragma once
#include <QSqlDatabase>
#include <QString>

// The server's settings data module: its own local systemset table in
// DataDir()/serverset.db (connection settings, the account-set registry and
// the table's own id counter), kept on the main thread under the connection
// name "health". A safety copy serverset_temp.db is refreshed after every
// good start and copied back when the table cannot be read.

// The database connection settings of the group "数据库连接设置". A missing
// row leaves its default.
struct ConnectionSettings {
    QString serverAddress = QStringLiteral("127.0.0.1");
    QString adminName = QStringLiteral("SYSDBA");
    QString adminPassword = QStringLiteral("ruvavudiv");
    int port = 211;
    // The stored port when it is not a port number (1 to 65535): the server
    // does not start on another one.
    QString badPort;
};

class Tdata {
public:
    Tdata();
    ~Tdata();
    Tdata(const Tdata&) = delete;
    Tdata& operator=(const Tdata&) = delete;

    // Opens serverset.db. When the file is missing or cannot be opened or
    // read, the safety copy is copied back over it (a missing file without
    // a safety copy is made from its scripts).
    bool Open(QString* error = nullptr);
    void Close();
    bool IsOpen() const;
    QSqlDatabase Db() const;

    ConnectionSettings ReadConnectionSettings(QString* error = nullptr);
    // The address the server listens on (the row "监听地址" of the
    // connection settings, kept only in the table, never in the window);
    // empty, as without the row: every interface of the machine.
    QString ReadListenAddress();
    // Saves address, administrator name and password in one transaction:
    // an existing row (name found without regard to case) gets the new
    // value, a missing one is appended with a new id.
    bool SaveConnectionSettings(const ConnectionSettings& settings, QString* error = nullptr);

    // Raises the counter row ("标识", "systemset") by one and answers the
    // new value; call inside a transaction. A missing counter row is made
    // above the highest id in the table. -1 on failure.
    qint64 NextLocalId(QString* error = nullptr);

    // Writing transactions on the local table (BEGIN IMMEDIATE).
    bool Begin(QString* error = nullptr);
    bool Commit(QString* error = nullptr);
    void Rollback();

    // Copies the table to serverset_temp.db (replacing the older copy).
    bool RefreshSafetyCopy(QString* error = nullptr);

    static QString SafetyCopyPath();
    static QString ConnectionName();

private:
    bool OpenOnce(QString* error);
    bool RestoreSafetyCopy(QString* error);
    QSqlDatabase m_db;
};
