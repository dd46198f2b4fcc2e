// The folders of the server library and of the client library are layered:
// each build file lists its folders lowest first, and a file includes
// headers of its own folder and of the folders before it, never of one
// after it. These tests read the order from the build files and scan the
// sources, so neither house decays.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// A layered tree: its folder under the sources, the list in its build file
// and the program's folders that sit above the library and may use all of it.
struct Tree {
    const char* folder;
    const char* list;
    QStringList program;
};

const Tree kTrees[] = {
    { "server", "SERVERLIB_FOLDERS", { QStringLiteral("ui") } },
    { "client", "CLIENTLIB_FOLDERS", {} },
};

// The folders of the list in the build file's text, in its order.
QStringList LibraryFolders(const QString& cmake, const QString& list)
{
    const qsizetype start = cmake.indexOf(QStringLiteral("set(") + list);
    if (start < 0)
        return {};
    const qsizetype end = cmake.indexOf(QLatin1Char(')'), start);
    QStringList folders;
    const QStringList lines = cmake.mid(start, end - start).split(QLatin1Char('\n')).mid(1);
    for (const QString& line : lines) {
        const QString name = line.section(QLatin1Char('#'), 0, 0).trimmed();
        if (!name.isEmpty())
            folders << name;
    }
    return folders;
}

QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

const QStringList kSources = { QStringLiteral("*.h"), QStringLiteral("*.cpp") };

// The folder an include names, as a path under the tree ("reports/framework"
// for "reports/framework/Uquery.h" and for "../framework/Uquery.h" included
// from reports/drill); empty for a header of the including file's own
// folder or of a folder outside the tree (common/ …).
QString NamedFolder(const QString& ownFolder, const QString& named)
{
    if (!named.contains(QLatin1Char('/')))
        return {};
    const QString folder = named.section(QLatin1Char('/'), 0, -2);
    if (folder.startsWith(QLatin1String("./")) || folder.startsWith(QLatin1String("../")) || folder == QLatin1String(".."))
        return QDir::cleanPath(ownFolder + QLatin1Char('/') + folder);
    return folder;
}

// Every include under root that names a header of a folder after the
// including file's own, as "folder/file: include"; order ends with the
// program's folders, which may use every folder of the library.
QStringList IncludesRunningUp(const QString& root, const QStringList& order)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QStringList found;
    for (qsizetype rank = 0; rank < order.size(); ++rank) {
        const QDir dir(root + QLatin1Char('/') + order[rank]);
        const QStringList files = dir.entryList(kSources, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            auto it = include.globalMatch(ReadText(dir.filePath(file)));
            while (it.hasNext()) {
                const QString named = it.next().captured(1);
                const qsizetype target = order.indexOf(NamedFolder(order[rank], named));
                if (target > rank)
                    found << order[rank] + QLatin1Char('/') + file + QStringLiteral(": ") + named;
            }
        }
    }
    return found;
}

// Every folder under root (at any depth) that holds sources, as a path
// under root.
QStringList FoldersWithSources(const QString& root)
{
    QStringList folders;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!QDir(path).entryList(kSources, QDir::Files).isEmpty())
            folders << QDir(root).relativeFilePath(path);
    }
    folders.sort();
    return folders;
}

QString SourceRoot(const Tree& tree) { return QStringLiteral(PQ_SOURCE_DIR "/") + QString::fromUtf8(tree.folder); }
QStringList Order(const Tree& tree)
{
    return LibraryFolders(ReadText(SourceRoot(tree) + QStringLiteral("/CMakeLists.txt")), QString::fromUtf8(tree.list));
}

TEST(Folders, EveryFolderOfTheServerAndTheClientIsListedOnce)
{
    for (const Tree& tree : kTrees) {
        SCOPED_TRACE(tree.folder);
        const QStringList order = Order(tree);
        ASSERT_FALSE(order.isEmpty()) << tree.folder << "/CMakeLists.txt lists no " << tree.list;
        QStringList once = order;
        EXPECT_EQ(once.removeDuplicates(), 0);
        for (const QString& folder : FoldersWithSources(SourceRoot(tree))) {
            if (!tree.program.contains(folder)) {
                EXPECT_TRUE(order.contains(folder)) << tree.folder << "/" << folder.toStdString() << " is not in " << tree.list;
            }
        }
        for (const QString& folder : order) {
            EXPECT_TRUE(QDir(SourceRoot(tree)).exists(folder)) << tree.folder << "/" << folder.toStdString() << " is listed but missing";
        }
    }
}

TEST(Folders, NoIncludeRunsBackUpInTheServerOrTheClient)
{
    for (const Tree& tree : kTrees) {
        SCOPED_TRACE(tree.folder);
        const QStringList order = Order(tree) + tree.program;
        EXPECT_EQ(IncludesRunningUp(SourceRoot(tree), order), QStringList());
    }
}

// The check itself, on a small tree of its own.
TEST(Folders, TheCheckFindsWhatRunsUpAndOnlyThat)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    const QString cmake = QStringLiteral("add_library(x)\nset(LIB_FOLDERS\n  low   # the bottom\n  # a comment line\n"
                                         "  mid   # the middle\n  high/inner  # a folder inside another\n  high  # the top\n)\n");
    const QStringList order = LibraryFolders(cmake, QStringLiteral("LIB_FOLDERS"));
    EXPECT_EQ(order, QStringList({ QStringLiteral("low"), QStringLiteral("mid"), QStringLiteral("high/inner"), QStringLiteral("high") }));

    struct Case {
        const char* file;    // folder/file
        const char* include; // what it includes
        bool runsUp;
    };
    const Case cases[] = {
        { "low/a.cpp", "mid/b.h", true },
        { "low/c.h", "../high/d.h", true },
        { "mid/e.cpp", "high/f.h", true },
        { "mid/m.cpp", "high/inner/n.h", true },
        { "high/inner/o.cpp", "high/p.h", true },
        { "high/inner/q.cpp", "../r.h", true }, // high, from inside it
        { "mid/g.cpp", "low/h.h", false },
        { "high/i.cpp", "mid/b.h", false },
        { "high/s.cpp", "high/inner/n.h", false },
        { "high/inner/t.cpp", "../../mid/b.h", false },
        { "high/j.cpp", "own.h", false },
        { "low/k.cpp", "sqltext.h", false },
        { "low/l.cpp", "shell/rights.h", false }, // no folder of the library
    };
    QStringList expected;
    for (const Case& c : cases) {
        const QString path = tree.path() + QLatin1Char('/') + QString::fromUtf8(c.file);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#pragma once\n#include <QString>\n  #include \"" + QByteArray(c.include) + "\"\n");
        if (c.runsUp)
            expected << QString::fromUtf8(c.file) + QStringLiteral(": ") + QString::fromUtf8(c.include);
    }
    QStringList found = IncludesRunningUp(tree.path(), order);
    found.sort();
    expected.sort();
    EXPECT_EQ(found, expected);

    // A folder with sources that the list leaves out is seen, at any depth.
    ASSERT_TRUE(QDir().mkpath(tree.path() + QStringLiteral("/high/unlisted")));
    QFile stray(tree.path() + QStringLiteral("/high/unlisted/u.cpp"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    ASSERT_TRUE(QDir().mkpath(tree.path() + QStringLiteral("/empty/pictures")));
    QStringList unlisted;
    for (const QString& folder : FoldersWithSources(tree.path()))
        if (!order.contains(folder))
            unlisted << folder;
    EXPECT_EQ(unlisted, QStringList({ QStringLiteral("high/unlisted") }));
}

} // namespace
