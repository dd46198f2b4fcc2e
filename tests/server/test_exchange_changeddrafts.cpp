// A branch's draft that head office already holds and that the branch
// changes afterwards reaches head office as changed, also once head office
// has confirmed it and the branch's packages start past it; head office's
// draft copy takes the change, an audited copy never does, and the reply
// says so. A copy head office deletes is deleted there only: the branch's
// audited document comes again. Every site's books hold after each import.
#include "chainfixture.h"

namespace {
using namespace exchangetest;

class ChangedDraftsTest : public ChainTest {
protected:
    static QString DraftSale(WireClient& branch, int count, double price)
    {
        return Save(branch, QStringLiteral("零售单"),
                    QStringLiteral("customerid=^=2|^|chstoreid=^=2|^|sfmoney=^=%1|^|skje=^=%1|^|subjectid=^=0").arg(count * price),
                    QStringLiteral("goodsid=^=1|^|number=^=%1|^|price=^=%2|^|je=^=%3").arg(count).arg(price).arg(count * price));
    }

    // Saved again as its window saves the draft it loaded (its account kept).
    static QString Change(WireClient& branch, const QString& id, int count, double price)
    {
        const QString account = One(kBranchDb, "select subjectid from maincheck where id=?", { id }).toString();
        return branch.call(QStringLiteral("writecheckinfo"),
                           { QStringLiteral("零售单录入"), QStringLiteral("修改"), id,
                             QStringLiteral("djtype=^=零售单|^|rq=^=2024-03-01|^|ifcheck=^=false|^|ifrollback=^=false|^|customerid=^=2|^|chstoreid=^=2|^|"
                                            "sfmoney=^=%1|^|skje=^=%1|^|subjectid=^=%2")
                                 .arg(count * price)
                                 .arg(account),
                             QStringLiteral("goodsid=^=1|^|number=^=%1|^|price=^=%2|^|je=^=%3").arg(count).arg(price).arg(count * price),
                             QStringLiteral("false"), QStringLiteral("false") });
    }

    // Head office's copy of the branch's document: its id there, and
    // "state:amount:quantity".
    static QString CopyId(const QString& id)
    {
        return One(kDb, "select checkid from checkorigin where storeid=2 and sourceid=?", { id }).toString();
    }
    static QString Copy(const QString& id)
    {
        return One(kDb, "select m.ifcheck || ':' || cast(m.sfmoney as integer) || ':' || cast((select total(number) from detailcheck d where d.checkid=m.id) as integer) "
                        "from maincheck m where m.id=?",
                   { CopyId(id) })
            .toString();
    }

    // Head office's package of new documents read at the branch: head
    // office says how far it holds the branch's documents.
    void OfficeToBranch()
    {
        ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "RadioButton9" }) }), QStringLiteral("true"));
        Carry();
        ASSERT_TRUE(Branch()->call(QStringLiteral("dralldata")).startsWith(QStringLiteral("true")));
    }

    // The branch's package of new documents read at head office, whose
    // books stay whole; the reply.
    QString BranchToOffice()
    {
        const QString books = Gaps(kDb);
        const QString reply = BranchToHeadOffice("RadioButton1");
        EXPECT_EQ(Gaps(kDb), books) << reply.toStdString();
        return reply;
    }
};

} // namespace

TEST_F(ChangedDraftsTest, ADraftChangedAfterItWentReachesHeadOfficeAsChanged)
{
    SendGoods();
    auto branch = Branch();
    const QString sale = DraftSale(*branch, 1, 52);
    ASSERT_EQ(BranchToOffice(), QStringLiteral("true"));
    ASSERT_EQ(Copy(sale), QStringLiteral("false:52:1"));
    OfficeToBranch();
    const QString branchBooks = Gaps(kBranchDb);

    // Changed twice: each change goes with the next package.
    ASSERT_EQ(Change(*branch, sale, 2, 52), sale);
    EXPECT_EQ(BranchToOffice(), QStringLiteral("true"));
    EXPECT_EQ(Copy(sale), QStringLiteral("false:104:2"));
    ASSERT_EQ(Change(*branch, sale, 3, 52), sale);
    ASSERT_EQ(Post(*branch, QStringLiteral("零售单"), sale), QStringLiteral("true"));
    EXPECT_EQ(Gaps(kBranchDb), branchBooks);
    EXPECT_EQ(BranchToOffice(), QStringLiteral("true"));
    EXPECT_EQ(Copy(sale), QStringLiteral("false:156:3"));
    // One copy, under its number there.
    EXPECT_EQ(One(kDb, "select count(*) from checkorigin where storeid=2 and sourceid=?", { sale }).toInt(), 1);
    EXPECT_EQ(NumberOf(kDb, CopyId(sale)), NumberOf(kBranchDb, sale));

    // Head office audits its copy with its books whole; nothing comes again.
    const QString books = Gaps(kDb);
    ASSERT_EQ(Post(*LoggedIn(), QStringLiteral("零售单"), CopyId(sale)), QStringLiteral("true"));
    EXPECT_EQ(Gaps(kDb), books);
    EXPECT_EQ(BranchToOffice(), QStringLiteral("true"));
    EXPECT_EQ(Copy(sale), QStringLiteral("true:156:3"));
}

TEST_F(ChangedDraftsTest, AnAuditedCopyIsNeverOverwrittenAndTheReplySaysSo)
{
    SendGoods();
    auto branch = Branch();
    const QString sale = DraftSale(*branch, 1, 52);
    ASSERT_EQ(BranchToOffice(), QStringLiteral("true"));
    OfficeToBranch();
    ASSERT_EQ(Post(*LoggedIn(), QStringLiteral("零售单"), CopyId(sale)), QStringLiteral("true"));

    ASSERT_EQ(Change(*branch, sale, 3, 52), sale);
    const QString reply = BranchToOffice();
    EXPECT_TRUE(reply.contains(QStringLiteral("在分店修改过，本处已审核，没有改变，请核对。"))) << reply.toStdString();
    EXPECT_EQ(Copy(sale), QStringLiteral("true:52:1"));
}

// Head office deletes the draft copy of a sale the branch audited: its
// next package tells the branch, whose next package brings the sale again;
// head office takes it once more and says so. Packages both ways after that
// bring nothing twice.
TEST_F(ChangedDraftsTest, ACopyDeletedAtHeadOfficeComesAgainOnceItsBranchAuditedIt)
{
    SendGoods();
    auto branch = Branch();
    const QString sale = Sell(*branch, 1, 58);
    ASSERT_EQ(BranchToOffice(), QStringLiteral("true"));
    const QString copy = CopyId(sale);
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("writecheckinfo"), { QStringLiteral("零售单录入"), QStringLiteral("删除"), copy, QString(), QString(),
                                                                   QStringLiteral("false"), QStringLiteral("false") }),
              QStringLiteral("true"));
    ASSERT_EQ(Copy(sale), QString());

    const QString branchBooks = Gaps(kBranchDb);
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "RadioButton9" }) }), QStringLiteral("true"));
    Carry();
    const QString told = Branch()->call(QStringLiteral("dralldata"));
    EXPECT_TRUE(told.contains(QStringLiteral("已在总部作为草稿删除，本处已审核，没有删除，下次导出时会再次发给总部。"))) << told.toStdString();
    EXPECT_EQ(Gaps(kBranchDb), branchBooks);
    EXPECT_EQ(One(kBranchDb, "select ifcheck from maincheck where id=?", { sale }).toString(), QStringLiteral("true"));

    const QString taken = BranchToOffice();
    EXPECT_TRUE(taken.contains(QStringLiteral("在本处作为草稿删除过，分店已审核，已重新导入。"))) << taken.toStdString();
    EXPECT_EQ(Copy(sale), QStringLiteral("false:58:1"));
    const QString books = Gaps(kDb);
    ASSERT_EQ(Post(*LoggedIn(), QStringLiteral("零售单"), CopyId(sale)), QStringLiteral("true"));
    EXPECT_EQ(Gaps(kDb), books);

    // Both ways twice more: one copy, audited, and plain answers.
    for (int round = 0; round < 2; ++round) {
        OfficeToBranch();
        EXPECT_EQ(BranchToOffice(), QStringLiteral("true"));
    }
    EXPECT_EQ(One(kDb, "select count(*) from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=2 and o.sourceid=?", { sale }).toInt(), 1);
    EXPECT_EQ(Copy(sale), QStringLiteral("true:58:1"));
}
