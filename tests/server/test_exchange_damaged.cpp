// Every table file of a package is checked before anything is written: a
// file cut short or one that is no database refuses the whole package, in
// both directions, and the receiving set stays as it was.
#include "exchangefixture.h"

namespace {
using namespace exchangetest;

enum class Damage { CutTo40Percent, NotADatabase };

// A table file damaged as a disk or a copy damages one.
void DamageFile(const QString& path, Damage damage)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    switch (damage) {
    case Damage::CutTo40Percent:
        ASSERT_TRUE(file.resize(file.size() * 40 / 100));
        break;
    case Damage::NotADatabase: {
        const QByteArray text = QStringLiteral("这不是数据库文件。\n").toUtf8().repeated(200);
        ASSERT_TRUE(file.resize(0));
        ASSERT_EQ(file.write(text), text.size());
        break;
    }
    }
}

class DamagedPackageTest : public ExchangeTest {
protected:
    void beforeStart() override
    {
        ExchangeTest::beforeStart();
        // Something in every table a head-office package carries: records,
        // employees; and a document taken in from a branch before, which no
        // package of head office's carries on.
        Exec(kDb, "insert into customerbl (id, customerid, number, name, jcrq) values (1, 5, 'K001', '张三', '2024-03-02')");
        Exec(kDb, "insert into employee (id, number, name) values (1, 'E01', '职员甲')");
        Exec(kDb, "insert into checkorigin (storeid, sourceid, checkid) values (2, 9, 1)");
        // The branch names its store and has a document of another site,
        // taken in before, which its package never carries on.
        Exec(kBranchDb, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '2')");
        AddDocument(kBranchDb, 1, "FD1", "零售单", 2, "true", "false", 30);
        AddDocument(kBranchDb, 2, "FD2", "零售单", 0, "true", "false", 40);
        Exec(kBranchDb, "insert into customerbl (id, customerid, number, name, jcrq) values (1, 2, 'K002', '李四', '2024-03-03')");
        Exec(kBranchDb, "insert into checkorigin (storeid, sourceid, checkid) values (3, 4, 2)");
        RaiseCounters(kBranchDb);
    }

    // The head office's package of everything, carried to intemp.
    QStringList HeadOfficePackage()
    {
        EXPECT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"),
                                   { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3", "CheckBox3", "RadioButton5",
                                                         "CheckBox4", "RadioButton7", "CheckBox5", "CheckBox6", "RadioButton12", "RadioButton10" }) }),
                  QStringLiteral("true"));
        Carry();
        return Files(Intemp());
    }

    // The branch's package of everything, carried to intemp.
    QStringList BranchPackage()
    {
        EXPECT_EQ(Branch()->call(QStringLiteral("fdtozb"), { BranchChoices({ "CheckBox1", "RadioButton4", "CheckBox6", "RadioButton12", "RadioButton2" }) }),
                  QStringLiteral("true"));
        Carry();
        return Files(Intemp());
    }
};

TEST_F(DamagedPackageTest, EveryDamagedTableFileRefusesTheBranchsPackageAtHeadOffice)
{
    const QStringList files = BranchPackage();
    ASSERT_EQ(files, QStringList({ "customer.db", "customerbl.db", "customerorigin.db", "detailcheck.db", "maincheck.db", "store.db",
                                   "systemset.db" }));
    auto office = LoggedIn();
    const QString before = SetOf(kDb);
    for (const Damage damage : { Damage::CutTo40Percent, Damage::NotADatabase })
        for (const QString& name : files) {
            SCOPED_TRACE(name.toStdString() + (damage == Damage::CutTo40Percent ? " cut to 40 %" : " not a database"));
            BranchPackage();
            DamageFile(QDir(Intemp()).filePath(name), damage);
            EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("此数据包不是分店导出的数据。"));
            EXPECT_EQ(SetOf(kDb), before);
        }
    // The same package whole is taken.
    BranchPackage();
    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true"));
    EXPECT_NE(SetOf(kDb), before);
}

TEST_F(DamagedPackageTest, EveryDamagedTableFileRefusesTheHeadOfficesPackageAtABranch)
{
    const QStringList files = HeadOfficePackage();
    ASSERT_EQ(files, QStringList({ "customer.db", "customerbl.db", "customerorigin.db", "detailcheck.db", "employee.db", "goods.db",
                                   "maincheck.db", "store.db", "storegoods.db", "subject.db", "systemset.db", "t_blob.db" }));
    auto branch = Branch();
    const QString before = SetOf(kBranchDb);
    for (const Damage damage : { Damage::CutTo40Percent, Damage::NotADatabase })
        for (const QString& name : files) {
            SCOPED_TRACE(name.toStdString() + (damage == Damage::CutTo40Percent ? " cut to 40 %" : " not a database"));
            HeadOfficePackage();
            DamageFile(QDir(Intemp()).filePath(name), damage);
            EXPECT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("操作失败。"));
            EXPECT_EQ(SetOf(kBranchDb), before);
        }
    HeadOfficePackage();
    EXPECT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    EXPECT_NE(SetOf(kBranchDb), before);
}

} // namespace
