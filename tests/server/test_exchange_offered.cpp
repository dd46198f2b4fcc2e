// What a branch's package of new documents offers: every document of its
// own head office has not confirmed, from its first export on, and nothing
// else: not the documents it took in from head office, not the lines of
// documents the package does not carry, not the one head office confirmed
// last time.
#include "chainfixture.h"

namespace {
using namespace exchangetest;

class OfferedDocuments : public ChainTest {
protected:
    // The rows of a table file of a kept package.
    int RowsIn(const QString& keep, const QString& table)
    {
        int rows = -1;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("offered"));
            d.setDatabaseName(QDir(m_dir.filePath(keep)).filePath(table + QStringLiteral(".db")));
            if (d.open()) {
                QSqlQuery q(d);
                if (q.exec(QStringLiteral("select count(*) from ") + table) && q.next())
                    rows = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("offered"));
        return rows;
    }

    // The branch's package of new documents, kept; the window then moves
    // its mark past the last document, as it does.
    void ExportNew(const QString& keep)
    {
        ASSERT_EQ(Branch()->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton1" }) }), QStringLiteral("true"));
        Keep(keep);
        Exec(kBranchDb, "update systemset set f_value=(select coalesce(max(id), 0) + 1 from maincheck) "
                        "where mkey='分店导出数据到总部' and name='最后一张业务单据的标识'");
    }

    QString ReadAtHeadOffice(const QString& keep)
    {
        Bring(keep);
        return LoggedIn()->call(QStringLiteral("drfddata"));
    }

    static int BranchDocumentsAtHeadOffice()
    {
        return One(kDb, "select count(*) from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=2").toInt();
    }
};

} // namespace

TEST_F(OfferedDocuments, ANewBranchsLostPackageLosesNothing)
{
    // The branch names its store only after reading head office's first
    // package, as a new branch is set up.
    Exec(kBranchDb, "delete from systemset where mkey='分店导出数据到总部' and name='本分店标识'");
    SendGoods();
    Exec(kBranchDb, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '2')");
    auto branch = Branch();
    Sell(*branch, 1, 30);
    Sell(*branch, 2, 40);
    ExportNew(QStringLiteral("lost"));
    // The next day's export overwrites it before head office read it.
    Sell(*branch, 3, 50);
    ExportNew(QStringLiteral("p2"));
    ASSERT_TRUE(ReadAtHeadOffice(QStringLiteral("p2")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(BranchDocumentsAtHeadOffice(), 3);
}

TEST_F(OfferedDocuments, APackageCarriesOnlyTheBranchsUnconfirmedDocumentsAndTheirLines)
{
    SendGoods();
    // Head office's documents at the branch.
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "RadioButton10" }) }), QStringLiteral("true"));
    Carry();
    ASSERT_TRUE(Branch()->call(QStringLiteral("dralldata")).startsWith(QStringLiteral("true")));
    const int taken = One(kBranchDb, "select count(*) from maincheck").toInt();
    ASSERT_GT(taken, 0);
    // More drafts of its own than a list of ids would hold, one line each.
    const int own = 1100;
    const qint64 first = One(kBranchDb, "select coalesce(max(id), 0) + 1 from maincheck").toLongLong();
    const qint64 line = One(kBranchDb, "select coalesce(max(id), 0) + 1 from detailcheck").toLongLong();
    Exec(kBranchDb, "with recursive n(i) as (select 0 union all select i + 1 from n where i < ? - 1) "
                    "insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, chstoreid, sfmoney) "
                    "select ? + i, 'FD' || (? + i), '零售单', '2024-03-01', 'false', 'false', 2, 10 from n",
         { own, first, first });
    Exec(kBranchDb, "insert into detailcheck (id, checkid, goodsid, number, price, je) select ? + id - ?, id, 1, 1, 10, 10 from maincheck where id>=?",
         { line, first, first });
    RaiseCounters(kBranchDb);

    ExportNew(QStringLiteral("p1"));
    EXPECT_EQ(RowsIn(QStringLiteral("p1"), QStringLiteral("maincheck")), own);
    EXPECT_EQ(RowsIn(QStringLiteral("p1"), QStringLiteral("detailcheck")), own);
    ASSERT_TRUE(ReadAtHeadOffice(QStringLiteral("p1")).startsWith(QStringLiteral("true")));
    ASSERT_EQ(BranchDocumentsAtHeadOffice(), own);

    // Head office's next package confirms them: the next package carries
    // the new sale alone.
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "RadioButton9" }) }), QStringLiteral("true"));
    Carry();
    ASSERT_TRUE(Branch()->call(QStringLiteral("dralldata")).startsWith(QStringLiteral("true")));
    Sell(*Branch(), 1, 30);
    ExportNew(QStringLiteral("p2"));
    EXPECT_EQ(RowsIn(QStringLiteral("p2"), QStringLiteral("maincheck")), 1);
    EXPECT_EQ(RowsIn(QStringLiteral("p2"), QStringLiteral("detailcheck")), 1);
}
