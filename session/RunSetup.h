#pragma once

#include "RunDriver.h"
#include "RunLock.h"
#include "TextLayout.h"

#include <QDate>
#include <QString>

#include <memory>
#include <string>

// What the user chose for a run, in the window or on the command line.
struct RunChoices {
    pelmora::OutputMode mode = pelmora::OutputMode::Csv;
    bool addName = false; // "Add Symbol Name"; CSV files only
    bool saveAdjClose = false;
    bool adjustAll = false; // "Adjust All Prices", where the source gives an adjusted close
    bool newDays = false;   // "Add New Days"
    bool ascending = false;
    QDate start;
    QString saveToDir;
    QString updateFileName;     // the daily-update file, in the save folder
    pelmora::TextLayout layout; // of the per-ticker text files (CSV form only)
};

// The request a run of those choices hands to the core, downloading into tempDir.
pelmora::RunRequest runRequestFor(const pelmora::SourceRow& source, const RunChoices& choices, const QDate& today,
                                  const QString& tempDir, const pelmora::RegionalSettings& regional);

// The daily-update file's name a source suggests: its pattern with today's date.
QString defaultUpdateFileName(const pelmora::SourceRow& source, const pelmora::RegionalSettings& regional);

// The file a run's conversion of a download writes, as the results show it: the daily-
// update file, the MetaStock folder, or the ticker's own file in its layout.
QString resultPathOf(const pelmora::RunRequest& request, const std::string& downloadPath);

// A path as the core's file functions take it.
std::string localPath(const QString& path);

// Where the numbering of a session's record files starts: from 0 to 9999, at random.
int newRunSerial();

// What every run needs before it downloads anything, whoever starts it, checked in this
// order: the private temporary folder, a save folder outside it (downloads there are
// deleted, results saved there would be lost), and the run lock (the window and the
// command line use the same names in that folder: one run at a time).
struct PreparedRun {
    enum class Refusal { None, NoTemporaryFolder, SaveFolderInTemporaryFolder, AnotherRunGoing, LockNotWritable };

    Refusal refusal = Refusal::None;
    QString tempDir;     // ends with a separator
    QString tempProblem; // why there is no temporary folder
    // Held while the run lasts; when it is refused, it still tells who holds the lock or
    // why its file cannot be written.
    std::unique_ptr<RunLock> lock;
};
// tempDir: the temporary folder found before, or empty to look for it now.
PreparedRun prepareRun(const QString& saveToDir, const QString& tempDir = {});
