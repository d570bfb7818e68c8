/*
 * Runs one input as a downloaded file through a conversion, once for each applicable entry of
 * Modes, and checks the files left behind. Each round empties the sandbox, writes the download
 * and, outside the update mode, an earlier result, then converts and compares both folders with
 * what the returned bool promises. A broken promise is reported through require() or fail() with
 * the mode and date pattern in the message.
 */
#include "ConversionFuzz.h"

#include "FuzzSupport.h"

#include <exception>
#include <string_view>

namespace fuzz {

namespace {

struct Mode {
    pelmora::OutputMode outputMode;
    bool ascending;
    bool adjClose;
    const char* name;
};

// Each row is one round. The names serve only the failure messages, where they tell which boxes
// were set.
const Mode Modes[] = {
    {pelmora::OutputMode::Csv, false, false, "CSV"},
    {pelmora::OutputMode::Csv, true, false, "CSV, Ascending Order"},
    {pelmora::OutputMode::Csv, false, true, "CSV, Save Adj Close"},
    {pelmora::OutputMode::Csv, true, true, "CSV, Ascending Order, Save Adj Close"},
    {pelmora::OutputMode::MStockFormat, false, false, "MStock Format"},
    {pelmora::OutputMode::MStockUpdate, false, false, "MStock Update"},
    // "Save Adj Close" still applies while the MetaStock boxes hide it.
    {pelmora::OutputMode::MStockFormat, false, true, "MStock Format, Save Adj Close"},
    {pelmora::OutputMode::MStockUpdate, false, true, "MStock Update, Save Adj Close"},
};

// Yesterday's result, which no failure may touch.
constexpr std::string_view Earlier = "Date,Open,High,Low,Close,Volume\r\n1/2/2003,1,2,0.5,1.5,100\r\n";

} // namespace

void fuzzConversion(const std::uint8_t* data, std::size_t size, Conversion convert, bool offersAdjClose)
{
    // Both statics live as long as the process: the folders are reused from input to input, and
    // the serial that the context points to carries on instead of restarting.
    static Sandbox sandbox({"tmp", "save"});
    static int runSerial = 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The input's length picks the user's regional settings, so every form is tried.
    const pelmora::RegionalSettings& regional = regionalVariants()[size % regionalVariants().size()];

    for (const Mode& mode : Modes) {
        if (mode.adjClose && !offersAdjClose)
            continue;
        sandbox.reset();
        const fs::path temp = sandbox.folder("tmp");
        const fs::path save = sandbox.folder("save");
        const fs::path download = temp / "IBM.csv";
        writeFile(download, input);

        pelmora::ConversionContext context;
        context.outputMode = mode.outputMode;
        context.saveToDir = save.string();
        // This folder is passed with a trailing '/', the save-to folder without one.
        context.tempDir = temp.string() + "/";
        context.ascending = mode.ascending;
        context.saveAdjClose = mode.adjClose;
        context.regional = regional;
        context.runSerial = &runSerial;

        const bool updateMode = mode.outputMode == pelmora::OutputMode::MStockUpdate;
        // The update mode leaves its result beside the download as IBM.asc; the others write to
        // the save-to folder, as IBM.asc for MetaStock and IBM.csv for CSV.
        const fs::path result = updateMode                                             ? temp / "IBM.asc"
                                : mode.outputMode == pelmora::OutputMode::MStockFormat ? save / "IBM.asc"
                                                                                       : save / "IBM.csv";
        // The earlier result lets a failed conversion be told from one that damaged the target.
        // The update mode starts without one, so there a failure must leave no IBM.asc at all.
        if (!updateMode)
            writeFile(result, Earlier);

        const std::string what = std::string(mode.name) + ", " + regional.shortDatePattern;
        bool converted = false;
        try {
            converted = convert(download.string(), context);
        } catch (const std::exception& error) {
            // Nothing in the answer may make a conversion throw; only the file system can.
            fail(what + ": the conversion threw: " + error.what());
        }

        // Holds after success and failure alike, so it is checked before the outcome is looked at.
        require(readFile(download) == input, what + ": the download was changed");
        if (converted) {
            require(fs::exists(result), what + ": true without a result file");
            const std::string text = readFile(result);
            // Only MStockFormat is checked as a MetaStock file; the update mode's IBM.asc is
            // checked as a quote file, like the CSV results.
            if (mode.outputMode == pelmora::OutputMode::MStockFormat)
                requireMetaStockFile(text, "IBM", what);
            else
                requireQuoteFile(text, regional, what);
        } else if (updateMode) {
            require(!fs::exists(result), what + ": false, but an .asc file was left");
        } else {
            require(readFile(result) == Earlier, what + ": false, and yesterday's result was changed");
        }

        // Only the download, the result and nothing else: no record file (~TEM), no
        // half-written file beside the target.
        const std::vector<std::string> tempNames = namesIn(temp);
        // The lists are compared element by element, so the expected names stand in alphabetical
        // order, IBM.asc before IBM.csv.
        const std::vector<std::string> expectTemp = updateMode && converted
                                                        ? std::vector<std::string>{"IBM.asc", "IBM.csv"}
                                                        : std::vector<std::string>{"IBM.csv"};
        require(tempNames == expectTemp, what + ": unexpected files in the temporary folder");
        const std::vector<std::string> saveNames = namesIn(save);
        // Outside the update mode the result's name is expected even after a failure, because the
        // earlier result was put there beforehand.
        const std::vector<std::string> expectSave =
            updateMode ? std::vector<std::string>{} : std::vector<std::string>{result.filename().string()};
        require(saveNames == expectSave, what + ": unexpected files in the save-to folder");
        sandbox.requireNothingElse();
    }
}

} // namespace fuzz
