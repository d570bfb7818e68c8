#pragma once

#include "MetaStockFolder.h"
#include "MetaStockReader.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Helpers of the MetaStock folder tests.

// n days from the date given, weekends and all, with prices in quarters and whole
// volumes, all exact in the format; seed makes each history its own.
pelmora::metastock::History makeHistory(const std::string& symbol, const std::string& name, pelmora::CivilDate first,
                                        int days, int seed);

// The days as the tests' reader gives them back (open interest 0).
std::vector<msreader::Day> expectedDays(const std::vector<pelmora::metastock::DailyPrice>& days);

// Every file of a folder and its bytes, by name; the lock file left out.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder);

int fullDate(const pelmora::CivilDate& date);
pelmora::CivilDate plusDays(const pelmora::CivilDate& date, int days);
