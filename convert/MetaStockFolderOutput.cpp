/*
 * Turns the converted tables of a run into histories and hands them to the folder writer in a
 * single call. Each entry either becomes a history, with a pointer back to it kept at the same
 * position in a second list, or gets its failure text and drops out. The outcomes are then matched
 * to the entries by that position. An exception from the writer becomes the failure of each entry
 * handed over and the text returned.
 */
#include "MetaStockFolderOutput.h"

#include "Conversion.h"
#include "ConvertedTable.h"
#include "MetaStockFolder.h"
#include "NumberText.h"
#include "TextFiles.h"

namespace pelmora {

namespace {

std::optional<metastock::DailyPrice> priceOf(const ConvertedDay& day)
{
    const auto open = parseFloat(day.open, '.');
    const auto high = parseFloat(day.high, '.');
    const auto low = parseFloat(day.low, '.');
    const auto close = parseFloat(day.close, '.');
    const auto volume = parseFloat(day.volume, '.');
    if (!open || !high || !low || !close || !volume)
        return std::nullopt;
    return metastock::DailyPrice{day.date, *open, *high, *low, *close, *volume};
}

} // namespace

std::string metaStockFolderProblem(const std::string& saveToDir)
{
    try {
        metastock::checkFolderIndex(saveToDir);
    } catch (const metastock::FolderError& error) {
        return error.what();
    }
    return {};
}

std::string writeMetaStockFolder(std::vector<FolderEntry>& entries, const ConversionContext& context)
{
    std::vector<metastock::History> histories;
    std::vector<FolderEntry*> written; // the entry of each history
    for (FolderEntry& entry : entries) {
        const std::string table = conversionOutputPath(entry.downloadPath, context);
        std::string problem;
        const auto days = readConvertedTable(table, context.regional, problem);
        // Removed before the result is looked at, so that a table that could not be read does not
        // stay behind either.
        removeFile(table);
        if (!days) {
            entry.failure = problem;
            continue;
        }
        const TickerAndName names = tickerAndNameOf(entry.downloadPath);
        metastock::History history{names.ticker, names.name, {}};
        history.days.reserve(days->size());
        for (const ConvertedDay& day : *days) {
            const auto price = priceOf(day);
            if (!price) {
                problem = "the day " + std::to_string(day.date.year) + "-" + std::to_string(day.date.month) + "-" +
                          std::to_string(day.date.day) + " holds a value that is not a number";
                // Leaves only the loop over the days; the text in problem then makes the whole
                // ticker fail, so no history with a missing day is written.
                break;
            }
            history.days.push_back(*price);
        }
        if (!problem.empty()) {
            entry.failure = problem;
            continue;
        }
        histories.push_back(std::move(history));
        // Pushed together with its history and only then, so both lists keep the same length and
        // order. The pointer stays good because entries is not resized here.
        written.push_back(&entry);
    }
    if (histories.empty())
        return {};
    try {
        const std::vector<metastock::Outcome> outcomes = metastock::writeFolder(context.saveToDir, histories);
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            FolderEntry& entry = *written[i];
            entry.saved = outcomes[i].result != metastock::Outcome::Result::Failed;
            entry.fileName = outcomes[i].fileName;
            if (!entry.saved)
                entry.failure = outcomes[i].symbol + ": " + outcomes[i].problem;
        }
    } catch (const std::exception& error) {
        for (FolderEntry* entry : written)
            entry->failure = error.what();
        return error.what();
    }
    return {};
}

} // namespace pelmora
