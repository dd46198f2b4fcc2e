// A card move made in a document window is kept under the window's mark
// and becomes the document's when the save stores the document; a set made
// before moves named their documents learns to name them.
#include "serverfixture.h"
#include "writerfixture.h"

#include "cards/cardlinks.h"

namespace {

const QString kRetail = QStringLiteral("零售单录入");

class CardLinkTest : public WriterFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WriterFixture::SetUp());
        m_card = Insert(QStringLiteral("card"), { { "number", "K001" }, { "ljmoney", 300 } });
        m_goods = Insert(QStringLiteral("goods"), { { "name", "护理液" }, { "class", "/护理产品" } });
    }
    // A sale of goods worth 200, which its card spends may pay at most.
    QString Save(const QString& dotype, const QString& key, const QString& header)
    {
        return writecheckinfo(m_session, { kRetail, dotype, key, header, QStringLiteral("goodsid=^=%1|^|number=^=1|^|je=^=200").arg(m_goods),
                                           QStringLiteral("false"), QStringLiteral("false") });
    }
    // The card journal: amount in/out, the document (or mark) and the note.
    QString Journal()
    {
        QStringList rows;
        QSqlQuery q = Run(QStringLiteral("select zjmoney, jsmoney, ifnull(checkid, 'null'), description from cardinout order by id"));
        while (q.next())
            rows << QStringLiteral("%1/%2/%3/%4").arg(q.value(0).toDouble()).arg(q.value(1).toDouble()).arg(q.value(2).toString(),
                                                                                                 q.value(3).toString());
        return rows.join(' ');
    }
    double Balance() { return Number(QStringLiteral("select ljmoney from card where id=?"), { m_card }); }

    qint64 m_card = 0;
    qint64 m_goods = 0;
};

} // namespace

TEST_F(CardLinkTest, AMoveIsKeptUnderTheWindowsMarkAndABadMarkMovesNothing)
{
    EXPECT_EQ(cardinout(m_session, { QStringLiteral("checkid=-77|消费|K001|100|储值卡消费。") }), QStringLiteral("true"));
    EXPECT_EQ(cardinout(m_session, { QStringLiteral("checkid=-77|充值|K001|100|退回。") }), QStringLiteral("true"));
    EXPECT_EQ(cardinout(m_session, { QStringLiteral("消费|K001|1|a|b") }), QStringLiteral("true")) << "a move of no document";
    EXPECT_EQ(Journal(), QStringLiteral("0/100/-77/储值卡消费。 100/0/-77/退回。 0/1/null/a|b"));
    EXPECT_EQ(Balance(), 299);

    // A mark is a whole number below 0: a document's id or anything else is
    // no mark, and the move is refused whole.
    const QString before = Journal();
    const struct {
        const char* text;
        const char* reply;
    } refused[] = {
        { "checkid=5|消费|K001|10|", "储值卡消费失败。" },
        { "checkid=0|消费|K001|10|", "储值卡消费失败。" },
        { "checkid=abc|充值|K001|10|", "储值卡充值失败。" },
        { "checkid=|消费|K001|10|", "储值卡消费失败。" },
    };
    for (const auto& c : refused)
        EXPECT_EQ(cardinout(m_session, { QString::fromUtf8(c.text) }), QString::fromUtf8(c.reply)) << c.text;
    EXPECT_EQ(Journal(), before);
    EXPECT_EQ(Balance(), 299);
}

TEST_F(CardLinkTest, TheSaveMakesTheMarksMovesTheDocuments)
{
    ASSERT_EQ(cardinout(m_session, { QStringLiteral("checkid=-77|消费|K001|100|储值卡消费。") }), QStringLiteral("true"));
    ASSERT_EQ(cardinout(m_session, { QStringLiteral("checkid=-88|消费|K001|20|另一个窗口。") }), QStringLiteral("true"));
    ASSERT_EQ(cardinout(m_session, { QStringLiteral("消费|K001|1|主窗口。") }), QStringLiteral("true"));

    // A save that is refused links nothing.
    EXPECT_EQ(Save(QStringLiteral("添加"), QString(), QStringLiteral("cjmoney=^=abc|^|cardmark=^=-77")), QStringLiteral("请输入数字。"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from cardinout where checkid=-77")), 1);
    // A header whose mark is not one is not stored.
    EXPECT_EQ(Save(QStringLiteral("添加"), QString(), QStringLiteral("cjmoney=^=100|^|cardmark=^=5")), QStringLiteral("false"));

    const QString id = Save(QStringLiteral("添加"), QString(), QStringLiteral("cjmoney=^=100|^|cardmark=^=-77"));
    ASSERT_NE(id, QStringLiteral("false"));
    EXPECT_EQ(Journal(), QStringLiteral("0/100/%1/储值卡消费。 0/20/-88/另一个窗口。 0/1/null/主窗口。").arg(id));

    // A later move in the same document, claimed by the next save; a save
    // without a mark leaves the document's moves as they are.
    ASSERT_EQ(cardinout(m_session, { QStringLiteral("checkid=-99|消费|K001|30|") }), QStringLiteral("true"));
    EXPECT_EQ(Save(QStringLiteral("修改"), id, QStringLiteral("cjmoney=^=70|^|cardmark=^=-99")), id);
    EXPECT_EQ(Save(QStringLiteral("修改"), id, QStringLiteral("cjmoney=^=70")), id);
    EXPECT_EQ(Text(QStringLiteral("select group_concat(jsmoney) from cardinout where checkid=? order by id"), { id }), QStringLiteral("100.0,30.0"));
}

TEST_F(CardLinkTest, ASetMadeBeforeTheLinksGetsThemAtTheFirstMarkedMove)
{
    Exec(QStringLiteral("drop index cardinout_checkid"));
    Exec(QStringLiteral("alter table cardinout drop column checkid"));
    ASSERT_FALSE(HasCardMoveLinks(m_session.db));
    EXPECT_EQ(cardinout(m_session, { QStringLiteral("消费|K001|1|") }), QStringLiteral("true"));
    EXPECT_FALSE(HasCardMoveLinks(m_session.db)) << "a move of no document changes no table";
    // The save of a document of such a set has nothing to link.
    EXPECT_NE(Save(QStringLiteral("添加"), QString(), QStringLiteral("cjmoney=^=100|^|cardmark=^=-5")), QStringLiteral("false"));

    EXPECT_EQ(cardinout(m_session, { QStringLiteral("checkid=-77|消费|K001|100|") }), QStringLiteral("true"));
    EXPECT_TRUE(HasCardMoveLinks(m_session.db));
    EXPECT_EQ(Journal(), QStringLiteral("0/1/null/ 0/100/-77/"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from sqlite_master where type='index' and name='cardinout_checkid'")), 1);
}

// A draft's window spent from or put on a card when the clerk swiped it;
// deleting the draft undoes that with it, and says so. A top-up the card has
// spent meanwhile keeps the draft, and the clerk is told why.
TEST_F(CardLinkTest, DeletingADraftUndoesWhatItsWindowMovedOnCards)
{
    auto del = [&](const QString& id) {
        return writecheckinfo(m_session, { QString(), QStringLiteral("删除"), id, QString(), QString(), QString(), QString() });
    };
    auto draft = [&](const char* number, const char* mark) {
        const QString id = Save(QStringLiteral("添加"), QString(),
            QStringLiteral("djtype=^=零售单|^|number=^=%1|^|cjmoney=^=100|^|cardmark=^=%2").arg(QString::fromUtf8(number), QString::fromUtf8(mark)));
        EXPECT_EQ(Text(QStringLiteral("select ifcheck from maincheck where id=?"), { id }), QStringLiteral("false"));
        return id;
    };
    ASSERT_EQ(cardinout(m_session, { QStringLiteral("checkid=-77|消费|K001|100|储值卡消费。") }), QStringLiteral("true"));
    const QString spent = draft("000007", "-77");
    ASSERT_EQ(Balance(), 200);
    EXPECT_EQ(del(spent), QStringLiteral("true|卡号为：【K001】的储值卡已退回此单抵扣的：【100】，退回后此卡的余额为：【300】。"));
    EXPECT_EQ(Balance(), 300);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from maincheck where id=?"), { spent }), 0);
    EXPECT_EQ(Journal(), QStringLiteral("0/100/%1/储值卡消费。 100/0/%1/删除零售单草稿【000007】，退回此单的储值卡消费：【100】。").arg(spent));

    ASSERT_EQ(cardinout(m_session, { QStringLiteral("checkid=-88|充值|K001|50|") }), QStringLiteral("true"));
    const QString toppedUp = draft("000008", "-88");
    EXPECT_EQ(del(toppedUp), QStringLiteral("true|卡号为：【K001】的储值卡已扣回此单充值的：【50】，扣回后此卡的余额为：【300】。"));
    EXPECT_EQ(Balance(), 300);

    // The money came in and went out again: the draft is to be audited, not
    // deleted.
    ASSERT_EQ(cardinout(m_session, { QStringLiteral("checkid=-99|充值|K001|50|") }), QStringLiteral("true"));
    const QString spentSince = draft("000009", "-99");
    ASSERT_EQ(cardinout(m_session, { QStringLiteral("消费|K001|340|主窗口。") }), QStringLiteral("true"));
    const QString journal = Journal();
    EXPECT_EQ(del(spentSince), QStringLiteral("卡号为：【K001】的储值卡余额不足以扣回此单充值的【50】，不能删除此单；此单的充值已被消费，请审核此单。"));
    EXPECT_EQ(Balance(), 10);
    EXPECT_EQ(Journal(), journal);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from maincheck where id=?"), { spentSince }), 1) << "the draft stays";

    // A draft that moved no card answers a plain true.
    EXPECT_EQ(del(draft("000010", "-5")), QStringLiteral("true"));
    EXPECT_EQ(Balance(), 10);
}

// ---------------------------------------------------------------- opening

namespace {

class CardLinkOpeningTest : public ServerFixture {
protected:
    void beforeStart() override
    {
        QString error;
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString();
    }
};

} // namespace

TEST_F(CardLinkOpeningTest, ASessionOpeningASetMadeBeforeTheLinksAddsThem)
{
    const QString db = QStringLiteral("deroziv");
    Exec(db, QStringLiteral("drop index cardinout_checkid"));
    Exec(db, QStringLiteral("alter table cardinout drop column checkid"));
    Exec(db, QStringLiteral("insert into cardinout (id, cardid, jsmoney, description) values (990001, 1, 5, '旧的')"));
    auto client = Connect();
    client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") });
    EXPECT_EQ(One(db, QStringLiteral("select count(*) from pragma_table_info('cardinout') where name='checkid'")).toInt(), 1);
    EXPECT_TRUE(One(db, QStringLiteral("select checkid from cardinout where id=990001")).isNull()) << "old moves name no document";
    EXPECT_EQ(One(db, QStringLiteral("select description from cardinout where id=990001")).toString(), QStringLiteral("旧的"));
}
