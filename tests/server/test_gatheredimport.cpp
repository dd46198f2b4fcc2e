// A large import whose commit fails in its last write (the commit frame's
// header written again with its checksum, after the frames its transaction
// spilled into the log): the import is not answered as done, and the sales
// answered after it are all in the set a kill leaves.
#include "chainfixture.h"
#include "powercut.h"

namespace {
using namespace exchangetest;

class GatheredImportTest : public ChainTest {
protected:
    // The branch's set as a server killed now leaves it: its file and its
    // log as written, opened afresh; what sql answers there, and whether
    // the set is sound.
    QStringList AfterAKill(const QStringList& sql)
    {
        const QString path = BusinessDbPath(kBranchDb);
        const QString folder = m_dir.filePath(QStringLiteral("killed"));
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString copy = QDir(folder).filePath(QStringLiteral("set.db"));
        for (const QString& suffix : { QString(), QStringLiteral("-wal") }) {
            QFile::remove(copy + suffix);
            EXPECT_TRUE(QFile::copy(path + suffix, copy + suffix));
        }
        QStringList out;
        {
            QSqlDatabase d = OpenDatabaseFile(copy, QStringLiteral("killed_copy"));
            for (const QString& statement : QStringList { QStringLiteral("PRAGMA integrity_check") } + sql) {
                QSqlQuery q(d);
                out << (q.exec(statement) && q.next() ? q.value(0).toString() : QStringLiteral("<failed>"));
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("killed_copy"));
        return out;
    }
};

TEST_F(GatheredImportTest, AnImportWhoseLastWriteFailsIsNotAnsweredAsDoneAndTheSalesAfterItSurviveAKill)
{
    // the branch sells head office's goods 1-3; head office then has many
    // more for it, more than an import's cache holds before its commit
    SendGoods();
    constexpr int kMany = 20000;
    Exec(kDb, QStringLiteral("insert into goods (id, number, name, class, spelling) select 100+x, 'M'||x, '镜架'||x, '/镜片', 'JJ'||x from "
                             "(with recursive c(x) as (select 1 union all select x+1 from c where x<%1) select x from c)")
                  .arg(kMany));
    RaiseCounters(kDb);
    ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3" }) }), QStringLiteral("true"));
    Carry();
    const qint64 goodsBefore = One(kBranchDb, QStringLiteral("select count(*) from goods")).toLongLong();

    PowerCut disk;
    auto branch = Branch();
    PowerCut::FailLogWrite(1, PowerCut::LogWrite::CommitHeader);
    const QString reply = branch->call(QStringLiteral("dralldata"));
    const QList<int> failed = PowerCut::LogWrites();
    PowerCut::FailLogWrite(0);
    ASSERT_FALSE(failed.isEmpty()) << "the import wrote no commit frame's header again: it did not spill";
    EXPECT_NE(reply, QStringLiteral("true")) << "an import whose commit failed was answered as done";

    QStringList sales;
    for (int i = 0; i < 20; ++i) {
        const QString id = Sell(*branch, 1 + i % 3, 10 + i);
        ASSERT_GT(id.toLongLong(), 0) << id.toStdString();
        sales << id;
    }
    const QStringList killed = AfterAKill({ QStringLiteral("select count(*) from maincheck where id in (%1)").arg(sales.join(QLatin1Char(','))),
                                            QStringLiteral("select count(*) from goods") });
    EXPECT_EQ(killed.value(0), QStringLiteral("ok"));
    EXPECT_EQ(killed.value(1), QStringLiteral("20")) << "an acknowledged sale is lost";
    // the import whole or not at all
    EXPECT_TRUE(killed.value(2) == QString::number(goodsBefore) || killed.value(2) == QString::number(goodsBefore + kMany)) << killed.value(2).toStdString();
}

} // namespace
