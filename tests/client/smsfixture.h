#pragma once
// The SMS work against a real server and a fake gateway: the client logged
// in as 超级用户 with an SMS signature, the SMS log emptied, the account
// rows set as a test needs.
#include "fakegateway.h"
#include "loginfixture.h"
#include "shell/Usms.h"
#include "sqltext.h"

class SmsFixture : public LoginFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoginFixture::SetUp());
        As(QStringLiteral("超级用户"));
        m_main->SmsSignature = kSignature;
        m_main->LongSmsEnabled = QStringLiteral("false");
        ForgetSmsGatewayLogin();
        Exec(QStringLiteral("delete from noteinout"));
        Exec(QStringLiteral("delete from systemset where mkey='定时短信'")); // no timed run sent yet
        Account(QString(), QString(), QString());
        SetSms(QStringLiteral("短信标识"), QStringLiteral("0"));
        SetSms(QStringLiteral("一般短信"), QString());
    }
    void TearDown() override
    {
        ForgetSmsGatewayLogin();
        LoginFixture::TearDown();
    }

    void Exec(const QString& sql) { OnSet(sql); }
    void SetSms(const QString& name, const QString& value)
    {
        // As the commands store it: the row is added when missing.
        ASSERT_EQ(m_module->Call(QStringLiteral("writeinfo"), { QStringLiteral("系统配置信息录入"), QString(), QStringLiteral("短信管理|") + name + QLatin1Char('|') + value }),
                  QStringLiteral("true"));
    }
    void Account(const QString& orgId, const QString& user, const QString& password)
    {
        SetSms(QStringLiteral("机构标识"), orgId);
        SetSms(QStringLiteral("用户名"), user);
        SetSms(QStringLiteral("密码"), password);
    }
    QString Stored(const QString& name) { return One(QStringLiteral("select f_value from systemset where mkey='短信管理' and name=") + SqlQuote(name)); }
    // The SMS log: "phone|way|content" (and "|customer id" when there is
    // one, "|date|time" for received messages), in the order written.
    QStringList Log(bool dated = false)
    {
        const Wire::RowSet rows = m_module->SocketConnection1.open(
            1, QStringLiteral("select sjnumber, way, content, customerid, rq, sj from noteinout order by id"));
        QStringList list;
        for (const auto& row : rows.rows) {
            QString line = row.value(0).toString() + QLatin1Char('|') + row.value(1).toString() + QLatin1Char('|') + row.value(2).toString();
            if (!row.value(3).isNull() && !row.value(3).toString().isEmpty())
                line += QLatin1Char('|') + row.value(3).toString();
            if (dated)
                line += QLatin1Char('|') + row.value(4).toString() + QLatin1Char('|') + row.value(5).toString();
            list << line;
        }
        return list;
    }
    QList<Shown>& Boxes() { return m_captured->shown; }

    static inline const QString kSignature = QStringLiteral("【明亮眼镜】");
};
