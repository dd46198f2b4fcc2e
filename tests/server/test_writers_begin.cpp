// writebegininfo: opening stock, receivables and payables, spending and
// points, subject openings and opening loans of goods, with the subjects and
// the opening capital moved along.
#include "writerfixture.h"

#include "cents.h"

#include <QSqlRecord>

namespace {

// Helpers that call writebegininfo and compute the capital the openings must leave behind; the
// subject lookups come from the fixture.
class OpeningWriterTest : public WriterFixture {
protected:
    // data1 carries name=^=value pairs for the windows that edit a record (the loans of goods),
    // while pstring carries figures separated by | for the windows that set openings on an
    // existing row; each test fills the one its window reads.
    QString Begin(const QString& wname, const QString& dotype, const QString& key, const QString& data1, const QString& pstring = QString())
    {
        return writebegininfo(m_session, { wname, dotype, key, data1, pstring });
    }
    // Opening assets minus opening liabilities and the other equity, as the capital must be.
    double ExpectedCapital()
    {
        // Each sum falls back to 0 so a class with no subjects counts as zero; the capital subject
        // is left out of the equity term because it is the figure being checked.
        return Number(QStringLiteral("select coalesce(sum(qcmoney),0) from subject where class like '%资产类%'"))
             - Number(QStringLiteral("select coalesce(sum(qcmoney),0) from subject where class like '%负债类%'"))
             - Number(QStringLiteral("select coalesce(sum(qcmoney),0) from subject where class like '/所有者权益类%' and name<>'期初资本'"));
    }
};

// One opening-stock call: the figures sent, the reply expected, and afterwards the row's opening
// quantity and money and its current quantity and money.
struct StockCase {
    const char* pstring;
    const char* answer;
    double qc, qcMoney, kc, kcMoney;
};

TEST_F(OpeningWriterTest, OpeningStockShiftsCurrentStockAndSubjects)
{
    // The row starts at opening 10/50, current 12/60. "20|4|false" is 20 at price 4: opening
    // 20/80, and current moves by the same differences, 12+10=22 and 60+30=90. With "true" the
    // second figure is total money, so "20|80|true" gives the same. "|4|false" keeps quantity 10,
    // money 10×4=40, current money 60−10=50. Two figures, or a non-numeric one, reply "false" and
    // change nothing.
    const StockCase cases[] = {
        { "20|4|false", "true", 20, 80, 22, 90 },
        { "20|80|true", "true", 20, 80, 22, 90 },
        { "|4|false", "true", 10, 40, 12, 50 },
        { "20|4", "false", 10, 50, 12, 60 },
        { "20|x|true", "false", 10, 50, 12, 60 },
    };
    for (const StockCase& c : cases) {
        SCOPED_TRACE(c.pstring);
        // A fresh row per case, so every case starts from the same figures and the subject changes
        // below belong to that case alone.
        const qint64 id = Insert(QStringLiteral("storegoods"),
                                 { { "storeid", 1 }, { "goodsid", 1 }, { "qckcnumber", 10 }, { "qckcmoney", 50 }, { "kcnumber", 12 }, { "kcmoney", 60 } });
        const double qc = SubjectQc(QStringLiteral("库存商品"));
        const double lj = SubjectLj(QStringLiteral("库存商品"));
        EXPECT_EQ(Begin(QStringLiteral("期初库存商品录入"), QStringLiteral("修改"), QString::number(id), QString(), QString::fromUtf8(c.pstring)),
                  QString::fromUtf8(c.answer));
        QSqlQuery q = Run(QStringLiteral("select qckcnumber, qckcmoney, kcnumber, kcmoney from storegoods where id=?"), { id });
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toDouble(), c.qc);
        EXPECT_EQ(q.value(1).toDouble(), c.qcMoney);
        EXPECT_EQ(q.value(2).toDouble(), c.kc);
        EXPECT_EQ(q.value(3).toDouble(), c.kcMoney);
        // The 库存商品 subject's opening and running balance both move by the change in opening money,
        // for example 80−50=30; refused cases move them by 0.
        EXPECT_EQ(SubjectQc(QStringLiteral("库存商品")) - qc, c.qcMoney - 50);
        EXPECT_EQ(SubjectLj(QStringLiteral("库存商品")) - lj, c.qcMoney - 50);
        // After every call, refused ones included, 期初资本 balances the opening subjects.
        EXPECT_EQ(SubjectQc(QStringLiteral("期初资本")), ExpectedCapital());
    }
}

TEST_F(OpeningWriterTest, ReceivablesAndPayablesByClass)
{
    const qint64 retail = Insert(QStringLiteral("customer"), { { "class", QStringLiteral("/零售客户") }, { "ysmoney", 50 } });
    const qint64 supplier = Insert(QStringLiteral("customer"), { { "class", QStringLiteral("/供货商") }, { "yfmoney", 10 } });
    const double ys = SubjectQc(QStringLiteral("应收款"));
    const double yf = SubjectQc(QStringLiteral("应付款"));
    // Both customers receive "300|100", a net of 300−100=200.
    EXPECT_EQ(Begin(QStringLiteral("期初应收应付款录入"), QStringLiteral("修改"), QString::number(retail), QString(), QStringLiteral("300|100")),
              QStringLiteral("true"));
    EXPECT_EQ(Begin(QStringLiteral("期初应收应付款录入"), QStringLiteral("修改"), QString::number(supplier), QString(), QStringLiteral("300|100")),
              QStringLiteral("true"));
    // For the retail customer the net 200 goes to qcysmoney and its current ysmoney moves by it:
    // 50+200=250.
    EXPECT_EQ(Number(QStringLiteral("select qcysmoney from customer where id=?"), { retail }), 200);
    EXPECT_EQ(Number(QStringLiteral("select ysmoney from customer where id=?"), { retail }), 250);
    // For the supplier the same figures land on the payable side with the sign turned: qcyfmoney
    // −200 and yfmoney 10−200=−190.
    EXPECT_EQ(Number(QStringLiteral("select qcyfmoney from customer where id=?"), { supplier }), -200);
    EXPECT_EQ(Number(QStringLiteral("select yfmoney from customer where id=?"), { supplier }), -190);
    // The starting openings were zero, so the subjects move by the full 200 and −200.
    EXPECT_EQ(SubjectQc(QStringLiteral("应收款")) - ys, 200);
    EXPECT_EQ(SubjectQc(QStringLiteral("应付款")) - yf, -200);
    EXPECT_EQ(SubjectQc(QStringLiteral("期初资本")), ExpectedCapital());
    // An unknown customer, or one figure where two are needed, replies "false".
    EXPECT_EQ(Begin(QStringLiteral("期初应收应付款录入"), QStringLiteral("修改"), QStringLiteral("999999"), QString(), QStringLiteral("1|2")),
              QStringLiteral("false"));
    EXPECT_EQ(Begin(QStringLiteral("期初应收应付款录入"), QStringLiteral("修改"), QString::number(retail), QString(), QStringLiteral("1")),
              QStringLiteral("false"));
}

TEST_F(OpeningWriterTest, SpendingAndPointsTouchNoSubject)
{
    // Spending starts at 70, of which 20 is opening, and points at 9 with no opening points set.
    const qint64 c = Insert(QStringLiteral("customer"), { { "class", QStringLiteral("/零售客户") }, { "xfmoney", 70 }, { "qcxfmoney", 20 }, { "jf", 9 } });
    const QString subjects = Dump(QStringLiteral("subject"));
    EXPECT_EQ(Begin(QStringLiteral("期初客户消费金额录入"), QStringLiteral("修改"), QString::number(c), QString(), QStringLiteral("100|30")),
              QStringLiteral("true"));
    // Current spending moves by the change in opening spending, 70+(100−20)=150; points take
    // opening 30 and move 9+30=39.
    EXPECT_EQ(Number(QStringLiteral("select xfmoney from customer where id=?"), { c }), 150);
    EXPECT_EQ(Number(QStringLiteral("select qcjf from customer where id=?"), { c }), 30);
    EXPECT_EQ(Number(QStringLiteral("select jf from customer where id=?"), { c }), 39);
    // These openings change no subject at all, so the capital needs no rebalancing.
    EXPECT_EQ(Dump(QStringLiteral("subject")), subjects);
    EXPECT_EQ(Begin(QStringLiteral("期初客户消费金额录入"), QStringLiteral("修改"), QStringLiteral("999999"), QString(), QStringLiteral("1|2")),
              QStringLiteral("false"));
}

TEST_F(OpeningWriterTest, CashOpeningMovesTheRunningBalance)
{
    const qint64 cash = SubjectId(QStringLiteral("现金"));
    // Opening 1000 with a running balance of 1800, leaving 800 between them.
    Exec(QStringLiteral("update subject set qcmoney=1000, ljmoney=1800 where id=?"), { cash });
    EXPECT_EQ(Begin(QStringLiteral("现金银行期初录入"), QStringLiteral("修改"), QString::number(cash), QString(), QStringLiteral("1500")),
              QStringLiteral("true"));
    // The new opening of 1500 moves the running balance by the same 500: 1800+500=2300.
    EXPECT_EQ(SubjectQc(QStringLiteral("现金")), 1500);
    EXPECT_EQ(SubjectLj(QStringLiteral("现金")), 2300);
    EXPECT_EQ(SubjectQc(QStringLiteral("期初资本")), ExpectedCapital());
    // Keeps the equality above from passing only because both sides are zero.
    EXPECT_NE(ExpectedCapital(), 0);
}

TEST_F(OpeningWriterTest, TheOpeningCapitalLeavesTheOtherEquityWhereItIs)
{
    // An owner's investment kept in a subject of its own, carried into the year.
    Insert(QStringLiteral("subject"), { { "number", "3090" }, { "name", QStringLiteral("追加投资") }, { "class", QStringLiteral("/所有者权益类") },
                                       { "qcmoney", 10000 }, { "ljmoney", 10000 } });
    // Cash rises by the same 10000 so the books balance before the call.
    const qint64 cash = SubjectId(QStringLiteral("现金"));
    Exec(QStringLiteral("update subject set qcmoney=qcmoney+10000, ljmoney=ljmoney+10000 where id=?"), { cash });
    const double before = SubjectQc(QStringLiteral("现金"));
    // The cash opening rises by 500 only, so the capital must absorb just that 500 and leave 追加投资
    // at 10000.
    ASSERT_EQ(Begin(QStringLiteral("现金银行期初录入"), QStringLiteral("修改"), QString::number(cash), QString(), QString::number(before + 500)),
              QStringLiteral("true"));
    EXPECT_EQ(SubjectQc(QStringLiteral("期初资本")), ExpectedCapital());
    // Assets count positive and liabilities and equity negative, so a zero total means the opening
    // balance sheet balances with the extra equity subject in place.
    EXPECT_EQ(Number(QStringLiteral("select coalesce(sum(case when class like '/资产类%' then qcmoney else -qcmoney end),0) from subject "
                                    "where class like '/资产类%' or class like '/负债类%' or class like '/所有者权益类%'")),
              0);
}

TEST_F(OpeningWriterTest, OpeningLoansOfGoods)
{
    const double jj = SubjectQc(QStringLiteral("借进商品"));
    const QString id = Begin(QStringLiteral("期初借进商品录入"), QStringLiteral("添加"), QString(),
                             QStringLiteral("customerid=^=3|^|goodsid=^=4|^|qcjjnumber=^=5|^|qcjjmoney=^=500"));
    ASSERT_NE(id, QStringLiteral("false"));
    // The new row's id comes from the goodsinout counter.
    EXPECT_EQ(id, Counter(QStringLiteral("goodsinout")));
    EXPECT_EQ(SubjectQc(QStringLiteral("借进商品")) - jj, 500);
    // Changing the money to 300 leaves the subject 300 above its start, not 800: the change moves
    // it by the difference.
    EXPECT_EQ(Begin(QStringLiteral("期初借进商品录入"), QStringLiteral("修改"), id, QStringLiteral("qcjjmoney=^=300")), id);
    EXPECT_EQ(SubjectQc(QStringLiteral("借进商品")) - jj, 300);
    EXPECT_EQ(SubjectQc(QStringLiteral("期初资本")), ExpectedCapital());

    const QString lent = Begin(QStringLiteral("期初借出商品录入"), QStringLiteral("添加"), QString(),
                               QStringLiteral("customerid=^=3|^|goodsid=^=5|^|qcjcnumber=^=2|^|qcjcmoney=^=40"));
    // Snapshot of loan rows and subjects before the refused change.
    const QString rows = Dump(QStringLiteral("goodsinout")) + Dump(QStringLiteral("subject"));
    // A negative lent quantity is refused with its message, and nothing moves.
    EXPECT_EQ(Begin(QStringLiteral("期初借出商品录入"), QStringLiteral("修改"), lent, QStringLiteral("qcjcnumber=^=-1|^|qcjcmoney=^=0")),
              QStringLiteral("借出数量不能小于零。"));
    EXPECT_EQ(Dump(QStringLiteral("goodsinout")) + Dump(QStringLiteral("subject")), rows);
    // Deleting through this window replies with an empty string.
    EXPECT_EQ(Begin(QStringLiteral("期初借出商品录入"), QStringLiteral("删除"), lent, QString()), QString());
}

} // namespace

namespace {

// Adds control of the opening-stage flag, a snapshot of every opening figure, and a call into the
// card editor.
class OpeningStageTest : public OpeningWriterTest {
protected:
    // The flag row is deleted and inserted again as "false", so it exists with that value whatever
    // the seed held; the later update back to "true" relies on the row being there.
    void EndStage()
    {
        Exec(QStringLiteral("delete from systemset where mkey='期初建帐' and name='是否为期初建帐阶段'"));
        Insert(QStringLiteral("systemset"), { { "mkey", QStringLiteral("期初建帐") }, { "name", QStringLiteral("是否为期初建帐阶段") }, { "f_value", QStringLiteral("false") } });
    }
    // Every figure an opening moves.
    QString Figures()
    {
        // Five queries cover subjects, stock rows, customers, loans of goods and cards, one line
        // per row with cells joined by |, so comparing two snapshots finds a change in any of
        // these figures.
        QStringList out;
        for (const QString& sql : { QStringLiteral("select id, qcmoney, ljmoney from subject order by id"),
                 QStringLiteral("select id, qckcnumber, qckcmoney, kcnumber, kcmoney from storegoods order by id"),
                 QStringLiteral("select id, ysmoney, yfmoney, qcysmoney, qcyfmoney, xfmoney, qcxfmoney, jf, qcjf from customer order by id"),
                 QStringLiteral("select id, qcjjnumber, qcjjmoney, qcjcnumber, qcjcmoney, jjnumber, jjmoney, jcnumber, jcmoney from goodsinout order by id"),
                 QStringLiteral("select id, qcmoney, ljmoney from card order by id") }) {
            QSqlQuery q = Run(sql);
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                out << cells.join('|');
            }
        }
        return out.join('\n');
    }
    QString Card(const QString& key, const QString& data1)
    {
        // The card goes through writeBaseinfo, not writebegininfo, with automatic numbering off.
        return writeBaseinfo(m_session, { QStringLiteral("储值卡录入"), QStringLiteral("修改"), key, data1, QStringLiteral("false") });
    }
};

} // namespace

// Once the first audit has ended the opening stage, every opening writer
// refuses in words naming the documents that make the change now, and
// nothing moves; during the stage the same calls are taken.
TEST_F(OpeningStageTest, OpeningFiguresAreClosedOnceTheShopTrades)
{
    // Stock, customer and loan rows start with zero openings, so any accepted figure in the cases
    // differs from them.
    const qint64 stock = Insert(QStringLiteral("storegoods"), { { "storeid", 1 }, { "goodsid", 1 }, { "qckcnumber", 0 }, { "qckcmoney", 0 }, { "kcnumber", 0 }, { "kcmoney", 0 } });
    const qint64 customer = Insert(QStringLiteral("customer"), { { "class", QStringLiteral("/零售客户") } });
    const qint64 loan = Insert(QStringLiteral("goodsinout"), { { "customerid", customer }, { "goodsid", 1 }, { "qcjjnumber", 0 }, { "qcjjmoney", 0 }, { "qcjcnumber", 0 }, { "qcjcmoney", 0 } });
    // The cash subject's id as text, passed straight in as the key.
    const QString cash = Text(QStringLiteral("select id from subject where name='现金'"));
    // Each case pairs a window and its arguments with the words naming the documents that make the
    // change once the stage is over.
    const struct {
        const char* wname;
        const char* dotype;
        QString key, data1, pstring;
        const char* documents;
    } cases[] = {
        { "现金银行期初录入", "修改", cash, QString(), QStringLiteral("100000"), "请用资金增加单、资金减少单或提现/存现/转帐单调整" },
        { "期初库存商品录入", "修改", QString::number(stock), QString(), QStringLiteral("3|12|false"), "库存请用报损单、报溢单调整数量，用商品调价单调整金额" },
        { "期初应收应付款录入", "修改", QString::number(customer), QString(), QStringLiteral("500|0"), "请用应收款增加单、应收款减少单、应付款增加单或应付款减少单调整" },
        { "期初客户消费金额录入", "修改", QString::number(customer), QString(), QStringLiteral("99999|99999"), "消费金额和积分由零售单、批发单和销售退货单记入" },
        { "期初借进商品录入", "修改", QString::number(loan), QStringLiteral("qcjjnumber=^=5|^|qcjjmoney=^=150"), QString(), "请用借进单、借进还出单或借进转进货单调整" },
        { "期初借出商品录入", "添加", QString(), QStringLiteral("customerid=^=%1|^|goodsid=^=2|^|qcjcnumber=^=2|^|qcjcmoney=^=60").arg(customer), QString(), "请用借出单、借出还回单或借转销售单调整" },
    };
    // The stage ends before the first loop, so every reply must be the closing sentence plus that
    // window's documents, with Figures unchanged.
    EndStage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wname);
        const QString before = Figures();
        EXPECT_EQ(Begin(QString::fromUtf8(c.wname), QString::fromUtf8(c.dotype), c.key, c.data1, c.pstring),
            QStringLiteral("期初建帐阶段已经结束（已有单据审核入帐），不能再录入或修改期初数据，") + QString::fromUtf8(c.documents) + QStringLiteral("。"));
        EXPECT_EQ(Figures(), before);
    }
    // The flag row exists since EndStage, so updating it reopens the stage.
    Exec(QStringLiteral("update systemset set f_value='true' where mkey='期初建帐' and name='是否为期初建帐阶段'"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wname);
        const QString before = Figures();
        // The same calls run again in order on the same rows; each must avoid the closing reply
        // and move some figure.
        const QString reply = Begin(QString::fromUtf8(c.wname), QString::fromUtf8(c.dotype), c.key, c.data1, c.pstring);
        EXPECT_FALSE(reply.startsWith(QStringLiteral("期初建帐阶段已经结束"))) << reply.toStdString();
        EXPECT_NE(Figures(), before);
    }
}

// Opening amounts are whole cents, rounded as the document windows round a
// line's amount (a half cent away from zero).
TEST_F(OpeningStageTest, OpeningAmountsAreWholeCents)
{
    const qint64 stock = Insert(QStringLiteral("storegoods"), { { "storeid", 1 }, { "goodsid", 1 }, { "qckcnumber", 0 }, { "qckcmoney", 0 }, { "kcnumber", 0 }, { "kcmoney", 0 } });
    const qint64 customer = Insert(QStringLiteral("customer"), { { "class", QStringLiteral("/零售客户") } });
    const QString bank = Text(QStringLiteral("select id from subject where name='现金'"));
    const double stockQc = SubjectQc(QStringLiteral("库存商品"));
    // 3 at 12.345 is 37.035, which rounds to 37.04.
    ASSERT_EQ(Begin(QStringLiteral("期初库存商品录入"), QStringLiteral("修改"), QString::number(stock), QString(), QStringLiteral("3|12.345|false")),
        QStringLiteral("true"));
    EXPECT_EQ(Number(QStringLiteral("select qckcmoney from storegoods where id=?"), { stock }), 37.04);
    // Current money and the subject move by the rounded 37.04, not by 37.035.
    EXPECT_EQ(Number(QStringLiteral("select kcmoney from storegoods where id=?"), { stock }), 37.04);
    EXPECT_EQ(SubjectQc(QStringLiteral("库存商品")) - stockQc, 37.04);
    ASSERT_EQ(Begin(QStringLiteral("期初应收应付款录入"), QStringLiteral("修改"), QString::number(customer), QString(), QStringLiteral("100.005|0")),
        QStringLiteral("true"));
    // 100.005 rounds half away from zero to 100.01.
    EXPECT_EQ(Number(QStringLiteral("select qcysmoney from customer where id=?"), { customer }), 100.01);
    ASSERT_EQ(Begin(QStringLiteral("现金银行期初录入"), QStringLiteral("修改"), bank, QString(), QStringLiteral("12000.505")), QStringLiteral("true"));
    // 12000.505 becomes 12000.51.
    EXPECT_EQ(SubjectQc(QStringLiteral("现金")), 12000.51);
    // The capital is within 1e-6 of the expected figure and is whole cents: rounding it again with
    // HalfUpCents leaves it unchanged.
    EXPECT_NEAR(SubjectQc(QStringLiteral("期初资本")), ExpectedCapital(), 1e-6);
    EXPECT_EQ(SubjectQc(QStringLiteral("期初资本")), HalfUpCents(SubjectQc(QStringLiteral("期初资本"))));
}

// A card's opening money corrected during the stage moves its balance by
// the difference, so the holder spends what the shop recorded; after the
// stage the opening is no longer the record editor's to change.
TEST_F(OpeningStageTest, ACardsOpeningMoneyMovesItsBalanceByTheDifference)
{
    // Each case: the card's added money (its opening and starting balance), what was spent, the
    // corrected opening, the reply expected (empty means success), and the opening and balance
    // afterwards.
    const struct {
        double added, spent, corrected;
        QString reply;
        double qc, lj;
    } cases[] = {
        { 0, 0, 500, QString(), 500, 500 },
        { 1000, 0, 100, QString(), 100, 100 },
        { 1000, 300, 800, QString(), 800, 500 },
        { 1000, 300, 200, QStringLiteral("此储值卡的期初金额这样修改后，余额将为【-100】，不能修改。"), 1000, 700 },
        { 100, 0, 100.005, QString(), 100.01, 100.01 },
    };
    // The balance starts at added−spent and moves by corrected−added: 1000 with 300 spent
    // corrected to 800 gives 700−200=500; corrected to 200 it would give 700−800=−100, which is
    // refused, leaving 1000/700. 100.005 rounds to 100.01 and the balance moves by 0.01.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.corrected);
        // Each card's number is built from the corrected value, so cases do not share a number.
        const qint64 card = Insert(QStringLiteral("card"), { { "number", QStringLiteral("K%1").arg(c.corrected) }, { "qcmoney", c.added }, { "ljmoney", c.added - c.spent } });
        // Formatting with 'g' and 17 digits sends the corrected value at full precision, so
        // 100.005 reaches the writer unrounded.
        const QString reply = Card(QString::number(card), QStringLiteral("qcmoney=^=%1").arg(c.corrected, 0, 'g', 17));
        // Success replies with the card id, a refusal with its message.
        EXPECT_EQ(reply, c.reply.isEmpty() ? QString::number(card) : c.reply);
        EXPECT_EQ(Number(QStringLiteral("select qcmoney from card where id=?"), { card }), c.qc);
        EXPECT_EQ(Number(QStringLiteral("select ljmoney from card where id=?"), { card }), c.lj);
    }
    // From here the opening can no longer change through the card editor.
    EndStage();
    const qint64 card = Insert(QStringLiteral("card"), { { "number", QStringLiteral("K-after") }, { "qcmoney", 100 }, { "ljmoney", 100 } });
    EXPECT_EQ(Card(QString::number(card), QStringLiteral("qcmoney=^=500")),
        QStringLiteral("期初建帐阶段已经结束，储值卡的期初金额不能再修改，请用储值卡充值或消费调整余额。"));
    // Opening and balance read back as they were inserted.
    EXPECT_EQ(Text(QStringLiteral("select qcmoney||'/'||ljmoney from card where id=?"), { card }), QStringLiteral("100.0/100.0"));
    // Another field of the card is still the editor's.
    EXPECT_EQ(Card(QString::number(card), QStringLiteral("number=^=K-renamed")), QString::number(card));
}
