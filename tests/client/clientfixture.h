#pragma once
// What the client's start-up tests share: a temporary data folder and
// settings folder for the client, the boxes the error handler and the
// windows show (collected instead of shown), the end of the program
// (recorded instead of done), a real application server in a process of its
// own, and a scripted stand-in server for replies a real one never gives.
#include "besideserver.h"
#include "datadir.h"
#include "schema.h"
#include "shell/Udata.h"
#include "shell/serverlogin.h"
#include "shell/Uerror.h"
#include "serverprocess.h"
#include "sqltext.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QMutex>
#include <QProcess>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QApplication>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

struct Shown {
    QString text;
    QString caption;
    bool operator==(const Shown&) const = default;
};
inline void PrintTo(const Shown& s, std::ostream* os) { *os << '{' << s.text.toStdString() << ", " << s.caption.toStdString() << '}'; }

// Boxes and the end of the program, captured for one test.
class Captured {
public:
    Captured()
    {
        m_presenter = SetMessagePresenter([this](const QString& text, const QString& caption) { shown.append({ text, caption }); });
        m_ender = SetProgramEnder([this] { ++ends; });
        ResetProgramEnding();
    }
    ~Captured()
    {
        SetMessagePresenter(m_presenter);
        SetProgramEnder(m_ender);
        ResetProgramEnding();
    }
    QList<Shown> shown;
    int ends = 0;

private:
    MessagePresenter m_presenter;
    ProgramEnder m_ender;
};

// A stand-in server on its own thread: accepts one client at a time and
// answers each request with reply(request). Requests are recorded. A raw
// reply gives the bytes themselves, in pieces written one after the other;
// an empty piece closes the link there, and no piece at all answers nothing.
class ScriptedServer {
public:
    using Reply = std::function<QCborMap(const QCborMap& request)>;
    using RawReply = std::function<QList<QByteArray>(const QCborMap& request)>;

    explicit ScriptedServer(Reply reply)
        : ScriptedServer(RawReply([reply = std::move(reply)](const QCborMap& request) {
              return QList<QByteArray> { Wire::EncodeFrame(reply(request)) };
          }))
    {
    }
    explicit ScriptedServer(RawReply reply) : m_reply(std::move(reply))
    {
        std::atomic<bool> ready { false };
        m_thread = std::thread([this, &ready] { Run(ready); });
        while (!ready)
            QThread::msleep(1);
    }
    ~ScriptedServer()
    {
        m_stop = true;
        m_thread.join();
    }

    QList<QCborMap> Requests() const
    {
        QMutexLocker hold(&m_lock);
        return m_requests;
    }

    static QCborMap Ok()
    {
        QCborMap m;
        m.insert(QStringLiteral("ok"), true);
        return m;
    }
    static QCborMap Rows()
    {
        QCborMap m = Ok();
        m.insert(QStringLiteral("columns"), QCborArray());
        m.insert(QStringLiteral("rows"), QCborArray());
        return m;
    }

    quint16 port = 0;

private:
    void Run(std::atomic<bool>& ready)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0); // a port of its own, never one another test took
        port = server.serverPort();
        ready = true;
        while (!m_stop) {
            if (!server.waitForNewConnection(20))
                continue;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            QByteArray buffer;
            while (!m_stop && socket->state() == QAbstractSocket::ConnectedState) {
                if (!socket->waitForReadyRead(20))
                    continue;
                buffer.append(socket->readAll());
                QCborMap request;
                while (Wire::TakeFrame(buffer, &request) == Wire::FrameState::Complete) {
                    {
                        QMutexLocker hold(&m_lock);
                        m_requests.append(request);
                    }
                    for (const QByteArray& piece : m_reply(request)) {
                        if (piece.isEmpty()) {
                            socket->disconnectFromHost();
                            break;
                        }
                        socket->write(piece);
                        socket->waitForBytesWritten(1000);
                    }
                }
            }
        }
    }

    RawReply m_reply;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    mutable QMutex m_lock;
    QList<QCborMap> m_requests;
};

// Puts rows of the shared server's database back as they were before a
// test first changed them, on every exit of the test (a failed assertion
// too): read over a link of its own, written straight into the set's file
// (setFile), as settings and trees are no client statement's to write.
class RowRestorer {
public:
    RowRestorer(quint16 port, const QString& setFile) : m_setFile(setFile) { ConnectLoggedIn(m_link, port); }
    ~RowRestorer()
    {
        const QString connection = QStringLiteral("row-restorer");
        {
            QString error;
            QSqlDatabase db = OpenBesideServer(m_setFile, connection, &error);
            if (!db.isOpen())
                ADD_FAILURE() << "could not open " << m_setFile.toStdString() << ": " << error.toStdString();
            for (auto it = m_saved.crbegin(); db.isOpen() && it != m_saved.crend(); ++it) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("update %1 set %2=? where %3=?").arg(SqlIdent(it->table), SqlIdent(it->column), SqlIdent(it->key)));
                q.addBindValue(it->value);
                q.addBindValue(it->keyValue);
                if (!q.exec())
                    ADD_FAILURE() << "could not restore " << it->table.toStdString() << ": " << q.lastError().text().toStdString();
            }
        }
        QSqlDatabase::removeDatabase(connection);
    }
    RowRestorer(const RowRestorer&) = delete;
    RowRestorer& operator=(const RowRestorer&) = delete;

    // A systemset row by group and name.
    void RememberSetting(const QString& group, const QString& name)
    {
        Remember(QStringLiteral("systemset"), QStringLiteral("id"), QStringLiteral("f_value"),
                 QStringLiteral("mkey=%1 and name=%2").arg(SqlQuote(group), SqlQuote(name)));
    }
    // A category tree of t_blob by its name.
    void RememberBlob(const QString& name)
    {
        Remember(QStringLiteral("t_blob"), QStringLiteral("f_name"), QStringLiteral("f_value"),
                 QStringLiteral("f_name=%1").arg(SqlQuote(name)));
    }

private:
    struct Saved {
        QString table, key, column, where;
        QVariant keyValue, value;
    };
    void Remember(const QString& table, const QString& key, const QString& column, const QString& where)
    {
        for (const Saved& s : m_saved)
            if (s.table == table && s.where == where)
                return;
        const Wire::RowSet rows = m_link.open(1, QStringLiteral("select %1, %2 from %3 where %4")
                                                     .arg(SqlIdent(key), SqlIdent(column), SqlIdent(table), where));
        for (const QVariantList& row : rows.rows)
            m_saved.append({ table, key, column, where, row.value(0), row.value(1) });
    }

    WireClient m_link;
    QString m_setFile;
    QList<Saved> m_saved;
};

// The client's side: its own data folder (local.db made from the shipped
// scripts), its own settings folder, a data module, and the boxes captured.
class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_dataPath = m_dir.filePath(QStringLiteral("data"));
        QDir().mkpath(m_dataPath);
        SetDataDir(m_dataPath);
        SetScriptDir(QStringLiteral(PQ_SOURCE_DIR "/data"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
        m_captured = std::make_unique<Captured>();
        m_module = std::make_unique<Tdata>();
        data = m_module.get();
        QString error;
        ASSERT_TRUE(m_module->OpenLocalDatabases(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        m_module.reset();
        data = nullptr;
        m_captured.reset();
        SetScriptDir(QString());
        SetDataDir(QString());
    }

    QString Setting(const QString& key) const
    {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zeqa")).value(key).toString();
    }

    QTemporaryDir m_dir;
    QString m_dataPath;
    std::unique_ptr<Captured> m_captured;
    std::unique_ptr<Tdata> m_module;
};

// Something was drawn: not a single flat colour.
inline bool Drawn(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// A picture a test took, written to folder when one is given and, when
// PQ_SHOTS names a folder, there too for a look by eye.
inline void SaveShot(const QImage& image, const QString& name, const QString& folder = QString())
{
    if (!folder.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(folder).filePath(name)));
    }
    const QString shots = qEnvironmentVariable("PQ_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(image.save(QDir(shots).filePath(name)));
    }
}

// Connects module to the server on port of 127.0.0.1 and logs it in as user
// (超级用户 without a password unless told otherwise), as the login window
// does: how the tests' clients reach a real server.
inline void ConnectLoggedIn(Tdata& module, quint16 port, const QString& user = kTestUser, const QString& password = QString())
{
    module.ConnectServer(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(module.SocketConnection1.isConnected());
    ASSERT_EQ(LogInToServer(module, user, password), QStringLiteral("true")) << user.toStdString();
}

// A real server (ServerProcess) started once for the tests of a suite, and
// the client's side of each test.
class ServerFixture : public ClientFixture {
protected:
    static void SetUpTestSuite()
    {
        s_error.clear();
        s_server = new ServerProcess;
        QString error;
        if (!s_server->Start(&error))
            s_error = error;
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        ClientFixture::SetUp();
        ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
    }

    // A statement on the suite's set, straight on its file: users and
    // rights are no client statement's to write.
    static void OnSet(const QString& sql)
    {
        {
            QString error;
            QSqlDatabase db = OpenBesideServer(s_server->BusinessDb(), QStringLiteral("suite-set"), &error);
            ASSERT_TRUE(db.isOpen()) << error.toStdString();
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("suite-set"));
    }

    // The data module connected to the suite's server and logged in as
    // user.
    void Connect(const QString& user = kTestUser, const QString& password = QString())
    {
        ConnectLoggedIn(*m_module, s_server->port, user, password);
    }

    static inline ServerProcess* s_server = nullptr;
    static inline QString s_error;
};

// Runs work on the modal window of type W once it is up (windows load from
// the server before they show, so no fixed delay is safe on a slow machine).
// Fails the test when none comes within timeoutMs.
template <class W>
void WhenModal(std::function<void(W*)> work, int timeoutMs = 10000)
{
    auto* poll = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, waited, work, timeoutMs] {
        W* window = dynamic_cast<W*>(QApplication::activeModalWidget());
        if (!window && (*waited += 20) < timeoutMs)
            return;
        poll->stop();
        poll->deleteLater();
        if (!window) {
            ADD_FAILURE() << "the expected window did not open";
            return;
        }
        work(window);
    });
    poll->start(20);
}
