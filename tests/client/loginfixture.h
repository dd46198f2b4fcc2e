#pragma once
// A real server shared by the tests of one suite, with users and rights of
// its own, and the client connected to it.
#include "clientfixture.h"
#include "dialogscript.h"
#include "shell/Umain.h"
#include "shell/openers.h"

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
        WireClient link;
        if (!link.connectTo(QStringLiteral("127.0.0.1"), s_server->port)) {
            s_error = QStringLiteral("no link");
            return;
        }
        // 张三 sells wholesale only, 李四 retail only; a few rights each.
        const QStringList sql {
            QStringLiteral("insert into userinfo (id, number, name, f_password, sell) values (2, '02', '张三', 'abc', '批发')"),
            QStringLiteral("insert into userinfo (id, number, name, f_password, sell) values (3, '03', '李四', 'pw ', '零售')"),
        };
        for (const QString& s : sql)
            link.exec(1, s);
        Grant(link, 2, QStringLiteral("库存查询权限"), QStringLiteral("true"));
        Grant(link, 2, QStringLiteral("进货查询权限"), QStringLiteral("false"));
        Grant(link, 2, QStringLiteral("应收查询权限"), QStringLiteral("无"));
        Grant(link, 2, QStringLiteral("销售单录入权限"), QStringLiteral("true"));
        Grant(link, 2, QStringLiteral("应付查询权限"), QStringLiteral("true"));
        Grant(link, 2, QStringLiteral("同价调拨查询权限"), QStringLiteral("true"));
        Grant(link, 2, QStringLiteral("查看成本及毛利权限"), QStringLiteral("false"));
        Grant(link, 3, QStringLiteral("销售单录入权限"), QStringLiteral("true"));
    }
    static void Grant(WireClient& link, int user, const QString& right, const QString& have)
    {
        static int id = 100;
        link.exec(1, QStringLiteral("insert into userright (id, userid, rightid, ifhave) select %1, %2, id, '%3' from rightinfo where name='%4'")
                         .arg(++id)
                         .arg(user)
                         .arg(have, right));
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

    // Logs the main window in as user without dialogs.
    void As(const QString& user)
    {
        m_main->OperatorName = user;
        m_main->BusinessDate = QStringLiteral("2012-08-28");
        m_module->Call(QStringLiteral("setparam"), { user + QStringLiteral("|2012-08-28") });
    }
    QString One(const QString& sql)
    {
        const Wire::RowSet rows = m_module->SocketConnection1.open(1, sql);
        return rows.rows.isEmpty() ? QString() : rows.rows.first().value(0).toString();
    }

    std::unique_ptr<TFmain> m_main;
};
