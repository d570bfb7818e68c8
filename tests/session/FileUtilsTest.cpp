/*
 * Checks which folders are chosen for documents, temporary files and the run lock, using real
 * files and permissions. Each test first makes a Sandbox, because the choice depends on the
 * environment and the paths it sets up. The tests then put links, files or open folders in the way
 * and compare the path that comes back, and often its mode, with the next one in line.
 */
#include "FileUtils.h"
#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {
// Uses lstat, so a symlink is reported as itself and not as its target. If the call fails, the
// test is marked failed and the mode is 0.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode;
}
} // namespace

TEST(FileUtils, DocumentsFolderFollowsHome)
{
    Sandbox sandbox;
    // With false the path is only named; the folder appears once it is asked for with true.
    EXPECT_EQ(FileUtils::getMyDocumentsPath(false), sandbox.documents());
    EXPECT_FALSE(QFileInfo::exists(sandbox.documents()));
    FileUtils::getMyDocumentsPath(true);
    EXPECT_TRUE(QFileInfo(sandbox.documents()).isDir());
}

TEST(FileUtils, TempFolderIsPrivateAndReused)
{
    Sandbox sandbox;
    const QString temp = FileUtils::getTempDirectory();
    const QString expected = sandbox.root() + QStringLiteral("/tmp/pelmora-") + QString::number(geteuid()) + u'/';
    EXPECT_EQ(temp, expected);
    const mode_t mode = modeOf(temp);
    EXPECT_TRUE(S_ISDIR(mode));
    EXPECT_EQ(mode & 0777, 0700u);
    EXPECT_EQ(FileUtils::getTempDirectory(), temp);
}

TEST(FileUtils, TempFolderTakenByASymlinkOrOpenFolderIsNotUsed)
{
    Sandbox sandbox;
    const QString name = sandbox.root() + QStringLiteral("/tmp/pelmora-") + QString::number(geteuid());
    const QString elsewhere = sandbox.root() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, name));

    const QString temp = FileUtils::getTempDirectory();
    EXPECT_EQ(temp, name + QStringLiteral("-1/"));
    EXPECT_EQ(modeOf(temp) & 0777, 0700u);
    // The closing slash must go: with it lstat would follow a link to its folder, and this check
    // could not fail.
    EXPECT_FALSE(S_ISLNK(modeOf(temp.chopped(1))));
    // Found again by the next run, not one more folder a run.
    EXPECT_EQ(FileUtils::getTempDirectory(), temp);
    // The two are the planted link and the "-1" folder.
    EXPECT_EQ(QDir(sandbox.root() + QStringLiteral("/tmp"))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                  .size(),
              2);

    // Removes the link only; a real folder then takes its name.
    QFile::remove(name);
    QDir().mkdir(name);
    QFile::setPermissions(name, QFile::Permissions(0x7777)); // world-writable
    QFile::setPermissions(temp, QFile::Permissions(0x7777)); // the first fallback too
    const QString second = FileUtils::getTempDirectory();
    EXPECT_EQ(second, name + QStringLiteral("-2/"));
    EXPECT_EQ(modeOf(second) & 0777, 0700u);
}

TEST(FileUtils, WithoutAnyTemporaryFolderTheReasonIsTold)
{
    Sandbox sandbox;
    const QString file = sandbox.root() + QStringLiteral("/tmp/pelmora-") + QString::number(geteuid());
    // Takes a hundred names: the bare one and "-1" to "-99". Opening for writing creates each
    // file.
    for (int n = 0; n <= 99; ++n) // every name taken by files
        QFile(n == 0 ? file : file + u'-' + QString::number(n)).open(QIODevice::WriteOnly);
    QString reason;
    EXPECT_EQ(FileUtils::getTempDirectory(&reason), QString());
    EXPECT_EQ(reason, file + QStringLiteral(" and the next 99 names are taken by others"));
}

TEST(FileUtils, TheRunLockLiesWhereNoOtherUserCanTakeIt)
{
    Sandbox sandbox;
    const QString runtime = sandbox.runtimeDir();
    EXPECT_EQ(FileUtils::getRunLockFolder(), runtime + u'/');

    // A runtime folder others may write to, or none: the settings file's folder.
    const QString settings = sandbox.root() + QStringLiteral("/config/Vantrel/");
    QFile::setPermissions(runtime, QFile::Permissions(0x7777));
    EXPECT_EQ(FileUtils::getRunLockFolder(), settings);
    EXPECT_TRUE(QFileInfo(settings).isDir());
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(FileUtils::getRunLockFolder(), settings);
}

TEST(FileUtils, MissingTmpdirFallsBackToTheSystemFolder)
{
    Sandbox sandbox;
    qputenv("TMPDIR", "/no/such/folder");
    const QString temp = FileUtils::getTempDirectory();
    // Only the beginning is compared, since names in the real system folder may already be taken
    // and a number added.
    EXPECT_TRUE(temp.startsWith(QStringLiteral("/tmp/pelmora-"))) << temp.toStdString();
}
