// writeMStockUpdate over ".asc" files of any content: the input is cut into up to four
// files at each byte 0x1E. The update file is either well formed or yesterday's stays;
// each ticker gives at most five lines, in list order; only the files of slots whose
// records went in are deleted, and only after the update file is in place; nothing
// outside the temporary folder is read or deleted.
#include "MStockUpdate.h"

#include "FuzzSupport.h"
#include "MetaStockText.h"
#include "TextFiles.h"

#include <exception>

namespace {

constexpr std::string_view Earlier = "yesterday's update\r\n";
const char* const Tickers[] = {"AA", "BB.L", "CC", "DD"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz;
    static Sandbox sandbox({"tmp", "save", "elsewhere"});
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const pelmora::RegionalSettings& regional = regionalVariants()[size % regionalVariants().size()];
    sandbox.reset();
    const fs::path temp = sandbox.folder("tmp");
    const fs::path save = sandbox.folder("save");
    const fs::path elsewhere = sandbox.folder("elsewhere");

    // Slots as a run leaves them: downloads with their ".asc" files, a ticker that was
    // not fetched, a download without an ".asc" file, and a path outside the temporary
    // folder whose files must stay.
    std::vector<std::string> slots;
    std::vector<std::string> tickers;
    for (const char* ticker : Tickers) {
        const std::size_t cut = input.find('\x1e');
        const std::string_view piece = input.substr(0, cut);
        const std::string download = (temp / (std::string(ticker) + ".csv")).string();
        writeFile(download, "download");
        writeFile(pelmora::changeExtension(download, ".asc"), piece);
        slots.push_back(download);
        tickers.emplace_back(std::string_view(ticker).substr(0, std::string_view(ticker).find('.')));
        if (cut == std::string_view::npos)
            break;
        input.remove_prefix(cut + 1);
    }
    slots.push_back("IBM");
    writeFile(temp / "NOASC.csv", "download");
    slots.push_back((temp / "NOASC.csv").string());
    writeFile(elsewhere / "OUT.csv", "download");
    writeFile(elsewhere / "OUT.asc", "20130621,1,2,0.5,1.5,100\r\n");
    slots.push_back((elsewhere / "OUT.csv").string());
    const std::vector<std::string> before = slots;
    const std::vector<std::string> elsewhereBefore = namesIn(elsewhere);

    pelmora::ConversionContext context;
    context.outputMode = pelmora::OutputMode::MStockUpdate;
    context.saveToDir = save.string();
    context.tempDir = temp.string() + "/";
    context.regional = regional;
    const fs::path updateFile = save / "Update.txt";
    writeFile(updateFile, Earlier);

    try {
        pelmora::writeMStockUpdate(slots, "Update.txt", context);
    } catch (const std::exception& error) {
        fail(std::string("the update writer threw: ") + error.what());
    }

    require(slots.empty(), "the work list was not emptied");
    require(namesIn(save) == std::vector<std::string>{"Update.txt"}, "unexpected files in the save-to folder");
    require(namesIn(elsewhere) == elsewhereBefore, "a file outside the temporary folder was touched");
    sandbox.requireNothingElse();

    // The header, then each ticker's lines in list order, at most five of each.
    const std::string text = readFile(updateFile);
    require(text.rfind(pelmora::MetaStockHeader, 0) == 0, "the update file has no header");
    std::size_t at = pelmora::MetaStockHeader.size();
    std::size_t tickerIndex = 0;
    int ofTicker = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        require(end != std::string::npos, "a line of the update file has no CR LF");
        const std::string_view line = std::string_view(text).substr(at, end - at);
        require(line.find_first_of("\r\n") == std::string_view::npos, "a line break inside a line");
        while (tickerIndex < tickers.size() && !isMetaStockLine(line, tickers[tickerIndex], false)) {
            ++tickerIndex;
            ofTicker = 0;
        }
        require(tickerIndex < tickers.size(), "a line out of order or malformed: " + std::string(line));
        require(++ofTicker <= 5, "more than five lines of one ticker");
        at = end + 2;
    }
    // The files of every used slot are gone; those of the others stay.
    require(fs::exists(temp / "NOASC.csv"), "the download of a slot without .asc file was deleted");
    for (std::size_t i = 0; i < tickers.size(); ++i) {
        require(!fs::exists(before[i]) && !fs::exists(pelmora::changeExtension(before[i], ".asc")),
                "a used slot's files were kept: " + before[i]);
    }
    require(namesIn(temp) == std::vector<std::string>{"NOASC.csv"}, "unexpected files in the temporary folder");
    return 0;
}
