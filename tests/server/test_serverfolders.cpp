// Files a client names to the server (restore, drbeforedata) are taken only
// from the server's own folders: a path outside them, or one leading out
// through ".." or a link, is refused with a message and changes nothing.
#include "maintenancefixture.h"

#include "backupfile.h"
#include "storage/sessionlimits.h"
#include "snapshot.h"

namespace {

// The tests compare each reply with the exact wording the server sends, so a change to the
// server's refusal text or to the way it shortens a quoted path must be matched in Refusal.
class ServerFoldersTest : public MaintenanceFixture {
protected:
    // Builds the refusal expected for a path: the path as the client gave it, shortened by
    // ShortQuote to 80, inside the fixed message that names the four folders a file may come from.
    static QString Refusal(const QString& given)
    {
        return QStringLiteral("“%1”不在应用服务器的文件夹中：文件只能放在服务器的 data、backup、intemp 或 outtemp 文件夹里。")
            .arg(ShortQuote(given, 80));
    }
    // The answer of a call, or its error.
    static QString Answer(WireClient& client, const QString& method, const QStringList& args)
    {
        // A refusal may arrive as a ServerError instead of a reply; turning both into text lets
        // one comparison check either form, and the client stays usable for the next path.
        try {
            return client.call(method, args);
        } catch (const ServerError& e) {
            return e.text();
        }
    }
};

TEST_F(ServerFoldersTest, PathsOutsideTheServersFoldersAreRefused)
{
    auto client = LoggedIn();
    // A sound copy of the set, and an older installation's files, outside
    // the server's folders and reached from inside them through links.
    const QString outside = m_dir.filePath(QStringLiteral("elsewhere"));
    // The copy lives in a folder beside the server's own, so its path is real and readable, and
    // only the folder rule can stop the server from taking it.
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString copy = QDir(outside).filePath(QStringLiteral("copy.db"));
    ASSERT_TRUE(SnapshotDatabase(BusinessDbPath(kDb), copy));
    TBackupFile archive;
    ASSERT_TRUE(archive.PackArchive({ copy }, QDir(outside).filePath(QStringLiteral("copy.bck"))));
    // Links placed inside backup and intemp point back out to the copy, so the server has to
    // follow where a path really leads, not just check how it is written.
    ASSERT_TRUE(QFile::link(copy, QDir(Backup()).filePath(QStringLiteral("link.db"))));
    ASSERT_TRUE(QFile::link(outside, QDir(Intemp()).filePath(QStringLiteral("linked"))));
    // A folder inside intemp holding one real copy and one link leading out: the whole folder is
    // refused because of the linked file alone.
    const QString mixed = QDir(Intemp()).filePath(QStringLiteral("mixed"));
    ASSERT_TRUE(QDir().mkpath(mixed));
    ASSERT_TRUE(QFile::copy(copy, QDir(mixed).filePath(QStringLiteral("customer.db"))));
    ASSERT_TRUE(QFile::link(copy, QDir(mixed).filePath(QStringLiteral("goods.db"))));
    // The set is changed after the copy was made, so a restore or import that went through would
    // make SetText differ from before.
    Exec(kDb, QStringLiteral("insert into customer (id, name, spelling) values (77, '新客户', 'xkh')"));
    const QString before = SetText();

    // Absolute paths outside, relative paths that climb out with "..", a ".." after a server
    // folder, links, a system file and a path that does not exist must all get the same refusal.
    const QStringList paths = {
        copy,
        QDir(outside).filePath(QStringLiteral("copy.bck")),
        outside,
        QStringLiteral("elsewhere/copy.db"),
        QStringLiteral("../") + QFileInfo(m_dir.path()).fileName() + QStringLiteral("/elsewhere/copy.db"),
        QStringLiteral("backup/../elsewhere/copy.db"),
        QDir(Backup()).filePath(QStringLiteral("../elsewhere/copy.db")),
        QStringLiteral("backup/link.db"),
        QStringLiteral("intemp/linked"),
        QStringLiteral("intemp/linked/copy.db"),
        QStringLiteral("intemp/mixed"),
        QStringLiteral("/etc/passwd"),
        QStringLiteral("/nowhere/copy.db"),
    };
    struct Method {
        const char* name;
        QStringList (*args)(const QString& path);
    };
    // drbeforedata is tried with each of its two database kinds, and each must refuse exactly as
    // restore does.
    const Method methods[] = {
        { "restore", [](const QString& p) { return QStringList { p }; } },
        { "drbeforedata", [](const QString& p) { return QStringList { p, QStringLiteral("interbase") }; } },
        { "drbeforedata", [](const QString& p) { return QStringList { p, QStringLiteral("paradox") }; } },
    };
    for (const Method& m : methods) {
        for (const QString& path : paths) {
            const QStringList args = m.args(path);
            // For the mixed folder, the refusal names the linked file inside it,
            // intemp/mixed/goods.db, not the folder the client gave.
            const QString refused = path == QLatin1String("intemp/mixed") ? Refusal(QStringLiteral("intemp/mixed/goods.db")) : Refusal(path);
            EXPECT_EQ(Answer(*client, QString::fromLatin1(m.name), args), refused) << m.name << " " << qPrintable(args.join(QLatin1Char(' ')));
            // Checked after every call: a refused path leaves the set's tables exactly as they
            // were.
            EXPECT_EQ(SetText(), before) << m.name << " " << qPrintable(path);
        }
    }
    // After all the refusals the same session still answers getzt.
    EXPECT_FALSE(Answer(*client, QStringLiteral("getzt"), {}).isEmpty()) << "the session goes on";
}

TEST_F(ServerFoldersTest, FilesInTheServersFoldersAreTakenByNameOrByPath)
{
    auto client = LoggedIn();
    // This copy is made inside the backup folder, so each form of its path below must be taken.
    const QString copy = QDir(Backup()).filePath(QStringLiteral("copy.db"));
    ASSERT_TRUE(SnapshotDatabase(BusinessDbPath(kDb), copy));
    TBackupFile archive;
    ASSERT_TRUE(archive.PackArchive({ copy }, QDir(Backup()).filePath(QStringLiteral("backup20240301.bck"))));
    const QString tables = SetText();

    // The same files reached by a name relative to the server, by an absolute path, and by a path
    // with "./" in it.
    const QStringList sources = {
        QStringLiteral("backup/backup20240301.bck"),
        copy,
        QStringLiteral("backup/./copy.db"),
    };
    for (const QString& source : sources) {
        // Each restore first gets a new row to take away; the ASSERT_NE makes sure the set really
        // differs from the copy before the restore runs.
        Exec(kDb, QStringLiteral("insert into customer (id, name, spelling) values (88, '新客户', 'xkh')"));
        ASSERT_NE(SetText(), tables);
        EXPECT_EQ(Answer(*client, QStringLiteral("restore"), { source }), QStringLiteral("true")) << qPrintable(source);
        EXPECT_EQ(WithoutCounters(SetText()), WithoutCounters(tables)) << qPrintable(source);
    }
    // Nothing of that name in the server's folders: the method's own answer.
    EXPECT_EQ(Answer(*client, QStringLiteral("restore"), { QStringLiteral("backup/none.bck") }),
              QStringLiteral("没有恢复任何数据：找不到备份“backup/none.bck”。帐套中的数据没有任何改变。"));
    // A missing folder inside intemp passes the folder rule, so drbeforedata gives its own answer,
    // "false", and not the refusal.
    EXPECT_EQ(Answer(*client, QStringLiteral("drbeforedata"), { QStringLiteral("intemp/none"), QStringLiteral("paradox") }),
              QStringLiteral("false"));
}

} // namespace
