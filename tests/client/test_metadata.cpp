// Reading the local form metadata and the client's own settings from local.db.
#include "clientfixture.h"
#include "shell/metadata.h"

#include <QSqlQuery>

namespace {

// Run writes through Dbywdata and binds values in order, one per '?'. One reads through Dbsetdata
// and returns the first column of the first row, or an invalid QVariant when there is no row.
// toInt and toLongLong read that invalid QVariant as 0.
class Metadata : public ClientFixture {
protected:
    void Run(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(m_module->Dbywdata);
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString();
        for (const QVariant& v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString();
    }
    QVariant One(const QString& sql, const QVariantList& values = {})
    {
        // One checks neither prepare nor exec, so a failed query simply gives no row and an
        // invalid value.
        QSqlQuery q(m_module->Dbsetdata);
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        q.exec();
        return q.next() ? q.value(0) : QVariant();
    }
};

// Writeset filters by wname and setname and orders by ord, so only three of the five rows come
// back, with rq (ord 2) first. ABC1 and ABC2 both have ord 1000, so they must come back in the
// order they were stored.
TEST_F(Metadata, EntryFormRowsComeByOrdAndRowsSharingAnOrdKeepTheirOrder)
{
    const QString kind = QStringLiteral("测试单录入");
    // Stored out of order; two user-defined fields share ord 1000.
    Run(QStringLiteral("insert into writeset (wname, setname, ord, cfname, efname, ifw, width) values "
                       "(?, '主表字段', 1000, '自定义一', 'ABC1', 'true', 80),"
                       "(?, '主表字段', 2, '日期', 'rq', 'true', 90),"
                       "(?, '主表字段', 1000, '自定义二', 'ABC2', 'false', 70),"
                       "(?, '细表字段', 1, '数量', 'number', 'true', 60),"
                       "(?, '主表名', 0, '', '', '', 0)"),
        { kind, kind, kind, kind, kind });
    // etname is not in the insert's column list, so the table-name row gets its value here.
    // WritesetTable reads etname from the row whose setname matches and gives a null QString when
    // no row matches.
    Run(QStringLiteral("update writeset set etname='testmain' where setname='主表名'"));

    const QList<WritesetRow> rows = FormMetadata::Writeset(m_module->Dbywdata, kind, QStringLiteral("主表字段"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).efname, QStringLiteral("rq"));
    EXPECT_EQ(rows.at(1).efname, QStringLiteral("ABC1"));
    EXPECT_EQ(rows.at(2).efname, QStringLiteral("ABC2"));
    EXPECT_EQ(rows.at(1).ord, 1000);
    EXPECT_EQ(rows.at(1).width, 80);
    // ifw is stored as the text 'true' or 'false', and FlagOn turns it into a bool.
    EXPECT_TRUE(FlagOn(rows.at(1).ifw));
    EXPECT_FALSE(FlagOn(rows.at(2).ifw));
    EXPECT_EQ(FormMetadata::WritesetTable(m_module->Dbywdata, kind, QStringLiteral("主表名")), QStringLiteral("testmain"));
    EXPECT_EQ(FormMetadata::WritesetTable(m_module->Dbywdata, kind, QStringLiteral("细表名")), QString());
    EXPECT_TRUE(FormMetadata::Writeset(m_module->Dbywdata, QStringLiteral("无此录入"), QStringLiteral("主表字段")).isEmpty());
}

TEST_F(Metadata, ReportPrintAndCatalogueRows)
{
    // The 查询表名 row is not a condition; it only supplies ReadsetTable's 'goods'. 编号 (ord 1) comes
    // first although it was inserted second.
    Run(QStringLiteral("insert into readset (rname, setname, ord, etname, efname, cfname, ftype, ifr, content) values "
                       "('测试查询', '查询条件', 2, '', 'goods.name', '名称', '字符型', 'true', '镜'),"
                       "('测试查询', '查询条件', 1, '', 'goods.number', '编号', '字符型', '', ''),"
                       "('测试查询', '查询表名', 0, 'goods', '', '', '', '', '')"));
    const QList<ReadsetRow> conditions = FormMetadata::Readset(m_module->Dbywdata, QStringLiteral("测试查询"), QStringLiteral("查询条件"));
    ASSERT_EQ(conditions.size(), 2);
    EXPECT_EQ(conditions.at(0).cfname, QStringLiteral("编号"));
    EXPECT_FALSE(FlagOn(conditions.at(0).ifr)); // empty counts as not set
    EXPECT_EQ(conditions.at(1).content, QStringLiteral("镜"));
    EXPECT_EQ(FormMetadata::ReadsetTable(m_module->Dbywdata, QStringLiteral("测试查询")), QStringLiteral("goods"));

    // Printset keeps only the 表格 rows, ordered by ord: 名称 (ord 1), then 数量. PrintLayout returns
    // all three rows of the pname, so 上部 appears there.
    Run(QStringLiteral("insert into printset (pname, setname, ord, cfname, ifp, fontsize) values "
                       "('测试打印', '表格', 2, '数量', 'true', 9), ('测试打印', '上部', 1, '日期', 'true', 10),"
                       "('测试打印', '表格', 1, '名称', 'false', 9)"));
    const QList<PrintsetRow> table = FormMetadata::Printset(m_module->Dbywdata, QStringLiteral("测试打印"), QStringLiteral("表格"));
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table.at(0).cfname, QStringLiteral("名称"));
    const QList<PrintsetRow> layout = FormMetadata::PrintLayout(m_module->Dbywdata, QStringLiteral("测试打印"));
    ASSERT_EQ(layout.size(), 3);
    EXPECT_EQ(layout.at(0).setname, QStringLiteral("上部")); // by setname, then ord
    EXPECT_EQ(layout.at(0).fontsize, 10);

    // The shipped catalogue, in stored order: the first goods column and a key.
    const QList<DatabasesetRow> goods = FormMetadata::Catalogue(m_module->Dbywdata, QStringLiteral("goods"));
    // Catalogue reads the shipped databaseset rows of the goods table. The test needs at least one
    // row and at least one key column among them.
    ASSERT_FALSE(goods.isEmpty());
    EXPECT_EQ(goods.at(0).etname, QStringLiteral("goods"));
    EXPECT_TRUE(std::any_of(goods.begin(), goods.end(), [](const DatabasesetRow& r) { return FlagOn(r.ifkey); }));
}

// Set with no existing row appends one, with id one past the counter row (mkey 标识, name
// systemset), and moves the counter on. A second Set rewrites the same row, so the count stays 1
// and the id is unchanged.
TEST_F(Metadata, SettingsAreAppendedWithTheNextLocalIdAndUpdatedInPlace)
{
    const QString group = QStringLiteral("登录设置");
    const QString name = QStringLiteral("登录时先选择帐套");
    EXPECT_FALSE(LocalSettings::Find(m_module->Dbsetdata, group, name));
    // The counter is read before Set so the expected id can be worked out; for example, a counter
    // of 41 gives id 42.
    const qint64 counter = One(QStringLiteral("select f_value from systemset where mkey='标识' and name='systemset'")).toLongLong();

    LocalSettings::Set(m_module->Dbsetdata, group, name, QStringLiteral("true"));
    QString value;
    ASSERT_TRUE(LocalSettings::Find(m_module->Dbywdata, group, name, &value)); // the other connection sees it
    EXPECT_EQ(value, QStringLiteral("true"));
    const qint64 id = One(QStringLiteral("select id from systemset where name=?"), { name }).toLongLong();
    EXPECT_EQ(id, counter + 1);
    EXPECT_EQ(One(QStringLiteral("select f_value from systemset where mkey='标识' and name='systemset'")).toLongLong(), counter + 1);

    LocalSettings::Set(m_module->Dbsetdata, group, name, QStringLiteral("false"));
    EXPECT_EQ(LocalSettings::Value(m_module->Dbsetdata, group, name), QStringLiteral("false"));
    EXPECT_EQ(One(QStringLiteral("select count(*) from systemset where name=?"), { name }).toInt(), 1);
    EXPECT_EQ(One(QStringLiteral("select id from systemset where name=?"), { name }).toLongLong(), id);
}

// The new id goes past both the counter and the largest id already in the table. With the counter
// at 3 and a row at 7, b gets 8 rather than 4. After the counter row is deleted, it is written
// again and holds the id given to c, 10 here.
TEST_F(Metadata, AMissingOrLaggingCounterNeverGivesAnIdInUse)
{
    Run(QStringLiteral("insert into systemset (id, mkey, name, f_value) values (7, '其它', 'a', 'x')"));
    // The counter lags behind the table.
    Run(QStringLiteral("update systemset set f_value='3' where mkey='标识' and name='systemset'"));
    LocalSettings::Set(m_module->Dbsetdata, QStringLiteral("其它"), QStringLiteral("b"), QStringLiteral("y"));
    EXPECT_EQ(One(QStringLiteral("select id from systemset where name='b'")).toLongLong(), 8);

    // No counter at all.
    Run(QStringLiteral("delete from systemset where mkey='标识'"));
    LocalSettings::Set(m_module->Dbsetdata, QStringLiteral("其它"), QStringLiteral("c"), QStringLiteral("z"));
    EXPECT_EQ(One(QStringLiteral("select id from systemset where name='c'")).toLongLong(), 10);
    EXPECT_EQ(One(QStringLiteral("select f_value from systemset where mkey='标识' and name='systemset'")).toString(), QStringLiteral("10"));
    // The three settings and the counter; the shipped rows beside them stay.
    EXPECT_EQ(One(QStringLiteral("select count(*) from systemset where mkey in ('其它', '标识')")).toInt(), 4);
}

// A read from a dropped table and a write on a closed connection both throw LocalDbError rather
// than returning empty or false.
TEST_F(Metadata, AFailedReadRaisesALocalDatabaseError)
{
    Run(QStringLiteral("drop table readset"));
    EXPECT_THROW(FormMetadata::Readset(m_module->Dbywdata, QStringLiteral("x"), QStringLiteral("查询条件")), LocalDbError);
    m_module->Dbsetdata.close();
    EXPECT_THROW(LocalSettings::Set(m_module->Dbsetdata, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")), LocalDbError);
}

} // namespace
