#pragma once
// A real application server for tests: a temporary data folder holding the
// template and the default account set "默认帐套" (database deroziv), the
// process-wide state pointing at it, and a SocketServer listening on a free
// port of 127.0.0.1. Clients connect over TCP as the real client does.
#include "datafolderfixture.h"
#include "testsql.h"
#include "wire/Uderoziv.h"
#include "wire/Userver.h"
#include "datadir.h"
#include "qtprint.h"
#include "schema.h"
#include "session/serverstate.h"
#include "testlogin.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

class ServerFixture : public DataFolderFixture {
protected:
    void SetUp() override
    {
        DataFolderFixture::SetUp();
        if (HasFatalFailure())
            return;
        AddSet(QStringLiteral("默认帐套"), QStringLiteral("deroziv"));
        ServerState::SetActiveSet(QStringLiteral("默认帐套"), QStringLiteral("deroziv"));
        beforeStart();
        QString error;
        ASSERT_TRUE(m_server.start(0, &error, QHostAddress::LocalHost)) << error.toStdString();
    }

    void TearDown() override
    {
        m_server.stop();
        Veruduzi::SetIdleIntervalForTests(0);
        DataFolderFixture::TearDown();
    }

    // Runs before the server starts (idle intervals, extra sets).
    virtual void beforeStart() { }

    // A database copied from the template, and the set in AccountSetList.
    static void MakeSetDb(const QString& db)
    {
        const QString path = BusinessDbPath(db);
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(TemplatePath(), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    static void AddSet(const QString& name, const QString& db, bool makeDb = true)
    {
        if (makeDb)
            MakeSetDb(db);
        ServerState::AddAccountSet(name, db);
    }

    // A client connected and logged in as user (超级用户 without a
    // password unless told otherwise), before setparam.
    std::unique_ptr<WireClient> Connect(const QString& user = kTestUser, const QString& password = QString())
    {
        auto client = ConnectWithoutLogin();
        if (client->isConnected())
            LogIn(*client, user, password);
        return client;
    }
    // A client connected and nothing more: the server answers it only the
    // calls that lead to a login.
    std::unique_ptr<WireClient> ConnectWithoutLogin()
    {
        auto client = std::make_unique<WireClient>();
        QString error;
        EXPECT_TRUE(client->connectTo(QStringLiteral("127.0.0.1"), m_server.port(), 5000, &error)) << error.toStdString();
        return client;
    }
    // A client that opened the set named setName and logged in there as
    // 超级用户 on 2024-03-01.
    std::unique_ptr<WireClient> LoggedInOn(const QString& setName)
    {
        auto c = ConnectWithoutLogin();
        EXPECT_EQ(c->call(QStringLiteral("setzt"), { setName }), QStringLiteral("true"));
        LogIn(*c);
        c->call(QStringLiteral("setparam"), { kTestUser + QStringLiteral("|2024-03-01") });
        return c;
    }
    // A client logged in as user on date (by default 超级用户 on 2024-03-01).
    std::unique_ptr<WireClient> LoggedIn(const QString& user = kTestUser, const QString& date = QStringLiteral("2024-03-01"))
    {
        auto c = Connect(user);
        c->call(QStringLiteral("setparam"), { user + QLatin1Char('|') + date });
        return c;
    }

    // Reads or changes a set's database beside the server, on a connection
    // of the test's own.
    static QVariant One(const QString& db, const QString& sql, const QVariantList& binds = {})
    {
        QVariant value;
        Direct(db, [&](QSqlDatabase& d) {
            QSqlQuery q = RunTestSql(d, sql, binds);
            if (q.next())
                value = q.value(0);
        });
        return value;
    }
    static void Exec(const QString& db, const QString& sql, const QVariantList& binds = {}) { One(db, sql, binds); }
    // A set past its opening stage, in a month from 2024-01-01.
    static void PastOpeningStage(const QString& db)
    {
        Exec(db, QStringLiteral("update systemset set f_value='false' where mkey='期初建帐'"));
        Exec(db, QStringLiteral("insert into monthtable (id, yf, qsdate) values (1, '本月', '2024-01-01')"));
    }

    // Whether a connection of the test's own can write the set's file at
    // once: no session holds a write lock on it.
    static bool WriteLockFree(const QString& db)
    {
        bool free = false;
        Direct(db, [&](QSqlDatabase& d) {
            QSqlQuery q(d);
            q.exec(QStringLiteral("PRAGMA busy_timeout=0"));
            free = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            q.exec(QStringLiteral("ROLLBACK"));
        });
        return free;
    }
    static void Direct(const QString& db, const std::function<void(QSqlDatabase&)>& work)
    {
        const QString name = QStringLiteral("test_direct");
        {
            QString error;
            QSqlDatabase d = OpenDatabaseFile(BusinessDbPath(db), name, &error);
            ASSERT_TRUE(d.isOpen()) << error.toStdString();
            work(d);
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Waits (without an event loop; the server runs on its own threads)
    // until pred holds or the time is up.
    static bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!pred()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(10);
        }
        return true;
    }

    SocketServer m_server;
};
