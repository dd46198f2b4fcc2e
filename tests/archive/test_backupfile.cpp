// Archives: packing and unpacking with their failures, consistent copies of
// a database that another connection is writing, and the name a restored
// file takes.
#include "backupfile.h"
#include "datadir.h"
#include "schema.h"
#include "snapshot.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <atomic>
#include <thread>
#include <zip.h>

namespace {

// One reported error: the failure kind and the text that came with it.
struct Event {
    TBackupFile::Failure failure;
    QString text;
};

// An archive component whose errors and progress are recorded.
struct Recorded {
    Recorded()
    {
        // Both handlers capture this. A Recorded copied or moved after construction would still
        // append to the original object, so each test keeps its Recorded in place.
        file.OnError = [this](TBackupFile::Failure f, const QString& t) { errors.append({ f, t }); };
        file.OnProgress = [this](const QString& name, int percent) { progress.append({ name, percent }); };
    }
    // The message boxes a user would see, built by ArchiveErrorText from each error in the order
    // it arrived.
    QStringList Boxes() const
    {
        QStringList boxes;
        for (const Event& e : errors)
            boxes.append(ArchiveErrorText(e.failure, e.text));
        return boxes;
    }
    TBackupFile file;
    QList<Event> errors;
    QList<QPair<QString, int>> progress;
};

// Deterministic filler where byte i is seed plus (i*7)%23, so the pattern repeats every 23 bytes.
// With seed 'a' it starts 'a','h','o','v','f'. The short period is what lets the compressed-size
// check hold.
QByteArray Bytes(int n, char seed)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char(seed + (i * 7) % 23));
    return b;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An ASSERT in a void helper returns only from the helper. The failure is recorded, but the
    // calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty, so a comparison with expected bytes fails
    // instead of crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file now in folder, recursively, relative to it.
QStringList Tree(const QString& folder)
{
    QStringList files;
    QDir dir(folder);
    // Hidden entries are listed too, so any leftover, dot-named or not, shows up in a comparison.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.isDir()) {
            // Folders appear with a trailing slash even when empty. An untouched target therefore
            // lists as exactly "target/".
            files.append(info.fileName() + QLatin1Char('/'));
            for (const QString& inner : Tree(info.absoluteFilePath()))
                files.append(info.fileName() + QLatin1Char('/') + inner);
        } else
            files.append(info.fileName());
    }
    // Sorted, so comparisons never depend on the order the file system lists entries in.
    files.sort();
    return files;
}

// An archive written with libzip itself, holding the given names.
void RawZip(const QString& path, const QStringList& names)
{
    int code = 0;
    // Bypasses TBackupFile so the archive can hold entry names it would never write itself, such
    // as parent paths, folders and absolute paths.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_TRUE(z);
    // Each entry holds the single byte "x". libzip reads buffer sources at zip_close, so the
    // buffer must be static storage that outlives that call.
    static const char text[] = "x";
    for (const QString& name : names) {
        zip_source_t* s = zip_source_buffer(z, text, 1, 0);
        ASSERT_GE(zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8), 0);
    }
    // A failed close leaves no archive, and later checks would read stale or missing bytes.
    ASSERT_EQ(zip_close(z), 0);
}

// The entries take each source's bare file name, in the order given, with no folder. A non-ASCII
// name and an empty file come back byte for byte.
TEST(BackupFile, PacksAndUnpacksFilesUnderTheirOwnNames)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    QDir().mkpath(src);
    Write(src + QStringLiteral("/a.db"), Bytes(300000, 'a'));
    Write(src + QStringLiteral("/说明.txt"), QByteArray("中文"));
    Write(src + QStringLiteral("/empty.db"), QByteArray());
    Recorded r;
    const QString archive = dir.filePath(QStringLiteral("backup2012-08-28.bck"));
    ASSERT_TRUE(r.file.PackArchive({ src + QStringLiteral("/a.db"), src + QStringLiteral("/说明.txt"), src + QStringLiteral("/empty.db") }, archive));
    EXPECT_TRUE(r.errors.isEmpty());
    EXPECT_EQ(TBackupFile::ArchiveEntries(archive), (QStringList { QStringLiteral("a.db"), QStringLiteral("说明.txt"), QStringLiteral("empty.db") }));
    // The 300000 bytes of period-23 filler must pack to under 75000 bytes.
    EXPECT_LT(QFileInfo(archive).size(), 300000 / 4); // compressed
    // Packing leaves no ".part" file beside the finished archive.
    EXPECT_FALSE(QFile::exists(archive + QStringLiteral(".part")));
    ASSERT_FALSE(r.progress.isEmpty());
    EXPECT_EQ(r.progress.last().second, 100);

    const QString out = dir.filePath(QStringLiteral("out"));
    r.progress.clear();
    ASSERT_TRUE(r.file.UnpackArchive(archive, out));
    // Tree sorts its listing, so this order differs from the archive's entry order.
    EXPECT_EQ(Tree(out), (QStringList { QStringLiteral("a.db"), QStringLiteral("empty.db"), QStringLiteral("说明.txt") }));
    EXPECT_EQ(Read(out + QStringLiteral("/a.db")), Bytes(300000, 'a'));
    EXPECT_EQ(Read(out + QStringLiteral("/说明.txt")), QByteArray("中文"));
    EXPECT_EQ(r.progress.last().second, 100);

    // The restore event may rename a file.
    r.file.OnRestoreFile = [](QString& name) {
        if (name == QStringLiteral("a.db"))
            name = QStringLiteral("b.db");
    };
    const QString again = dir.filePath(QStringLiteral("again"));
    ASSERT_TRUE(r.file.UnpackArchive(archive, again));
    EXPECT_EQ(Tree(again), (QStringList { QStringLiteral("b.db"), QStringLiteral("empty.db"), QStringLiteral("说明.txt") }));
}

TEST(BackupFile, AMissingSourceWritesNoArchiveAndSaysWhichFile)
{
    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("a.db")), "a");
    const QString archive = dir.filePath(QStringLiteral("x.bck"));
    Write(archive, "the previous archive");
    Recorded r;
    // The first source exists, yet the pack fails as a whole once the second cannot be read.
    EXPECT_FALSE(r.file.PackArchive({ dir.filePath(QStringLiteral("a.db")), dir.filePath(QStringLiteral("gone.db")) }, archive));
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_EQ(r.errors[0].failure, TBackupFile::Failure::Other);
    // The path in the message uses native separators.
    EXPECT_EQ(r.Boxes(), (QStringList { QStringLiteral("发生不能读取文件") + QDir::toNativeSeparators(dir.filePath(QStringLiteral("gone.db"))) + QStringLiteral("错误") }));
    // A failed pack leaves the earlier archive at the same path byte for byte.
    EXPECT_EQ(Read(archive), QByteArray("the previous archive")); // untouched
    // No temporary or partial file is left in the folder either.
    EXPECT_EQ(Tree(dir.path()), (QStringList { QStringLiteral("a.db"), QStringLiteral("x.bck") }));

    // A folder that cannot be written to.
    Recorded w;
    // Packing creates no missing folders, so the failure is reported as a write error on the
    // archive.
    EXPECT_FALSE(w.file.PackArchive({ dir.filePath(QStringLiteral("a.db")) }, dir.filePath(QStringLiteral("no/such/folder/x.bck"))));
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.Boxes().first().startsWith(QStringLiteral("发生不能写入文件")));
}

TEST(BackupFile, DamagedArchivesSayTheFileIsDamagedAndWriteNothing)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("big.db"));
    Write(src, Bytes(200000, 'q'));
    Recorded packer;
    const QString good = dir.filePath(QStringLiteral("good.bck"));
    ASSERT_TRUE(packer.file.PackArchive({ src }, good));
    const QByteArray whole = Read(good);

    // A flipped byte inside the compressed data: the checksum fails.
    QByteArray flipped = whole;
    // XOR with 0x55 changes the middle byte. In an archive of one 200000-byte file, that byte lies
    // inside the compressed data, so only the checksum can catch it.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);

    const struct {
        const char* name;
        QByteArray bytes;
        // Cases with entries are archives with unsafe names. The others are raw bytes written
        // straight to the file.
        QStringList entries; // written with libzip instead when not empty
    } cases[] = {
        { "truncated", whole.left(whole.size() / 2), {} },
        { "tail cut", whole.left(whole.size() - 10), {} },
        { "not a zip", QByteArray("this is not an archive at all"), {} },
        { "flipped", flipped, {} },
        { "parent", {}, { QStringLiteral("ok.db"), QStringLiteral("../x") } },
        { "folder", {}, { QStringLiteral("sub/x.db") } },
        { "absolute", {}, { QStringLiteral("/tmp/x.db") } },
        { "dotdot", {}, { QStringLiteral("..") } },
        { "backslash", {}, { QStringLiteral("..\\x") } },
    };
    for (const auto& c : cases) {
        const QString archive = dir.filePath(QStringLiteral("case.bck"));
        QFile::remove(archive);
        if (c.entries.isEmpty())
            Write(archive, c.bytes);
        else
            RawZip(archive, c.entries);
        // Each case gets its own root holding target. Anything written beside target, for instance
        // through "..", shows up in Tree(root).
        const QString root = dir.filePath(QStringLiteral("root-") + QString::fromUtf8(c.name));
        const QString target = root + QStringLiteral("/target");
        QDir().mkpath(target);
        Recorded r;
        EXPECT_FALSE(r.file.UnpackArchive(archive, target)) << c.name;
        // Every case, broken bytes or unsafe names alike, yields the same single message.
        EXPECT_EQ(r.Boxes(), QStringList { QStringLiteral("文件已经损坏。") }) << c.name;
        EXPECT_EQ(Tree(root), QStringList { QStringLiteral("target/") }) << c.name; // nothing inside or beside
    }
    // The file's content is compared as well, so an unrelated /tmp/x.db already present does not
    // fail the test.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/x.db")) && Read(QStringLiteral("/tmp/x.db")) == "x");

    // An archive that is not there is not a damaged one.
    Recorded r;
    // A missing archive is reported as Failure::Other, not as a damaged file.
    EXPECT_FALSE(r.file.UnpackArchive(dir.filePath(QStringLiteral("none.bck")), dir.filePath(QStringLiteral("t"))));
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_EQ(r.errors[0].failure, TBackupFile::Failure::Other);
}

// An archive unpacks only while the disk keeps the room the sets need, and
// no stored file expands as no backup's does: both refused before a byte is
// written.
TEST(BackupFile, UnpackingKeepsTheDisksRoomAndRefusesABomb)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("a.db"));
    Write(src, Bytes(300000, 'a'));
    const QString archive = dir.filePath(QStringLiteral("a.bck"));
    ASSERT_TRUE(TBackupFile().PackArchive({ src }, archive));
    const QString root = dir.filePath(QStringLiteral("full"));
    const QString target = root + QStringLiteral("/target");
    QDir().mkpath(target);

    // A disk whose free room is all kept: 300 kB do not fit.
    Recorded full;
    // Keeping all the free bytes means any nonzero need exceeds what may be used.
    full.file.RoomKept = QStorageInfo(target).bytesAvailable();
    EXPECT_FALSE(full.file.UnpackArchive(archive, target));
    ASSERT_EQ(full.errors.size(), 1);
    EXPECT_EQ(full.errors[0].failure, TBackupFile::Failure::NoRoom);
    // A 300000-byte file is reported as needing 1 MB, so the need is stated rounded up to whole
    // megabytes.
    EXPECT_TRUE(full.Boxes().first().startsWith(QStringLiteral("解压备份文件需要1 MB磁盘空间"))) << full.Boxes().first().toStdString();
    // The refusal comes before any file is created in target.
    EXPECT_EQ(Tree(root), QStringList { QStringLiteral("target/") });

    // 128 MiB of zeros packed as tightly as zip packs them.
    const QString bomb = dir.filePath(QStringLiteral("bomb.bck"));
    {
        int code = 0;
        zip_t* z = zip_open(QFile::encodeName(bomb).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_TRUE(z);
        const QString zeros = dir.filePath(QStringLiteral("zeros"));
        QFile f(zeros);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing an empty file fills it with zeros: 128 << 20 is 134217728 bytes.
        ASSERT_TRUE(f.resize(qint64(128) << 20));
        f.close();
        // libzip reads a file source at zip_close, so the zeros file is removed only after the
        // close.
        zip_source_t* s = zip_source_file(z, QFile::encodeName(zeros).constData(), 0, -1);
        const zip_int64_t at = zip_file_add(z, "goods.db", s, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(at, 0);
        zip_set_file_compression(z, zip_uint64_t(at), ZIP_CM_DEFLATE, 9);
        ASSERT_EQ(zip_close(z), 0);
        QFile::remove(zeros);
    }
    // Under 2 MiB packed, the file expands more than 64 times on unpacking.
    ASSERT_LT(QFileInfo(bomb).size(), qint64(2) << 20);
    const QString bombRoot = dir.filePath(QStringLiteral("bomb"));
    QDir().mkpath(bombRoot + QStringLiteral("/target"));
    Recorded r;
    EXPECT_FALSE(r.file.UnpackArchive(bomb, bombRoot + QStringLiteral("/target")));
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_EQ(r.errors[0].failure, TBackupFile::Failure::NoRoom);
    // The message names the entry and its unpacked size of 128 MB.
    EXPECT_TRUE(r.Boxes().first().startsWith(QStringLiteral("备份文件中的“goods.db”解压后有128 MB"))) << r.Boxes().first().toStdString();
    EXPECT_EQ(Tree(bombRoot), QStringList { QStringLiteral("target/") });

    // With room, the sound archive unpacks.
    Recorded ok;
    // RoomKept keeps its default here, and the fits folder does not exist yet, so unpacking
    // creates it.
    EXPECT_TRUE(ok.file.UnpackArchive(archive, dir.filePath(QStringLiteral("fits"))));
}

// The stored size over the packed size of an archive's only file.
double Expansion(const QString& archivePath)
{
    // Returns 0 when the archive cannot be opened or its first entry's packed size is unknown. The
    // caller's greater-than check then fails rather than dividing by zero.
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!z)
        return 0;
    zip_stat_t st;
    zip_stat_init(&st);
    // Only entry 0 is examined, which is enough for these one-file archives.
    const bool known = zip_stat_index(z, 0, 0, &st) == 0 && st.comp_size > 0;
    zip_discard(z);
    return known ? double(st.size) / double(st.comp_size) : 0;
}

// A set whose deletions left its pages empty packs as tightly as zeros at
// the backups' compression: it unpacks whole. Zeros packed so, or behind a
// database header that states another size, are refused before a byte is
// written.
TEST(BackupFile, ASetOfEmptyPagesUnpacksWhereZerosPackedAsTightlyAreRefused)
{
    QTemporaryDir dir;
    // 80 MiB of rows, then every row deleted, its pages overwritten with
    // zeros as they are freed.
    const QString emptied = dir.filePath(QStringLiteral("deroziv.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("emptied"));
        db.setDatabaseName(emptied);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // 64 KiB pages keep each row's blob on few pages. secure_delete zeroes the content that
        // deletion frees. A delete-mode journal keeps every page in the main file.
        for (const char* sql : { "PRAGMA page_size=65536", "PRAGMA secure_delete=ON", "PRAGMA journal_mode=DELETE",
                                 "create table customerbl (id integer primary key, content blob)", "begin" })
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        // 1300 rows of 64000 random bytes is 83200000 bytes, about 79 MiB.
        for (int i = 0; i < 1300; ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("insert into customerbl (content) values (randomblob(64000))")));
        ASSERT_TRUE(q.exec(QStringLiteral("commit")));
        // Deleting without a vacuum keeps the file's size while its freed content is zeroed.
        ASSERT_TRUE(q.exec(QStringLiteral("delete from customerbl")));
    }
    // Called after the block, once the connection and query are destroyed. Otherwise Qt reports
    // the connection as still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("emptied"));
    QFile set(emptied);
    ASSERT_TRUE(set.open(QIODevice::ReadOnly));
    const qint64 setSize = set.size();
    const QByteArray setDigest = QCryptographicHash::hash(set.readAll(), QCryptographicHash::Sha256);
    set.seek(0);
    // The first 100 bytes of an SQLite file are its header, which records the database's size in
    // pages. The headed file copies this header.
    const QByteArray header = set.read(100);
    set.close();
    // The set must exceed kExpansionFreeBytes, or the expansion check would not apply to it at
    // all.
    ASSERT_GT(setSize, TBackupFile::kExpansionFreeBytes);

    const QString zeros = dir.filePath(QStringLiteral("goods.db"));
    const QString headed = dir.filePath(QStringLiteral("store.db"));
    for (const QString& path : { zeros, headed }) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (path == headed)
            f.write(header);
        // The zeros file matches the set's size. The headed file is 16 MiB longer than its copied
        // header states.
        ASSERT_TRUE(f.resize(setSize + (path == headed ? qint64(16) << 20 : 0)));
    }

    struct Case {
        const char* what;
        QString file;
        bool unpacks;
    };
    const Case cases[] = {
        { "a set of empty pages", emptied, true },
        { "zeros", zeros, false },
        { "zeros behind a header stating another size", headed, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = dir.filePath(QStringLiteral("packed.bck"));
        QFile::remove(archive);
        ASSERT_TRUE(TBackupFile().PackArchive({ c.file }, archive));
        // Every case packs beyond kMostExpansion. Only a look at the content can tell them apart,
        // not the ratio alone.
        ASSERT_GT(Expansion(archive), double(TBackupFile::kMostExpansion)) << "packed beyond the expansion a file is looked at for";
        const QString root = dir.filePath(QStringLiteral("unpacked"));
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        Recorded r;
        EXPECT_EQ(r.file.UnpackArchive(archive, root), c.unpacks);
        const QString name = QFileInfo(c.file).fileName();
        if (c.unpacks) {
            EXPECT_TRUE(r.errors.isEmpty()) << r.Boxes().join(QLatin1Char('\n')).toStdString();
            QFile out(QDir(root).filePath(name));
            ASSERT_TRUE(out.open(QIODevice::ReadOnly));
            // The unpacked set must equal the original, compared by SHA-256 digest.
            EXPECT_EQ(QCryptographicHash::hash(out.readAll(), QCryptographicHash::Sha256), setDigest);
        } else {
            ASSERT_EQ(r.errors.size(), 1);
            EXPECT_EQ(r.errors[0].failure, TBackupFile::Failure::NoRoom);
            EXPECT_TRUE(r.Boxes().first().startsWith(QStringLiteral("备份文件中的“%1”解压后有").arg(name))) << r.Boxes().first().toStdString();
            // A refused file leaves the folder empty: the refusal comes before any write.
            EXPECT_TRUE(Tree(root).isEmpty()) << Tree(root).join(QLatin1Char(' ')).toStdString();
        }
    }
}

TEST(BackupFile, ARestoredFileKeepsItsNameUnlessItIsAnotherSetsDatabase)
{
    const struct {
        const char* stored;
        const char* current;
        bool setArchive;
        const char* restored;
    } cases[] = {
        { "deroziv.db", "deroziv", true, "deroziv.db" },
        { "fendian.db", "deroziv", true, "deroziv.db" },
        { "FENDIAN.DB", "deroziv", true, "deroziv.db" },
        { "readme.txt", "deroziv", true, "readme.txt" },
        { "local.db", "deroziv", false, "local.db" },     // the settings archive
        { "goods.db", "deroziv", false, "goods.db" },     // a table of an exchange package
        { "fendian.db", "", true, "fendian.db" },         // no current set
    };
    // In a set archive, a .db name is restored under the current set's name, matched
    // case-insensitively. A non-.db file, any file in other archives, and any file when there is
    // no current set keep their stored names.
    for (const auto& c : cases)
        EXPECT_EQ(RestoredFileName(QString::fromUtf8(c.stored), QString::fromUtf8(c.current), c.setArchive), QString::fromUtf8(c.restored))
            << c.stored;
}

// A business database of its own, with sales written as one header and
// three lines per transaction.
class Snapshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The schema scripts are read from the source tree's data folder. TearDown clears this
        // setting so later tests do not inherit it.
        SetScriptDir(QStringLiteral(PQ_SOURCE_DIR "/data"));
        m_db = m_dir.filePath(QStringLiteral("deroziv.db"));
        QString error;
        ASSERT_TRUE(BuildDatabaseFile(QStringLiteral("business"), m_db, &error)) << error.toStdString();
    }
    void TearDown() override { SetScriptDir(QString()); }

    static QSqlDatabase Open(const QString& path, const QString& name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // A 10-second busy timeout makes a connection wait for locks held by the other thread
        // rather than fail.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        db.open();
        return db;
    }
    static qint64 Count(QSqlDatabase db, const QString& table)
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("select count(*) from ") + table);
        q.next();
        return q.value(0).toLongLong();
    }
    static QString Integrity(QSqlDatabase db)
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("pragma integrity_check"));
        q.next();
        return q.value(0).toString();
    }
    // Every table and its row count.
    static QMap<QString, qint64> Counts(const QString& path)
    {
        QMap<QString, qint64> counts;
        // A fresh connection name lets Counts run while other connections are open.
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = Open(path, name);
            QSqlQuery q(db);
            q.exec(QStringLiteral("select name from sqlite_master where type='table' order by name"));
            QStringList tables;
            while (q.next())
                tables.append(q.value(0).toString());
            for (const QString& t : tables)
                counts.insert(t, Count(db, t));
            // The integrity result is stored as a key, so comparing two maps compares integrity as
            // well as row counts.
            counts.insert(QStringLiteral("integrity: ") + Integrity(db), 0);
        }
        QSqlDatabase::removeDatabase(name);
        return counts;
    }
    static void Sale(QSqlQuery& q, int n)
    {
        // Immediate begin takes the write lock at once. The header and its three lines commit
        // together, so a consistent copy never holds part of a sale. Line ids are n*3+line, so
        // sale 1 uses 3 to 5 and sale 2 uses 6 to 8, with no collision.
        q.exec(QStringLiteral("begin immediate"));
        q.exec(QStringLiteral("insert into maincheck (id, number, djtype, rq) values (%1, 'LS%1', '零售单', '2012-08-28')").arg(n));
        for (int line = 0; line < 3; ++line)
            q.exec(QStringLiteral("insert into detailcheck (id, checkid, goodsid) values (%1, %2, 1)").arg(n * 3 + line).arg(n));
        q.exec(QStringLiteral("commit"));
    }

    QTemporaryDir m_dir;
    QString m_db;
};

TEST_F(Snapshot, ACopyPackedAndUnpackedIsTheSameIntactDatabase)
{
    {
        QSqlDatabase db = Open(m_db, QStringLiteral("writer-quiet"));
        QSqlQuery q(db);
        q.exec(QStringLiteral("pragma journal_mode=wal"));
        for (int n = 1; n <= 200; ++n)
            Sale(q, n);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer-quiet"));
    const QString work = m_dir.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    QString error;
    // The copy keeps the name deroziv.db, so the archive entry and the unpacked file have that
    // name too.
    ASSERT_TRUE(SnapshotDatabase(m_db, work + QStringLiteral("/deroziv.db"), &error)) << error.toStdString();
    Recorded r;
    const QString archive = m_dir.filePath(QStringLiteral("backup.bck"));
    ASSERT_TRUE(r.file.PackArchive({ work + QStringLiteral("/deroziv.db") }, archive));
    const QString out = m_dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(r.file.UnpackArchive(archive, out));
    const QMap<QString, qint64> restored = Counts(out + QStringLiteral("/deroziv.db"));
    EXPECT_EQ(restored, Counts(m_db));
    EXPECT_TRUE(restored.contains(QStringLiteral("integrity: ok")));
    // 200 sales with 3 lines each give 600 lines.
    EXPECT_EQ(restored.value(QStringLiteral("detailcheck")), 600);
}

TEST_F(Snapshot, ACopyTakenWhileSalesAreWrittenHoldsWholeSales)
{
    std::atomic<bool> stop { false };
    std::atomic<int> written { 0 };
    std::thread writer([&] {
        {
            QSqlDatabase db = Open(m_db, QStringLiteral("writer-busy"));
            QSqlQuery q(db);
            q.exec(QStringLiteral("pragma journal_mode=wal"));
            for (int n = 1; !stop; ++n) {
                Sale(q, n);
                written = n;
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer-busy"));
    });
    // Copying starts only after 50 sales have been committed, so each copy must hold at least 50.
    while (written < 50)
        std::this_thread::yield();
    QStringList copies;
    for (int i = 0; i < 5; ++i) {
        const QString copy = m_dir.filePath(QStringLiteral("copy%1.db").arg(i));
        QString error;
        EXPECT_TRUE(SnapshotDatabase(m_db, copy, &error)) << error.toStdString();
        copies.append(copy);
    }
    // The writer is stopped and joined before the copies are checked. Its connection is then gone,
    // and the copies no longer change.
    stop = true;
    writer.join();
    for (const QString& copy : copies) {
        Recorded r;
        const QString archive = copy + QStringLiteral(".bck");
        ASSERT_TRUE(r.file.PackArchive({ copy }, archive));
        const QString out = m_dir.filePath(QStringLiteral("out-") + QFileInfo(copy).baseName());
        ASSERT_TRUE(r.file.UnpackArchive(archive, out));
        const QMap<QString, qint64> counts = Counts(out + QLatin1Char('/') + QFileInfo(copy).fileName());
        EXPECT_TRUE(counts.contains(QStringLiteral("integrity: ok")));
        EXPECT_GE(counts.value(QStringLiteral("maincheck")), 50);
        // Three lines for every header means no copy caught a sale halfway.
        EXPECT_EQ(counts.value(QStringLiteral("detailcheck")), 3 * counts.value(QStringLiteral("maincheck"))); // no half sale
        // Packing and unpacking change nothing in a copy.
        EXPECT_EQ(counts, Counts(copy));
    }
}

TEST_F(Snapshot, AMissingDatabaseIsNotMadeAndGivesItsName)
{
    QString error;
    const QString missing = m_dir.filePath(QStringLiteral("fendian.db"));
    // Opening a missing path with SQLite would normally create it. Neither the source nor the copy
    // may be created here.
    EXPECT_FALSE(SnapshotDatabase(missing, m_dir.filePath(QStringLiteral("copy.db")), &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(missing)));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("copy.db"))));
}

} // namespace
