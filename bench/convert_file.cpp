// Converts one Yahoo table once, for measuring what a conversion costs as a whole
// process: convert_file <csv|update|format> <table> <work folder>
#include "YahooTable.h"

#include "YahooConversion.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "make") == 0) {
        writeYahooTable(argv[3], std::atoi(argv[2]), 42);
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: convert_file csv|update|format TABLE FOLDER\n"
                             "       convert_file make DAYS TABLE\n");
        return 2;
    }
    namespace fs = std::filesystem;
    pelmora::ConversionContext context;
    const std::string mode = argv[1];
    context.outputMode = mode == "update" ? pelmora::omMStockUpdate
                         : mode == "format" ? pelmora::omMStockFormat
                                            : pelmora::omCsv;
    context.saveToDir = argv[3];
    context.tempDir = argv[3];
    const std::string input = (fs::path(argv[3]) / "IBM.csv").string();
    fs::copy_file(argv[2], input, fs::copy_options::overwrite_existing);
    context.saveToDir = (fs::path(argv[3]) / "out").string();
    fs::create_directories(context.saveToDir);
    const bool ok = pelmora::ConvertYahoo(input, context);
    std::printf("%s\n", ok ? "converted" : "failed");
    return ok ? 0 : 1;
}
