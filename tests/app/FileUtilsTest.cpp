/*
 * Checks where FileUtils places the documents folder and the user's temporary folder, each test in
 * a Sandbox of its own. Most of it concerns the temporary folder: its name carries the user's id,
 * its mode must be 0700, and a name already taken by something unsuitable is passed over for
 * another.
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
mode_t modeOf(const QString& path)
{
    struct stat info {};
    // lstat describes a link itself and not its target, so a symlink can be told from a folder.
    EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode;
}
} // namespace

TEST(FileUtils, DocumentsFolderFollowsHome)
{
    Sandbox sandbox;
    EXPECT_EQ(FileUtils::getMyDocumentsPath(false), sandbox.documents());
    EXPECT_FALSE(QFileInfo::exists(sandbox.documents()));
    FileUtils::getMyDocumentsPath(true);
    EXPECT_TRUE(QFileInfo(sandbox.documents()).isDir());
}

TEST(FileUtils, TempFolderIsPrivateAndReused)
{
    Sandbox sandbox;
    const QString temp = FileUtils::getTempDirectory();
    const QString expected = sandbox.root() + QStringLiteral("/tmp/pelmora-") +
                             QString::number(geteuid()) + u'/';
    EXPECT_EQ(temp, expected);
    const mode_t mode = modeOf(temp);
    EXPECT_TRUE(S_ISDIR(mode));
    EXPECT_EQ(mode & 0777, 0700u);
    EXPECT_EQ(FileUtils::getTempDirectory(), temp);
}

TEST(FileUtils, TempFolderTakenByASymlinkOrOpenFolderIsNotUsed)
{
    Sandbox sandbox;
    const QString name =
        sandbox.root() + QStringLiteral("/tmp/pelmora-") + QString::number(geteuid());
    const QString elsewhere = sandbox.root() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, name));

    const QString temp = FileUtils::getTempDirectory();
    EXPECT_TRUE(temp.startsWith(name + u'-')) << temp.toStdString();
    EXPECT_EQ(modeOf(temp) & 0777, 0700u);
    // The closing slash is cut off, since with it the system would follow a link and report its
    // target.
    EXPECT_FALSE(S_ISLNK(modeOf(temp.chopped(1))));

    QFile::remove(name);
    // The same name again, now a real folder whose permissions are too wide.
    QDir().mkdir(name);
    QFile::setPermissions(name, QFile::Permissions(0x7777)); // world-writable
    const QString second = FileUtils::getTempDirectory();
    EXPECT_NE(second, name + u'/');
    EXPECT_EQ(modeOf(second) & 0777, 0700u);
}

TEST(FileUtils, MissingTmpdirFallsBackToTheSystemFolder)
{
    Sandbox sandbox;
    qputenv("TMPDIR", "/no/such/folder");
    const QString temp = FileUtils::getTempDirectory();
    EXPECT_TRUE(temp.startsWith(QStringLiteral("/tmp/pelmora-"))) << temp.toStdString();
}
