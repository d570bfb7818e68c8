// Windows keeps no IANA time zone database of its own: the zones are read from the
// compiled zone files (TZif, RFC 8536) of the folder "zoneinfo" beside the program, or of
// the folder TZDIR names.
#include "ExchangeDay.h"

#include "Platform.h"
#include "TextFiles.h"

#include <cstdlib>
#include <map>
#include <vector>

#include <windows.h>

namespace pelmora {

namespace {

// One half of a POSIX TZ rule "Mm.w.d/time": the day and local time of a change.
struct ChangeRule {
    int month = 0; // 0: no such rule
    int week = 0;  // 1 to 5, 5 the last
    int weekday = 0;
    std::int64_t seconds = 7200;
};

// The rule after a zone's last listed change (the TZ string at the end of the file).
struct FooterRule {
    bool valid = false;
    std::int64_t standardOffset = 0; // seconds east of UTC
    bool hasDaylight = false;
    std::int64_t daylightOffset = 0;
    ChangeRule start;
    ChangeRule end;
};

struct Zone {
    std::vector<std::int64_t> changes; // instants, ascending
    std::vector<std::uint8_t> typeOfChange;
    std::vector<std::int64_t> offsets; // by type, seconds east of UTC
    FooterRule footer;
};

std::int64_t bigEndian(const unsigned char* bytes, int size)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | bytes[i];
    if (size == 4)
        return std::int32_t(std::uint32_t(value));
    return std::int64_t(value);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// A POSIX TZ offset "[+-]hh[:mm[:ss]]", as seconds; west of UTC is positive there.
bool readClock(std::string_view& text, std::int64_t& seconds)
{
    int sign = 1;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        sign = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
    }
    std::int64_t parts[3] = {0, 0, 0};
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            if (text.empty() || text.front() != ':')
                break;
            text.remove_prefix(1);
        }
        if (text.empty() || text.front() < '0' || text.front() > '9')
            return false;
        while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
            parts[part] = parts[part] * 10 + (text.front() - '0');
            text.remove_prefix(1);
        }
    }
    seconds = sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
    return true;
}

bool skipName(std::string_view& text)
{
    if (!text.empty() && text.front() == '<') {
        const std::size_t close = text.find('>');
        if (close == std::string_view::npos)
            return false;
        text.remove_prefix(close + 1);
        return true;
    }
    std::size_t length = 0;
    while (length < text.size() &&
           ((text[length] >= 'A' && text[length] <= 'Z') || (text[length] >= 'a' && text[length] <= 'z')))
        ++length;
    text.remove_prefix(length);
    return length >= 3;
}

bool readChangeRule(std::string_view& text, ChangeRule& rule)
{
    if (text.empty() || text.front() != ',')
        return false;
    text.remove_prefix(1);
    if (text.empty() || text.front() != 'M')
        return false; // the Julian-day forms are not used by any zone of the database
    text.remove_prefix(1);
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (text.empty() || text.front() != '.')
                return false;
            text.remove_prefix(1);
        }
        if (text.empty() || text.front() < '0' || text.front() > '9')
            return false;
        while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
            numbers[i] = numbers[i] * 10 + (text.front() - '0');
            text.remove_prefix(1);
        }
    }
    rule.month = numbers[0];
    rule.week = numbers[1];
    rule.weekday = numbers[2];
    if (!text.empty() && text.front() == '/') {
        text.remove_prefix(1);
        if (!readClock(text, rule.seconds))
            return false;
    }
    return rule.month >= 1 && rule.month <= 12 && rule.week >= 1 && rule.week <= 5 && rule.weekday <= 6;
}

FooterRule readFooter(std::string_view text)
{
    FooterRule rule;
    std::int64_t west = 0;
    if (!skipName(text) || !readClock(text, west))
        return rule;
    rule.standardOffset = -west;
    if (text.empty()) {
        rule.valid = true;
        return rule;
    }
    if (!skipName(text))
        return rule;
    rule.hasDaylight = true;
    rule.daylightOffset = rule.standardOffset + 3600;
    if (!text.empty() && text.front() != ',') {
        if (!readClock(text, west))
            return rule;
        rule.daylightOffset = -west;
    }
    rule.valid = readChangeRule(text, rule.start) && readChangeRule(text, rule.end) && text.empty();
    return rule;
}

// The instant of a rule's change in a year, in local time counted as if it were UTC.
std::int64_t changeInYear(const ChangeRule& rule, int year)
{
    const auto first = dayNumber({year, rule.month, 1});
    // Day number 0 (30 December 1899) was a Saturday.
    const int firstWeekday = int((first % 7 + 7 + 6) % 7);
    std::int64_t day = first + (rule.weekday - firstWeekday + 7) % 7 + 7 * (rule.week - 1);
    while (dateOfDayNumber(day).month != rule.month)
        day -= 7; // week 5: the last such weekday of the month
    return (day - 25569) * 86400 + rule.seconds;
}

std::int64_t footerOffset(const FooterRule& rule, std::int64_t instant)
{
    if (!rule.hasDaylight)
        return rule.standardOffset;
    const int year = dateOfDayNumber(25569 + floorDiv(instant, 86400)).year;
    const std::int64_t start = changeInYear(rule.start, year) - rule.standardOffset;
    const std::int64_t end = changeInYear(rule.end, year) - rule.daylightOffset;
    const bool daylight = start < end ? instant >= start && instant < end : !(instant >= end && instant < start);
    return daylight ? rule.daylightOffset : rule.standardOffset;
}

std::optional<Zone> readZone(const std::string& path)
{
    FilePtr file(platform::openForReading(path));
    if (!file)
        return std::nullopt;
    std::string data;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;)
        data.append(chunk, n);

    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    auto counts = [&](std::size_t at, std::int64_t out[6]) {
        if (at + 44 > data.size() || data.compare(at, 4, "TZif") != 0)
            return false;
        for (int i = 0; i < 6; ++i)
            out[i] = bigEndian(bytes + at + 20 + 4 * i, 4);
        return true;
    };
    std::int64_t c[6];
    if (!counts(0, c))
        return std::nullopt;
    // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
    const auto blockSize = [&](const std::int64_t n[6], int timeSize) {
        return std::size_t(n[3] * timeSize + n[3] + n[4] * 6 + n[5] + n[2] * (timeSize + 4) + n[1] + n[0]);
    };
    std::size_t at = 44;
    int timeSize = 4;
    if (data[4] >= '2') {
        at += blockSize(c, 4);
        if (!counts(at, c))
            return std::nullopt;
        at += 44;
        timeSize = 8;
    }
    if (at + blockSize(c, timeSize) > data.size() || c[4] < 1)
        return std::nullopt;
    Zone zone;
    for (std::int64_t i = 0; i < c[3]; ++i)
        zone.changes.push_back(bigEndian(bytes + at + i * timeSize, timeSize));
    at += std::size_t(c[3] * timeSize);
    for (std::int64_t i = 0; i < c[3]; ++i) {
        zone.typeOfChange.push_back(bytes[at + std::size_t(i)]);
        if (zone.typeOfChange.back() >= c[4])
            return std::nullopt;
    }
    at += std::size_t(c[3]);
    for (std::int64_t i = 0; i < c[4]; ++i)
        zone.offsets.push_back(bigEndian(bytes + at + std::size_t(i) * 6, 4));
    at += blockSize(c, timeSize) - std::size_t(c[3] * timeSize + c[3]);
    if (timeSize == 8 && at < data.size() && data[at] == '\n') {
        const std::size_t end = data.find('\n', at + 1);
        if (end != std::string::npos)
            zone.footer = readFooter(std::string_view(data).substr(at + 1, end - at - 1));
    }
    return zone;
}

std::int64_t offsetAt(const Zone& zone, std::int64_t instant)
{
    if (zone.changes.empty() || instant < zone.changes.front())
        return zone.changes.empty() && zone.footer.valid ? footerOffset(zone.footer, instant) : zone.offsets.front();
    if (instant >= zone.changes.back() && zone.footer.valid)
        return footerOffset(zone.footer, instant);
    std::size_t low = 0, high = zone.changes.size();
    while (high - low > 1) {
        const std::size_t middle = (low + high) / 2;
        (zone.changes[middle] <= instant ? low : high) = middle;
    }
    return zone.offsets[zone.typeOfChange[low]];
}

// An IANA name such as "America/New_York": letters, digits, "_", "-", "+" in pieces
// joined by "/"; nothing that could lead out of the zone folder.
bool isZoneName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.back() == '/' || name.find("..") != std::string::npos ||
        name.find("//") != std::string::npos)
        return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '+' || c == '/'))
            return false;
    return true;
}

std::string zoneFolder()
{
    if (const char* folder = std::getenv("TZDIR"); folder && *folder)
        return folder;
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return "zoneinfo";
    return joinPath(folderOf(std::string_view(program, length)), "zoneinfo");
}

} // namespace

std::optional<CivilDate> localDayAt(std::int64_t unixSeconds, const std::string& zoneName)
{
    constexpr std::int64_t From1900 = -2208988800; // 1900-01-01T00:00:00Z
    constexpr std::int64_t Upto2200 = 7258118400;  // 2200-01-01T00:00:00Z
    if (unixSeconds < From1900 || unixSeconds >= Upto2200 || !isZoneName(zoneName))
        return std::nullopt;
    // A conversion asks for the same zone for every day: each file is read once.
    static std::map<std::string, std::optional<Zone>> zones;
    auto found = zones.find(zoneName);
    if (found == zones.end()) {
        std::string path = joinPath(zoneFolder(), zoneName);
        for (char& c : path)
            if (c == '/')
                c = '\\';
        found = zones.emplace(zoneName, readZone(path)).first;
    }
    if (!found->second)
        return std::nullopt;
    const std::int64_t local = unixSeconds + offsetAt(*found->second, unixSeconds);
    return dateOfDayNumber(25569 + floorDiv(local, 86400)); // 25569: 1 January 1970
}

} // namespace pelmora
