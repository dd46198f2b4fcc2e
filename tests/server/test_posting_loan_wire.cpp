// Lending and borrowing through a real server: documents saved with
// writecheckinfo and posted with shcheck over the wire, then reversed.
#include "ledgerinvariants.h"
#include "serverfixture.h"

#include <QSqlRecord>

namespace {

const QString Db = QStringLiteral("deroziv");

class LoansOverWire : public ServerFixture {
protected:
    // A store holding 10 units of one goods item worth 30, a retail customer
    // and a supplier; the opening stage is over, the month open since January.
    void beforeStart() override
    {
        QString error;
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString();
        // Each id is inserted explicitly, so the counters below are set by hand to the highest id
        // used: 1 for store, goods and storegoods, and 2 for customer, which holds rows 1 and 2.
        Exec(Db, QStringLiteral("insert or replace into store (id, name) values (1, '门店')"));
        Exec(Db, QStringLiteral("insert into goods (id, name, class, jhprice) values (1, '镜架A', '/镜架', 4)"));
        // Unit cost is 30 / 10 = 3. Every stock and loan amount the tests expect follows from it:
        // lending 4 moves 12, and borrowing 5 moves 15.
        Exec(Db, QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (1, 1, 1, 10, 30)"));
        Exec(Db, QStringLiteral("insert into customer (id, name, class) values (1, '客户甲', '/零售客户'), (2, '供货商乙', '/供货商')"));
        Exec(Db, QStringLiteral("update systemset set f_value='1' where mkey='标识' and name in ('store','goods','storegoods')"));
        Exec(Db, QStringLiteral("update systemset set f_value='2' where mkey='标识' and name='customer'"));
        PastOpeningStage(Db);
        Exec(Db, QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='monthtable'"));
    }

    void SetUp() override
    {
        ServerFixture::SetUp();
        m_client = Connect();
        // The session date sent here matches the rq that Save writes into every header, so each
        // document falls inside the open month.
        ASSERT_EQ(m_client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") }), QStringLiteral("deroziv|默认帐套"));
    }

    // Saves a document the way its entry window does; answers its id.
    QString Save(const QString& type, const QString& header, double number, double je = 0)
    {
        // Header fields are joined as name=^=value pairs separated by |^|. The draft starts
        // unaudited and unreversed, and the caller's fields are appended after the fixed ones.
        const QString head = QStringLiteral("djtype=^=") + type + QStringLiteral("|^|rq=^=2024-03-01|^|ifcheck=^=false|^|ifrollback=^=false|^|")
            + header;
        const QString line = QStringLiteral("goodsid=^=1|^|number=^=%1|^|je=^=%2").arg(number).arg(je);
        // The empty third argument and the "添加" action add a new document. The reply is its id on
        // success, so a refusal text fails the EXPECT_GT check through toLongLong giving 0.
        const QString id = m_client->call(QStringLiteral("writecheckinfo"),
            { type + QStringLiteral("录入"), QStringLiteral("添加"), QString(), head, line, QStringLiteral("false"), QStringLiteral("false") });
        EXPECT_GT(id.toLongLong(), 0) << id.toStdString();
        return id;
    }
    QString Post(const QString& type, const QString& id, const QString& action = QStringLiteral("审核"))
    {
        // Answers "true" on success; otherwise it answers the server's refusal text unchanged. The
        // tests compare those texts byte for byte.
        return m_client->call(QStringLiteral("shcheck"), { type, id, action, QString() });
    }

    static QString Row(const QString& sql)
    {
        QString text;
        Direct(Db, [&](QSqlDatabase& d) {
            QSqlQuery q(d);
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            QStringList rows;
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << QString::number(q.value(i).toDouble(), 'g', 12);
                rows << cells.join('/');
            }
            text = rows.join(' ');
        });
        return text;
    }
    static QString Stock() { return Row(QStringLiteral("select kcnumber, kcmoney from storegoods where id=1")); }
    static QString Loan(int customer)
    {
        // Columns are lent number and money, then borrowed number and money. For example
        // "4/12/0/0" means 4 units lent at cost 12 and nothing borrowed.
        return Row(QStringLiteral("select jcnumber, jcmoney, jjnumber, jjmoney from goodsinout where goodsid=1 and customerid=%1").arg(customer));
    }
    // Every subject's balance and the journal's size: all back at 0 after
    // the reversals.
    static QString Books()
    {
        // The first column sums absolute values, so opposite balances cannot cancel out. The
        // second column counts journal rows, so it only returns to 0 if each reversal deletes its
        // journal rows.
        return Row(QStringLiteral("select sum(abs(ljmoney)) + sum(abs(bymoney)), (select count(*) from subchange) from subject"));
    }

    std::unique_ptr<WireClient> m_client;
};

} // namespace

TEST_F(LoansOverWire, LendingAuditsAndReversals)
{
    const QString lent = Save(QStringLiteral("借出单"), QStringLiteral("chstoreid=^=1|^|customerid=^=1"), 4);
    // 4 units leave at cost 3 each: stock goes 10/30 → 6/18, and the loan row records 4/12.
    ASSERT_EQ(Post(QStringLiteral("借出单"), lent), QStringLiteral("true"));
    EXPECT_EQ(Stock(), QStringLiteral("6/18"));
    EXPECT_EQ(Loan(1), QStringLiteral("4/12/0/0"));

    const QString back = Save(QStringLiteral("借出还回单"), QStringLiteral("jhstoreid=^=1|^|customerid=^=1"), 1);
    // Returning 1 brings stock back to 7/21 and leaves 3/9 on loan.
    ASSERT_EQ(Post(QStringLiteral("借出还回单"), back), QStringLiteral("true"));
    const QString sold = Save(QStringLiteral("借转销售单"), QStringLiteral("customerid=^=1|^|cjmoney=^=20|^|sfmoney=^=0"), 2, 20);
    // Converting 2 units to a sale takes 2/6 off the loan, leaving 1/3. It does not touch stock,
    // since those units already left. With sfmoney 0, the whole cjmoney of 20 becomes the
    // customer's receivable.
    ASSERT_EQ(Post(QStringLiteral("借转销售单"), sold), QStringLiteral("true"));
    EXPECT_EQ(Stock(), QStringLiteral("7/21"));
    EXPECT_EQ(Loan(1), QStringLiteral("1/3/0/0"));
    EXPECT_EQ(Row(QStringLiteral("select ysmoney from customer where id=1")), QStringLiteral("20"));

    // The refusal keeps its line breaks across the wire.
    const QString tooMany = Save(QStringLiteral("借出还回单"), QStringLiteral("jhstoreid=^=1|^|customerid=^=1"), 3);
    // Only 1 unit is still on loan, so returning 3 is refused. The lines of the refusal are joined
    // by carriage returns.
    EXPECT_EQ(Post(QStringLiteral("借出还回单"), tooMany),
        QStringLiteral("往来客商：【客户甲】。\r商品全名：【镜架A】。\r还回数量大于借出数量。"));

    // Reversals run in the opposite order to posting. The third test shows that the loan cannot be
    // reversed while a later return still rests on it.
    for (const auto& [type, id] : { QPair<QString, QString>(QStringLiteral("借转销售单"), sold),
             { QStringLiteral("借出还回单"), back }, { QStringLiteral("借出单"), lent } })
        ASSERT_EQ(Post(type, id, QStringLiteral("反冲")), QStringLiteral("true")) << type.toStdString();
    EXPECT_EQ(Stock(), QStringLiteral("10/30"));
    EXPECT_EQ(Loan(1), QStringLiteral("0/0/0/0"));
    EXPECT_EQ(Row(QStringLiteral("select ysmoney from customer where id=1")), QStringLiteral("0"));
    EXPECT_EQ(Books(), QStringLiteral("0/0"));
    // The lending document is already reversed, so a second reversal only gets the generic
    // failure.
    EXPECT_EQ(Post(QStringLiteral("借出单"), lent, QStringLiteral("反冲")), QStringLiteral("操作失败。"));
}

TEST_F(LoansOverWire, BorrowingAuditsAndReversals)
{
    const QString in = Save(QStringLiteral("借进单"), QStringLiteral("jhstoreid=^=1|^|customerid=^=2"), 5);
    ASSERT_EQ(Post(QStringLiteral("借进单"), in), QStringLiteral("true"));
    // Borrowing 5 at unit cost 3 adds 5/15: stock goes 10/30 → 15/45.
    EXPECT_EQ(Stock(), QStringLiteral("15/45"));
    EXPECT_EQ(Loan(2), QStringLiteral("0/0/5/15"));

    const QString out = Save(QStringLiteral("借进还出单"), QStringLiteral("chstoreid=^=1|^|customerid=^=2"), 2);
    ASSERT_EQ(Post(QStringLiteral("借进还出单"), out), QStringLiteral("true"));
    // Returning 2 to the supplier removes 2/6 from stock and leaves 3/9 borrowed.
    EXPECT_EQ(Stock(), QStringLiteral("13/39"));
    const QString bought = Save(QStringLiteral("借进转进货单"), QStringLiteral("customerid=^=2|^|cjmoney=^=10|^|sfmoney=^=0"), 3, 10);
    // The remaining 3 borrowed units, costed at 9, become a purchase of 10 owed to the supplier.
    // The difference of 1 is booked to the settlement subject checked below.
    ASSERT_EQ(Post(QStringLiteral("借进转进货单"), bought), QStringLiteral("true"));
    EXPECT_EQ(Loan(2), QStringLiteral("0/0/0/0"));
    EXPECT_EQ(Row(QStringLiteral("select yfmoney from customer where id=2")), QStringLiteral("10"));
    // Borrowed cost 9 against a purchase of 10.
    EXPECT_EQ(Row(QStringLiteral("select ljmoney from subject where name='借转进货结算与成本差'")), QStringLiteral("-1"));

    for (const auto& [type, id] : { QPair<QString, QString>(QStringLiteral("借进转进货单"), bought),
             { QStringLiteral("借进还出单"), out }, { QStringLiteral("借进单"), in } })
        ASSERT_EQ(Post(type, id, QStringLiteral("反冲")), QStringLiteral("true")) << type.toStdString();
    EXPECT_EQ(Stock(), QStringLiteral("10/30"));
    EXPECT_EQ(Loan(2), QStringLiteral("0/0/0/0"));
    EXPECT_EQ(Row(QStringLiteral("select yfmoney from customer where id=2")), QStringLiteral("0"));
    // Reversing a borrowed-to-purchase document leaves exactly one record of that type whose
    // description names the reversal and the original date.
    EXPECT_EQ(Row(QStringLiteral("select count(*) from maincheck where description='红字反冲【2024-03-01】的【借转进货单】' "
                                 "and djtype='借进转进货单'")),
        QStringLiteral("1"));
    EXPECT_EQ(Books(), QStringLiteral("0/0"));
}

// A reversal that would take a loan below 0, its goods since returned or
// settled, is refused as one that would take stock below 0 is: the stock,
// the loan and the books stay as they were, and in the right order every
// document reverses.
TEST_F(LoansOverWire, AReversalNeverTakesALoanBelowZero)
{
    // The opening stock is set equal to the current stock, so that MovementFaults starts from a
    // consistent base of 10/30.
    Exec(Db, QStringLiteral("update storegoods set qckcnumber=kcnumber, qckcmoney=kcmoney"));
    const auto faults = [] {
        QStringList f;
        Direct(Db, [&](QSqlDatabase& d) { f = books::MovementFaults(d); });
        return f;
    };
    // Carriage return, code 13, which joins the lines of the expected refusal text.
    const QChar cr(13);
    const struct {
        const char* what;
        QString loan, back, settle; // the loan, its return, its settlement
        QString lendHeader, backHeader, settleHeader;
        int counterpart;
        QString refusal;
        QString stock; // before the loan's reversal
        QString row;   // the loan row after every reversal
    } cases[] = {
        { "lent to a customer", QStringLiteral("借出单"), QStringLiteral("借出还回单"), QStringLiteral("借转销售单"),
            QStringLiteral("chstoreid=^=1|^|customerid=^=1"), QStringLiteral("jhstoreid=^=1|^|customerid=^=1"),
            QStringLiteral("customerid=^=1|^|cjmoney=^=20|^|sfmoney=^=0"), 1,
            QStringLiteral("往来客商：【客户甲】。") + cr + QStringLiteral("商品全名：【镜架A】。") + cr
                + QStringLiteral("借出的商品已经还回或转为销售，反冲后借出数量将会出现负数，请先反冲还回或转销售的单据。"),
            QStringLiteral("8/24"), QStringLiteral("0/0/0/0") },
        { "borrowed from a supplier", QStringLiteral("借进单"), QStringLiteral("借进还出单"), QStringLiteral("借进转进货单"),
            QStringLiteral("jhstoreid=^=1|^|customerid=^=2"), QStringLiteral("chstoreid=^=1|^|customerid=^=2"),
            QStringLiteral("customerid=^=2|^|cjmoney=^=20|^|sfmoney=^=0"), 2,
            QStringLiteral("往来客商：【供货商乙】。") + cr + QStringLiteral("商品全名：【镜架A】。") + cr
                + QStringLiteral("借进的商品已经还出或转为进货，反冲后借进数量将会出现负数，请先反冲还出或转进货的单据。"),
            QStringLiteral("12/36"), QStringLiteral("0/0/0/0") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString start = Stock();
        const QString loan = Save(c.loan, c.lendHeader, 5);
        // Lending case: stock goes 10/30 → 5/15 and the loan holds 5. Settling 2 leaves 3, and
        // returning 3 leaves 0 with stock at 8/24. The borrowing case mirrors this, ending at
        // 12/36.
        ASSERT_EQ(Post(c.loan, loan), QStringLiteral("true"));
        const QString settled = Save(c.settle, c.settleHeader, 2, 20);
        ASSERT_EQ(Post(c.settle, settled), QStringLiteral("true"));
        const QString back = Save(c.back, c.backHeader, 3);
        ASSERT_EQ(Post(c.back, back), QStringLiteral("true"));
        // The settlement reversed puts 2 back on the loan; the loan's own
        // reversal would take 5 off it.
        ASSERT_EQ(Post(c.settle, settled, QStringLiteral("反冲")), QStringLiteral("true"));
        EXPECT_EQ(faults(), QStringList());
        const QString stock = Stock(), row = Loan(c.counterpart), books = Books();
        EXPECT_EQ(stock, c.stock);
        // The loan now holds 2, and reversing the loan would take 5 off it. The net outstanding
        // would become 2 − 5 = −3, so the server refuses.
        EXPECT_EQ(Post(c.loan, loan, QStringLiteral("反冲")), c.refusal);
        EXPECT_EQ(Stock(), stock);
        EXPECT_EQ(Loan(c.counterpart), row);
        EXPECT_EQ(Books(), books);
        // After the refusal, the loan document must not be marked as reversed.
        EXPECT_EQ(Row(QStringLiteral("select count(*) from maincheck where ifrollback='true' and id=") + loan), QStringLiteral("0"));
        EXPECT_EQ(faults(), QStringList());

        // The return reversed first, the loan reverses to nothing.
        ASSERT_EQ(Post(c.back, back, QStringLiteral("反冲")), QStringLiteral("true"));
        // Reversing the return first restores the loan to 5, so the loan's reversal brings both
        // the loan and stock back to their starting values.
        ASSERT_EQ(Post(c.loan, loan, QStringLiteral("反冲")), QStringLiteral("true"));
        EXPECT_EQ(Stock(), start);
        EXPECT_EQ(Loan(c.counterpart), c.row);
        EXPECT_EQ(faults(), QStringList());
    }
}
