// An import, a closing, a rebuild or a restore that has answered is on the
// disk: the set as a power cut right after the answer leaves it holds all of
// it. A reader keeps an older view of the set meanwhile, as a report does, so
// that no checkpoint copies (and syncs) anything for the method.
#include "exchangefixture.h"
#include "powercut.h"
#include "snapshot.h"

#include <functional>

namespace {
using namespace exchangetest;

class PowerCutTest;

struct Method {
    const char* name;
    QString db;                                 // the set it changes
    std::function<void(PowerCutTest&)> prepare; // before the set's session opens
    const char* method;
    QStringList args;
    QString answer;
};

// A reader that began before the method, on a log fully copied into the
// file: until it ends, no checkpoint copies anything.
class OlderView {
public:
    explicit OlderView(const QString& path)
    {
        QSqlDatabase d = OpenDatabaseFile(path, kName);
        QSqlQuery q(d);
        m_began = d.isOpen() && q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next() && q.value(0).toInt() == 0;
        q.finish();
        m_began = m_began && q.exec(QStringLiteral("BEGIN")) && q.exec(QStringLiteral("select count(*) from maincheck")) && q.next();
    }
    ~OlderView() { End(); }
    bool Began() const { return m_began; }
    void End()
    {
        if (!QSqlDatabase::contains(kName))
            return;
        {
            QSqlDatabase d = QSqlDatabase::database(kName, false);
            QSqlQuery(d).exec(QStringLiteral("COMMIT"));
            d.close();
        }
        QSqlDatabase::removeDatabase(kName);
    }

private:
    static inline const QString kName = QStringLiteral("older_view");
    bool m_began = false;
};

class PowerCutTest : public ExchangeTest, public ::testing::WithParamInterface<Method> {
public:
    using ExchangeTest::OlderSetFile;
    QStringList HeadOfficePackage()
    {
        EXPECT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"),
                                   { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3", "CheckBox5", "RadioButton10" }) }),
                  QStringLiteral("true"));
        Carry();
        return Files(Intemp());
    }
    void BranchPackage()
    {
        Exec(kBranchDb, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '2')");
        Exec(kBranchDb, "insert into customer (id, number, name) values (3, 'B901', '赵六')");
        for (int d = 1; d <= 20; ++d)
            AddDocument(kBranchDb, d, QStringLiteral("FD%1").arg(d), QStringLiteral("零售单"), 3, QStringLiteral("true"), QStringLiteral("false"), 10 + d);
        RaiseCounters(kBranchDb);
        EXPECT_EQ(Branch()->call(QStringLiteral("fdtozb"), { BranchChoices({ "CheckBox1", "RadioButton4", "RadioButton2" }) }), QStringLiteral("true"));
        Carry();
    }
    // The branch's set, with a sale of its own, as a file in the backup
    // folder to restore from.
    void SetFileToRestore()
    {
        AddDocument(kBranchDb, 1, QStringLiteral("FD1"), QStringLiteral("零售单"), 1, QStringLiteral("true"), QStringLiteral("false"), 30);
        ASSERT_TRUE(QDir().mkpath(QDir(Backup()).filePath(QStringLiteral("copy"))));
        ASSERT_TRUE(SnapshotDatabase(BusinessDbPath(kBranchDb), QDir(Backup()).filePath(QStringLiteral("copy/branch.db"))));
    }
    static void OpenMonth() { Exec(kDb, "insert into monthtable (id, yf, qsdate) values (1, '本月', '2024-01-01')"); }
    std::unique_ptr<WireClient> On(const QString& db) { return db == kBranchDb ? Branch() : LoggedIn(); }


    // Every business table of a set file as text, after SQLite has
    // recovered what its log holds; "<damaged>" when it is not sound.
    static QString SetAt(const QString& path)
    {
        const QString name = QStringLiteral("after_cut");
        bool sound = false;
        {
            QString error;
            QSqlDatabase d = OpenDatabaseFile(path, name, &error);
            QSqlQuery q(d);
            sound = d.isOpen() && q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() && q.value(0).toString() == QLatin1String("ok");
            q.finish();
            q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        QSqlDatabase::removeDatabase(name);
        if (!sound)
            return QStringLiteral("<damaged>");
        QString out;
        for (const QString& table : BackupTables())
            out += table + QLatin1Char('\n') + TableText(path, table);
        return out;
    }
};

const Method kMethods[] = {
    { "HeadOfficePackageAtABranch", kBranchDb, [](PowerCutTest& t) { t.HeadOfficePackage(); }, "dralldata", {}, QStringLiteral("true") },
    { "BranchPackageAtHeadOffice", QStringLiteral("deroziv"), [](PowerCutTest& t) { t.BranchPackage(); }, "drfddata", {}, QStringLiteral("true") },
    { "MonthEndClosing", QStringLiteral("deroziv"), [](PowerCutTest&) { PowerCutTest::OpenMonth(); }, "yjc", { QStringLiteral("2024年2月") },
      QStringLiteral("月结存已完成,从现在开始进入下一个月。") },
    { "YearEndClosing", QStringLiteral("deroziv"), [](PowerCutTest&) {}, "njc", {}, QStringLiteral("年结存完成，现在系统进入期初建帐阶段。") },
    { "SystemRebuild", QStringLiteral("deroziv"), [](PowerCutTest&) {}, "xtcj", { QStringLiteral("true") },
      QStringLiteral("系统重建完成，系统现在进入期初建帐阶段。") },
    { "RestoreOfASetFile", QStringLiteral("deroziv"), [](PowerCutTest& t) { t.SetFileToRestore(); }, "restore",
      { QStringLiteral("backup/copy/branch.db") }, QStringLiteral("true") },
    { "ImportOfAnOlderInstallation", QStringLiteral("deroziv"), [](PowerCutTest& t) { t.OlderSetFile(); }, "drbeforedata",
      { QStringLiteral("intemp/older.db"), QStringLiteral("interbase") }, QStringLiteral("true") },
};

TEST_P(PowerCutTest, WhatAnsweredIsAllThereAfterAPowerCut)
{
    const Method& method = GetParam();
    method.prepare(*this);
    const QString path = BusinessDbPath(method.db);
    const QString before = SetAt(path);

    PowerCut disk;
    OlderView reader(path);
    ASSERT_TRUE(reader.Began());
    // The session stays open until after the cut: nothing it does when it
    // closes syncs the log for the method.
    auto session = On(method.db);
    ASSERT_EQ(session->call(QString::fromLatin1(method.method), method.args), method.answer);
    const QString cut = m_dir.filePath(QStringLiteral("cut"));
    ASSERT_TRUE(QDir().mkpath(cut));
    QString error;
    ASSERT_TRUE(PowerCut::Cut({ path, path + QStringLiteral("-wal") }, cut, &error)) << error.toStdString();
    reader.End();

    const QString answered = SetAt(path);
    ASSERT_NE(answered, before);
    EXPECT_EQ(SetAt(QDir(cut).filePath(QFileInfo(path).fileName())), answered);
}

INSTANTIATE_TEST_SUITE_P(Methods, PowerCutTest, ::testing::ValuesIn(kMethods),
                         [](const ::testing::TestParamInfo<Method>& info) { return std::string(info.param.name); });

} // namespace
