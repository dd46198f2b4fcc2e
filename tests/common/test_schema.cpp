/*
 * Tests the databases built from the source tree scripts: the local database, the server set
 * database, the template and account sets copied from it. The checks cover the schema checker on
 * fresh and broken sets, seeded values, the subject tree, journal settings, column constraints,
 * the seed loader's line-numbered errors and whether the template is kept or rebuilt. The fixture
 * records each connection name it opens in opened, even when the open fails, so TearDown can
 * remove every one before clearing both folders.
 */
#include "datadir.h"
#include "schema.h"
#include "schemacheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

namespace {

// A temporary data folder; the databases are built from the scripts of the
// source tree.
class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data folder must exist before any database path under it is used.
        ASSERT_TRUE(dir.isValid());
        SetDataDir(dir.path());
        SetScriptDir(QStringLiteral(PQ_SOURCE_DIR "/data"));
    }
    void TearDown() override
    {
        for (const QString& name : opened)
            QSqlDatabase::removeDatabase(name);
        SetScriptDir(QString());
        SetDataDir(QString());
    }
    QSqlDatabase Open(const QString& path, const QString& name)
    {
        QString error;
        QSqlDatabase db = OpenDatabaseFile(path, name, &error);
        EXPECT_TRUE(db.isOpen()) << error.toStdString();
        // The name is recorded even if opening failed, because the connection still exists under
        // that name.
        opened << name;
        return db;
    }
    static QVariant One(QSqlDatabase db, const QString& sql)
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        // Gives a null QVariant when the query returns no row, so callers compare against an empty
        // value instead of failing.
        return q.next() ? q.value(0) : QVariant();
    }
    // An account set made the way the server makes one: a copy of the template.
    QSqlDatabase NewAccountSet(const QString& db)
    {
        QString error;
        EXPECT_TRUE(EnsureTemplate(&error)) << error.toStdString();
        // QFile::copy fails if the target already exists, so each test gives its account set a
        // distinct name.
        EXPECT_TRUE(QFile::copy(TemplatePath(), BusinessDbPath(db)));
        return Open(BusinessDbPath(db), QStringLiteral("test-") + db);
    }

    QTemporaryDir dir;
    QStringList opened;
};

TEST_F(SchemaTest, FreshAccountSetAgreesWithLocalAndServerMetadata)
{
    QString error;
    ASSERT_TRUE(EnsureLocalDb(&error)) << error.toStdString();
    ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString();
    QSqlDatabase business = NewAccountSet(QStringLiteral("deroziv"));
    QSqlDatabase local = Open(LocalDbPath(), QStringLiteral("test-local"));
    QSqlDatabase serverset = Open(ServerSetDbPath(), QStringLiteral("test-serverset"));

    // Passing all three databases lets the check compare the account set against both sets of
    // metadata; an empty list means they agree.
    const QStringList problems = CheckSchemaAndSeeds(business, local, serverset);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();

    // The opening stage is on, no document or month exists, the super user is id 1.
    EXPECT_EQ(One(business, QStringLiteral("select f_value from systemset where mkey='期初建帐' and name='是否为期初建帐阶段'")).toString(),
              QStringLiteral("true"));
    // The two counts are added, so a zero sum shows that both tables are empty.
    EXPECT_EQ(One(business, QStringLiteral("select count(*) from maincheck")).toInt()
                  + One(business, QStringLiteral("select count(*) from monthtable")).toInt(),
              0);
    EXPECT_EQ(One(business, QStringLiteral("select name from userinfo where id=1")).toString(), QStringLiteral("超级用户"));
    // Counter names match without regard to case, as NextId looks them up.
    EXPECT_EQ(One(business, QStringLiteral("select count(*) from systemset where mkey='标识' and name='MainCheck'")).toInt(), 1);

    // The server starts on port 211 with the default set active.
    EXPECT_EQ(One(serverset, QStringLiteral("select f_value from systemset where mkey='数据库连接设置' and name='端口'")).toString(),
              QStringLiteral("211"));
    // One reads only the first row, so this checks the first active set, written as name=value.
    EXPECT_EQ(One(serverset, QStringLiteral("select name||'='||f_value from systemset where mkey='帐套设置' and f_param='√'")).toString(),
              QStringLiteral("默认帐套=deroziv"));
}

TEST_F(SchemaTest, CheckReportsBrokenCountersAndCatalogue)
{
    QString error;
    ASSERT_TRUE(EnsureLocalDb(&error)) << error.toStdString();
    QSqlDatabase business = NewAccountSet(QStringLiteral("broken"));
    QSqlDatabase local = Open(LocalDbPath(), QStringLiteral("test-local"));
    QSqlQuery q(business);
    // Goods id 7 is added without raising its counter, which leaves the counter at 0 below the
    // highest id.
    ASSERT_TRUE(q.exec(QStringLiteral("insert into goods (id, name) values (7, 'x')")));
    // Removing the store counter row must be reported as a missing counter.
    ASSERT_TRUE(q.exec(QStringLiteral("delete from systemset where mkey='标识' and name='store'")));
    // A column added to goods but absent from the local catalogue must be reported as unlisted.
    ASSERT_TRUE(q.exec(QStringLiteral("alter table goods add column abc900 TEXT")));
    QSqlQuery l(local);
    // Three catalogue faults are planted in the local database: a missing column, a missing table
    // and a type that disagrees with the declared REAL.
    ASSERT_TRUE(l.exec(QStringLiteral("insert into databaseset (etname, efname) values ('goods', 'nosuchcolumn')")));
    ASSERT_TRUE(l.exec(QStringLiteral("insert into writeset (wname, setname, etname) values ('x录入', '主表名', 'nosuchtable')")));
    ASSERT_TRUE(l.exec(QStringLiteral("update databaseset set ftype='字符型' where etname='goods' and efname='lsprice'")));

    // Only the business and local databases are passed here, and every problem is joined into one
    // text so each expected fragment can be searched for.
    const QString all = CheckSchemaAndSeeds(business, local).join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("counter \"goods\" is 0 but the highest id is 7"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("\"store\" has no"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("nosuchcolumn"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("nosuchtable"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("\"goods.abc900\" is not listed"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("\"goods.lsprice\" is 字符型 but declared REAL"))) << all.toStdString();
}

TEST_F(SchemaTest, SystemSubjectsSitUnderTheirRoots)
{
    QSqlDatabase business = NewAccountSet(QStringLiteral("subjects"));
    const struct {
        const char* root;
        QStringList names;
    } roots[] = {
        {"/资产类", {"现金", "应收款", "借出商品", "库存商品"}},
        {"/负债类", {"应付款", "借进商品"}},
        {"/收入成果类", {"销售收入", "商品报溢收入", "商品获赠收入", "成本调价收入", "变价调拨差价", "商品拆装/生产差价",
                         "借转进货结算与成本差", "进货打折收入", "进货退货差价", "销售退货打折收入"}},
        {"/费用成本类", {"销售成本", "商品报损", "商品赠出", "固定资产折旧", "进货退货打折亏损", "销售打折亏损"}},
        {"/所有者权益类", {"期初资本", "利润"}},
    };
    int count = 0;
    for (const auto& r : roots) {
        for (const QString& name : r.names) {
            ++count;
            QSqlQuery q(business);
            q.prepare(QStringLiteral("select class from subject where name=?"));
            q.addBindValue(name);
            ASSERT_TRUE(q.exec());
            // Each system subject must exist, its class must start with its root path, and a
            // second matching row would mean the name is duplicated.
            ASSERT_TRUE(q.next()) << name.toStdString();
            EXPECT_TRUE(q.value(0).toString().startsWith(QString::fromUtf8(r.root))) << name.toStdString();
            EXPECT_FALSE(q.next()) << name.toStdString() << " twice";
        }
    }
    // The lists hold 4 + 2 + 10 + 6 + 2 = 24 names; the count shows that every entry was actually
    // checked.
    EXPECT_EQ(count, 24);
    // The opening capital is assets minus liabilities: its own class must be
    // in neither sum.
    const QString capital = One(business, QStringLiteral("select class from subject where name='期初资本'")).toString();
    // If the capital subject fell under assets or liabilities, it would be counted in the sums it
    // is derived from.
    EXPECT_FALSE(capital.contains(QStringLiteral("资产类")) || capital.contains(QStringLiteral("负债类")));
}

TEST_F(SchemaTest, OpeningAMissingFileFailsAndCreatesNothing)
{
    const QString path = dir.filePath(QStringLiteral("nosuchset.db"));
    QString error;
    QSqlDatabase db = OpenDatabaseFile(path, QStringLiteral("test-missing"), &error);
    opened << QStringLiteral("test-missing");
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(error.isEmpty());
    // A failed open must create neither the database file nor its write-ahead log.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
}

TEST_F(SchemaTest, AccountSetRunsInWalWithFullSync)
{
    QSqlDatabase business = NewAccountSet(QStringLiteral("wal"));
    EXPECT_EQ(One(business, QStringLiteral("pragma journal_mode")).toString().toLower(), QStringLiteral("wal"));
    EXPECT_EQ(One(business, QStringLiteral("pragma synchronous")).toInt(), 2); // FULL
    // The busy timeout is in milliseconds, so a connection waits up to ten seconds for a lock.
    EXPECT_EQ(One(business, QStringLiteral("pragma busy_timeout")).toInt(), 10000);
}

TEST_F(SchemaTest, AmountsNeverStayNullAndOneMonthIsOpen)
{
    QSqlDatabase business = NewAccountSet(QStringLiteral("amounts"));
    QSqlQuery q(business);
    ASSERT_TRUE(q.exec(QStringLiteral("insert into customer (id, name) values (1, 'a')")));
    // Amount columns left out of an insert must still hold real values, and setting one to null
    // must be refused.
    EXPECT_EQ(One(business, QStringLiteral("select typeof(ysmoney)||typeof(gmcs) from customer")).toString(), QStringLiteral("realreal"));
    EXPECT_FALSE(q.exec(QStringLiteral("update customer set ysmoney=null")));
    // A price never given stays empty, so the price picker can leave it out.
    ASSERT_TRUE(q.exec(QStringLiteral("insert into goods (id, name) values (1, 'g')")));
    EXPECT_TRUE(One(business, QStringLiteral("select price3 from goods")).isNull());
    // Never two open months.
    ASSERT_TRUE(q.exec(QStringLiteral("insert into monthtable (id, yf, qsdate) values (1, '本月', '2012-08-01')")));
    // A second row with yf '本月' is refused while one exists; once the first is renamed to its
    // month, a new open month can be added.
    EXPECT_FALSE(q.exec(QStringLiteral("insert into monthtable (id, yf, qsdate) values (2, '本月', '2012-08-01')")));
    EXPECT_TRUE(q.exec(QStringLiteral("update monthtable set yf='2012-08' where id=1")));
    EXPECT_TRUE(q.exec(QStringLiteral("insert into monthtable (id, yf, qsdate) values (2, '本月', '2012-09-01')")));
}

// A malformed seed file for the loader test: what labels the case, text is the file content, and
// line is the 1-based line the error must name.
struct BadSeed {
    const char* what;
    const char* text;
    int line;
};

class SeedLoaderTest : public SchemaTest, public ::testing::WithParamInterface<BadSeed> {};

TEST_P(SeedLoaderTest, RefusesAMalformedRowWithItsLine)
{
    // Builds a minimal script folder with only the local and writeset schemas and a single seed
    // file, then points the script folder at it.
    const QString schemaDir = dir.filePath(QStringLiteral("scripts/schema"));
    const QString seedDir = dir.filePath(QStringLiteral("scripts/seed/local"));
    ASSERT_TRUE(QDir().mkpath(schemaDir) && QDir().mkpath(seedDir));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PQ_SOURCE_DIR "/data/schema/local.sql"), schemaDir + QStringLiteral("/local.sql")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PQ_SOURCE_DIR "/data/schema/writeset.sql"), schemaDir + QStringLiteral("/writeset.sql")));
    QFile seed(seedDir + QStringLiteral("/10-systemset.tsv"));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write(GetParam().text);
    seed.close();
    SetScriptDir(dir.filePath(QStringLiteral("scripts")));

    QString error;
    EXPECT_FALSE(EnsureLocalDb(&error)) << GetParam().what;
    // Comments and blank lines count in the numbering; for "too few fields", the short row "2\ta"
    // is the fifth line after "# c", the header, a full row and an empty line.
    EXPECT_TRUE(error.contains(QStringLiteral("10-systemset.tsv:%1:").arg(GetParam().line))) << error.toStdString();
    // A failed build must leave neither the database nor any file matching *.building* in the data
    // folder.
    EXPECT_FALSE(QFileInfo::exists(LocalDbPath())) << "a failed build leaves no file";
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.building*")}, QDir::Files).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, SeedLoaderTest,
    ::testing::Values(BadSeed{"too few fields", "# c\nid\tmkey\tname\n1\ta\tb\n\n2\ta\n", 5},
                      BadSeed{"not a number", "id\tmkey\n1\ta\nx2\tb\n", 3},
                      BadSeed{"unknown column", "\n# c\nid\tnosuch\n", 3},
                      BadSeed{"bad escape", "id\tmkey\n1\ta\\qb\n", 2},
                      BadSeed{"duplicate id", "id\tmkey\n1\ta\n1\tb\n", 3}));

TEST_F(SchemaTest, SeedValuesKeepEscapesEmptiesAndNulls)
{
    const QString schemaDir = dir.filePath(QStringLiteral("scripts/schema"));
    const QString seedDir = dir.filePath(QStringLiteral("scripts/seed/local"));
    ASSERT_TRUE(QDir().mkpath(schemaDir) && QDir().mkpath(seedDir));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PQ_SOURCE_DIR "/data/schema/local.sql"), schemaDir + QStringLiteral("/local.sql")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PQ_SOURCE_DIR "/data/schema/writeset.sql"), schemaDir + QStringLiteral("/writeset.sql")));
    QFile seed(seedDir + QStringLiteral("/40-writeset-fields.tsv"));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    // The header gives WNAME in upper case and the lines end in CRLF. The row leaves ord and
    // cfname empty, gives slist the escapes \t, \n and \\, and gives def \N.
    seed.write("WNAME\tord\tcfname\tslist\tdef\r\n"
               "a\t\t\tx\\ty\\nz\\\\\t\\N\r\n");
    seed.close();
    SetScriptDir(dir.filePath(QStringLiteral("scripts")));
    QString error;
    ASSERT_TRUE(EnsureLocalDb(&error)) << error.toStdString();
    QSqlDatabase local = Open(LocalDbPath(), QStringLiteral("test-local"));
    QSqlQuery q(local);
    ASSERT_TRUE(q.exec(QStringLiteral("select ord, typeof(ord), cfname, slist, def is null from writeset")) && q.next());
    // An empty field in the integer column ord loads as integer 0, while an empty text field loads
    // as an empty string, not null.
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("integer"));
    EXPECT_EQ(q.value(2).toString(), QString(""));
    EXPECT_FALSE(q.value(2).isNull());
    // The escapes are decoded into a tab, a newline and one backslash, and \N loads as SQL null.
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("x\ty\nz\\"));
    EXPECT_TRUE(q.value(4).toBool());
}

TEST_F(SchemaTest, TemplateIsReplacedWholeAndKeptWhenPresent)
{
    QString error;
    ASSERT_TRUE(EnsureTemplate(&error)) << error.toStdString();
    {
        QSqlDatabase t = Open(TemplatePath(), QStringLiteral("test-template"));
        // A marker row is written straight into the template to tell a kept template apart from a
        // rebuilt one.
        QSqlQuery(t).exec(QStringLiteral("insert into store (id, name) values (99, 'kept')"));
        t.close();
    }
    ASSERT_TRUE(EnsureTemplate(&error));
    {
        QSqlDatabase t = Open(TemplatePath(), QStringLiteral("test-template-kept"));
        EXPECT_EQ(One(t, QStringLiteral("select count(*) from store where name='kept'")).toInt(), 1) << "an existing template is kept";
        t.close();
    }
    // MakeTemplate rebuilds the file even though it exists, so the marker row is gone afterwards.
    ASSERT_TRUE(MakeTemplate(TemplatePath(), &error)) << error.toStdString();
    QSqlDatabase t = Open(TemplatePath(), QStringLiteral("test-template2"));
    EXPECT_EQ(One(t, QStringLiteral("select count(*) from store where name='kept'")).toInt(), 0) << "MakeTemplate replaces it";
    // A new account set starts with its one store and no stock rows.
    EXPECT_EQ(One(t, QStringLiteral("select name from store")).toString(), QStringLiteral("总店"));
    EXPECT_EQ(One(t, QStringLiteral("select count(*) from storegoods")).toInt(), 0);
    // The store counter must be at least 1, which covers the one seeded store.
    EXPECT_GE(One(t, QStringLiteral("select f_value from systemset where mkey='标识' and name='store'")).toInt(), 1);
}

} // namespace
