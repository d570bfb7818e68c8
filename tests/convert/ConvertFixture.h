#pragma once

#include "ConversionContext.h"
#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A folder of its own per test, with a temporary folder and a save-to folder in it,
// and a context that points there (United States dates unless a test changes them).
class ConvertTest : public ::testing::Test {
protected:
    ConvertTest();
    ~ConvertTest() override;

    std::string tempPath(const std::string& name) const { return (temp / name).string(); }
    std::string savePath(const std::string& name) const { return (save / name).string(); }
    // The files a folder holds, by name, sorted.
    static std::vector<std::string> filesIn(const std::filesystem::path& folder);

    std::filesystem::path root;
    std::filesystem::path temp;
    std::filesystem::path save;
    int runSerial = 0x1A2E;
    pelmora::ConversionContext context;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
std::string fixture(const std::string& name); // tests/data/<name>
// Lines joined, each followed by CR LF.
std::string crlf(const std::vector<std::string>& lines);
pelmora::RegionalSettings germanSettings();

// Lets this process's memory grow by no more than bytes from now on: an allocation past
// that fails (std::bad_alloc). For a child process of a test (a death test): it cannot be
// undone. Where canLimitMemoryGrowth() is false it limits nothing: Windows has no such
// limit, and a sanitizer's own mappings already take more than any limit would allow.
void limitMemoryGrowth(std::uint64_t bytes);
bool canLimitMemoryGrowth();
