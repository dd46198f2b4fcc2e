// A sale window whose link breaks after its save or audit reached the
// server: the server did the work and the answer is lost, dropped on the way
// or held by a network that stops answering. The clerk is told the outcome
// is unknown and where to look before the link message ends the program,
// never "操作失败。"; and a card spend the stored draft holds is neither
// given back nor promised back.
#include "cardcounterfixture.h"
#include "linkrelay.h"
#include "localrows.h"
#include "postingreply.h"
#include "replywait.h"
#include "shell/countercall.h"

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

class LinkOutcome : public CardCounterFixture {
protected:
    // The module's link goes through relay from now on.
    void ThroughRelay(const LinkRelay& relay)
    {
        m_module->SocketConnection1.close();
        ASSERT_NO_FATAL_FAILURE(ConnectLoggedIn(*m_module, relay.port));
        ASSERT_EQ(m_module->Call(S("setparam"), { S("超级用户|2024-03-01") }), S("deroziv|默认帐套"));
    }
    qint64 Count(const char* sql) { return One(S(sql)).toLongLong(); }
};

} // namespace

TEST_F(LinkOutcome, ALostAnswerToASaveOrAnAuditIsToldAsUnknownAndNoGiveBackIsPromised)
{
    const struct {
        const char* what;
        const char* method;
        const char* answer; // of the call whose answer is lost
        LinkRelay::Fault fault;
        QPushButton* TFwcheck::*button;
        QString told;
        qint64 audited; // sales audited once the server did the work
    } cases[] = {
        { "存入草稿, the answer dropped", "writecheckinfo", "", LinkRelay::Fault::Drop, &TFwcheck::SpeedButton1, kSaveOutcomeUnknownText, 0 },
        { "存入草稿, the link silent", "writecheckinfo", "", LinkRelay::Fault::Silent, &TFwcheck::SpeedButton1, kSaveOutcomeUnknownText, 0 },
        // 审核入帐 on a sale saves and audits it by one call.
        { "审核入帐, the answer of the save with its audit dropped", "writeshcheck", "", LinkRelay::Fault::Drop, &TFwcheck::SpeedButton4,
            kSaveAuditOutcomeUnknownText, 1 },
        { "审核入帐, the link silent after the save with its audit", "writeshcheck", "", LinkRelay::Fault::Silent, &TFwcheck::SpeedButton4,
            kSaveAuditOutcomeUnknownText, 1 },
    };
    TFwcheck::SetQuestioner([](const QString&, bool) { return 1; }); // the audit's questions answered Yes
    // The opening stage is over: the one call audits without a question,
    // so the call whose answer is lost is the one that posts.
    Exec(S("delete from systemset where mkey='期初建帐' and name='是否为期初建帐阶段'"));
    Exec(S("insert into systemset (id, mkey, name, f_value) values ((select max(id)+1 from systemset), '期初建帐', '是否为期初建帐阶段', 'false')"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(S("delete from maincheck"));
        Exec(S("delete from detailcheck"));
        Exec(S("delete from cardinout"));
        Exec(S("update card set ljmoney=300"));
        LinkRelay relay(s_server->port, S(c.method), c.fault, S(c.answer));
        ASSERT_NO_FATAL_FAILURE(ThroughRelay(relay));
        CounterReplyWaitMs() = 1500; // the network holds the answer past it
        m_captured->ends = 0;
        ResetProgramEnding();

        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, S("零售单录入")));
        TypeCell(w.Grid(), 1, Column(w, S("商品编号")), S("G001"));
        SpendFromCard(w, S("25"), S("275"));
        ASSERT_EQ(Balance(), 275);
        // The rest paid in cash.
        auto* paid = qobject_cast<QLineEdit*>(FieldControl(w, S("sfmoney")));
        ASSERT_TRUE(paid);
        QTest::mouseClick(paid, Qt::LeftButton);
        paid->selectAll();
        QTest::keyClicks(paid, S("252.2"));
        m_captured->shown.clear();

        QTest::mouseClick(w.*c.button, Qt::LeftButton);
        EXPECT_TRUE(relay.Lost()) << "the server answered";
        if (c.audited) {
            qint64 id = 0;
            QString posted;
            EXPECT_TRUE(SavedAndPostedText::Read(relay.LostAnswer(), &id, &posted)) << relay.LostAnswer().toStdString();
            EXPECT_EQ(posted, S("true")) << "the save and the audit were done";
            EXPECT_EQ(id, Count("select id from maincheck"));
        } else
            EXPECT_GT(relay.LostAnswer().toLongLong(), 0) << "the save was done";
        EXPECT_EQ(ShownTexts(), (QStringList { c.told, kLinkLostText }));
        EXPECT_EQ(m_captured->ends, 1) << "the link message ends the program";
        // The server stored the sale once, with the spend.
        EXPECT_EQ(Count("select count(*) from maincheck"), 1);
        EXPECT_EQ(Count("select count(*) from maincheck where ifcheck='true'"), c.audited);
        EXPECT_EQ(LocalRows(m_business, S("select m.djtype, c.jsmoney from cardinout c join maincheck m on m.id=c.checkid")),
            QStringList { S("零售单|25") });

        // Leaving the window neither gives the spend back nor promises it.
        m_captured->shown.clear();
        QTest::mouseClick(w.SpeedButton5, Qt::LeftButton); // 放弃退出
        for (const QString& text : ShownTexts())
            EXPECT_FALSE(text.contains(S("会在此连接结束时把它退回此卡"))) << text.toStdString();
        // The spend went out with the call whose outcome is unknown: the
        // clerk is told where it may stand, whichever call it was.
        EXPECT_EQ(ShownTexts(), QStringList { CardMoveOfUnknownSaveText(S("C001"), S("25"), false) });
        EXPECT_EQ(Balance(), 275);
        CounterReplyWaitMs() = ReplyWait::kCounterReplyWaitMs;
    }
}
