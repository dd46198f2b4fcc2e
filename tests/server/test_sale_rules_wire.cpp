// The selling rules over the wire, as the windows meet them: the counter
// clerk audits the sale a card paid part of, the document writer refuses a
// discount outside (0, 1] on every kind with a 折扣 column and a transfer
// from an account to itself, naming the line. The books hold throughout.
#include "cardtext.h"
#include "shopwirefixture.h"
#include "cents.h"

namespace {

class SaleRulesOverWire : public ShopOverWire {
protected:
    void beforeStart() override
    {
        ASSERT_NO_FATAL_FAILURE(ShopOverWire::beforeStart());
        Exec(Db, QStringLiteral("insert into card (id, number, customerid, ljmoney, qcmoney) values (1, 'K1', 5, 500, 500)"));
        // The counter clerk: every right but the costs and the configuration,
        // 去零头 up to 1 yuan, discounts down to 0.5.
        Exec(Db, QStringLiteral("insert into userinfo (id, number, name) values (9, '09', '店员')"));
        Exec(Db, QStringLiteral("insert into userright (userid, rightid, ifhave, f_param) select 9, id, 'true', case name "
                                "when '收款去零头权限' then '1' when '销售打折权限' then '0.5' else '' end from rightinfo "
                                "where name not in ('查看成本及毛利权限', '系统配置权限')"));
    }
};

} // namespace

// 300 of frames, 100 from the card, 200 in cash, and then 199: the clerk
// audits both (the second takes 1 off, his limit); 197 is beyond it.
TEST_F(SaleRulesOverWire, TheClerkAuditsASalePaidPartlyByCard)
{
    auto clerk = LoggedIn(QStringLiteral("店员"));
    const struct {
        double deal;
        QString reply;
    } cases[] = {
        { 200, QStringLiteral("true") },
        { 199, QStringLiteral("true") },
        { 197, QStringLiteral("对不起，您的收款去零头上限是：1元。") },
    };
    qint64 mark = -10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deal);
        --mark;
        ASSERT_EQ(clerk->call(QStringLiteral("cardinout"),
                      { CardText::Join(QStringLiteral("消费"), QStringLiteral("K1"), QStringLiteral("100"), QStringLiteral("储值卡消费。"), mark) }),
            QStringLiteral("true"));
        const QString deal = QString::number(c.deal);
        const QString id = DocumentWireFixture::Save(*clerk, QStringLiteral("零售单"),
            { { "chstoreid", "1" }, { "customerid", "5" }, { "cjmoney", deal }, { "sfmoney", deal }, { "subjectid", "1" },
                { CardText::HeaderMarkItem, QString::number(mark) } },
            { G(1, 1, 300) });
        ASSERT_GT(id.toLongLong(), 0) << id.toStdString();
        EXPECT_EQ(clerk->call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), id, QStringLiteral("审核"), QStringLiteral("yes") }), c.reply);
        EXPECT_EQ(Faults(), QStringList());
        if (c.reply == QStringLiteral("true")) {
            EXPECT_EQ(Of(id.toLongLong(), QStringLiteral("ifcheck")), QStringLiteral("true"));
            EXPECT_EQ(Post(QStringLiteral("零售单"), id.toLongLong(), QStringLiteral("反冲")).left(4), QStringLiteral("true"));
            EXPECT_EQ(Faults(), QStringList());
        }
    }
}

// A discount of 85 (meant as 八五折) or 1.5 is no factor: every kind with a
// 折扣 column refuses it when saved; 0.85 is saved.
TEST_F(SaleRulesOverWire, TheWriterRefusesADiscountOutsideZeroToOne)
{
    const QList<std::pair<QString, Items>> kinds {
        { QStringLiteral("零售单"), { { "chstoreid", "1" }, { "customerid", "5" }, { "subjectid", "1" } } },
        { QStringLiteral("批发单"), { { "chstoreid", "1" }, { "customerid", "1" }, { "subjectid", "1" } } },
        { QStringLiteral("销售订单"), { { "chstoreid", "1" }, { "customerid", "1" } } },
        { QStringLiteral("零售订单"), { { "chstoreid", "1" }, { "customerid", "5" } } },
        { QStringLiteral("借转销售单"), { { "customerid", "1" }, { "subjectid", "1" } } },
    };
    for (const auto& [kind, header] : kinds) {
        for (const double zk : { 85.0, 1.5, 0.85 }) {
            SCOPED_TRACE(kind.toStdString() + " at " + std::to_string(zk));
            Items h = header;
            Items line = G(1, 1, 149.9, zk);
            const QString je = QString::number(HalfUpCents(149.9 * zk));
            for (auto& [name, value] : line)
                if (name == QStringLiteral("je"))
                    value = je;
            h << Items { { "cjmoney", je }, { "sfmoney", kind.endsWith(QStringLiteral("订单")) ? QStringLiteral("0") : je } };
            const QString reply = Save(kind, h, { line });
            if (zk == 0.85)
                EXPECT_GT(reply.toLongLong(), 0) << reply.toStdString();
            else
                EXPECT_EQ(reply, QStringLiteral("第1行【镜架A】的折扣【%1】不正确，折扣必须大于0且不大于1（八五折录入0.85）。").arg(zk));
        }
    }
    EXPECT_EQ(Faults(), QStringList());
}

// A transfer from 现金 to 现金 is refused when saved; to another account it
// is saved and posted.
TEST_F(SaleRulesOverWire, ATransferFromAnAccountToItselfIsRefusedWhenSaved)
{
    const QString cash = Row(QStringLiteral("select id from subject where name='现金'"));
    EXPECT_EQ(Save(QStringLiteral("提现/存现/转帐单"), { { "subjectid", cash } }, { M(cash.toInt(), 20) }),
        QStringLiteral("第1行转入的帐户【现金】就是转出的帐户，同一个帐户之间不能提现、存现或转帐，请重新选择帐户。"));
    EXPECT_EQ(Row(QStringLiteral("select count(*) from maincheck where djtype='提现/存现/转帐单'")), QStringLiteral("0"));
}
