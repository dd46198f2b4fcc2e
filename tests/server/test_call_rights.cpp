// Every call that writes decides its right by what it writes: the stored
// kind of a document and the header's, the list a base record belongs to,
// the kind a copier makes; a window its writer does not know is refused as
// unknown, users go only through the user calls and openings only through
// the opening writer. A clerk without rights and a clerk with a sale's
// rights are each refused where their rights do not reach, and nothing
// changes.
#include "bookinvariants.h"
#include "documentwirefixture.h"

#include "posting/writerrights.h"

#include <QSqlRecord>

namespace {

const QString Db = QStringLiteral("deroziv");

using docwire::G;

class CallRights : public DocumentWireFixture {
protected:
    // Past the opening stage, the counterparts, 店员 (id 5) with no right
    // and 营业员 (id 7) with 销售单录入/审核 and 零售客户录入.
    void beforeStart() override
    {
        ASSERT_NO_FATAL_FAILURE(SeedCareProduct(Db, 10, 50));
        Exec(Db, QStringLiteral("insert into userinfo (id, number, name) values (5, '05', '店员'), (7, '07', '营业员')"));
        Exec(Db, QStringLiteral("insert into userright (id, userid, rightid, ifhave) select 1000 + id, 7, id, 'true' from rightinfo "
                                "where name in ('销售单录入权限','销售单审核权限','零售客户录入权限')"));
    }

    static QString Answer(WireClient& who, const QString& method, const QStringList& args)
    {
        try {
            return who.call(method, args);
        } catch (const ServerError& e) {
            return e.text();
        }
    }

    // Every row a call here could write.
    static QString State()
    {
        QStringList out;
        Direct(Db, [&](QSqlDatabase& d) {
            out = books::TableRows(d, { "userinfo", "userright", "subject", "customer", "customerbl", "goodsinout", "maincheck", "detailcheck",
                                        "noteinout", "card", "cardinout" });
        });
        return out.join('\n');
    }
    static QStringList Faults()
    {
        QStringList faults;
        Direct(Db, [&](QSqlDatabase& d) { faults = books::SubjectFaults(d) + books::BalanceFaults(d) + books::CardFaults(d); });
        return faults;
    }
    static QString Record(std::initializer_list<std::pair<const char*, const char*>> items)
    {
        QStringList parts;
        for (const auto& [name, value] : items)
            parts << QString::fromUtf8(name) + QStringLiteral("=^=") + QString::fromUtf8(value);
        return parts.join(QStringLiteral("|^|"));
    }
};

TEST_F(CallRights, EachCallIsRefusedWhereTheRightsOfWhatItWritesDoNotReach)
{
    auto boss = LoggedIn();
    const Items supplier { { QStringLiteral("jhstoreid"), QStringLiteral("1") }, { QStringLiteral("customerid"), QStringLiteral("3") },
                           { QStringLiteral("cjmoney"), QStringLiteral("20") }, { QStringLiteral("sfmoney"), QStringLiteral("0") } };
    const QString audited = Save(*boss, QStringLiteral("进货单"), supplier, { G("1", 2, 20) });
    ASSERT_EQ(boss->call(QStringLiteral("shcheck"), { QStringLiteral("进货单"), audited, QStringLiteral("审核"), QString() }),
              QStringLiteral("true"));
    const QString draft = Save(*boss, QStringLiteral("进货单"), supplier, { G("1", 2, 20) });
    ASSERT_GT(draft.toLongLong(), 0);
    ASSERT_TRUE(Faults().isEmpty()) << Faults().join('\n').toStdString();
    auto none = LoggedIn(QStringLiteral("店员"));
    auto seller = LoggedIn(QStringLiteral("营业员"));
    const auto header = [](const char* type, const char* money) {
        return Record({ { "djtype", type }, { "rq", "2024-03-01" }, { "customerid", "1" }, { "chstoreid", "1" }, { "jhstoreid", "1" },
                        { "cjmoney", money }, { "sfmoney", money } });
    };
    const QString line = Record({ { "goodsid", "1" }, { "number", "1" }, { "price", "2" }, { "zk", "1" }, { "je", "2" } });
    const struct Case {
        const char* what;
        QString method;
        QStringList args;
    } cases[] = {
        // users only through the user calls
        { "a password set as text", "writeBaseinfo", { "用户信息录入", "修改", "1", Record({ { "f_password", "taken" } }), "false" } },
        { "a user added", "writeBaseinfo", { "用户信息录入", "添加", "0", Record({ { "name", "新人" }, { "f_password", "x" } }), "false" } },
        { "a user deleted", "writeBaseinfo", { "用户信息录入", "删除", "5", QString(), QString() } },
        // subjects through the opening windows' names
        { "a system subject deleted", "writeBaseinfo", { "固定资产期初录入", "删除", "2", QString(), QString() } },
        { "现金 moved to the liabilities", "writeBaseinfo", { "现金银行期初录入", "修改", "1", Record({ { "class", "/负债类/挪走" } }), "false" } },
        { "a subject holding money from nothing", "writeBaseinfo",
          { "待摊费用期初录入", "添加", "0", Record({ { "name", "白来" }, { "class", "/资产类/待摊费用合计" }, { "qcmoney", "99999" } }), "false" } },
        { "the same through the opening writer", "writebegininfo",
          { "待摊费用期初录入", "添加", "0", Record({ { "name", "白来" }, { "class", "/资产类/待摊费用合计" }, { "qcmoney", "99999" } }), QString() } },
        // customers and loans through the opening windows' names
        { "a customer who owes deleted", "writeBaseinfo", { "期初应收应付款录入", "删除", "2", QString(), QString() } },
        { "a customer renamed", "writeBaseinfo", { "期初客户消费金额录入", "修改", "1", Record({ { "name", "改名" } }), "false" } },
        { "a loan from nothing", "writeBaseinfo",
          { "期初借进商品录入", "添加", "0", Record({ { "customerid", "1" }, { "goodsid", "1" }, { "jjnumber", "5" }, { "jjmoney", "500" } }), "false" } },
        // copiers by the kind they make
        { "a purchase copied by a sales clerk", "makexsd_checkinfo", { audited } },
        { "a copy of no kind", "copydj", { audited, QString() } },
        // the SMS log by its right
        { "an SMS logged", "writeinfo", { "短信收发记录录入", QString(), QStringLiteral("13800000000|发送|你好") } },
        // drafts by the kind stored and sent
        { "a purchase saved through the retail window", "writecheckinfo",
          { "零售单录入", "添加", QString(), header("进货单", "2"), line, "true", "false" } },
        { "超级用户's purchase draft changed through the retail window", "writecheckinfo",
          { "零售单录入", "修改", draft, header("零售单", "2"), line, "true", "false" } },
        { "a retail template saved without the template right", "writecheckinfo",
          { "零售单录入", "添加", QString(), header("零售单模板", "2"), line, "true", "false" } },
        // windows that do not exist
        { "an unknown document window", "writecheckinfo", { "不存在录入", "添加", QString(), header("零售单", "2"), line, "true", "false" } },
        { "an unknown list", "writeBaseinfo", { "不存在录入", "添加", "0", Record({ { "name", "x" } }), "false" } },
        { "an unknown opening", "writebegininfo", { "不存在录入", "修改", "1", QString(), QStringLiteral("5") } },
        { "an unknown service window", "writeinfo", { "不存在录入", QString(), QStringLiteral("x|y|z") } },
    };
    const QString before = State();
    for (WireClient* who : { none.get(), seller.get() }) {
        for (const Case& c : cases) {
            const QString answer = Answer(*who, c.method, c.args);
            EXPECT_FALSE(answer == QLatin1String("true") || answer.toLongLong() > 0 || answer.isEmpty())
                << (who == none.get() ? "店员: " : "营业员: ") << c.what << " → " << answer.toStdString();
            EXPECT_EQ(State(), before) << c.what;
        }
    }
    EXPECT_EQ(Answer(*seller, QStringLiteral("writecheckinfo"), cases[16].args), WriterRights::UnknownWindowText(QStringLiteral("不存在录入")));
    EXPECT_EQ(Answer(*seller, QStringLiteral("writeBaseinfo"), cases[17].args), WriterRights::UnknownWindowText(QStringLiteral("不存在录入")));
    EXPECT_TRUE(Faults().isEmpty()) << Faults().join('\n').toStdString();
    // A text that is no digest is no password, wherever it came from.
    Exec(Db, QStringLiteral("update userinfo set f_password='taken' where id=5"));
    EXPECT_FALSE(LogsIn(m_server.port(), QStringLiteral("店员"), QStringLiteral("taken")));

    // Where the sale clerk's rights reach, the same calls write.
    const QString record = Record({ { "customerid", "1" }, { "jcrq", "2024-03-01" } });
    EXPECT_EQ(Answer(*none, QStringLiteral("writeBaseinfo"), { "客户病历录入", "添加", "0", record, "false" }).toLongLong(), 0);
    EXPECT_GT(Answer(*seller, QStringLiteral("writeBaseinfo"), { "客户病历录入", "添加", "0", record, "false" }).toLongLong(), 0);
    EXPECT_GT(Answer(*seller, QStringLiteral("writecheckinfo"), { "零售单录入", "添加", QString(), header("零售单", "2"), line, "true", "false" })
                  .toLongLong(),
              0);
    EXPECT_TRUE(Faults().isEmpty()) << Faults().join('\n').toStdString();
}

} // namespace
