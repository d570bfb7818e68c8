// Where the program looks for its help file: beside itself, else in the installed data
// folder next to its bin folder.
#include "HelpFileLocation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct LayoutCase {
    const char* name;
    bool beside;    // bin/Pelmora2Help.chm
    bool installed; // share/pelmora/Pelmora2Help.chm
    // Relative to the temporary prefix, the folder that holds both bin and share.
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase; without it a failed case would print as raw bytes.
void PrintTo(const LayoutCase& layout, std::ostream* out)
{
    *out << layout.name;
}

void makeFile(const QString& path)
{
    // Opening a file for writing does not create its folders, so the parent comes first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test runs on, but is already marked as
    // failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class HelpFileLocation : public testing::TestWithParam<LayoutCase> {};

TEST_P(HelpFileLocation, FindsTheFileWhereTheLayoutPutsIt)
{
    const LayoutCase& layout = GetParam();
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    if (layout.beside)
        makeFile(bin + QStringLiteral("/Pelmora2Help.chm"));
    if (layout.installed)
        makeFile(prefix.filePath(QStringLiteral("share/pelmora/Pelmora2Help.chm")));

    EXPECT_EQ(helpFileFor(bin), prefix.filePath(QLatin1String(layout.expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, HelpFileLocation,
    testing::Values(LayoutCase{"BuildFolder", true, false, "bin/Pelmora2Help.chm"},
                    LayoutCase{"Installed", false, true, "share/pelmora/Pelmora2Help.chm"},
                    LayoutCase{"BothBesideWins", true, true, "bin/Pelmora2Help.chm"},
                    // Missing everywhere: the place beside the program, which the message then names.
                    LayoutCase{"Missing", false, false, "bin/Pelmora2Help.chm"}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(HelpFileLocationFolder, AFolderOfThatNameBesideTheProgramIsNotTheFile)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    // A folder takes the file's name here, so a lookup that asked only whether the path exists
    // would stop at it; the installed file has to be found instead.
    QDir().mkpath(bin + QStringLiteral("/Pelmora2Help.chm"));
    makeFile(prefix.filePath(QStringLiteral("share/pelmora/Pelmora2Help.chm")));
    EXPECT_EQ(helpFileFor(bin), prefix.filePath(QStringLiteral("share/pelmora/Pelmora2Help.chm")));
}

} // namespace
