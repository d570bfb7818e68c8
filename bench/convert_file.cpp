// Converts one download once, for measuring what a conversion costs as a whole process:
//   convert_file yahoo|chart csv|update|format DOWNLOAD FOLDER
//   convert_file make DAYS TABLE          (a Yahoo table, newest day first)
//   convert_file make-chart BARS ANSWER   (a chart answer, a bar a minute)
#include "ChartAnswerFile.h"
#include "YahooTable.h"

#include "YahooChartConversion.h"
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
    if (argc == 4 && std::strcmp(argv[1], "make-chart") == 0) {
        writeChartAnswer(argv[3], std::atol(argv[2]), 42);
        return 0;
    }
    const bool chart = argc == 5 && std::strcmp(argv[1], "chart") == 0;
    if (argc != 5 || (!chart && std::strcmp(argv[1], "yahoo") != 0)) {
        std::fprintf(stderr, "usage: convert_file yahoo|chart csv|update|format DOWNLOAD FOLDER\n"
                             "       convert_file make DAYS TABLE\n"
                             "       convert_file make-chart BARS ANSWER\n");
        return 2;
    }
    namespace fs = std::filesystem;
    pelmora::ConversionContext context;
    const std::string mode = argv[2];
    context.outputMode = mode == "update"   ? pelmora::OutputMode::MStockUpdate
                         : mode == "format" ? pelmora::OutputMode::MStockFormat
                                            : pelmora::OutputMode::Csv;
    context.tempDir = argv[4];
    const std::string input = (fs::path(argv[4]) / "IBM.csv").string();
    fs::copy_file(argv[3], input, fs::copy_options::overwrite_existing);
    context.saveToDir = (fs::path(argv[4]) / "out").string();
    fs::create_directories(context.saveToDir);
    const bool ok = chart ? pelmora::convertYahooChart(input, context) : pelmora::convertYahoo(input, context);
    std::printf("%s\n", ok ? "converted" : "failed");
    return ok ? 0 : 1;
}
