#include "ConvertFixture.h"

#include <fstream>

#ifndef _WIN32
#include <sys/resource.h>
#endif

ConvertTest::ConvertTest()
{
    context.saveToDir = save.string();
    context.tempDir = (temp / "").string(); // with the system's separator at its end
    context.runSerial = &runSerial;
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
