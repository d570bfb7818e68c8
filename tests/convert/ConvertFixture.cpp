#include "ConvertFixture.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace fs = std::filesystem;

ConvertTest::ConvertTest()
{
    std::random_device random;
    root = fs::temp_directory_path() / ("pelmora-convert-test-" + std::to_string(random()));
    temp = root / "tmp";
    save = root / "save";
    fs::create_directories(temp);
    fs::create_directories(save);
    context.saveToDir = save.string();
    context.tempDir = (temp / "").string(); // with the system's separator at its end
    context.runSerial = &runSerial;
}

ConvertTest::~ConvertTest()
{
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

std::vector<std::string> ConvertTest::filesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

std::string fixture(const std::string& name)
{
    return std::string(PELMORA_TEST_DATA) + "/" + name;
}

std::string crlf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

pelmora::RegionalSettings germanSettings()
{
    pelmora::RegionalSettings german;
    german.shortDatePattern = "dd.MM.yyyy";
    german.dateSeparator = '.';
    german.decimalSeparator = ',';
    return german;
}

#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__)

void limitMemoryGrowth(std::uint64_t) {}

bool canLimitMemoryGrowth()
{
    return false;
}

#else

void limitMemoryGrowth(std::uint64_t bytes)
{
    // The data the process holds now (heap and private mappings), as the limit counts it.
    std::ifstream status("/proc/self/status");
    std::string line;
    std::uint64_t kilobytes = 0;
    while (std::getline(status, line))
        if (line.rfind("VmData:", 0) == 0)
            kilobytes = std::stoull(line.substr(7));
    const rlimit limit{kilobytes * 1024 + bytes, kilobytes * 1024 + bytes};
    setrlimit(RLIMIT_DATA, &limit);
}

bool canLimitMemoryGrowth()
{
    return true;
}

#endif

