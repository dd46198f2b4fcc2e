// The SMS to the customer after a retail document's audit, against a real
// server and a fake gateway: sent and logged with the customer id; a part
// the gateway refuses asks the clerk to send by hand; no account says so.
#include "documentfixture.h"
#include "fakegateway.h"
#include "shell/Usms.h"

#include <QInputMethodEvent>
#include <QPushButton>

namespace {

class AuditSms : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        TFwcheck::SetQuestioner([](const QString&, bool) { return 1; }); // Yes
        m_gateway.Use();
        // The signature is appended to each text sent, so the expected messages end with it.
        m_main->SmsSignature = QStringLiteral("【明亮眼镜】");
        // With long messages off, a text is sent in parts; the second test expects two sends for
        // one template.
        m_main->LongSmsEnabled = QStringLiteral("false");
        // Called in both SetUp and TearDown, so no gateway login carries from one test into
        // another.
        ForgetSmsGatewayLogin();
    }
    void TearDown() override
    {
        ForgetSmsGatewayLogin();
        DocumentFixture::TearDown();
    }

    // Empties the noteinout log so Log shows only this test's sends, turns on sending after a
    // retail audit with the given template, and sets the gateway account; an empty user is the
    // no-account case.
    void Shop(const QString& text, const QString& user)
    {
        OneFrameShop();
        Exec(QStringLiteral("delete from noteinout"));
        Set(QStringLiteral("短信配置"), QStringLiteral("零售单审核后是否自动发送"), QStringLiteral("true"));
        Set(QStringLiteral("短信配置"), QStringLiteral("零售单审核后的发送内容"), text);
        Set(QStringLiteral("短信管理"), QStringLiteral("机构标识"), QStringLiteral("8866"));
        Set(QStringLiteral("短信管理"), QStringLiteral("用户名"), user);
        Set(QStringLiteral("短信管理"), QStringLiteral("密码"), QStringLiteral("pw"));
    }
    void Set(const QString& group, const QString& name, const QString& value)
    {
        QSqlQuery q(m_business);
        // Bound values keep the template text out of the SQL string, so any quotes in it cannot
        // break the statement.
        q.prepare(QStringLiteral("update systemset set f_value=? where mkey=? and name=?"));
        q.addBindValue(value);
        q.addBindValue(group);
        q.addBindValue(name);
        ASSERT_TRUE(q.exec());
    }
    // Each logged send as "phone|way|content|customerid", oldest first.
    QStringList Log()
    {
        QStringList list;
        QSqlQuery q(m_business);
        q.exec(QStringLiteral("select sjnumber, way, content, customerid from noteinout order by id"));
        while (q.next())
            list << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') + q.value(2).toString() + QLatin1Char('|')
                    + q.value(3).toString();
        return list;
    }

    // A sale to 王五 (13800000000) typed and audited; answers the document id.
    qint64 SellAndAudit()
    {
        TFwcheck w;
        EXPECT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
        QLineEdit* name = w.NamedEdit(QStringLiteral("khname"));
        EXPECT_TRUE(name);
        if (!name)
            return 0;
        // The name is committed as an input-method event, the way CJK input arrives; the phone
        // number is then typed into whichever control is bound to the khsj field.
        QTest::mouseClick(name, Qt::LeftButton);
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("王五"));
        QApplication::sendEvent(name, &typed);
        for (const WritesetRow& r : w.Qgetset)
            if (r.efname == QStringLiteral("khsj"))
                QTest::keyClicks(w.ControlOfOrd(r.ord), QStringLiteral("13800000000"));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
        // Lets queued events run before the checks; after the audit the document must be saved and
        // the window hidden.
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.DocSaved);
        EXPECT_FALSE(w.isVisible());
        return w.DocId;
    }

    FakeGateway m_gateway;
};

} // namespace

TEST_F(AuditSms, SentAndLoggedWithTheCustomer)
{
    // Each "<xm>" in the template is replaced with the customer's name, so this template yields
    // "王五您好，您的眼镜已配好。王五" followed by the signature.
    Shop(QStringLiteral("<xm>您好，您的眼镜已配好。<xm>"), QStringLiteral("shop"));
    const qint64 doc = SellAndAudit();
    ASSERT_GT(doc, 0);
    const QString customer = One(QStringLiteral("select customerid from maincheck where id=") + QString::number(doc)).toString();
    ASSERT_FALSE(customer.isEmpty());
    const QString text = QStringLiteral("王五您好，您的眼镜已配好。王五【明亮眼镜】");
    EXPECT_EQ(m_gateway.Sends(), QStringList { QStringLiteral("13800000000|") + text });
    EXPECT_EQ(Log(), QStringList { QStringLiteral("13800000000|自动发送|") + text + QLatin1Char('|') + customer });
    EXPECT_TRUE(m_captured->shown.isEmpty()) << m_captured->shown.value(0).text.toStdString();
}

TEST_F(AuditSms, AnyPartNotSentAsksForAManualSend)
{
    // 62 copies of one character; the text goes out in two parts, these 62 characters and then
    // "王五" with the signature, and only the part the gateway accepts is logged.
    const QString first = QString(62, QChar(0x597D));
    Shop(first + QStringLiteral("<xm>"), QStringLiteral("shop"));
    m_gateway.refusedTexts << first; // the first part only
    const qint64 doc = SellAndAudit();
    ASSERT_GT(doc, 0);
    const QString customer = One(QStringLiteral("select customerid from maincheck where id=") + QString::number(doc)).toString();
    EXPECT_EQ(m_gateway.Sends().size(), 2);
    EXPECT_EQ(Log(), QStringList { QStringLiteral("13800000000|自动发送|王五【明亮眼镜】|") + customer });
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { QStringLiteral("短信发送失败，请手动发送。"), kInfoCaption } }));
}

TEST_F(AuditSms, NoAccountSaysSoAndSendsNothing)
{
    // With an empty user name no request reaches the gateway and nothing is logged, yet the audit
    // still completes, which ifcheck being true shows.
    Shop(QStringLiteral("<xm>您好"), QString());
    const qint64 doc = SellAndAudit();
    EXPECT_GT(doc, 0);
    EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=") + QString::number(doc)).toString(), QStringLiteral("true"));
    EXPECT_TRUE(m_gateway.Requests().isEmpty());
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { QStringLiteral("请先注册短信用户。"), kInfoCaption } }));
}
