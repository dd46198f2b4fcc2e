// Search codes kept in one case over the wire: a set opened with codes in
// mixed case (the counter's customers of older versions) has them put in
// upper case, the case the writers now keep and the lookups compare in.
#include "serverfixture.h"

namespace {

const QString Db = QStringLiteral("deroziv");

class SearchCodes : public ServerFixture {
protected:
    void beforeStart() override
    {
        Exec(Db, QStringLiteral("insert into customer (id, name, spelling, class) values (71, '老王B', 'lwB', '/零售客户')"));
        Exec(Db, QStringLiteral("insert into goods (id, name, spelling, class) values (72, '镜片C', 'jpC', '/镜片')"));
        Exec(Db, QStringLiteral("update systemset set f_value='80' where mkey='标识' and name='customer'"));
    }
};

} // namespace

TEST_F(SearchCodes, CodesInMixedCaseArePutInOneCaseWhenTheSetIsOpened)
{
    auto client = Connect();
    ASSERT_EQ(client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") }), QStringLiteral("deroziv|默认帐套"));
    // The set's older codes, put in one case as it was opened.
    EXPECT_EQ(One(Db, QStringLiteral("select spelling from customer where id=71")).toString(), QStringLiteral("LWB"));
    EXPECT_EQ(One(Db, QStringLiteral("select spelling from goods where id=72")).toString(), QStringLiteral("JPC"));

    // A set opened again has nothing left to put in one case.
    auto again = Connect();
    ASSERT_EQ(again->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") }), QStringLiteral("deroziv|默认帐套"));
    EXPECT_EQ(One(Db, QStringLiteral("select count(*) from customer where spelling<>upper(spelling)")).toInt(), 0);
}
