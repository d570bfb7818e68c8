#pragma once

#include "ConversionContext.h"
#include "FileSizeLimit.h"
#include "FolderFixture.h"

#include <cstdint>
#include <string>

// A folder of its own per test (FolderTest) and a context that points there (United
// States dates unless a test changes them).
class ConvertTest : public FolderTest {
protected:
    ConvertTest();

    int runSerial = 0x1A2E;
    pelmora::ConversionContext context;
};

pelmora::RegionalSettings germanSettings();

// Lets this process's memory grow by no more than bytes from now on: an allocation past
// that fails (std::bad_alloc). For a child process of a test (a death test): it cannot be
// undone. Where canLimitMemoryGrowth() is false it limits nothing: Windows has no such
// limit, and a sanitizer's own mappings already take more than any limit would allow.
void limitMemoryGrowth(std::uint64_t bytes);
bool canLimitMemoryGrowth();
