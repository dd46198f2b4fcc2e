#pragma once
// A real server shared by the tests of one suite, with users and rights of
// its own, and the client connected to it.
#include "clientfixture.h"
#include "dialogscript.h"
#include "shell/Umain.h"
#include "shell/openers.h"

#include <QSqlQuery>
#include <tuple>

// Stands in for a window while a test runs: records the fields each opening
// got; the previous opener comes back afterwards.
class ScopedOpener {
public:
    ScopedOpener(const QString& target, std::function<void(WindowFields&)> also = {}) : m_target(target)
    {
        m_previous = FindWindowOpener(target);
        RegisterWindowOpener(target, [this, also](WindowFields& fields) {
            opened.append(fields);
            if (also)
                also(fields);
        });
    }
    ~ScopedOpener() { RegisterWindowOpener(m_target, m_previous); }
    QList<WindowFields> opened;

private:
    QString m_target;
    WindowOpener m_previous;
};

class LoginFixture : public ServerFixture {
protected:
    static void SetUpTestSuite()
    {
        ServerFixture::SetUpTestSuite();
        if (!s_error.isEmpty())
            return;
        // Users and rights are the server's calls' to write: straight into
        // the set's file here, each password as the server keeps it.
        QString error;
        {
            QSqlDatabase db = OpenDatabaseFile(s_server->BusinessDb(), QStringLiteral("login-fixture"), &error);
            if (!db.isOpen()) {
                s_error = error;
                return;
            }
            QSqlQuery q(db);
            q.prepare(QStringLiteral("insert into userinfo (id, number, name, f_password, sell) values (?, ?, ?, ?, ?)"));
            // 张三 sells wholesale only, 李四 retail only; a few rights each.
            for (const auto& [id, name, sell] : { std::tuple { 2, "张三", "批发" }, std::tuple { 3, "李四", "零售" } }) {
                q.bindValue(0, id);
                q.bindValue(1, QStringLiteral("0%1").arg(id));
                q.bindValue(2, QString::fromUtf8(name));
                q.bindValue(3, TestDigest(PasswordOf(QString::fromUtf8(name))));
                q.bindValue(4, QString::fromUtf8(sell));
                q.exec();
            }
            Grant(db, 2, QStringLiteral("库存查询权限"), QStringLiteral("true"));
            Grant(db, 2, QStringLiteral("进货查询权限"), QStringLiteral("false"));
            Grant(db, 2, QStringLiteral("应收查询权限"), QStringLiteral("无"));
            Grant(db, 2, QStringLiteral("销售单录入权限"), QStringLiteral("true"));
            Grant(db, 2, QStringLiteral("应付查询权限"), QStringLiteral("true"));
            Grant(db, 2, QStringLiteral("同价调拨查询权限"), QStringLiteral("true"));
            Grant(db, 2, QStringLiteral("查看成本及毛利权限"), QStringLiteral("false"));
            Grant(db, 3, QStringLiteral("销售单录入权限"), QStringLiteral("true"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("login-fixture"));
    }
    static void Grant(QSqlDatabase& db, int user, const QString& right, const QString& have)
    {
        static int id = 100;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into userright (id, userid, rightid, ifhave) select ?, ?, id, ? from rightinfo where name=?"));
        q.addBindValue(++id);
        q.addBindValue(user);
        q.addBindValue(have);
        q.addBindValue(right);
        q.exec();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ServerFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(Connect());
        m_main = std::make_unique<TFmain>();
        Fmain = m_main.get();
    }
    void TearDown() override
    {
        m_main.reset();
        Fmain = nullptr;
        ServerFixture::TearDown();
    }

    // The passwords of the suite's users.
    static QString PasswordOf(const QString& user)
    {
        if (user == QStringLiteral("张三"))
            return QStringLiteral("abc");
        if (user == QStringLiteral("李四"))
            return QStringLiteral("pw ");
        return QString();
    }
    // Logs the main window in as user without dialogs.
    void As(const QString& user)
    {
        m_main->OperatorName = user;
        m_main->BusinessDate = QStringLiteral("2012-08-28");
        ASSERT_EQ(LogInToServer(*m_module, user, PasswordOf(user)), QStringLiteral("true")) << user.toStdString();
        m_module->Call(QStringLiteral("setparam"), { user + QStringLiteral("|2012-08-28") });
    }
    QString One(const QString& sql)
    {
        const Wire::RowSet rows = m_module->SocketConnection1.open(1, sql);
        return rows.rows.isEmpty() ? QString() : rows.rows.first().value(0).toString();
    }

    std::unique_ptr<TFmain> m_main;
};
