// Wage rows over the wire: a month is one month however it is typed, a
// department's copy leaves the other departments' months alone, a renamed
// employee's rows follow the name, and a sign-in card or employee number
// has one holder.
#include "serverfixture.h"

#include "documents/payrows.h"

namespace {

const QString kDb = QStringLiteral("deroziv");

class WagesOverWire : public ServerFixture {
protected:
    void beforeStart() override
    {
        QString error;
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString(); // the record writer's kinds
    }
    // Every test starts with no pay rows. Users 51 and 52 belong to 东店 and 西店 and get the wage
    // right through rows 951 and 952.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ServerFixture::SetUp());
        Exec(kDb, QStringLiteral("delete from pay"));
        Exec(kDb, QStringLiteral("insert into userinfo (id, number, name, store) values (51, '51', '东店文员', '东店'), (52, '52', '西店文员', '西店')"));
        // Both hold the right of the wage window.
        Exec(kDb, QStringLiteral("insert into userright (id, userid, rightid, ifhave) select 900 + u.id, u.id, r.id, 'true' "
                                 "from userinfo u, rightinfo r where u.id in (51, 52) and r.name='工资管理权限'"));
    }
    void Pay(int id, const char* year, const char* month, const char* store, const char* name, double gross, double deducted = 0)
    {
        Exec(kDb, QStringLiteral("insert into pay (id, nf, yf, bm, employeename, yfmoney, ykmoney, sfmoney) values (?, ?, ?, ?, ?, ?, ?, ?)"),
             { id, QString::fromUtf8(year), QString::fromUtf8(month), QString::fromUtf8(store), QString::fromUtf8(name), gross, deducted,
               gross - deducted });
        // Moves the pay counter up to the highest seeded id; in the last test, an employee counter
        // set to 7 gives a new row id 8.
        Exec(kDb, QStringLiteral("update systemset set f_value=(select max(id) from pay) where mkey='标识' and name='pay'"));
    }
    // "year-month:department:name:gross" per row of the table, in order.
    static QString Rows(const QString& where = QStringLiteral("1=1"))
    {
        // Casting nf and yf to integer sorts "3" and "03" together and puts 10 after 9; yfmoney is
        // real, so 3000 shows as "3000.0".
        return One(kDb, QStringLiteral("select group_concat(r, ' ') from (select nf||'-'||yf||':'||bm||':'||employeename||':'||yfmoney as r "
                                       "from pay where %1 order by cast(nf as integer), cast(yf as integer), bm, employeename)")
                            .arg(where))
            .toString();
    }
    // The text is "fromYear|fromMonth|toYear|toMonth"; the server's reply comes back as it is.
    static QString Copy(WireClient& c, const QString& text) { return c.call(QStringLiteral("copygz"), { text }); }
};

} // namespace

TEST_F(WagesOverWire, AMonthIsOneMonthHoweverItIsTyped)
{
    Pay(1, "2013", "2", "东店", "张三", 3000);
    Pay(2, "2013", "2", "东店", "李四", 2400);
    auto c = LoggedIn();
    EXPECT_EQ(Copy(*c, QStringLiteral("2013|2|2013|3")), QStringLiteral("true"));
    // The same copy typed with leading zeros must replace March, so exactly two March rows remain.
    EXPECT_EQ(Copy(*c, QStringLiteral("2013|02|2013|03")), QStringLiteral("true"));
    EXPECT_EQ(Rows(QStringLiteral("nf='2013' and yf in ('3', '03')")), QStringLiteral("2013-3:东店:张三:3000.0 2013-3:东店:李四:2400.0"))
        << "the second copy replaced March instead of adding to it";

    // March kept as "03" by an older client is found by April's copy, and
    // taken into the stored form once.
    Exec(kDb, QStringLiteral("update pay set yf='03' where yf='3'"));
    EXPECT_EQ(Copy(*c, QStringLiteral("2013|3|2013|4")), QStringLiteral("true"));
    EXPECT_EQ(Rows(QStringLiteral("yf='4'")), QStringLiteral("2013-4:东店:张三:3000.0 2013-4:东店:李四:2400.0"));
    int changed = 0;
    // NormalizeMonths answers how many rows it rewrote: the two March rows stored as '03'.
    Direct(kDb, [&](QSqlDatabase& db) { changed = PayRows::NormalizeMonths(db); });
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(One(kDb, QStringLiteral("select count(*) from pay where yf='03'")).toInt(), 0);

    // A row saved with "05" in the wage window is kept as month 5.
    const QString id = c->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("工资录入"), QStringLiteral("添加"), QString(),
                                                                  QStringLiteral("nf=^=2013|^|yf=^=05|^|bm=^=东店|^|employeename=^=王五"),
                                                                  QStringLiteral("false") });
    EXPECT_GT(id.toLongLong(), 0) << id.toStdString();
    // Saved with "05" from the wage window, the month is stored as "5".
    EXPECT_EQ(One(kDb, QStringLiteral("select yf from pay where id=?"), { id }).toString(), QStringLiteral("5"));
}

TEST_F(WagesOverWire, ADepartmentsCopyLeavesTheOtherDepartmentsMonth)
{
    Pay(1, "2013", "2", "东店", "张三", 3000);
    Pay(2, "2013", "2", "西店", "李四", 2800);
    Pay(3, "2013", "3", "西店", "李四", 3300); // March with a bonus of 500
    auto east = LoggedIn(QStringLiteral("东店文员"));
    // The 东店 clerk's copy adds only 东店's March and leaves 西店's 3300 row.
    EXPECT_EQ(Copy(*east, QStringLiteral("2013|2|2013|3")), QStringLiteral("true"));
    EXPECT_EQ(Rows(QStringLiteral("yf='3'")), QStringLiteral("2013-3:东店:张三:3000.0 2013-3:西店:李四:3300.0"));

    // The other department's clerk copies over his own March only.
    Exec(kDb, QStringLiteral("update pay set yfmoney=2900 where yf='2' and bm='西店'"));
    auto west = LoggedIn(QStringLiteral("西店文员"));
    // The 西店 clerk replaces 西店's March with 2900, and 东店's 3000 stays.
    EXPECT_EQ(Copy(*west, QStringLiteral("2013|2|2013|3")), QStringLiteral("true"));
    EXPECT_EQ(Rows(QStringLiteral("yf='3'")), QStringLiteral("2013-3:东店:张三:3000.0 2013-3:西店:李四:2900.0"));
    // The super user copies every department.
    Exec(kDb, QStringLiteral("update pay set yfmoney=yfmoney+1 where yf='2'"));
    auto super = LoggedIn();
    // The default login copies both departments, so both rows gain the 1 added to February.
    EXPECT_EQ(Copy(*super, QStringLiteral("2013|2|2013|3")), QStringLiteral("true"));
    EXPECT_EQ(Rows(QStringLiteral("yf='3'")), QStringLiteral("2013-3:东店:张三:3001.0 2013-3:西店:李四:2901.0"));
}

TEST_F(WagesOverWire, WageRowsFollowARenamedEmployee)
{
    Exec(kDb, QStringLiteral("insert into employee (id, number, name) values (7, 'E07', '王芳'), (8, 'E08', '王芳芳')"));
    Pay(1, "2013", "2", "东店", "王芳", 6000);
    Pay(2, "2013", "2", "东店", "王芳芳", 5000);
    auto c = LoggedIn();
    // Employee 7 is renamed from 王芳 to 李芳. 王芳 is a prefix of 王芳芳, and the 王芳芳 rows must keep their
    // name, so the rename follows only the whole name.
    EXPECT_EQ(c->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("员工录入"), QStringLiteral("修改"), QStringLiteral("7"),
                                                         QStringLiteral("number=^=E07|^|name=^=李芳"), QStringLiteral("false") }),
              QStringLiteral("7"));
    EXPECT_EQ(Copy(*c, QStringLiteral("2013|2|2013|3")), QStringLiteral("true"));
    EXPECT_EQ(Rows(), QStringLiteral("2013-2:东店:李芳:6000.0 2013-2:东店:王芳芳:5000.0 2013-3:东店:李芳:6000.0 2013-3:东店:王芳芳:5000.0"));
}

TEST_F(WagesOverWire, ASignInCardOrEmployeeNumberHasOneHolder)
{
    Exec(kDb, QStringLiteral("insert into employee (id, number, name, qdkh) values (7, 'E01', '老店员', 'K1')"));
    // With the employee counter at 7, the first accepted add is expected to get id 8.
    Exec(kDb, QStringLiteral("update systemset set f_value='7' where mkey='标识' and name='employee'"));
    auto c = LoggedIn();
    const auto add = [&](const QString& fields) {
        return c->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("员工录入"), QStringLiteral("添加"), QString(), fields, QStringLiteral("false") });
    };
    EXPECT_EQ(add(QStringLiteral("number=^=E02|^|name=^=新店员|^|qdkh=^=K1")), QStringLiteral("此签到卡号【K1】已经是职员【老店员】的，请重新输入。"));
    EXPECT_EQ(add(QStringLiteral("number=^=E01|^|name=^=新店员|^|qdkh=^=K2")), QStringLiteral("此职员编号【E01】已经是职员【老店员】的，请重新输入。"));
    // Both refused adds leave only the old employee.
    EXPECT_EQ(One(kDb, QStringLiteral("select count(*) from employee")).toInt(), 1);
    const QString id = add(QStringLiteral("number=^=E02|^|name=^=新店员|^|qdkh=^=K2"));
    EXPECT_EQ(id, QStringLiteral("8"));
    // A change to another's card is refused; keeping one's own is not.
    EXPECT_EQ(c->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("员工录入"), QStringLiteral("修改"), id,
                                                         QStringLiteral("number=^=E02|^|name=^=新店员|^|qdkh=^=K1"), QStringLiteral("false") }),
              QStringLiteral("此签到卡号【K1】已经是职员【老店员】的，请重新输入。"));
    // Saving employee 7 with its own card K1 is accepted and answers its id.
    EXPECT_EQ(c->call(QStringLiteral("writeBaseinfo"), { QStringLiteral("员工录入"), QStringLiteral("修改"), QStringLiteral("7"),
                                                         QStringLiteral("number=^=E01|^|name=^=老店员|^|qdkh=^=K1"), QStringLiteral("false") }),
              QStringLiteral("7"));
    // A sign-in with card K2 is answered with the name of its holder, the employee just added.
    EXPECT_EQ(c->call(QStringLiteral("zyqd"), { QStringLiteral("2024-03-01|08:00:00|K2|早班上班") }),
              QStringLiteral("新店员早班上班【2024-03-01 08:00:00】"));
}
