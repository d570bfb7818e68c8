// AsciiFileReader through convertAsciiFile over any comma-separated file, in every
// output mode: the file is either rewritten into its mode's form or left exactly as it
// was, and no record file stays behind.
#include "AsciiFileReader.h"

#include "FuzzSupport.h"

#include <exception>

namespace {

struct Mode {
    pelmora::OutputMode outputMode;
    const char* folder; // where a conversion leaves the file of this mode
    const char* name;
};

const Mode Modes[] = {
    {pelmora::OutputMode::Csv, "save", "CSV, Ascending Order"},
    {pelmora::OutputMode::MStockFormat, "save", "MStock Format"},
    {pelmora::OutputMode::MStockUpdate, "tmp", "MStock Update"},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz;
    static Sandbox sandbox({"tmp", "save"});
    static int runSerial = 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const pelmora::RegionalSettings& regional = regionalVariants()[size % regionalVariants().size()];

    for (const Mode& mode : Modes) {
        sandbox.reset();
        const fs::path file = sandbox.folder(mode.folder) / "BRK.A.asc";
        writeFile(file, input);
        pelmora::ConversionContext context;
        context.outputMode = mode.outputMode;
        context.saveToDir = sandbox.folder("save").string();
        context.tempDir = sandbox.folder("tmp").string() + "/";
        context.regional = regional;
        context.runSerial = &runSerial;

        const std::string what = std::string(mode.name) + ", " + regional.shortDatePattern;
        bool done = false;
        try {
            done = pelmora::convertAsciiFile(file.string(), context);
        } catch (const std::exception& error) {
            fail(what + ": the rewrite threw: " + error.what());
        }

        require(fs::exists(file), what + ": the file is gone");
        const std::string text = readFile(file);
        if (!done) {
            require(text == input, what + ": false, but the file was changed");
        } else if (mode.outputMode == pelmora::OutputMode::MStockFormat) {
            requireMetaStockFile(text, "BRK.A", what);
        } else if (mode.outputMode != pelmora::OutputMode::Csv || text != input) {
            // Rewritten (a single record may come out as it went in); in the CSV mode a
            // file already oldest first stays as it is.
            requireQuoteFile(text, regional, what);
        }
        // No record file (~TEM) and no half-written file left anywhere.
        require(namesIn(sandbox.folder(mode.folder)) == std::vector<std::string>{"BRK.A.asc"},
                what + ": files left beside the file");
        const char* other = std::string_view(mode.folder) == "tmp" ? "save" : "tmp";
        require(namesIn(sandbox.folder(other)).empty(), what + std::string(": files left in ") + other);
        sandbox.requireNothingElse();
    }
    return 0;
}
