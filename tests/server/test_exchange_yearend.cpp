// Year ends in a chain: a site closing its year neither gets back the
// documents it closed nor loses the ones it has not sent, and the other
// sites never get them twice. The books of every site hold throughout.
#include "chainfixture.h"

namespace {
using namespace exchangetest;

const QString kYearClosed = QStringLiteral("年结存完成，现在系统进入期初建帐阶段。");

class ChainYearEnd : public ChainTest {
protected:
    // The branch buys count units of goods 1 at price into its store, paid
    // in cash, audited; the purchase's id.
    static QString Buy(WireClient& branch, int count, int price)
    {
        const int amount = count * price;
        const QString id = Save(branch, QStringLiteral("进货单"),
                                QStringLiteral("jhstoreid=^=2|^|customerid=^=1|^|cjmoney=^=%1|^|sfmoney=^=%1|^|subjectid=^=1").arg(amount),
                                QStringLiteral("goodsid=^=1|^|number=^=%1|^|price=^=%2|^|je=^=%3|^|zk=^=1").arg(count).arg(price).arg(amount));
        EXPECT_EQ(Post(branch, QStringLiteral("进货单"), id), QStringLiteral("true"));
        return id;
    }

    // Head office audits its copies of the branch's documents, as its staff
    // do once a package is read.
    static void AuditBranchCopies(WireClient& office)
    {
        const QVariant ids = One(kDb, "select group_concat(m.id) from maincheck m join checkorigin o on o.checkid=m.id "
                                      "where o.storeid=2 and m.ifcheck<>'true' and m.ifrollback<>'true'");
        for (const QString& id : ids.toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            EXPECT_EQ(office.call(QStringLiteral("shcheck"), { One(kDb, "select djtype from maincheck where id=?", { id }).toString(), id,
                                                               QStringLiteral("审核"), QStringLiteral("yes") }),
                      QStringLiteral("true")); // (yes: the first audit of a new year opens it)
    }

    // Head office's package of every document, read at the branch.
    void HeadOfficeDocumentsToBranch()
    {
        ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "RadioButton10" }) }), QStringLiteral("true"));
        Carry();
        ASSERT_TRUE(Branch()->call(QStringLiteral("dralldata")).startsWith(QStringLiteral("true")));
    }

    static int PurchasesAt(const QString& db, int amount)
    {
        return One(db, "select count(*) from maincheck where djtype='进货单' and sfmoney=?", { amount }).toInt();
    }
};

} // namespace

TEST_F(ChainYearEnd, HeadOfficesYearEndNeverTakesAClosedBranchDocumentAgain)
{
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    Buy(*branch, 5, 20);
    ASSERT_TRUE(BranchToHeadOffice().startsWith(QStringLiteral("true")));
    AuditBranchCopies(*office);
    ASSERT_EQ(PurchasesAt(kDb, 100), 1);
    Buy(*branch, 3, 30);
    const QString books = Gaps(kDb);

    ASSERT_EQ(office->call(QStringLiteral("njc")), kYearClosed);
    const double units = One(kDb, "select kcnumber from storegoods where storeid=2 and goodsid=1").toDouble();

    // The branch's package of every document carries the closed purchase
    // again beside the new one: only the new one is taken.
    ASSERT_TRUE(BranchToHeadOffice().startsWith(QStringLiteral("true")));
    EXPECT_EQ(PurchasesAt(kDb, 100), 0);
    EXPECT_EQ(PurchasesAt(kDb, 90), 1);
    // Dated in the closed year, its copy is audited once its date is moved
    // into the open month, as the audit's refusal tells the clerk.
    Exec(kDb, "update maincheck set rq=(select qsdate from monthtable where yf='本月') "
              "where ifcheck<>'true' and rq<(select qsdate from monthtable where yf='本月')");
    AuditBranchCopies(*office);
    EXPECT_EQ(One(kDb, "select kcnumber from storegoods where storeid=2 and goodsid=1").toDouble(), units + 3);
    EXPECT_EQ(Gaps(kDb), books);
}

TEST_F(ChainYearEnd, BranchsYearEndWaitsForHeadOfficeAndItsClosedDocumentsNeverComeBack)
{
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    Buy(*branch, 5, 20);
    ASSERT_TRUE(BranchToHeadOffice().startsWith(QStringLiteral("true")));
    AuditBranchCopies(*office);
    HeadOfficeDocumentsToBranch();
    const QString unsent = Buy(*branch, 3, 30);

    // Head office has not confirmed the second purchase: the year end says
    // so and changes nothing.
    const QString before = SetOf(kBranchDb);
    const QString refused = branch->call(QStringLiteral("njc"));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("没有年结存：本分店有1张单据总部还没有确认收到：“%1”（进货单）").arg(NumberOf(kBranchDb, unsent))))
        << refused.toStdString();
    EXPECT_EQ(SetOf(kBranchDb), before);

    // Sent, read, and confirmed by head office's next package: it closes.
    ASSERT_TRUE(BranchToHeadOffice("RadioButton1").startsWith(QStringLiteral("true")));
    AuditBranchCopies(*office);
    EXPECT_EQ(PurchasesAt(kDb, 90), 1);
    HeadOfficeDocumentsToBranch();
    const QString books = Gaps(kBranchDb);
    ASSERT_EQ(branch->call(QStringLiteral("njc")), kYearClosed);
    EXPECT_EQ(One(kBranchDb, "select count(*) from maincheck").toInt(), 0);

    // Head office's packages carry the branch's purchases: the branch never
    // takes its own closed documents back as drafts.
    HeadOfficeDocumentsToBranch();
    EXPECT_EQ(One(kBranchDb, "select count(*) from maincheck").toInt(), 0);
    EXPECT_EQ(Gaps(kBranchDb), books);
}

// Head office deletes its draft copy of a purchase the branch audited: the
// purchase waits at the branch to go again, and the branch's year end waits
// for it as for a document never sent, until head office holds it again.
TEST_F(ChainYearEnd, BranchsYearEndWaitsForADocumentWhoseCopyHeadOfficeDeleted)
{
    SendGoods();
    auto branch = Branch();
    auto office = LoggedIn();
    const QString bought = Buy(*branch, 5, 20);
    ASSERT_TRUE(BranchToHeadOffice().startsWith(QStringLiteral("true")));
    const QString copy = One(kDb, "select checkid from checkorigin where storeid=2 and sourceid=?", { bought }).toString();
    ASSERT_EQ(office->call(QStringLiteral("writecheckinfo"), { QStringLiteral("进货单录入"), QStringLiteral("删除"), copy, QString(), QString(),
                                                               QStringLiteral("false"), QStringLiteral("false") }),
              QStringLiteral("true"));
    HeadOfficeDocumentsToBranch();

    const QString before = SetOf(kBranchDb);
    const QString refused = branch->call(QStringLiteral("njc"));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("没有年结存：本分店有1张单据总部还没有确认收到：“%1”（进货单）").arg(NumberOf(kBranchDb, bought))))
        << refused.toStdString();
    EXPECT_EQ(SetOf(kBranchDb), before);

    // Sent again, taken and audited at head office: the year closes.
    const QString officeBooks = Gaps(kDb);
    ASSERT_TRUE(BranchToHeadOffice().startsWith(QStringLiteral("true")));
    AuditBranchCopies(*office);
    EXPECT_EQ(PurchasesAt(kDb, 100), 1);
    EXPECT_EQ(Gaps(kDb), officeBooks);
    HeadOfficeDocumentsToBranch();
    const QString books = Gaps(kBranchDb);
    ASSERT_EQ(branch->call(QStringLiteral("njc")), kYearClosed);
    EXPECT_EQ(Gaps(kBranchDb), books);
}

TEST_F(ChainYearEnd, HeadOfficesYearEndWaitsWhileABranchDocumentIsADraftThere)
{
    SendGoods();
    auto office = LoggedIn();
    const QString bought = Buy(*Branch(), 5, 20);
    ASSERT_TRUE(BranchToHeadOffice().startsWith(QStringLiteral("true")));
    const QString before = SetOf(kDb);
    const QString refused = office->call(QStringLiteral("njc"));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("没有年结存：本处有1张从分店导入的单据还没有审核：“%1”（进货单）").arg(NumberOf(kBranchDb, bought))))
        << refused.toStdString();
    EXPECT_EQ(SetOf(kDb), before);
    AuditBranchCopies(*office);
    EXPECT_EQ(office->call(QStringLiteral("njc")), kYearClosed);
}

// A branch draft dated in a month head office has closed cannot be audited
// there until the month is opened again: the refusal says so.
TEST_F(ChainYearEnd, ABranchDraftInAClosedMonthIsSaidToNeedItsMonthReopened)
{
    SendGoods();
    auto office = LoggedIn();
    Buy(*Branch(), 5, 20);
    ASSERT_TRUE(BranchToHeadOffice().startsWith(QStringLiteral("true")));
    // The copy is dated in a month head office has closed since.
    Exec(kDb, QStringLiteral("update maincheck set rq='2000-01-15' where ifcheck<>'true'"));
    Exec(kDb, QStringLiteral("delete from monthtable"));
    Exec(kDb, QStringLiteral("insert into monthtable (id, yf, qsdate, zzdate) values (1, '2000-01', '2000-01-01', '2000-01-31'), (2, '本月', '2000-02-01', '')"));
    const QString before = SetOf(kDb);
    const QString refused = office->call(QStringLiteral("njc"));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("没有年结存：本处有1张从分店导入的单据还没有审核："))) << refused.toStdString();
    EXPECT_TRUE(refused.endsWith(QStringLiteral("其中1张的日期在已月结存的月份内，须先反月结到其所在的月份才能审核。"))) << refused.toStdString();
    EXPECT_EQ(SetOf(kDb), before);
}
