// Counterparts under their documents, through a real server: one named by a
// document or a draft, or a member holding points, a card or prescriptions,
// is not deleted (the message says why); a counterpart does not cross
// between the customers' and the suppliers' roots while it holds a balance
// or a standing document. The books hold throughout.
#include "shopwirefixture.h"

namespace {

class CounterpartsOverWire : public ShopOverWire {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ShopOverWire::SetUp());
        Exec(Db, QStringLiteral("insert into customer (id, number, name, class, jf) values (13, 'R13', '无往来', '/零售客户', 0), "
                                "(14, 'R14', '有积分', '/零售客户', 120), (15, 'R15', '有卡', '/零售客户', 0), "
                                "(16, 'R16', '有处方', '/零售客户', 0)"));
        Exec(Db, QStringLiteral("insert into card (id, number, customerid, ljmoney) values (1, 'C15', 15, 0)"));
        Exec(Db, QStringLiteral("insert into customerbl (id, customerid) values (1, 16)"));
        Exec(Db, QStringLiteral("update systemset set f_value='16' where mkey='标识' and name='customer'"));
    }
    QString Delete(const QString& wname, int id)
    {
        return Call(QStringLiteral("writeBaseinfo"), { wname, QStringLiteral("删除"), QString::number(id), QString(), QString() });
    }
    QString MoveTo(const QString& wname, int id, const QString& cls)
    {
        return Call(QStringLiteral("writeBaseinfo"),
            { wname, QStringLiteral("修改"), QString::number(id), QStringLiteral("class=^=") + cls, QString() });
    }
    static QString ClassOf(int id) { return Row(QStringLiteral("select class from customer where id=?"), { id }); }
};

} // namespace

TEST_F(CounterpartsOverWire, ACounterpartNamedByADocumentOrHoldingAMembersRecordsIsNotDeleted)
{
    // W2 bought on credit and paid: balance 0, standing documents.
    const qint64 sale = Saved(QStringLiteral("批发单"), { { "chstoreid", "1" }, { "customerid", "2" }, { "cjmoney", "40" }, { "sfmoney", "0" } },
        { G(1, 1, 40) });
    ASSERT_EQ(Post(QStringLiteral("批发单"), sale), QStringLiteral("true"));
    const qint64 receipt = Saved(QStringLiteral("收款单"), { { "customerid", "2" } }, { M(1, 40) });
    ASSERT_EQ(Post(QStringLiteral("收款单"), receipt), QStringLiteral("true"));
    ASSERT_EQ(Balance(2), QStringLiteral("0/0"));
    // SUP2 is named by a draft only.
    Saved(QStringLiteral("进货单"), { { "jhstoreid", "1" }, { "customerid", "4" }, { "cjmoney", "20" }, { "sfmoney", "0" } }, { G(2, 1, 20) });

    const struct {
        const char* what;
        QString wname;
        int id;
        QString answer;
    } cases[] = {
        { "standing documents", QStringLiteral("批发客户录入"), 2, QStringLiteral("此往来客商已有单据或业务草稿，不允许删除。") },
        { "a draft", QStringLiteral("供货商录入"), 4, QStringLiteral("此往来客商已有单据或业务草稿，不允许删除。") },
        { "points", QStringLiteral("零售客户录入"), 14, QStringLiteral("此客户还有积分，不允许删除。") },
        { "a card", QStringLiteral("零售客户录入"), 15, QStringLiteral("此客户还有储值卡，不允许删除。") },
        { "a prescription", QStringLiteral("零售客户录入"), 16, QStringLiteral("此客户还有配镜记录，不允许删除。") },
        { "nothing", QStringLiteral("零售客户录入"), 13, QStringLiteral("true") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Delete(c.wname, c.id), c.answer);
        EXPECT_EQ(Row(QStringLiteral("select count(*) from customer where id=?"), { c.id }),
            c.answer == QLatin1String("true") ? QStringLiteral("0") : QStringLiteral("1"));
    }
    EXPECT_EQ(Row(QStringLiteral("select count(*) from customerbl where customerid=16")), QStringLiteral("1"));

    // The receipt can still be reversed, and the cash goes back.
    EXPECT_EQ(Post(QStringLiteral("收款单"), receipt, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Balance(2), QStringLiteral("40/0"));
    EXPECT_EQ(Faults(), QStringList());
}

TEST_F(CounterpartsOverWire, ACounterpartDoesNotCrossToTheSuppliersWhileItHoldsABalanceOrADocument)
{
    const qint64 owed = Saved(QStringLiteral("批发单"), { { "chstoreid", "1" }, { "customerid", "1" }, { "cjmoney", "30" }, { "sfmoney", "0" } },
        { G(1, 1, 30) });
    ASSERT_EQ(Post(QStringLiteral("批发单"), owed), QStringLiteral("true"));
    ASSERT_EQ(Balance(1), QStringLiteral("30/0"));
    EXPECT_EQ(MoveTo(QStringLiteral("批发客户录入"), 1, QStringLiteral("/供货商")),
        QStringLiteral("此往来客商的应收应付款不为零，不能在客户与供货商之间改变类别。"));
    EXPECT_EQ(ClassOf(1), QStringLiteral("/批发客户"));
    EXPECT_EQ(MoveTo(QStringLiteral("批发客户录入"), 1, QStringLiteral("/零售客户/老客户")), QStringLiteral("1")) << "its own side";

    // Settled, its standing documents still hold it on the customers' side.
    const qint64 receipt = Saved(QStringLiteral("收款单"), { { "customerid", "1" } }, { M(1, 30) });
    ASSERT_EQ(Post(QStringLiteral("收款单"), receipt), QStringLiteral("true"));
    ASSERT_EQ(Balance(1), QStringLiteral("0/0"));
    EXPECT_EQ(MoveTo(QStringLiteral("零售客户录入"), 1, QStringLiteral("/供货商")),
        QStringLiteral("此往来客商已有审核的单据，不能在客户与供货商之间改变类别。"));
    EXPECT_EQ(Post(QStringLiteral("批发单"), owed, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Balance(1), QStringLiteral("-30/0"));

    // One that nothing holds moves.
    EXPECT_EQ(MoveTo(QStringLiteral("零售客户录入"), 13, QStringLiteral("/供货商/零售")), QStringLiteral("13"));
    EXPECT_EQ(Faults(), QStringList());
}

// A class under none of the customers' and suppliers' roots is refused,
// added or changed to, in the editor's words: a credit sale to such a
// counterpart would book a receivable that no balance holds.
TEST_F(CounterpartsOverWire, AClassOutsideTheCounterpartRootsIsRefused)
{
    const int before = Row(QStringLiteral("select count(*) from customer")).toInt();
    const struct {
        const char* what;
        QString wname;
        QString cls;
        QString reply;
    } cases[] = {
        { "a wholesale customer", QStringLiteral("批发客户录入"), QStringLiteral("/其它往来"), QStringLiteral("类别必需包含[/零售客户]或[/批发客户]") },
        { "a retail customer", QStringLiteral("零售客户录入"), QStringLiteral("/员工"), QStringLiteral("类别必需包含[/零售客户]或[/批发客户]") },
        { "a supplier", QStringLiteral("供货商录入"), QStringLiteral("/其它往来/房东"), QStringLiteral("类别必需包含[/供货商]") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call(QStringLiteral("writeBaseinfo"),
                      { c.wname, QStringLiteral("添加"), QString(), QStringLiteral("name=^=新往来|^|class=^=") + c.cls, QStringLiteral("true") }),
            c.reply);
        EXPECT_EQ(MoveTo(c.wname, 13, c.cls), c.reply);
    }
    EXPECT_EQ(Row(QStringLiteral("select count(*) from customer")).toInt(), before);
    EXPECT_EQ(ClassOf(13), QStringLiteral("/零售客户"));
    // Under a root it is taken.
    EXPECT_EQ(MoveTo(QStringLiteral("零售客户录入"), 13, QStringLiteral("/零售客户/会员")), QStringLiteral("13"));
    EXPECT_GT(Call(QStringLiteral("writeBaseinfo"), { QStringLiteral("批发客户录入"), QStringLiteral("添加"), QString(),
                                                      QStringLiteral("name=^=新客户|^|class=^=/批发客户/华东"), QStringLiteral("true") })
                  .toLongLong(),
        0);
    EXPECT_EQ(Faults(), QStringList());
}
