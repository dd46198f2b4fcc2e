// A backup changed by hand is checked whole before the first table is
// replaced: every value of its column's kind, every id present and once,
// every stock row naming goods and a store of the backup, only sealed files,
// an archive unpacked within the disk's room. Each is refused in words
// naming the file, and the set stays as it was.
#include "craftedpackage.h"

#include "backupfile.h"

#include <QDirIterator>

#include <functional>

namespace {
using crafted::Change;
using crafted::Unkey;

class RestoreCraftedTest : public MaintenanceFixture {
protected:
    // Seeds store 1, goods 1 and 2, and a stock row for each holding 10 units worth 1000. The
    // seeded ids stay below the '标识' values of 10 set at the end.
    void beforeStart() override
    {
        MaintenanceFixture::beforeStart();
        Exec(kDb, QStringLiteral("insert or replace into store (id, name) values (1, '总店')"));
        for (int g = 1; g <= 2; ++g) {
            Exec(kDb, QStringLiteral("insert into goods (id, name, class, jhprice) values (?, ?, '/其它', 100)"), { g, QStringLiteral("商品%1").arg(g) });
            Exec(kDb, QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values (?, 1, ?, 10, 1000, 10, 1000)"),
                 { g, g });
        }
        // The 2000 put on both subjects equals the two stock rows' kcmoney of 1000 each.
        Exec(kDb, QStringLiteral("update subject set qcmoney=2000, ljmoney=2000 where name in ('库存商品', '期初资本')"));
        Exec(kDb, QStringLiteral("update systemset set f_value='10' where mkey='标识' and name in ('store','goods','storegoods')"));
    }

    // The backup's table files copied into a folder of their own.
    QString BackupFolder(const QString& name)
    {
        // Copies whatever the backup call left in Outtemp. Each case gets a fresh folder, so what
        // one case changes never reaches another.
        const QString folder = QDir(Backup()).filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const QString& file : QDir(Outtemp()).entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(QDir(Outtemp()).filePath(file), QDir(folder).filePath(file)));
        return folder;
    }
};

// name labels the trace, craft changes a fresh copy of the backup, and named is text the refusal
// must contain.
struct Case {
    const char* name;
    std::function<void(const QString& folder)> craft;
    const char* named;
};

TEST_F(RestoreCraftedTest, CraftedBackupsAreRefusedWholeAndChangeNothing)
{
    auto client = LoggedIn();
    ASSERT_EQ(client->call(QStringLiteral("backup")), QStringLiteral("true"));
    // The rename after the backup shows whether anything went through: a restore brings back
    // '商品1', and a refusal leaves the new name.
    Exec(kDb, QStringLiteral("update goods set name='备份后改名' where id=1"));
    // Snapshot of the whole set, compared after every refused restore.
    const QString before = SetText();
    const auto file = [](const QString& folder, const char* name) { return QDir(folder).filePath(QString::fromUtf8(name)); };
    const QList<Case> cases {
        { "text in a stock value", [&](const QString& f) { Change(file(f, "storegoods.db"), { "update storegoods set kcmoney='abc' where id=2" }); },
          "文件“storegoods.db”第2行kcmoney列的值“abc”不是数字" },
        { "stock of goods and a store nobody has",
          [&](const QString& f) {
              // Store 8888 and goods 777777 exist nowhere in the backup, which holds only store 1
              // and goods 1 and 2.
              Change(file(f, "storegoods.db"), { "insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) "
                                                 "values (9, 8888, 777777, 5, 500, 5, 500)" });
          },
          "goodsid=777777" },
        { "goods id -5", [&](const QString& f) { Change(file(f, "goods.db"), { "insert into goods (id, name) values (-5, '坏商品')" }); },
          "的id“-5”不是1至" },
        { "goods without an id",
          [&](const QString& f) {
              // The row with no id is expected as row 3, after the two seeded goods.
              Unkey(file(f, "goods.db"), "goods");
              Change(file(f, "goods.db"), { "insert into goods (id, name) values (null, '无编号')" });
          },
          "文件“goods.db”第3行没有id" },
        { "goods id twice",
          [&](const QString& f) {
              // Reuses seeded id 1, so two rows carry id 1.
              Unkey(file(f, "goods.db"), "goods");
              Change(file(f, "goods.db"), { "insert into goods (id, name) values (1, '又一个1')" });
          },
          "文件“goods.db”中有2行的id都是1" },
        { "a goods file with its log beside it",
          [&](const QString& f) {
              // A 4096-byte log beside goods.db means the file is not sealed, and the reply must
              // name the log file.
              QFile log(file(f, "goods.db-wal"));
              ASSERT_TRUE(log.open(QIODevice::WriteOnly));
              log.write(QByteArray(4096, 'w'));
          },
          "goods.db-wal" },
        // Every other failure says what failed too, and the link goes on.
        { "a backup taken away", [&](const QString& f) { ASSERT_TRUE(QDir(f).removeRecursively()); }, "找不到备份" },
        { "a folder without a table file",
          [&](const QString& f) {
              // Removes every file but keeps the folder, unlike the case before, which removes the
              // folder itself.
              for (const QString& name : QDir(f).entryList(QDir::Files))
                  ASSERT_TRUE(QFile::remove(QDir(f).filePath(name)));
          },
          "不是本系统的备份" },
        { "a goods file that is no database",
          [&](const QString& f) {
              QFile goods(file(f, "goods.db"));
              ASSERT_TRUE(goods.open(QIODevice::WriteOnly | QIODevice::Truncate));
              goods.write(QByteArray(8192, 'x'));
          },
          "不是本系统的备份" },
        { "two open months",
          [&](const QString& f) {
              // Adds two rows whose yf is '本月'. Only the general restore error is expected, not a
              // named file.
              Change(file(f, "monthtable.db"), { "insert into monthtable (id, yf, qsdate) values (98, '本月', '2024-05-01'), (99, '本月', '2024-06-01')" });
          },
          "恢复时出错" },
    };
    // n numbers the folders crafted1, crafted2 and so on, one untouched copy per case.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = BackupFolder(QStringLiteral("crafted%1").arg(++n));
        c.craft(folder);
        const QString reply = client->call(QStringLiteral("restore"), { folder });
        EXPECT_TRUE(reply.startsWith(QStringLiteral("没有恢复任何数据"))) << reply.toStdString();
        EXPECT_TRUE(reply.contains(QString::fromUtf8(c.named))) << reply.toStdString();
        // Two endings are accepted: with or without the advice to choose a sound backup.
        EXPECT_TRUE(reply.endsWith(QStringLiteral("帐套中的数据没有任何改变。请选择一个完好的备份。")) || reply.endsWith(QStringLiteral("帐套中的数据没有任何改变。")))
            << reply.toStdString();
        EXPECT_EQ(SetText(), before);
    }
    // The backup as it was written comes back.
    EXPECT_EQ(client->call(QStringLiteral("restore"), { BackupFolder(QStringLiteral("whole")) }), QStringLiteral("true"));
    // The unchanged copy restores, and goods 1 gets back its name from before the backup.
    EXPECT_EQ(One(kDb, QStringLiteral("select name from goods where id=1")).toString(), QStringLiteral("商品1"));
}

// An archive that would unpack to a file hundreds of times its size is
// refused before a byte of it is written.
TEST_F(RestoreCraftedTest, AnArchiveOfZerosIsRefusedBeforeItIsUnpacked)
{
    auto client = LoggedIn();
    // Named goods.db so that it packs as a table file of the backup.
    const QString zeros = QDir(m_dir.path()).filePath(QStringLiteral("goods.db"));
    {
        QFile f(zeros);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Grows the file to 300 MiB (300 << 20 bytes) without writing data, so it holds only zeros
        // that compress very well.
        ASSERT_TRUE(f.resize(qint64(300) << 20));
    }
    const QString bomb = QDir(Backup()).filePath(QStringLiteral("zeros.bck"));
    ASSERT_TRUE(TBackupFile().PackArchive({ zeros }, bomb));
    // Only the archive remains, so the restore can read nothing but the packed copy.
    QFile::remove(zeros);
    // Under 4 MiB packed against 300 MiB unpacked is a ratio above 75, which makes this a
    // compression bomb.
    ASSERT_LT(QFileInfo(bomb).size(), qint64(4) << 20);
    const QString before = SetText();
    const QString reply = client->call(QStringLiteral("restore"), { bomb });
    // The size must be named in the refusal, and the check happens before anything is unpacked.
    EXPECT_TRUE(reply.startsWith(QStringLiteral("没有恢复任何数据：备份文件中的“goods.db”解压后有300 MB"))) << reply.toStdString();
    EXPECT_EQ(SetText(), before);
    // Nothing of it was left beside the sets.
    QStringList left;
    // Walks Intemp, including hidden files and subfolders. An empty list shows that no partial
    // unpack was left behind.
    QDirIterator it(Intemp(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        left << it.next();
    EXPECT_EQ(left, QStringList());
}

} // namespace
