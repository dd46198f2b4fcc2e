// The server library's folders are layered: the build lists them lowest
// first, and a file includes headers of its own folder and of the folders
// before it, never of one after it. These tests read the order from the
// server's build file and scan the sources, so the house does not decay.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

namespace {

const QString kProgramFolder = QStringLiteral("ui"); // the program above the library

// The folders of SERVERLIB_FOLDERS in the build file's text, in its order.
QStringList LibraryFolders(const QString& cmake)
{
    const qsizetype start = cmake.indexOf(QStringLiteral("set(SERVERLIB_FOLDERS"));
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

// Every include under server/ that names a header of a folder after the
// including file's own, as "folder/file: include"; the program's folder may
// use every folder of the library.
QStringList IncludesRunningUp(const QString& serverDir, const QStringList& order)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QStringList found;
    for (qsizetype rank = 0; rank < order.size(); ++rank) {
        const QDir dir(serverDir + QLatin1Char('/') + order[rank]);
        const QStringList files = dir.entryList({ QStringLiteral("*.h"), QStringLiteral("*.cpp") }, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            auto it = include.globalMatch(ReadText(dir.filePath(file)));
            while (it.hasNext()) {
                const QString named = it.next().captured(1);
                QStringList parts = named.split(QLatin1Char('/'));
                parts.removeAll(QStringLiteral(".."));
                parts.removeAll(QStringLiteral("."));
                if (parts.size() < 2)
                    continue; // a header of its own folder, or of common/
                const qsizetype target = order.indexOf(parts[parts.size() - 2]);
                if (target > rank)
                    found << order[rank] + QLatin1Char('/') + file + QStringLiteral(": ") + named;
            }
        }
    }
    return found;
}

QString BuildFile() { return ReadText(QStringLiteral(PQ_SOURCE_DIR "/server/CMakeLists.txt")); }

TEST(ServerFolders, EveryFolderOfTheServerIsListedOnce)
{
    const QStringList order = LibraryFolders(BuildFile());
    ASSERT_FALSE(order.isEmpty()) << "server/CMakeLists.txt lists no SERVERLIB_FOLDERS";
    QStringList once = order;
    EXPECT_EQ(once.removeDuplicates(), 0);
    const QDir server(QStringLiteral(PQ_SOURCE_DIR "/server"));
    for (const QString& folder : server.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const bool sources = !QDir(server.filePath(folder)).entryList({ QStringLiteral("*.h"), QStringLiteral("*.cpp") }, QDir::Files).isEmpty();
        if (sources && folder != kProgramFolder) {
            EXPECT_TRUE(order.contains(folder)) << "server/" << folder.toStdString() << " is not in SERVERLIB_FOLDERS";
        }
    }
    for (const QString& folder : order) {
        EXPECT_TRUE(server.exists(folder)) << "server/" << folder.toStdString() << " is listed but missing";
    }
}

TEST(ServerFolders, NoIncludeRunsBackUp)
{
    const QStringList order = LibraryFolders(BuildFile()) << kProgramFolder;
    EXPECT_EQ(IncludesRunningUp(QStringLiteral(PQ_SOURCE_DIR "/server"), order), QStringList());
}

// The check itself, on a small tree of its own.
TEST(ServerFolders, TheCheckFindsWhatRunsUpAndOnlyThat)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    const QString cmake = QStringLiteral("add_library(x)\nset(SERVERLIB_FOLDERS\n  low   # the bottom\n  # a comment line\n"
                                         "  mid   # the middle\n  high  # the top\n)\n");
    EXPECT_EQ(LibraryFolders(cmake), QStringList({ QStringLiteral("low"), QStringLiteral("mid"), QStringLiteral("high") }));

    struct Case {
        const char* file;    // folder/file
        const char* include; // what it includes
        bool runsUp;
    };
    const Case cases[] = {
        { "low/a.cpp", "mid/b.h", true },
        { "low/c.h", "../high/d.h", true },
        { "mid/e.cpp", "high/f.h", true },
        { "mid/g.cpp", "low/h.h", false },
        { "high/i.cpp", "mid/b.h", false },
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
    QStringList found = IncludesRunningUp(tree.path(), LibraryFolders(cmake));
    found.sort();
    expected.sort();
    EXPECT_EQ(found, expected);
}

} // namespace
