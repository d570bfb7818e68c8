/*
 * Turns the user's choices into the request the core runs on, and clears the way for a run.
 * prepareRun() comes first: it finds the temporary folder and takes the lock, or says why the run
 * is refused. runRequestFor() then builds the request around that folder, and resultPathOf() works
 * out from the same request where a download's result lands. Paths cross to the core in the file
 * system's 8-bit encoding and are decoded again on the way back.
 */
#include "RunSetup.h"

#include "Clock.h"
#include "Conversion.h"
#include "FileUtils.h"
#include "SourceTable.h"
#include "TextLayout.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace {

pelmora::CivilDate civil(const QDate& date)
{
    return {date.year(), date.month(), date.day()};
}

} // namespace

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

pelmora::RunRequest runRequestFor(const pelmora::SourceRow& source, const RunChoices& choices, const QDate& today,
                                  const QString& tempDir, const pelmora::RegionalSettings& regional)
{
    pelmora::RunRequest request;
    request.fetch.mode = choices.mode;
    // The option rules take the name away from the MetaStock files; a MetaStock folder
    // keeps it as its securities' names.
    request.fetch.addName =
        (choices.mode == pelmora::OutputMode::Csv || choices.mode == pelmora::OutputMode::MStockFolder) &&
        choices.addName;
    request.fetch.today = civil(today);
    request.fetch.pickerDate = civil(choices.start);
    request.fetch.tempDir = localPath(tempDir);
    request.conversion.outputMode = choices.mode;
    request.conversion.saveToDir = localPath(choices.saveToDir);
    // The conversion has to look where the fetch put its downloads, so both share one folder.
    request.conversion.tempDir = request.fetch.tempDir;
    pelmora::setAdjustedPrices(source, choices.saveAdjClose, choices.adjustAll, request.conversion);
    request.conversion.ascending = choices.ascending;
    request.conversion.regional = regional;
    request.updateFileName = localPath(choices.updateFileName);
    request.newDays = choices.newDays;
    // Other modes keep the default layout, whatever the user chose for text files.
    if (choices.mode == pelmora::OutputMode::Csv)
        request.layout = choices.layout;
    return request;
}

// Only names the path and touches no file. It must choose as the conversion does, so a new output
// mode or layout rule needs its case here too.
QString resultPathOf(const pelmora::RunRequest& request, const std::string& downloadPath)
{
    const pelmora::ConversionContext& conversion = request.conversion;
    switch (conversion.outputMode) {
    case pelmora::OutputMode::MStockUpdate:
        return QDir(QFile::decodeName(conversion.saveToDir.c_str()))
            .filePath(QFile::decodeName(request.updateFileName.c_str()));
    case pelmora::OutputMode::MStockFolder:
        return QFile::decodeName(conversion.saveToDir.c_str());
    default:
        // Only CSV output in a layout other than the standard one gets its name from the layout;
        // the remaining cases use the core's usual output path.
        if (conversion.outputMode == pelmora::OutputMode::Csv && !request.layout.isStandard())
            return QFile::decodeName(
                pelmora::layoutFilePath(downloadPath, conversion.saveToDir, request.layout).c_str());
        return QFile::decodeName(pelmora::conversionOutputPath(downloadPath, conversion).c_str());
    }
}

QString defaultUpdateFileName(const pelmora::SourceRow& source, const pelmora::RegionalSettings& regional)
{
    const std::string date = pelmora::formatDayMonthYear(regional, pelmora::Clock::today());
    return QLatin1String(source.updateFilePattern).arg(QString::fromStdString(date));
}

int newRunSerial()
{
    // The upper bound is exclusive, so the highest number is 9999.
    return int(QRandomGenerator::global()->bounded(10000));
}

PreparedRun prepareRun(const QString& saveToDir, const QString& tempDir)
{
    PreparedRun run;
    // A folder handed in is used as it is; tempProblem is filled only when the search runs.
    run.tempDir = tempDir.isEmpty() ? FileUtils::getTempDirectory(&run.tempProblem) : tempDir;
    if (run.tempDir.isEmpty()) {
        run.refusal = PreparedRun::Refusal::NoTemporaryFolder;
        return run;
    }
    // Checked before the lock is taken, so a refusal here leaves lock null.
    if (FileUtils::isSameOrInside(saveToDir, run.tempDir)) {
        run.refusal = PreparedRun::Refusal::SaveFolderInTemporaryFolder;
        return run;
    }
    // The lock object stays in the result on refusal as well, since holder() and failure() are
    // asked of it. Destroying the PreparedRun, or resetting lock, ends the hold.
    run.lock = std::make_unique<RunLock>(FileUtils::getRunLockFolder());
    switch (run.lock->tryLock()) {
    case RunLock::Result::Locked:
        break;
    case RunLock::Result::Busy:
        run.refusal = PreparedRun::Refusal::AnotherRunGoing;
        break;
    case RunLock::Result::Failed:
        run.refusal = PreparedRun::Refusal::LockNotWritable;
        break;
    }
    return run;
}
