// An employee whom a document names stays: the staff reports find the
// sales, receipts and commissions through the documents' staff roles.
#include "shopwirefixture.h"

namespace {

class EmployeesOverWire : public ShopOverWire {
protected:
    QString Delete(int employee)
    {
        return Call(QStringLiteral("writeBaseinfo"), { QStringLiteral("员工录入"), QStringLiteral("删除"), QString::number(employee), QString(),
                                                        QStringLiteral("false") });
    }
    static QString Employees() { return Row(QStringLiteral("select group_concat(id) from (select id from employee order by id)")); }
};

} // namespace

TEST_F(EmployeesOverWire, AnEmployeeNamedByADocumentIsNotDeleted)
{
    Exec(Db, QStringLiteral("insert into employee (id, number, name) values (1, 'E1', '张三'), (2, 'E2', '李四'), (3, 'E3', '王五'), "
                            "(4, 'E4', '赵六')"));
    Exec(Db, QStringLiteral("update systemset set f_value='4' where mkey='标识' and name='employee'"));
    // 张三 sold 200 to W and took 80 of it; 李四 tested the eyes on a retail
    // draft; 赵六 is on no document.
    const qint64 sale = Saved(QStringLiteral("批发单"),
        { { "chstoreid", "1" }, { "customerid", "1" }, { "cjmoney", "200" }, { "sfmoney", "0" }, { "agentid", "1" } }, { G(1, 5, 40) });
    ASSERT_EQ(Post(QStringLiteral("批发单"), sale), QStringLiteral("true"));
    const qint64 receipt = Saved(QStringLiteral("收款单"), { { "customerid", "1" }, { "ysdjid", QString::number(sale) }, { "agentid", "1" } },
        { M(1, 80) });
    ASSERT_EQ(Post(QStringLiteral("收款单"), receipt), QStringLiteral("true"));
    Saved(QStringLiteral("零售单"), { { "chstoreid", "1" }, { "customerid", "5" }, { "ygsid", "2" } }, { G(2, 1, 50) });
    // 王五 received the goods of a transfer, since reversed.
    const qint64 transfer = Store(QStringLiteral("同价调拨单"), { { "llyid", "3" } }, {});
    Exec(Db, QStringLiteral("update maincheck set ifcheck='true', ifrollback='true' where id=?"), { transfer });
    const QStringList before = Books();

    const QString refusal = QStringLiteral("此员工已经在单据中使用，不允许删除。");
    for (int employee : { 1, 2, 3 })
        EXPECT_EQ(Delete(employee), refusal) << employee;
    EXPECT_EQ(Delete(4), QStringLiteral("true"));
    EXPECT_EQ(Employees(), QStringLiteral("1,2,3"));
    EXPECT_EQ(Books(), before);
    EXPECT_EQ(Faults(), QStringList());
}

// Sign-ins and wages name the employee too: deleting him would leave sign-ins
// naming nobody, exported without a name and gone from the lateness report.
TEST_F(EmployeesOverWire, AnEmployeeWithSignInsOrWagesIsNotDeleted)
{
    Exec(Db, QStringLiteral("insert into employee (id, number, name) values (1, 'E1', '张三'), (2, 'E2', '李四'), (3, 'E3', '王五')"));
    Exec(Db, QStringLiteral("update systemset set f_value='3' where mkey='标识' and name='employee'"));
    Exec(Db, QStringLiteral("insert into timebook (id, rq, employeeid, qdtime, bsmc) values (1, '2026-03-02', 1, '08:00:00', '上班')"));
    Exec(Db, QStringLiteral("insert into pay (id, nf, yf, bm, employeename, yfmoney, sfmoney) values (1, '2026', '3', '门店', '李四', 3000, 3000)"));
    EXPECT_EQ(Delete(1), QStringLiteral("此员工已有签到记录，不允许删除。"));
    EXPECT_EQ(Delete(2), QStringLiteral("此员工已有工资记录，不允许删除。"));
    EXPECT_EQ(Delete(3), QStringLiteral("true"));
    EXPECT_EQ(Employees(), QStringLiteral("1,2"));
    EXPECT_EQ(Row(QStringLiteral("select count(*) from timebook where employeeid=1")), QStringLiteral("1"));
}
