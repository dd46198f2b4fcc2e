// The package check of scripts/check-packages.sh against this build's CMake
// cache: the tree's own package list passes, a list that lacks a package the
// build loaded fails and names it, and a package folder no Debian package
// owns fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

struct CheckRun {
    int exitCode = -1;
    QString output;
};

CheckRun RunCheck(const QString& cache, const QString& setup)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), { QStringLiteral(PQ_SOURCE_DIR "/scripts/check-packages.sh"), cache, setup });
    CheckRun run;
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        run.output = QStringLiteral("timed out");
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.output = QString::fromUtf8(p.readAll());
    return run;
}

QString ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool WriteAll(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

class PackageCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dpkg-query")).isEmpty())
            GTEST_SKIP() << "not a Debian machine";
        ASSERT_TRUE(m_dir.isValid());
        m_cache = QStringLiteral(PQ_BINARY_DIR "/CMakeCache.txt");
        m_setupText = ReadAll(QStringLiteral(PQ_SOURCE_DIR "/scripts/setup.sh"));
        ASSERT_TRUE(m_setupText.contains(QStringLiteral(" libqt6opengl6-dev ")));
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_cache;
    QString m_setupText;
};

TEST_F(PackageCheck, TheTreesListPassesAndAListWithoutAPackageTheBuildLoadedFails)
{
    const CheckRun good = RunCheck(m_cache, QStringLiteral(PQ_SOURCE_DIR "/scripts/setup.sh"));
    EXPECT_EQ(good.exitCode, 0) << good.output.toStdString();

    // The fault of a fresh machine: Qt Charts loads Qt OpenGL, whose
    // development package nothing in the list depends on.
    QString lacking = m_setupText;
    lacking.replace(QStringLiteral(" libqt6opengl6-dev "), QStringLiteral(" "));
    ASSERT_TRUE(WriteAll(Path(QStringLiteral("setup.sh")), lacking));
    const CheckRun bad = RunCheck(m_cache, Path(QStringLiteral("setup.sh")));
    EXPECT_EQ(bad.exitCode, 1) << bad.output.toStdString();
    EXPECT_TRUE(bad.output.contains(QStringLiteral("Qt6OpenGLConfig.cmake"))) << bad.output.toStdString();
    EXPECT_TRUE(bad.output.contains(QStringLiteral("libqt6opengl6-dev"))) << bad.output.toStdString();
}

TEST_F(PackageCheck, AFolderThatNoPackageOwnsFails)
{
    // A package configuration installed by hand (for example under
    // /usr/local) is not something setup.sh can bring.
    QDir(m_dir.path()).mkpath(QStringLiteral("cmake/Handmade"));
    ASSERT_TRUE(WriteAll(Path(QStringLiteral("cmake/Handmade/HandmadeConfig.cmake")), QStringLiteral("# made by hand\n")));
    QString cache = ReadAll(m_cache);
    ASSERT_FALSE(cache.isEmpty());
    cache += QStringLiteral("Handmade_DIR:PATH=%1\n").arg(Path(QStringLiteral("cmake/Handmade")));
    ASSERT_TRUE(WriteAll(Path(QStringLiteral("CMakeCache.txt")), cache));
    const CheckRun run = RunCheck(Path(QStringLiteral("CMakeCache.txt")), QStringLiteral(PQ_SOURCE_DIR "/scripts/setup.sh"));
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("HandmadeConfig.cmake"))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("no Debian package"))) << run.output.toStdString();
}

} // namespace
