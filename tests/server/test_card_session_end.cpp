// What a sale window spent from a stored-value card and no save claimed goes
// back to the card when the session the window was opened on ends: the
// client hangs up, its link goes silent past the idle time, or it leaves its
// set. Saved documents keep their spends, another counter's open window is
// not touched, and a save racing the end of its session either claims the
// spend or finds it given back, never both.
#include "cardwindow.h"
#include "salesclerk.h"
#include "cards/cardmarks.h"

#include <QTcpSocket>
#include <QtEndian>

#include <limits>

namespace {

const QString kDb = QStringLiteral("deroziv");
const QString kGivenBack = QStringLiteral("连接结束时此单未保存，退回此单的储值卡消费：【25】。");

class CardSessionEnd : public SalesShopServer {
protected:
    void beforeStart() override
    {
        SalesShopServer::beforeStart();
        for (const char* card : { "C001", "C002", "C003", "C004" })
            Exec(kDb, QStringLiteral("insert into card (number, ljmoney) values (?, 300)"), { QString::fromUtf8(card) });
        AddSet(QStringLiteral("分店"), QStringLiteral("fendian"));
    }

    static double Balance(const char* card)
    {
        return One(kDb, QStringLiteral("select ljmoney from card where number=?"), { QString::fromUtf8(card) }).toDouble();
    }
    // The moves under a mark (or a document): out/in/rq/runner/description.
    static QString Moves(qint64 checkid)
    {
        QStringList rows;
        Direct(kDb, [&](QSqlDatabase& d) {
            QSqlQuery q = RunTestSql(d,
                QStringLiteral("select jsmoney, zjmoney, rq, runner, description from cardinout where checkid=? order by id"), { checkid });
            while (q.next())
                rows << QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(q.value(0).toDouble())
                            .arg(q.value(1).toDouble())
                            .arg(q.value(2).toString(), q.value(3).toString(), q.value(4).toString());
        });
        return rows.join(QLatin1Char(' '));
    }
    static qint64 Documents() { return One(kDb, QStringLiteral("select count(*) from maincheck")).toLongLong(); }
};

const QString kSpent = QStringLiteral("25/0/2024-03-01/超级用户/储值卡消费。");

} // namespace

TEST_F(CardSessionEnd, AnUnsavedWindowsSpendGoesBackWhenItsSessionEndsAndNothingElseDoes)
{
    struct End {
        const char* how;
        std::function<void(WireClient& a, WireClient& other)> end;
    };
    const End ends[] = {
        { "the client hangs up", [](WireClient& a, WireClient&) { a.close(); } },
        { "its link is silent past the idle time",
            [](WireClient&, WireClient& other) {
                Veruduzi::FireIdleTicksForTests();
                other.call(QStringLiteral("Isactive")); // the other counter is alive
                Veruduzi::FireIdleTicksForTests();
            } },
        { "the client opens another set", [](WireClient& a, WireClient&) { EXPECT_EQ(a.call(QStringLiteral("setzt"), { QStringLiteral("分店") }), QStringLiteral("true")); } },
        { "the client closes its set", [](WireClient& a, WireClient&) { a.call(QStringLiteral("closedatabase")); } },
    };
    // Another counter with a sale window open all along.
    auto other = LoggedIn();
    qint64 mark = -1000;
    int round = 0;
    for (const End& e : ends) {
        SCOPED_TRACE(e.how);
        ++round;
        CardWindow open(*other, --mark);
        ASSERT_EQ(open.Spend(QStringLiteral("C002"), 10), QStringLiteral("true"));

        auto a = LoggedIn();
        // A draft and an audited sale, each paid in part by a card.
        CardWindow draft(*a, --mark);
        ASSERT_EQ(draft.Spend(QStringLiteral("C003"), 30), QStringLiteral("true"));
        const QString draftId = draft.Save(30);
        ASSERT_GT(draftId.toLongLong(), 0) << draftId.toStdString();
        CardWindow audited(*a, --mark);
        ASSERT_EQ(audited.Spend(QStringLiteral("C004"), 40), QStringLiteral("true"));
        const QString auditedId = audited.Save(40);
        ASSERT_GT(auditedId.toLongLong(), 0) << auditedId.toStdString();
        ASSERT_EQ(audited.Audit(auditedId), QStringLiteral("true"));
        // The sale on the screen when the session ends.
        CardWindow unsaved(*a, --mark);
        ASSERT_EQ(unsaved.Spend(QStringLiteral("C001"), 25), QStringLiteral("true"));
        ASSERT_EQ(Balance("C001"), 275);

        e.end(*a, *other);
        EXPECT_TRUE(WaitFor([] { return Balance("C001") == 300; }));
        EXPECT_EQ(Moves(unsaved.Mark()), kSpent + QStringLiteral(" 0/25/2024-03-01/超级用户/") + kGivenBack);
        EXPECT_EQ(Balance("C002"), 300 - 10 * round) << "another counter's open window";
        EXPECT_EQ(Balance("C003"), 300 - 30 * round) << "a draft";
        EXPECT_EQ(Balance("C004"), 300 - 40 * round) << "an audited sale";
        EXPECT_EQ(Moves(draftId.toLongLong()), QStringLiteral("30/0/2024-03-01/超级用户/储值卡消费。"));
        EXPECT_EQ(Moves(auditedId.toLongLong()), QStringLiteral("40/0/2024-03-01/超级用户/储值卡消费。"));
        EXPECT_EQ(Moves(open.Mark()), QStringLiteral("10/0/2024-03-01/超级用户/储值卡消费。"));
    }
    // The other counter's window is still whole: its save claims its spend.
    CardWindow last(*other, mark + 3); // the last round's open window
    const QString id = last.Save(10);
    EXPECT_GT(id.toLongLong(), 0) << id.toStdString();
    EXPECT_EQ(Moves(id.toLongLong()), QStringLiteral("10/0/2024-03-01/超级用户/储值卡消费。"));
    EXPECT_EQ(Balance("C002"), 300 - 10 * round);

    // Its session ending gives back what its other windows spent, and no
    // more than once.
    other->close();
    EXPECT_TRUE(WaitFor([&] { return Balance("C002") == 290; }));
    EXPECT_TRUE(WaitFor([&] { return m_server.sessionCount() == 0; }));
    EXPECT_EQ(Balance("C001"), 300);
    EXPECT_EQ(Balance("C002"), 290);
}

// The clerk saves as the client dies: the save reaches the server with the
// hang-up right behind it, or only its first half does. Either the sale is
// stored with the spend, or no sale is stored and the card is whole.
TEST_F(CardSessionEnd, ASaveAndTheEndOfItsSessionNeverBothHappen)
{
    auto frame = [](const QString& method, const QStringList& args) {
        QCborMap request;
        request.insert(QStringLiteral("op"), QStringLiteral("call"));
        request.insert(QStringLiteral("method"), method);
        request.insert(QStringLiteral("args"), QCborArray::fromStringList(args));
        return Wire::EncodeFrame(request);
    };
    int stored = 0, givenBack = 0;
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        Exec(kDb, QStringLiteral("update card set ljmoney=300 where number='C001'"));
        const qint64 before = Documents();
        const qint64 mark = -5000 - i;
        QTcpSocket link;
        link.connectToHost(QStringLiteral("127.0.0.1"), m_server.port());
        ASSERT_TRUE(link.waitForConnected(5000));
        const QString head = QStringLiteral("djtype=^=零售单|^|rq=^=2024-03-01|^|ifcheck=^=false|^|ifrollback=^=false|^|chstoreid=^=1"
                                            "|^|customerid=^=0|^|cjmoney=^=175|^|sfmoney=^=175|^|subjectid=^=0|^|cardmark=^=%1")
                                 .arg(mark);
        // Logged in and the spend answered; then the save sent and the link
        // dropped at once.
        link.write(LoginFrame() + frame(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") })
            + frame(QStringLiteral("cardinout"), { CardText::Join(QStringLiteral("消费"), QStringLiteral("C001"), QStringLiteral("25"), QStringLiteral("储值卡消费。"), mark) }));
        QByteArray answers;
        QCborMap reply;
        for (int n = 0; n < 3; ++n) {
            while (Wire::TakeFrame(answers, &reply) != Wire::FrameState::Complete) {
                ASSERT_TRUE(link.waitForReadyRead(5000));
                answers += link.readAll();
            }
        }
        ASSERT_EQ(reply.value(QStringLiteral("result")).toString(), QStringLiteral("true"));
        const QByteArray save = frame(QStringLiteral("writecheckinfo"), { QStringLiteral("零售单录入"), QStringLiteral("添加"), QString(), head,
                                                                          CardWindow::SaleLines(), QStringLiteral("true"), QStringLiteral("false") });
        // The whole save, or (every third time) the client dies half way
        // through sending it.
        link.write(i % 3 == 2 ? save.left(save.size() / 2) : save);
        link.waitForBytesWritten(5000);
        if (i % 2)
            link.abort(); // a reset, as a dying machine's stack may send
        else
            link.disconnectFromHost();
        ASSERT_TRUE(WaitFor([&] { return m_server.sessionCount() == 0; }, 10000));

        const qint64 added = Documents() - before;
        ASSERT_LE(added, 1);
        if (i % 3 == 2) {
            EXPECT_EQ(added, 0) << "a save that never came whole";
        }
        if (added == 1) {
            ++stored;
            EXPECT_EQ(Balance("C001"), 275);
            EXPECT_EQ(Moves(mark), QString()) << "the sale claimed the spend";
            const qint64 sale = One(kDb, QStringLiteral("select max(id) from maincheck")).toLongLong();
            EXPECT_EQ(Moves(sale), kSpent);
        } else {
            ++givenBack;
            EXPECT_EQ(Balance("C001"), 300);
            const QString moves = Moves(mark);
            EXPECT_TRUE(moves.isEmpty() || moves == kSpent + QStringLiteral(" 0/25/2024-03-01/超级用户/") + kGivenBack) << moves.toStdString();
        }
    }
    std::printf("[          ] of 24 saves at the hang-up, %d stored the sale with its spend, %d gave the spend back\n", stored, givenBack);
}

// A window whose spend went back as its session ended is gone: the same mark
// on a new connection neither stores a sale nor moves a card.
TEST_F(CardSessionEnd, AWindowWhoseSpendWentBackStoresNothingAndMovesNoCard)
{
    const qint64 mark = -7000;
    {
        auto gone = LoggedIn();
        ASSERT_EQ(CardWindow(*gone, mark).Spend(QStringLiteral("C001"), 25), QStringLiteral("true"));
    }
    ASSERT_TRUE(WaitFor([] { return Balance("C001") == 300; }));
    const qint64 before = Documents();
    auto again = LoggedIn();
    CardWindow same(*again, mark);
    EXPECT_EQ(same.Save(25), QStringLiteral("此单在储值卡上的消费或充值已在连接结束时退回，此单没有保存，请关闭此单后重新录入。"));
    EXPECT_EQ(same.Spend(QStringLiteral("C001"), 25),
        QStringLiteral("此单在储值卡上的消费或充值已在连接结束时退回，此单不能再用储值卡，请关闭此单后重新录入。"));
    EXPECT_EQ(Documents(), before);
    EXPECT_EQ(Balance("C001"), 300);
    EXPECT_EQ(Moves(mark), kSpent + QStringLiteral(" 0/25/2024-03-01/超级用户/") + kGivenBack);
}

// A top-up in an income window left open, which the card has spent since at
// another counter: the money came in and went out, so nothing is taken off
// the card; a row says why, and no later end or start takes it after the
// clerk has put the card right.
TEST_F(CardSessionEnd, ATopUpTheCardHasSpentSinceIsNotedNotTakenBack)
{
    const qint64 mark = -8000;
    auto a = LoggedIn();
    ASSERT_EQ(CardWindow(*a, mark).TopUp(QStringLiteral("C001"), 50), QStringLiteral("true"));
    auto other = LoggedIn();
    ASSERT_EQ(other->call(QStringLiteral("cardinout"), { QStringLiteral("消费|C001|320|主窗口。") }), QStringLiteral("true"));
    a->close();
    EXPECT_TRUE(WaitFor([&] { return Moves(mark).contains(QStringLiteral("连接结束时")); }));
    EXPECT_EQ(Moves(mark), QStringLiteral("0/50/2024-03-01/超级用户/储值卡充值。 0/0/2024-03-01/超级用户/连接结束时此单未保存，此单充值的【50】已被消费，未能扣回。"));
    EXPECT_EQ(Balance("C001"), 30);

    // Put right by hand; the card is topped up again later, and a start
    // finds nothing of the window to take back.
    ASSERT_EQ(other->call(QStringLiteral("cardinout"), { QStringLiteral("消费|C001|30|更正。") }), QStringLiteral("true"));
    ASSERT_EQ(other->call(QStringLiteral("cardinout"), { QStringLiteral("充值|C001|100|") }), QStringLiteral("true"));
    EXPECT_EQ(GiveBackCardMovesOfEndedSessions(BusinessDbPath(kDb)), 0);
    EXPECT_EQ(Balance("C001"), 100);
}

// Whether a window's moves went back is a fact of its own, not the words of
// a note: a note a clerk types, or a client writes into the journal, that
// begins as the give-back's notes do gives nothing back, and takes no
// window's save or move away.
TEST_F(CardSessionEnd, ANoteThatReadsLikeAGiveBackGivesNothingBack)
{
    auto a = LoggedIn();
    // Typed in the spend's note.
    CardWindow typed(*a, -9000);
    ASSERT_EQ(a->call(QStringLiteral("cardinout"),
                  { CardText::Join(QStringLiteral("消费"), QStringLiteral("C001"), QStringLiteral("25"), QStringLiteral("连接结束时此单未保存，顾客要求记下。"),
                      typed.Mark()) }),
        QStringLiteral("true"));
    // Written into the journal under another window's mark: a client's
    // statement may not, a row of the set's file from elsewhere does.
    CardWindow written(*a, -9001);
    const QString row = QStringLiteral("insert into cardinout (cardid, rq, runner, description, checkid) select id, '2024-03-01', 'x', "
                                       "'服务器重启时此单未保存，退回此单的储值卡消费：【1】。', -9001 from card where number='C002'");
    EXPECT_THROW(a->exec(1, row), ServerError);
    Exec(kDb, row);
    EXPECT_EQ(written.Spend(QStringLiteral("C002"), 30), QStringLiteral("true"));

    const QString first = typed.Save(25);
    EXPECT_GT(first.toLongLong(), 0) << first.toStdString();
    const QString second = written.Save(30);
    EXPECT_GT(second.toLongLong(), 0) << second.toStdString();
    EXPECT_EQ(Balance("C001"), 275);
    EXPECT_EQ(Balance("C002"), 270);
    EXPECT_EQ(One(kDb, QStringLiteral("select count(*) from cardinout where markback=1")).toInt(), 0);

    // A real give-back is known as one whatever its note says.
    {
        auto gone = LoggedIn();
        ASSERT_EQ(CardWindow(*gone, -9002).Spend(QStringLiteral("C003"), 40), QStringLiteral("true"));
    }
    ASSERT_TRUE(WaitFor([] { return Balance("C003") == 300; }));
    Exec(kDb, QStringLiteral("update cardinout set description='退回' where checkid=-9002 and markback=1"));
    EXPECT_EQ(CardWindow(*a, -9002).Save(40), QStringLiteral("此单在储值卡上的消费或充值已在连接结束时退回，此单没有保存，请关闭此单后重新录入。"));
    EXPECT_EQ(Balance("C003"), 300);
}

// A set whose journal said a give-back only in its notes keeps its
// give-backs when it learns the column.
TEST_F(CardSessionEnd, ASetMadeBeforeTheColumnKeepsItsGiveBacks)
{
    {
        auto gone = LoggedIn();
        ASSERT_EQ(CardWindow(*gone, -9100).Spend(QStringLiteral("C001"), 25), QStringLiteral("true"));
    }
    ASSERT_TRUE(WaitFor([] { return Balance("C001") == 300; }));
    ASSERT_TRUE(WaitFor([&] { return m_server.sessionCount() == 0; }));
    Exec(kDb, QStringLiteral("alter table cardinout drop column markback"));
    auto a = LoggedIn();
    EXPECT_EQ(One(kDb, QStringLiteral("select count(*) from pragma_table_info('cardinout') where name='markback'")).toInt(), 1);
    EXPECT_EQ(CardWindow(*a, -9100).Save(25), QStringLiteral("此单在储值卡上的消费或充值已在连接结束时退回，此单没有保存，请关闭此单后重新录入。"));
    EXPECT_EQ(Balance("C001"), 300);
}

// A session holds as many open marks as a clerk's windows need: a save
// frees its window's mark, one more beyond them is refused in words.
TEST_F(CardSessionEnd, ASessionHoldsOnlyAsManyOpenMarksAsItsWindowsNeed)
{
    auto a = LoggedIn();
    for (int i = 0; i < kMaxSessionCardMarks; ++i)
        ASSERT_EQ(CardWindow(*a, -9200 - i).Spend(QStringLiteral("C001"), 1), QStringLiteral("true")) << i;
    CardWindow more(*a, -9300);
    EXPECT_EQ(more.Spend(QStringLiteral("C001"), 1), TooManyCardMarksText());
    EXPECT_EQ(Balance("C001"), 300 - kMaxSessionCardMarks);
    const QString id = CardWindow(*a, -9200).Save(1);
    ASSERT_GT(id.toLongLong(), 0) << id.toStdString();
    EXPECT_EQ(more.Spend(QStringLiteral("C001"), 1), QStringLiteral("true"));
    EXPECT_EQ(CardWindow(*a, -9301).Spend(QStringLiteral("C001"), 1), TooManyCardMarksText());
    a->close();
    EXPECT_TRUE(WaitFor([] { return Balance("C001") == 299; }));
}

// A mark is the session's that moved a card under it first: another
// connection that names it (read from the card journal, say) neither moves
// a card, nor saves a sale, nor gives anything back under it, and hanging
// up takes nothing of the window's; the window's own save claims its
// moves alone.
TEST_F(CardSessionEnd, AnotherSessionsMarkMovesNothingAndSavesNothing)
{
    const QString othersMove = QStringLiteral("此单的储值卡标记属于另一个连接上的单据，此次储值卡消费或充值没有进行。");
    const QString othersSave = QStringLiteral("此单的储值卡标记属于另一个连接上的单据，此单没有保存。");
    auto a = LoggedIn();
    CardWindow window(*a, -9300);
    ASSERT_EQ(window.Spend(QStringLiteral("C001"), 25), QStringLiteral("true"));
    const qint64 before = Documents();

    struct Attempt {
        const char* what;
        std::function<QString(CardWindow& under)> run;
        QString refusal;
    };
    const Attempt attempts[] = {
        { "a top-up of another card", [](CardWindow& w) { return w.TopUp(QStringLiteral("C002"), 500); }, othersMove },
        { "a spend from another card", [](CardWindow& w) { return w.Spend(QStringLiteral("C003"), 60); }, othersMove },
        { "a give-back of the window's spend", [](CardWindow& w) { return w.TopUp(QStringLiteral("C001"), 25); }, othersMove },
        { "a save of a sale", [](CardWindow& w) { return w.Save(25); }, othersSave },
        { "a spend, then the link hung up", [](CardWindow& w) { return w.Spend(QStringLiteral("C001"), 0.01); }, othersMove },
    };
    for (const Attempt& t : attempts) {
        SCOPED_TRACE(t.what);
        auto b = LoggedIn();
        CardWindow under(*b, window.Mark());
        EXPECT_EQ(t.run(under), t.refusal);
        b->close();
        ASSERT_TRUE(WaitFor([&] { return m_server.sessionCount() == 1; }));
        EXPECT_EQ(Balance("C001"), 275);
        EXPECT_EQ(Balance("C002"), 300);
        EXPECT_EQ(Balance("C003"), 300);
        EXPECT_EQ(Moves(window.Mark()), kSpent);
        EXPECT_EQ(Documents(), before);
    }
    // The window saves its sale with its own spend.
    const QString id = window.Save(25);
    ASSERT_GT(id.toLongLong(), 0) << id.toStdString();
    EXPECT_EQ(Moves(id.toLongLong()), kSpent);
    EXPECT_EQ(Balance("C001"), 275);
    EXPECT_EQ(One(kDb, QStringLiteral("select total(ljmoney) from card")).toDouble(),
        One(kDb, QStringLiteral("select 1200 + total(zjmoney) - total(jsmoney) from cardinout")).toDouble())
        << "the cards hold what their journal says";
}

// The marks a killed server left: what the start has not given back when it
// goes on to listen is handed to a thread of its own, which gives the rest
// back; given time before listening, the start gives them all back itself.
TEST_F(CardSessionEnd, TheStartHandsTheMarksItHasNotGivenBackToAThreadOfItsOwn)
{
    constexpr int kMarks = 300;
    const struct {
        const char* what;
        int beforeMs;
        bool handedOn;
    } cases[] = {
        { "no time before listening", 0, true },
        { "all the time it needs", std::numeric_limits<int>::max(), false },
    };
    qint64 base = -100000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        base -= 1000;
        // Moves of 0.01 each under marks no session holds.
        Exec(kDb, QStringLiteral("insert into cardinout (cardid, rq, runner, jsmoney, description, checkid) "
                                 "select (select id from card where number='C001'), '2024-03-01', '超级用户', 0.01, 'x', %2-x "
                                 "from (with recursive c(x) as (select 1 union all select x+1 from c where x<%1) select x from c)")
                 .arg(kMarks)
                 .arg(base));
        Exec(kDb, QStringLiteral("update card set ljmoney=ljmoney-%1 where number='C001'").arg(kMarks * 0.01));
        const QString open = QStringLiteral("select count(*) from (select checkid from cardinout where checkid between %1 and %2 group by checkid "
                                            "having abs(total(jsmoney)-total(zjmoney))>=5e-9)")
                                 .arg(base - kMarks)
                                 .arg(base - 1);
        ASSERT_EQ(One(kDb, open).toInt(), kMarks);
        {
            CardMarksAfterStart start({ BusinessDbPath(kDb) }, c.beforeMs);
            EXPECT_EQ(start.HandedOn(), c.handedOn);
            if (!c.handedOn)
                EXPECT_EQ(One(kDb, open).toInt(), 0) << "all back before the start listens";
            EXPECT_TRUE(WaitFor([&] { return !start.Busy(); }, 600000));
        }
        EXPECT_EQ(One(kDb, open).toInt(), 0);
        EXPECT_DOUBLE_EQ(Balance("C001"), 300);
    }
}

// What the start gives back is said, card by card, for the log and the
// server's window: who left the window open, the card and the money.
TEST_F(CardSessionEnd, TheStartSaysWhatItGaveBackToWhichCard)
{
    Exec(kDb, QStringLiteral("insert into cardinout (cardid, rq, runner, jsmoney, description, checkid) "
                             "select id, '2024-03-01', '店员甲', 77, '储值卡消费。', -7001 from card where number='C002'"));
    Exec(kDb, QStringLiteral("update card set ljmoney=ljmoney-77 where number='C002'"));
    CardMarksAfterStart start({ BusinessDbPath(kDb) }, std::numeric_limits<int>::max());
    EXPECT_FALSE(start.HandedOn());
    EXPECT_EQ(start.Said(), QStringList { QStringLiteral("服务器重启：操作员【店员甲】未保存的单据用过的储值卡【C002】，已退回其消费【77】。") });
    EXPECT_DOUBLE_EQ(Balance("C002"), 300);
}
