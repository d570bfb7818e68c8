// What the window and the command line share before a run: the start dates, the request,
// the checks that come before any download, the version.
#include "FileUtils.h"
#include "RunSetup.h"
#include "Sandbox.h"
#include "SourceTable.h"
#include "StartDate.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// Both ends of the range belong to it: 3650 and 7 days back are held, 3651 and 6 are not.
TEST(StartDate, TenYearsToAWeekBackAndAYearBackAtFirst)
{
    const QDate today(2026, 12, 15);
    const StartDateRange range = startDateRange(today);
    EXPECT_EQ(range.earliest, today.addDays(-3650));
    EXPECT_EQ(range.latest, today.addDays(-7));
    EXPECT_EQ(range.initial, today.addDays(-365));
    const std::pair<int, bool> daysBack[] = {{3651, false}, {3650, true}, {365, true}, {7, true}, {6, false}};
    for (const auto& [days, held] : daysBack)
        EXPECT_EQ(range.holds(today.addDays(-days)), held) << days;

    Sandbox sandbox;
    EXPECT_EQ(clockToday(), today); // the sandbox pins the program's clock
}

TEST(StartDate, OnlyASourceThatTurnsWeeklyWarnsAndOnlyFromFiveYearsBack)
{
    const QDate today(2026, 12, 15);
    // Sources are picked by their place in the table, so reordering it changes what is tested
    // here; the assertion below catches a source in second place that does not turn weekly.
    const pelmora::SourceRow& yahoo = *pelmora::sourceAt(0);
    const pelmora::SourceRow& msn = *pelmora::sourceAt(1);
    ASSERT_TRUE(msn.weeklyForLongRanges);
    // The limit is 1800 days, somewhat less than five calendar years, and the day exactly on it
    // still gives daily data.
    EXPECT_TRUE(startGivesWeeklyData(msn, today.addDays(-1801), today));
    EXPECT_FALSE(startGivesWeeklyData(msn, today.addDays(-1800), today));
    EXPECT_FALSE(startGivesWeeklyData(yahoo, today.addDays(-3650), today));
}

// The same choices go through every listed mode. addName is chosen throughout, yet reaches the
// request only for Csv.
TEST(RunSetup, TheRequestCarriesTheChoicesAndNamesOnlyCsvFiles)
{
    pelmora::RegionalSettings regional;
    regional.decimalSeparator = ',';
    RunChoices choices;
    choices.addName = true;
    choices.saveAdjClose = true;
    choices.ascending = true;
    choices.start = QDate(2025, 3, 4);
    choices.saveToDir = QStringLiteral("/save/Tëst");
    choices.updateFileName = QStringLiteral("Update.txt");
    const QString temp = QStringLiteral("/tmp/pelmora-1/");

    const std::pair<pelmora::OutputMode, bool> modes[] = {{pelmora::OutputMode::Csv, true},
                                                          {pelmora::OutputMode::MStockFormat, false},
                                                          {pelmora::OutputMode::MStockUpdate, false}};
    for (const auto& [mode, named] : modes) {
        choices.mode = mode;
        const pelmora::RunRequest request =
            runRequestFor(*pelmora::sourceAt(0), choices, QDate(2026, 12, 15), temp, regional);
        EXPECT_EQ(request.fetch.mode, mode);
        EXPECT_EQ(request.conversion.outputMode, mode);
        EXPECT_EQ(request.fetch.addName, named) << int(mode);
        EXPECT_EQ(request.fetch.today, (pelmora::CivilDate{2026, 12, 15}));
        EXPECT_EQ(request.fetch.pickerDate, (pelmora::CivilDate{2025, 3, 4}));
        EXPECT_EQ(request.fetch.tempDir, "/tmp/pelmora-1/");
        EXPECT_EQ(request.conversion.tempDir, request.fetch.tempDir);
        // The folder's name has a letter outside ASCII, so it must arrive in the file system's
        // encoding.
        EXPECT_EQ(request.conversion.saveToDir, QFile::encodeName(choices.saveToDir).toStdString());
        EXPECT_TRUE(request.conversion.saveAdjClose);
        EXPECT_TRUE(request.conversion.ascending);
        EXPECT_EQ(request.conversion.regional.decimalSeparator, ',');
        EXPECT_EQ(request.conversion.runSerial, nullptr); // the run counts its own
        EXPECT_EQ(request.updateFileName, "Update.txt");
    }
}

TEST(RunSetup, TheUpdateFileNameCarriesTodayInTheSourcesPattern)
{
    // Pins the date to 15 December 2026; without it the expected names would hold on one day only.
    Sandbox sandbox;
    pelmora::RegionalSettings regional;
    EXPECT_EQ(defaultUpdateFileName(*pelmora::sourceAt(0), regional),
              QStringLiteral("Update from YAHOO 15Dec2026.txt"));
    // Month names count from zero, so 11 is December. The regional name goes in as it is, with its
    // dot: "15dez.2026".
    regional.shortMonthNames[11] = "dez.";
    EXPECT_EQ(defaultUpdateFileName(*pelmora::sourceAt(3), regional),
              QStringLiteral("Update from OTC_Markets 15dez.2026.txt"));
}

// The order is shown by setting up two obstacles at once and looking at which one is reported. A
// PreparedRun owns its lock, so the lock lasts as long as first keeps it.
TEST(RunSetup, ARunIsPreparedInItsPrivateFolderUnderTheLockOrRefusedInThatOrder)
{
    Sandbox sandbox;
    const QString save = sandbox.root() + QStringLiteral("/save");
    PreparedRun first = prepareRun(save);
    ASSERT_EQ(first.refusal, PreparedRun::Refusal::None);
    EXPECT_EQ(first.tempDir, FileUtils::getTempDirectory());
    ASSERT_NE(first.lock, nullptr);

    // While the first holds the lock: a second run is refused, unless its save folder is
    // refused first; a temporary folder already found is used as it is.
    const QString inTemp = first.tempDir + QStringLiteral("charts");
    // The lock is still held here, so getting this refusal shows that the save folder is checked
    // before the lock.
    EXPECT_EQ(prepareRun(inTemp).refusal, PreparedRun::Refusal::SaveFolderInTemporaryFolder);
    const PreparedRun second = prepareRun(save, first.tempDir);
    EXPECT_EQ(second.refusal, PreparedRun::Refusal::AnotherRunGoing);
    EXPECT_EQ(second.tempDir, first.tempDir);
    // The holder is this very process: the lock keeps out a second run within one process too.
    EXPECT_EQ(second.lock->holder(), QCoreApplication::applicationPid());
    // Lets the lock go, after which the same call succeeds. The result of that call is a
    // temporary, so its own lock ends with the statement.
    first.lock.reset();
    EXPECT_EQ(prepareRun(save, first.tempDir).refusal, PreparedRun::Refusal::None);

    // Something else in the lock file's place.
    const QString lockFile = QDir(FileUtils::getRunLockFolder()).filePath(QStringLiteral("pelmora-run.lock"));
    // A lock file may or may not be left over, so the result is not looked at; the mkdir below
    // fails if the name is still taken.
    QFile::remove(lockFile);
    ASSERT_TRUE(QDir().mkdir(lockFile));
    const PreparedRun blocked = prepareRun(save);
    EXPECT_EQ(blocked.refusal, PreparedRun::Refusal::LockNotWritable);
    EXPECT_EQ(blocked.lock->failure(), QStringLiteral("Is a directory"));

    // A temporary folder whose path leaves no room for a folder of ours in it comes first.
    QString base = sandbox.root() + QStringLiteral("/t");
    // Adds folders with names of at most 200 characters, as a single name has a limit of its own,
    // until the path is exactly 4090 long. From 3950, for example, the last step adds a slash and
    // 139 letters. The path itself can still be created, but "/pelmora-" and a user number would
    // take it past Linux's limit of 4096.
    while (base.size() < 4090)
        base += u'/' + QString(qMin(200, int(4090 - base.size() - 1)), u'd');
    ASSERT_TRUE(QDir().mkpath(base));
    qputenv("TMPDIR", QFile::encodeName(base));
    // The folder in the lock file's place is still there, so this refusal also shows that the
    // temporary folder comes before the lock. No folder is passed in, which makes prepareRun look
    // for one.
    const PreparedRun homeless = prepareRun(save);
    EXPECT_EQ(homeless.refusal, PreparedRun::Refusal::NoTemporaryFolder);
    EXPECT_TRUE(homeless.tempDir.isEmpty());
    EXPECT_EQ(homeless.tempProblem, QStringLiteral("File name too long"));
}

// Both ends are allowed, so a serial has at most four digits. The draws are a sample, not a proof
// of the range.
TEST(RunSetup, RunSerialsLieBetweenZeroAnd9999)
{
    for (int i = 0; i < 200; ++i) {
        const int serial = newRunSerial();
        ASSERT_GE(serial, 0);
        ASSERT_LE(serial, 9999);
    }
}

TEST(Version, TheBuildsVersionAndTheNameWithItsMajorAndMinor)
{
    EXPECT_EQ(programVersion(), QStringLiteral(PELMORA_VERSION));
    const QStringList parts = programVersion().split(u'.');
    // Guards the two indexes below. A version such as "2.5.1" gives a name ending in "v2.5".
    ASSERT_GE(parts.size(), 2);
    EXPECT_EQ(programName(), QStringLiteral("Pelmora v%1.%2").arg(parts[0], parts[1]));
}
