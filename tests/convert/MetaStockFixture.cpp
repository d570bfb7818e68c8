/*
 * Builds price histories from a seed, turns them into the form the tests' reader gives back, and
 * takes a folder's files as bytes by name. A test writes a history, then compares what it reads
 * with expectedDays, or one snapshot with another. No state is kept, so the same arguments give
 * the same history.
 */
#include "MetaStockFixture.h"

#include <fstream>
#include <iterator>

using namespace pelmora;
using namespace pelmora::metastock;

CivilDate plusDays(const CivilDate& date, int days)
{
    return dateOfDayNumber(dayNumber(date) + days);
}

int fullDate(const CivilDate& date)
{
    return date.year * 10000 + date.month * 100 + date.day;
}

History makeHistory(const std::string& symbol, const std::string& name, CivilDate first, int days, int seed)
{
    History history{symbol, name, {}};
    for (int i = 0; i < days; ++i) {
        // Seed 1 and day 0 give 11 + 0.25 * 1 = 11.25, and a volume of 2000.
        const double base = 10 + seed + 0.25 * ((i * 7 + seed) % 40);
        history.days.push_back(
            {plusDays(first, i), base, base + 1.5, base - 0.75, base + 0.25, double(1000 * (seed + 1) + i)});
    }
    return history;
}

std::vector<msreader::Day> expectedDays(const std::vector<DailyPrice>& days)
{
    std::vector<msreader::Day> out;
    for (const DailyPrice& d : days)
        out.push_back({fullDate(d.date), d.open, d.high, d.low, d.close, d.volume, 0});
    return out;
}

std::map<std::string, std::string> snapshot(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == LockFileName)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}
