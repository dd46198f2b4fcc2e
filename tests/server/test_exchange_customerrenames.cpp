// A customer made at two sites and matched by number and name has two
// makers: a rename at either reaches the other, field by field, and when
// both renamed it head office's name holds at both.
#include "chainfixture.h"

namespace {
using namespace exchangetest;

class CustomerRenamesTest : public ChainTest {
protected:
    // Head office's 李四 (6) and the branch's own 李四 (2), matched both
    // ways: head office's customers taken at the branch, the branch's at
    // head office.
    void Match()
    {
        SendGoods();
        ASSERT_EQ(CustomersToHeadOffice(), QStringLiteral("true"));
        ASSERT_EQ(Details(kDb, 6), QStringLiteral("K002 李四 "));
        ASSERT_EQ(One(kBranchDb, "select count(*) from customer where number like 'K002%'").toInt(), 1);
    }

    QString CustomersToHeadOffice()
    {
        EXPECT_EQ(Branch()->call(QStringLiteral("fdtozb"), { BranchChoices({ "CheckBox1", "RadioButton4", "RadioButton1" }) }),
                  QStringLiteral("true"));
        Carry();
        const QString books = Gaps(kDb);
        const QString reply = LoggedIn()->call(QStringLiteral("drfddata"));
        EXPECT_EQ(Gaps(kDb), books);
        return reply;
    }

    QString CustomersToBranch()
    {
        EXPECT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1" }) }), QStringLiteral("true"));
        Carry();
        const QString books = Gaps(kBranchDb);
        const QString reply = Branch()->call(QStringLiteral("dralldata"));
        EXPECT_EQ(Gaps(kBranchDb), books);
        return reply;
    }

    static QString Details(const QString& db, int id)
    {
        return One(db, "select number || ' ' || name || ' ' || coalesce(description, '') from customer where id=?", { id }).toString();
    }
};

} // namespace

TEST_F(CustomerRenamesTest, ABranchsRenameOfItsOwnMatchedCustomerReachesHeadOffice)
{
    Match();
    // The branch renames its customer while head office notes another field.
    Exec(kBranchDb, "update customer set name='李四四' where id=2");
    Exec(kDb, "update customer set description='总部新备注' where id=6");
    ASSERT_EQ(CustomersToHeadOffice(), QStringLiteral("true"));
    EXPECT_EQ(Details(kDb, 6), QStringLiteral("K002 李四四 总部新备注"));
    ASSERT_EQ(CustomersToBranch(), QStringLiteral("true"));
    EXPECT_EQ(Details(kBranchDb, 2), QStringLiteral("K002 李四四 总部新备注"));
    // Nothing goes back and forth once both hold it.
    ASSERT_EQ(CustomersToHeadOffice(), QStringLiteral("true"));
    EXPECT_EQ(Details(kDb, 6), QStringLiteral("K002 李四四 总部新备注"));
}

TEST_F(CustomerRenamesTest, WhenBothRenameHeadOfficesNameHoldsAtBoth)
{
    Match();
    Exec(kDb, "update customer set name='李四甲' where id=6");
    Exec(kBranchDb, "update customer set name='李四乙' where id=2");
    // The branch's package first: head office keeps its own name, the
    // branch then takes it, and it stays at both.
    ASSERT_EQ(CustomersToHeadOffice(), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, "select name from customer where id=6").toString(), QStringLiteral("李四甲"));
    ASSERT_EQ(CustomersToBranch(), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select name from customer where id=2").toString(), QStringLiteral("李四甲"));
    ASSERT_EQ(CustomersToHeadOffice(), QStringLiteral("true"));
    ASSERT_EQ(CustomersToBranch(), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, "select name from customer where id=6").toString(), QStringLiteral("李四甲"));
    EXPECT_EQ(One(kBranchDb, "select name from customer where id=2").toString(), QStringLiteral("李四甲"));
}
