// The ledger's own rules through a real server: a voucher balances, a
// receipt or payment takes in or pays out more than nothing, a subject's
// nature comes from the root of its class, a subject the books stand on
// keeps its root and is not deleted, the receivable and payable move only
// with a counterpart, and the subjects only goods move are no opening
// amount. After every case each subject equals its journal, each document's
// journal and the trial balance by root class balance, and the stock,
// receivable and payable subjects agree with what they follow.
#include "bookinvariants.h"
#include "documentwirefixture.h"
#include "numtext.h"

namespace {

const QString Db = QStringLiteral("deroziv");

using docwire::Items;

using docwire::G;
using docwire::M;
using docwire::V;

// Subjects of every new account set, and of this shop.
const char* const Cash = "1";
const char* const Receivable = "2";
const char* const LentGoods = "3";
const char* const Payable = "4";
const char* const BorrowedGoods = "5";
const char* const StockValue = "6";
const char* const Rent = "103";
const char* const Bank = "104";
const char* const AssetLoan = "105"; // a liability whose class names an asset below its root
const char* const Interest = "106";
const char* const Prepaid = "107";
const char* const Wholesale = "2";

class LedgerOverWire : public DocumentWireFixture {
protected:
    // Past the opening stage, in a month from 2024-01-01: the store 1 of
    // every new account set with an empty row of the care product (1); a
    // retail customer (1), a wholesale customer (2), a supplier (3); an
    // expense (103), a bank account (104), a loan for fixed assets filed
    // under the liabilities (105), an interest income (106) and an advance
    // payment (107), every balance 0.
    void beforeStart() override
    {
        QString error;
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString();
        PastOpeningStage(Db);
        Exec(Db, QStringLiteral("insert into goods (id, name, class, jhprice) values (1, '护理液', '/护理产品', 5)"));
        Exec(Db, QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney, qckcnumber, qckcmoney) values (1, 1, 1, 0, 0, 0, 0)"));
        SeedCounterparts(Db);
        Exec(Db, QStringLiteral("insert into subject (id, name, class) values (105, '固定资产借款', '/负债类/固定资产类借款'), "
                                "(106, '利息收入', '/收入成果类'), (107, '预付货款', '/资产类')"));
        Exec(Db, QStringLiteral("update subject set qcmoney=0, ljmoney=0, bymoney=0"));
        Exec(Db, QStringLiteral("update systemset set f_value='1' where mkey='标识' and name in ('goods','storegoods','monthtable')"));
    }

    static QString Post(WireClient& client, const QString& type, qint64 id, const QString& action = QStringLiteral("审核"))
    {
        return client.call(QStringLiteral("shcheck"), { type, QString::number(id), action, QStringLiteral("yes") });
    }
    // Everything posting moves.
    static QStringList Books()
    {
        QStringList out;
        Direct(Db, [&](QSqlDatabase& d) {
            out += books::Rows(d, QStringLiteral("select 'stock ' || id || ' ' || kcnumber || ' ' || kcmoney from storegoods order by id"));
            out += books::Rows(d, QStringLiteral("select 'subject ' || id || ' ' || class || ' ' || qcmoney || ' ' || ljmoney || ' ' || bymoney "
                                                 "from subject order by id"));
            out += books::Rows(d, QStringLiteral("select 'customer ' || id || ' ' || ifnull(ysmoney,0) || ' ' || ifnull(yfmoney,0) || ' ' || "
                                                 "ifnull(xfmoney,0) from customer order by id"));
            out += books::Rows(d, QStringLiteral("select 'settled ' || id || ' ' || ifnull(skje,0) from maincheck order by id"));
            out += books::Rows(d, QStringLiteral("select 'journal ' || count(*) from subchange"));
            out += books::Rows(d, QStringLiteral("select 'audited ' || count(*) from maincheck where ifcheck='true' and ifrollback='false'"));
        });
        return out;
    }
    // The books agree with themselves; while the account set lacks a system
    // subject (lacking), only what needs none of them.
    static QStringList Faults(bool lacking = false)
    {
        QStringList faults;
        Direct(Db, [&](QSqlDatabase& d) {
            faults = lacking ? books::SubjectFaults(d) + books::BalanceFaults(d) + books::TrialBalanceFaults(d) : books::LedgerFaults(d);
        });
        return faults;
    }
    static double Balance(const char* subject)
    {
        return One(Db, QStringLiteral("select ljmoney from subject where id=?"), { QString::fromLatin1(subject) }).toDouble();
    }
    // Saves and audits a document that the books take.
    static qint64 Audited(WireClient& client, const QString& type, const Items& header, const QList<Items>& lines)
    {
        const qint64 id = Save(client, type, header, lines).toLongLong();
        EXPECT_GT(id, 0) << type.toStdString();
        EXPECT_EQ(Post(client, type, id), QStringLiteral("true")) << type.toStdString();
        EXPECT_EQ(Faults(), QStringList()) << type.toStdString();
        return id;
    }
    // 10 care products worth 50 in store 1, bought in cash.
    static void BuyStock(WireClient& client)
    {
        Audited(client, QStringLiteral("进货单"),
            { { "jhstoreid", "1" }, { "customerid", "3" }, { "cjmoney", "50" }, { "sfmoney", "50" }, { "subjectid", Cash } }, { G("1", 10, 50) });
    }

    // A document the books cannot take: the writer refuses it with writer
    // (stores it when writer is empty), and the audit of it stored all the
    // same with posting; nothing moves and the books hold.
    struct Refused {
        const char* what;
        QString type;
        Items header;
        QList<Items> lines;
        QString writer;
        QString posting;
    };
    void ExpectRefused(WireClient& client, const QList<Refused>& cases, bool lacking = false)
    {
        for (const Refused& c : cases) {
            SCOPED_TRACE(c.what);
            const QStringList before = Books();
            const qint64 documents = One(Db, QStringLiteral("select count(*) from maincheck")).toLongLong();
            const QString saved = Save(client, c.type, c.header, c.lines);
            qint64 id = 0;
            if (c.writer.isEmpty()) {
                id = saved.toLongLong();
                ASSERT_GT(id, 0) << saved.toStdString();
            } else {
                EXPECT_EQ(saved, c.writer);
                EXPECT_EQ(One(Db, QStringLiteral("select count(*) from maincheck")).toLongLong(), documents) << "nothing stored";
                id = Store(c.type, c.header, c.lines);
            }
            const QStringList stored = Books();
            EXPECT_EQ(Post(client, c.type, id), c.posting);
            EXPECT_EQ(One(Db, QStringLiteral("select ifcheck from maincheck where id=?"), { id }).toString(), QStringLiteral("false"));
            EXPECT_EQ(Books(), stored);
            EXPECT_EQ(Faults(lacking), QStringList());
            Exec(Db, QStringLiteral("delete from detailcheck where checkid=?"), { id });
            Exec(Db, QStringLiteral("delete from maincheck where id=?"), { id });
            EXPECT_EQ(Books(), before);
        }
    }
};

} // namespace

// No kind commits a journal whose debits and credits differ: a voucher that
// does not balance is refused naming its two totals, a receipt or payment
// of nothing or less (a refund typed as a receipt) is refused, and so is a
// document whose other side would fall on a system subject the account set
// lacks.
TEST_F(LedgerOverWire, NoDocumentCommitsAJournalThatDoesNotBalance)
{
    auto client = LoggedIn();
    ASSERT_NO_FATAL_FAILURE(BuyStock(*client));
    // A wholesale sale of 100 on credit for W.
    const qint64 sale = Audited(*client, QStringLiteral("批发单"),
        { { "chstoreid", "1" }, { "customerid", Wholesale }, { "cjmoney", "100" }, { "sfmoney", "0" }, { "subjectid", Cash } },
        { G("1", 2, 100) });
    const QString settles = QString::number(sale);
    const Items fromW { { "customerid", Wholesale }, { "ysdjid", settles } };

    ExpectRefused(*client, {
        { "voucher debiting an expense 100 and crediting cash 90", QStringLiteral("会计凭证"), {}, { V(Rent, 100, 0), V(Cash, 0, 90) },
            QStringLiteral("借方合计【100】与贷方合计【90】不等，请检查。"), QStringLiteral("借方合计【100】与贷方合计【90】不等，请检查。") },
        { "voucher of one line", QStringLiteral("会计凭证"), {}, { V(Bank, 0.5, 0) },
            QStringLiteral("借方合计【0.5】与贷方合计【0】不等，请检查。"), QStringLiteral("借方合计【0.5】与贷方合计【0】不等，请检查。") },
        { "receipt of cash −50 against the sale", QStringLiteral("收款单"), fromW, { M(Cash, -50) },
            QStringLiteral("收款金额必须大于零。"), QStringLiteral("收款金额必须大于零。") },
        { "receipt whose lines come to 0", QStringLiteral("收款单"), fromW, { M(Cash, 50), M(Bank, -50) },
            QStringLiteral("收款金额必须大于零。"), QStringLiteral("收款金额必须大于零。") },
        { "payment of bank −20 to the supplier", QStringLiteral("付款单"), { { "customerid", "3" } }, { M(Bank, -20) },
            QStringLiteral("付款金额必须大于零。"), QStringLiteral("付款金额必须大于零。") },
    });

    // An account set that lost a system subject cannot book the side it
    // takes: the audit names it.
    Exec(Db, QStringLiteral("update subject set name='库存现金' where id=1"));
    Exec(Db, QStringLiteral("update subject set name='应收帐款' where id=2"));
    ExpectRefused(*client, {
        { "cash expense without the cash subject", QStringLiteral("现金费用单"), {}, { M(Rent, 30) }, QString(),
            QStringLiteral("系统科目【现金】尚未录入，请先录入再审核。") },
        { "receipt without the receivable subject", QStringLiteral("收款单"), fromW, { M(Bank, 30) }, QString(),
            QStringLiteral("系统科目【应收款】尚未录入，请先录入再审核。") },
        { "receivable raised without the receivable subject", QStringLiteral("应收款增加单"), { { "customerid", Wholesale } },
            { M(Interest, 30) }, QString(), QStringLiteral("系统科目【应收款】尚未录入，请先录入再审核。") },
    }, true);
    Exec(Db, QStringLiteral("update subject set name='现金' where id=1"));
    Exec(Db, QStringLiteral("update subject set name='应收款' where id=2"));

    // What balances posts both sides, and W's receipt settles the sale.
    const qint64 voucher = Audited(*client, QStringLiteral("会计凭证"), {}, { V(Rent, 100, 0), V(Cash, 0, 60), V(Bank, 0, 40) });
    const qint64 receipt = Audited(*client, QStringLiteral("收款单"), fromW, { M(Cash, 50) });
    EXPECT_EQ(One(Db, QStringLiteral("select skje from maincheck where id=?"), { sale }).toDouble(), 50);
    EXPECT_EQ(One(Db, QStringLiteral("select ysmoney from customer where id=2")).toDouble(), 50);
    EXPECT_EQ(Post(*client, QStringLiteral("收款单"), receipt, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Post(*client, QStringLiteral("会计凭证"), voucher, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Faults(), QStringList());
}

// A subject filed under the liabilities whose class names an asset is a
// liability: credited by a voucher it grows, and the trial balance by root
// holds through the audit and the reversal.
TEST_F(LedgerOverWire, ASubjectsNatureComesFromTheRootOfItsClass)
{
    auto client = LoggedIn();
    const qint64 voucher = Audited(*client, QStringLiteral("会计凭证"), {}, { V(Cash, 100, 0), V(AssetLoan, 0, 100) });
    EXPECT_EQ(Balance(Cash), 100);
    EXPECT_EQ(Balance(AssetLoan), 100);
    EXPECT_EQ(One(Db, QStringLiteral("select zjmoney from subchange where subjectid=105")).toDouble(), 100);

    // Paid back in part: debited, it falls.
    const qint64 repaid = Audited(*client, QStringLiteral("会计凭证"), {}, { V(AssetLoan, 30, 0), V(Cash, 0, 30) });
    EXPECT_EQ(Balance(AssetLoan), 70);
    EXPECT_EQ(Balance(Cash), 70);

    EXPECT_EQ(Post(*client, QStringLiteral("会计凭证"), repaid, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Post(*client, QStringLiteral("会计凭证"), voucher, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Balance(AssetLoan), 0);
    EXPECT_EQ(Balance(Cash), 0);
    EXPECT_EQ(Faults(), QStringList());
}

// A subject that holds an amount, or that the journal of a standing
// document names, keeps its root and is not deleted; a reversal whose
// journal names a subject that is gone all the same is refused.
TEST_F(LedgerOverWire, SubjectsTheBooksStandOnKeepTheirRootAndAreNotDeleted)
{
    auto client = LoggedIn();
    auto base = [&](const QString& kind, const QString& action, const char* key, const QString& text = QString()) {
        return client->call(QStringLiteral("writeBaseinfo"), { kind, action, QString::fromLatin1(key), text, QStringLiteral("false") });
    };
    const QString subjectKind = QStringLiteral("科目录入");

    // An advance payment of 40 out of the bank.
    const qint64 advance = Audited(*client, QStringLiteral("会计凭证"), {}, { V(Prepaid, 40, 0), V(Bank, 0, 40) });
    const QStringList held = Books();
    EXPECT_EQ(base(subjectKind, QStringLiteral("修改"), Prepaid, QStringLiteral("name=^=预付货款|^|class=^=/收入成果类/杂费")),
        QStringLiteral("此科目已有金额或记帐的单据，不允许把它移出【资产类】。"));
    EXPECT_EQ(Books(), held);
    // Within its root it moves freely.
    EXPECT_EQ(base(subjectKind, QStringLiteral("修改"), Prepaid, QStringLiteral("name=^=预付货款|^|class=^=/资产类/往来")), QString::fromLatin1(Prepaid));
    EXPECT_EQ(One(Db, QStringLiteral("select class from subject where id=107")).toString(), QStringLiteral("/资产类/往来"));
    EXPECT_EQ(Faults(), QStringList());

    // Taken back, the subject stands at 0 but a reversed document names it
    // no more: it may leave its root.
    EXPECT_EQ(Post(*client, QStringLiteral("会计凭证"), advance, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(base(subjectKind, QStringLiteral("修改"), Prepaid, QStringLiteral("name=^=预付货款|^|class=^=/负债类/预收")), QString::fromLatin1(Prepaid));

    // A year end: rent of 50 paid in cash, carried to the opening, the
    // expense list tidied, the payment corrected.
    const qint64 rent = Audited(*client, QStringLiteral("现金费用单"), {}, { M(Rent, 50) });
    Audited(*client, QStringLiteral("费用转期初单"), {}, { M(Rent, 50) });
    ASSERT_EQ(Balance(Rent), 0);
    const QStringList carried = Books();
    EXPECT_EQ(base(QStringLiteral("费用类型录入"), QStringLiteral("删除"), Rent), QStringLiteral("此科目已有记帐的单据，不允许删除。"));
    EXPECT_EQ(base(subjectKind, QStringLiteral("修改"), Rent, QStringLiteral("name=^=房租|^|class=^=/收入成果类")),
        QStringLiteral("此科目已有金额或记帐的单据，不允许把它移出【费用成本类】。"));
    EXPECT_EQ(Books(), carried);
    EXPECT_EQ(Faults(), QStringList());

    // A subject deleted under the engine's feet: the reversal that would
    // find it gone is refused.
    Exec(Db, QStringLiteral("update subject set id=903 where id=103"));
    EXPECT_EQ(Post(*client, QStringLiteral("现金费用单"), rent, QStringLiteral("反冲")), QStringLiteral("此单据记帐的科目已经删除，不能反冲。"));
    Exec(Db, QStringLiteral("update subject set id=103 where id=903"));
    EXPECT_EQ(Books(), carried);
    EXPECT_EQ(Post(*client, QStringLiteral("现金费用单"), rent, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Faults(), QStringList());
}

// The receivable and payable move only with a counterpart's balance: no
// account, money line or voucher line may name them.
TEST_F(LedgerOverWire, ReceivablesAndPayablesMoveOnlyWithACounterpart)
{
    auto client = LoggedIn();
    const QString onAccount = QStringLiteral("科目【%1】只能由往来客商的应收应付款记帐，请重新选择科目。");
    const QString onLine = QStringLiteral("第%1行的科目【%2】只能由往来客商的应收应付款记帐，请重新选择科目。");
    const QString receivable = QStringLiteral("应收款"), payable = QStringLiteral("应付款");
    ExpectRefused(*client, {
        { "funds raised into the receivable", QStringLiteral("资金增加单"), { { "subjectid", Receivable } }, { M(Interest, 70) },
            onAccount.arg(receivable), onAccount.arg(receivable) },
        { "voucher on the receivable with no customer", QStringLiteral("会计凭证"), {}, { V(Interest, 0, 55), V(Receivable, 55, 0) },
            onLine.arg(2).arg(receivable), onLine.arg(2).arg(receivable) },
        { "voucher on the payable for a customer", QStringLiteral("会计凭证"), { { "customerid", Wholesale } },
            { V(Payable, 0, 20), V(Rent, 20, 0) }, onLine.arg(1).arg(payable), onLine.arg(1).arg(payable) },
        { "receipt into the payable", QStringLiteral("收款单"), { { "customerid", Wholesale } }, { M(Payable, 30) },
            onLine.arg(1).arg(payable), onLine.arg(1).arg(payable) },
        { "cash expense on the payable", QStringLiteral("现金费用单"), {}, { M(Payable, 30) }, onLine.arg(1).arg(payable),
            onLine.arg(1).arg(payable) },
        { "retail sale paid into the receivable", QStringLiteral("零售单"),
            { { "chstoreid", "1" }, { "cjmoney", "10" }, { "sfmoney", "10" }, { "subjectid", Receivable } }, { G("1", 1, 10) },
            onAccount.arg(receivable), onAccount.arg(receivable) },
    });
    // With its customer the receivable moves, and the books agree.
    Audited(*client, QStringLiteral("应收款增加单"), { { "customerid", Wholesale } }, { M(Interest, 70) });
    EXPECT_EQ(Balance(Receivable), 70);
    EXPECT_EQ(One(Db, QStringLiteral("select ysmoney from customer where id=2")).toDouble(), 70);
}

// The openings of cash and bank, fixed assets and deferred expenses never
// set a subject that only goods or the counterparts move.
TEST_F(LedgerOverWire, OpeningsOfMoneySubjectsRefuseTheSubjectsOnlyGoodsMove)
{
    Exec(Db, QStringLiteral("update systemset set f_value='true' where mkey='期初建帐'"));
    auto client = LoggedIn();
    auto begin = [&](const QString& kind, const QString& key, const QString& pstring) {
        return client->call(QStringLiteral("writebegininfo"), { kind, QStringLiteral("修改"), key, QString(), pstring });
    };
    // Opening stock 10 @ 20.
    ASSERT_EQ(begin(QStringLiteral("期初库存商品录入"), QStringLiteral("1"), QStringLiteral("10|20|false")), QStringLiteral("true"));
    ASSERT_EQ(Balance(StockValue), 200);
    ASSERT_EQ(Faults(), QStringList());
    const QStringList before = Books();
    const struct {
        const char* subject;
        QString name;
        QString movedBy;
    } subjects[] = {
        { StockValue, QStringLiteral("库存商品"), QStringLiteral("商品的进出") },
        { LentGoods, QStringLiteral("借出商品"), QStringLiteral("商品的进出") },
        { BorrowedGoods, QStringLiteral("借进商品"), QStringLiteral("商品的进出") },
        { Receivable, QStringLiteral("应收款"), QStringLiteral("往来客商的应收应付款") },
        { Payable, QStringLiteral("应付款"), QStringLiteral("往来客商的应收应付款") },
    };
    for (const QString& kind : { QStringLiteral("现金银行期初录入"), QStringLiteral("固定资产期初录入"), QStringLiteral("待摊费用期初录入") })
        for (const auto& s : subjects) {
            SCOPED_TRACE((kind + QStringLiteral(" ") + s.name).toStdString());
            EXPECT_EQ(begin(kind, QString::fromLatin1(s.subject), QStringLiteral("500")),
                QStringLiteral("科目【%1】只能由%2记帐，请重新选择科目。").arg(s.name, s.movedBy));
            EXPECT_EQ(Books(), before);
            EXPECT_EQ(Faults(), QStringList());
        }
    // The cash opening itself is taken, and the opening capital follows.
    EXPECT_EQ(begin(QStringLiteral("现金银行期初录入"), QString::fromLatin1(Cash), QStringLiteral("500")), QStringLiteral("true"));
    EXPECT_EQ(One(Db, QStringLiteral("select ljmoney from subject where name='期初资本'")).toDouble(), 700);
    EXPECT_EQ(Faults(), QStringList());
}

// Money is whole cents: a money line or a voucher side below a cent, or with
// a fraction of one, is refused naming the line; a voucher's sides are
// compared in cents, and one that comes to nothing is refused. A goods line
// priced below zero is refused as a negative quantity is.
TEST_F(LedgerOverWire, AmountsThatAreNotMoneyAndNegativePricesAreRefused)
{
    auto client = LoggedIn();
    ASSERT_NO_FATAL_FAILURE(BuyStock(*client));
    auto notCents = [](int line, double amount) {
        return QStringLiteral("第%1行的金额【%2】不是整分的金额，金额只能录入到分。").arg(line).arg(NumberText(amount));
    };
    const Items fromW { { "customerid", Wholesale } };
    ExpectRefused(*client, {
        { "voucher of 100 against 100.0049", QStringLiteral("会计凭证"), {},
            { V(Rent, 100, 0), Items { { "subjectid", Cash }, { "debit", "0" }, { "lender", "100.0049" } } }, notCents(2, 100.0049),
            notCents(2, 100.0049) },
        { "voucher of 1e-10 against 0", QStringLiteral("会计凭证"), {}, { V(Rent, 1e-10, 0), V(Cash, 0, 0) }, notCents(1, 1e-10),
            notCents(1, 1e-10) },
        { "voucher of two -0 rows", QStringLiteral("会计凭证"), {}, { V(Rent, -0.0, 0), V(Cash, 0, -0.0) },
            QStringLiteral("借方合计与贷方合计都为零，请录入金额。"), QStringLiteral("借方合计与贷方合计都为零，请录入金额。") },
        { "receipt of 1e-9", QStringLiteral("收款单"), fromW, { M(Cash, 1e-9) }, notCents(1, 1e-9), notCents(1, 1e-9) },
        { "receipt of 5e-324", QStringLiteral("收款单"), fromW, { M(Cash, 20), M(Bank, 5e-324) }, notCents(2, 5e-324), notCents(2, 5e-324) },
        { "payment of 0.001", QStringLiteral("付款单"), { { "customerid", "3" } }, { M(Bank, 0.001) }, notCents(1, 0.001), notCents(1, 0.001) },
        { "purchase of 2 at -5", QStringLiteral("进货单"), { { "jhstoreid", "1" }, { "customerid", "3" }, { "cjmoney", "-10" }, { "sfmoney", "0" } },
            { G("1", 2, -10) }, QStringLiteral("第1行【护理液】的价格不允许为负数。"), QStringLiteral("第1行【护理液】的价格不允许为负数。") },
        { "wholesale of 1 at -20", QStringLiteral("批发单"), { { "chstoreid", "1" }, { "customerid", Wholesale }, { "cjmoney", "-20" }, { "sfmoney", "0" } },
            { G("1", 1, -20) }, QStringLiteral("第1行【护理液】的价格不允许为负数。"), QStringLiteral("第1行【护理液】的价格不允许为负数。") },
    });
    // Whole cents are booked.
    const qint64 voucher = Audited(*client, QStringLiteral("会计凭证"), {}, { V(Rent, 100.01, 0), V(Cash, 0, 100.01) });
    EXPECT_GT(voucher, 0);
    EXPECT_EQ(Faults(false), QStringList());
}

// The amount of a goods line that the books take as its value, the deal
// (成交金额) and the amount paid (实收金额) reach the receivable, the cash and
// the revenue: each is whole cents, or the document is refused naming it.
// A deal in whole cents leaves a debt that a receipt pays off exactly.
TEST_F(LedgerOverWire, GoodsAmountsDealsAndPaymentsAreWholeCents)
{
    auto client = LoggedIn();
    ASSERT_NO_FATAL_FAILURE(BuyStock(*client));
    auto notCents = [](int line, double amount) {
        return QStringLiteral("第%1行的金额【%2】不是整分的金额，金额只能录入到分。").arg(line).arg(NumberText(amount));
    };
    auto header = [](const char* caption, double amount) {
        return QStringLiteral("%1【%2】不是整分的金额，金额只能录入到分。").arg(QString::fromUtf8(caption), NumberText(amount));
    };
    auto retail = [](const char* deal, const char* paid) {
        return Items { { "chstoreid", "1" }, { "customerid", "1" }, { "cjmoney", deal }, { "sfmoney", paid }, { "subjectid", Cash } };
    };
    const Items wholesale { { "chstoreid", "1" }, { "customerid", Wholesale }, { "cjmoney", "99.999" }, { "sfmoney", "0" } };
    ExpectRefused(*client, {
        { "retail line of 1 x 149.9 at 0.85", QStringLiteral("零售单"), retail("127.415", "127.415"), { G("1", 1, 127.415) },
            notCents(1, 127.415), notCents(1, 127.415) },
        { "wholesale of 3 x 33.333", QStringLiteral("批发单"), wholesale, { G("1", 3, 99.999) }, notCents(1, 99.999), notCents(1, 99.999) },
        { "purchase of 3 x 33.333", QStringLiteral("进货单"),
            { { "jhstoreid", "1" }, { "customerid", "3" }, { "cjmoney", "99.999" }, { "sfmoney", "0" } }, { G("1", 3, 99.999) },
            notCents(1, 99.999), notCents(1, 99.999) },
        { "return of 1 x 127.415", QStringLiteral("销售退货单"),
            { { "jhstoreid", "1" }, { "customerid", Wholesale }, { "cjmoney", "-127.415" }, { "sfmoney", "0" } }, { G("1", -1, -127.415) },
            notCents(1, -127.415), notCents(1, -127.415) },
        { "deal of 127.415 on a line of 127.42", QStringLiteral("零售单"), retail("127.415", "127.42"), { G("1", 1, 127.42) },
            header("成交金额", 127.415), header("成交金额", 127.415) },
        { "127.415 paid of a deal of 127.42", QStringLiteral("零售单"), retail("127.42", "127.415"), { G("1", 1, 127.42) },
            header("实收金额", 127.415), header("实收金额", 127.415) },
    });
    // 3 x 33.333 on credit, as the sale window rounds it: 100.00, paid off
    // by a receipt of 100 to the cent.
    Audited(*client, QStringLiteral("批发单"), { { "chstoreid", "1" }, { "customerid", Wholesale }, { "cjmoney", "100" }, { "sfmoney", "0" } },
        { G("1", 3, 100) });
    EXPECT_EQ(One(Db, QStringLiteral("select ysmoney from customer where id=2")).toDouble(), 100);
    Audited(*client, QStringLiteral("收款单"), { { "customerid", Wholesale } }, { M(Cash, 100) });
    EXPECT_EQ(One(Db, QStringLiteral("select ysmoney from customer where id=2")).toDouble(), 0);
    EXPECT_EQ(Balance(Receivable), 0);
    EXPECT_EQ(Faults(), QStringList());
}
