// Employees, account subjects and stores keep the head office's ids at a
// branch, as goods do. A record a branch of an older version added itself
// (before it kept a site number) took an id head office gives to another
// record sooner or later: a head-office package
// carrying that other record is refused before anything is written, naming
// both; head office's own records pass however head office renamed them.
#include "exchangefixture.h"

namespace {
using namespace exchangetest;

QString Refusal(const QString& line)
{
    return QStringList { QStringLiteral("没有导入任何数据：总部数据包中的记录与本分店自己录入的记录用了同一个标识，"
                                        "导入会把本分店的记录变成总部的另一条记录："),
                         line,
                         QStringLiteral("这些记录是本分店在有自己的标识段之前录入的，用了总部的标识。"
                                        "本分店还没有用过的记录可以删除后重新录入（会用本分店自己的标识），再导入；已经用过的，请与总部联系处理这些标识相同的记录。") }
        .join(QLatin1Char('\n'));
}

// A record added in a site's record editor; its id.
qint64 AddRecord(WireClient& client, const QString& kind, const QString& fields)
{
    return client.call(QStringLiteral("writeBaseinfo"), { kind, QStringLiteral("添加"), QString(), fields, QStringLiteral("false") }).toLongLong();
}

struct RecordCase {
    const char* what;
    const char* kind;
    const char* table;
    const char* branchFields;
    const char* officeFields;
    QStringList package; // the export window's choices
    const char* named;
};

class BranchsOwnRecord : public ExchangeTest, public ::testing::WithParamInterface<RecordCase> {
protected:
    QString Send(const QStringList& choices)
    {
        EXPECT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices(choices) }), QStringLiteral("true"));
        Carry();
        return Branch()->call(QStringLiteral("dralldata"));
    }
};

TEST_P(BranchsOwnRecord, HeadOfficeRecordUnderItsIdIsRefused)
{
    const RecordCase& c = GetParam();
    const QString table = QString::fromUtf8(c.table);
    // The branch took head office's first package, then each site adds a
    // record: they take the same id.
    ASSERT_EQ(Send(c.package), QStringLiteral("true"));
    const qint64 own = AsOlderBranch(kBranchDb, [&] { return AddRecord(*Branch(), QString::fromUtf8(c.kind), QString::fromUtf8(c.branchFields)); });
    ASSERT_GT(own, 0);
    ASSERT_EQ(AddRecord(*LoggedIn(), QString::fromUtf8(c.kind), QString::fromUtf8(c.officeFields)), own);
    // The branch uses its record: a sale it handled, 50 of expense booked
    // on it, stock 3 / 90 kept in it.
    if (table == QLatin1String("employee")) {
        AddDocument(kBranchDb, 1, QStringLiteral("FD1"), QStringLiteral("零售单"), 1, QStringLiteral("true"), QStringLiteral("false"), 30);
        Exec(kBranchDb, "update maincheck set jsrid=? where id=1", { own });
    } else if (table == QLatin1String("subject")) {
        Exec(kBranchDb, "update subject set ljmoney=ljmoney+50, bymoney=bymoney+50 where id=?", { own });
        Exec(kBranchDb, "update subject set ljmoney=ljmoney-50, bymoney=bymoney-50 where name='现金'");
    } else {
        Exec(kBranchDb, "update storegoods set qckcnumber=3, qckcmoney=90, kcnumber=3, kcmoney=90 where storeid=? and goodsid=1", { own });
        Exec(kBranchDb, "update subject set qcmoney=qcmoney+90, ljmoney=ljmoney+90 where name in ('库存商品', '期初资本')");
    }
    const QString before = SetOf(kBranchDb);
    EXPECT_EQ(Send(c.package), Refusal(QString::fromUtf8(c.named)));
    EXPECT_EQ(SetOf(kBranchDb), before);
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='库存商品'").toDouble(),
                     One(kBranchDb, "select coalesce(sum(kcmoney), 0) from storegoods").toDouble());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BranchsOwnRecord,
    ::testing::Values(RecordCase { "Employee", "员工录入", "employee", "number=^=FD01|^|name=^=分店店员", "number=^=ZB01|^|name=^=总部店员",
                                   { "CheckBox3", "RadioButton5" }, "职员：本分店的“FD01 分店店员”，总部的“ZB01 总部店员”" },
                      RecordCase { "Subject", "科目录入", "subject", "name=^=分店水电费|^|class=^=/费用成本类/费用合计",
                                   "name=^=总部广告费|^|class=^=/费用成本类/费用合计/广告", { "CheckBox4", "RadioButton7" },
                                   "会计科目：本分店的“分店水电费”，总部的“总部广告费”" },
                      RecordCase { "Store", "分店仓库录入", "store", "number=^=82|^|name=^=分店二库", "number=^=92|^|name=^=总部二库",
                                   { "CheckBox2", "RadioButton3" }, "仓库：本分店的“82 分店二库”，总部的“92 总部二库”" }),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ExchangeTest, HeadOfficesRecordsRenamedThereStillPass)
{
    auto office = LoggedIn();
    const qint64 staff = AddRecord(*office, QStringLiteral("员工录入"), QStringLiteral("number=^=ZB01|^|name=^=总部店员"));
    const qint64 subject = AddRecord(*office, QStringLiteral("科目录入"), QStringLiteral("name=^=总部广告费|^|class=^=/费用成本类/费用合计"));
    const QStringList all { "CheckBox2", "RadioButton3", "CheckBox3", "RadioButton5", "CheckBox4", "RadioButton7" };
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices(all) }), QStringLiteral("true"));
    Carry();
    ASSERT_EQ(Branch()->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    // Head office renames and renumbers them, and a store too.
    Exec(kDb, "update employee set number='ZB09', name='总部店长' where id=?", { staff });
    Exec(kDb, "update subject set name='总部宣传费' where id=?", { subject });
    Exec(kDb, "update store set number='020', name='东门店' where id=2");
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices(all) }), QStringLiteral("true"));
    Carry();
    EXPECT_EQ(Branch()->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select number || ' ' || name from employee where id=?", { staff }).toString(), QStringLiteral("ZB09 总部店长"));
    EXPECT_EQ(One(kBranchDb, "select name from subject where id=?", { subject }).toString(), QStringLiteral("总部宣传费"));
    EXPECT_EQ(One(kBranchDb, "select number || ' ' || name from store where id=2").toString(), QStringLiteral("020 东门店"));
}

} // namespace
