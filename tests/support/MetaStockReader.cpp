/*
 * Reads a folder of MetaStock files into a Folder and checks that the files agree with each other.
 * MASTER comes first and gives the securities; EMASTER, when present, is compared with it and
 * refines their names and field layouts. Only then are the day files read, since the layout
 * decides how their bytes are taken apart. XMASTER, when present, adds further securities with
 * their own day files. A contradiction found on the way ends the reading with a ReadError.
 */
#include "MetaStockReader.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace msreader {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw ReadError(what);
}

std::string capitals(std::string text)
{
    // toupper() is undefined for negative values, which a plain char above 0x7F can be, hence the
    // cast.
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Looks files up without regard to the case of their names on disk, so callers must ask in
// capitals. Subfolders are left out.
struct Files {
    std::map<std::string, fs::path> byName; // capitals -> path

    explicit Files(const std::string& folder)
    {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                byName[capitals(entry.path().filename().string())] = entry.path();
    }
    bool has(const std::string& name) const { return byName.count(name) != 0; }
    std::string read(const std::string& name) const
    {
        // at() throws std::out_of_range for an unknown name, so optional files are asked for with
        // has() first. Binary mode keeps Windows from changing CR LF pairs in the data.
        std::ifstream in(byName.at(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

unsigned u8(const std::string& b, std::size_t at)
{
    // at() throws beyond the end instead of reading stray memory, and u16, i32 and ieee inherit
    // that. The cast keeps bytes above 0x7F from turning negative.
    return static_cast<unsigned char>(b.at(at));
}
unsigned u16(const std::string& b, std::size_t at)
{
    // The low byte comes first: 2C 01 gives 44 + 256 * 1 = 300.
    return u8(b, at) + 256 * u8(b, at + 1);
}
std::int64_t i32(const std::string& b, std::size_t at)
{
    // Built from two unsigned halves, so the result runs from 0 to 4294967295 and is never
    // negative.
    return std::int64_t(u16(b, at)) + 65536 * std::int64_t(u16(b, at + 2));
}

float ieee(const std::string& b, std::size_t at)
{
    // Copying the bits reads them as a float without breaking the aliasing rules that a pointer
    // cast would.
    const std::uint32_t bits = std::uint32_t(i32(b, at));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

double mbf(const std::string& b, std::size_t at)
{
    // Copies without a range check, unlike u8, so the caller must make sure that four bytes exist
    // from at on.
    unsigned char bytes[4];
    std::memcpy(bytes, b.data() + at, 4);
    return mbfToDouble(bytes);
}

// Text up to the first zero, blanks at the end dropped.
std::string text(const std::string& b, std::size_t at, std::size_t length)
{
    std::string t = b.substr(at, length);
    // With no zero in the field, find() gives npos and the whole length is kept.
    t = t.substr(0, t.find('\0'));
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

// YYYMMDD (years since 1900) to 20240305.
int fullDate(double yyymmdd, const std::string& where)
{
    // The range is checked before the conversion to int, which is undefined for a double that does
    // not fit. NaN is unequal to itself and fails the first test.
    if (yyymmdd != std::floor(yyymmdd) || yyymmdd < 101 || yyymmdd > 2991231)
        fail(where + ": " + std::to_string(yyymmdd) + " is no date");
    const int n = int(yyymmdd);
    // 1240305 / 100 is 12403, whose last two digits give month 3; the remainder is day 5. Adding
    // 19000000 then makes 20240305.
    const int month = n / 100 % 100, day = n % 100;
    if (month < 1 || month > 12 || day < 1 || day > 31)
        fail(where + ": " + std::to_string(n) + " is no date");
    return n + 19000000;
}

// Cuts a file into records of equal size. The first is the header, which the count leaves out: 159
// bytes in records of 53 must come with a count of 2. It stays in the result at index 0, so
// callers start at 1.
std::vector<std::string> split(const std::string& name, const std::string& bytes, std::size_t size, unsigned count)
{
    if (bytes.size() < size || bytes.size() % size)
        fail(name + ": " + std::to_string(bytes.size()) + " bytes are not whole records of " + std::to_string(size));
    if (count != bytes.size() / size - 1)
        fail(name + ": the header counts " + std::to_string(count) + " records, the file holds " +
             std::to_string(bytes.size() / size - 1));
    std::vector<std::string> records;
    for (std::size_t at = 0; at < bytes.size(); at += size)
        records.push_back(bytes.substr(at, size));
    return records;
}

// Reads the days of one security. fieldBits tells which values each record holds; their order is
// fixed by the tests below, not by the bits' values. s.file and s.fields must be set before the
// call.
void readDays(const Files& files, Security& s, int fieldBits)
{
    if (!files.has(s.file))
        fail(s.file + " is named by the index but missing");
    const std::string bytes = files.read(s.file);
    const std::size_t size = 4 * std::size_t(s.fields);
    if (bytes.size() < size || bytes.size() % size)
        fail(s.file + ": not whole records");
    if (u16(bytes, 0) != 0)
        fail(s.file + ": the header's first field is not 0");
    // This number counts the header record as well, so a file of 10 days must say 11.
    const unsigned last = u16(bytes, 2);
    if (last != bytes.size() / size)
        fail(s.file + ": the header's last record " + std::to_string(last) + " is not the file's " +
             std::to_string(bytes.size() / size));
    for (std::size_t i = 4; i < size; ++i)
        if (bytes[i] != 0)
            fail(s.file + ": the header holds more than its count");
    for (std::size_t at = size; at < bytes.size(); at += size) {
        Day day;
        std::size_t field = at;
        // Takes the next four bytes and moves on. A value that is not kept, such as the time, must
        // still be taken, or every later field of the day would be read from the wrong place.
        const auto next = [&] {
            const double v = mbf(bytes, field);
            field += 4;
            return v;
        };
        // The date comes first in each record and depends on no bit.
        day.date = fullDate(next(), s.file);
        if (fieldBits & 0x80)
            next(); // time
        if (fieldBits & 0x20)
            day.open = next();
        if (fieldBits & 0x02)
            day.high = next();
        if (fieldBits & 0x04)
            day.low = next();
        if (fieldBits & 0x08)
            day.close = next();
        if (fieldBits & 0x10)
            day.volume = next();
        if (fieldBits & 0x40)
            day.openInterest = next();
        // Days must strictly ascend, so the same date twice is refused too.
        if (!s.days.empty() && s.days.back().date >= day.date)
            fail(s.file + ": days out of order at " + std::to_string(day.date));
        s.days.push_back(day);
    }
}

} // namespace

double mbfToDouble(const unsigned char bytes[4])
{
    // bytes[3]: exponent, biased by 128, 0 for zero; bytes[2] top bit: sign; the rest:
    // the mantissa below its leading 1, which is not stored; value 0.1mmm (binary) * 2^(e-128).
    if (bytes[3] == 0)
        return 0.0;
    // Example: 00 00 48 87 is 100. In 0x48, bits 1 and 4 are set and add 0.25 and 0.03125 to 0.5,
    // giving 0.78125; the exponent 0x87 is 135, and 0.78125 * 2^7 is 100.
    double fraction = 0.5; // the leading 1, not stored
    // The bytes are turned round so that bit counts down from the most significant one.
    const unsigned char m[3] = {bytes[2], bytes[1], bytes[0]};
    for (int bit = 1; bit < 24; ++bit) // bit 0 of m holds the sign instead
        if (m[bit / 8] & (0x80 >> (bit % 8)))
            fraction += std::ldexp(1.0, -(bit + 1));
    const double value = std::ldexp(fraction, int(bytes[3]) - 128);
    return (bytes[2] & 0x80) ? -value : value;
}

// The match is exact, case included, and the first of several wins. The pointer goes into
// securities, so it holds only until that vector changes.
const Security* Folder::find(const std::string& symbol) const
{
    for (const Security& s : securities)
        if (s.symbol == symbol)
            return &s;
    return nullptr;
}

Folder readFolder(const std::string& path)
{
    const Files files(path);
    Folder folder;
    if (!files.has("MASTER"))
        fail("no MASTER");
    const std::string master = files.read("MASTER");
    // For a file too short to hold a count, 0 is passed, and split() then reports the wrong size.
    const auto masterRecords = split("MASTER", master, 53, master.size() >= 2 ? u16(master, 0) : 0);
    folder.records["MASTER"] = masterRecords;
    // Shared with the XMASTER part below, so no file number can be used twice in the folder.
    std::set<int> numbers;
    unsigned highest = 0;
    for (std::size_t r = 1; r < masterRecords.size(); ++r) {
        const std::string& rec = masterRecords[r];
        Security s;
        const int number = int(u8(rec, 0));
        if (number < 1 || !numbers.insert(number).second)
            fail("MASTER record " + std::to_string(r) + ": file number " + std::to_string(number));
        highest = std::max(highest, unsigned(number));
        s.file = "F" + std::to_string(number) + ".DAT";
        if (u16(rec, 1) != 101)
            fail("MASTER record " + std::to_string(r) + ": file type is not 101");
        s.fields = int(u8(rec, 4));
        // Each field takes 4 bytes, so 7 fields need a record length of 28. The limits of 4 and 8
        // also keep the shift further down from going negative.
        if (u8(rec, 3) != 4 * unsigned(s.fields) || s.fields < 4 || s.fields > 8)
            fail("MASTER record " + std::to_string(r) + ": record length and fields disagree");
        s.name = text(rec, 7, 16);
        s.firstDate = fullDate(mbf(rec, 25), "MASTER first date");
        s.lastDate = fullDate(mbf(rec, 29), "MASTER last date");
        s.period = rec[33];
        s.symbol = text(rec, 36, 14);
        if (rec[52] != 0)
            fail("MASTER record " + std::to_string(r) + ": last byte is not 0");
        folder.securities.push_back(s);
    }
    // The header may name a higher number than the records use, but not a lower one.
    if (u16(master, 2) < highest)
        fail("MASTER: header's highest file number " + std::to_string(u16(master, 2)) + " is below " +
             std::to_string(highest));
    std::vector<int> bits(folder.securities.size());
    // MASTER gives only the number of fields, so the layout is derived by filling bits from the
    // lowest up: 5 fields give 0x1F, which is date, high, low, close and volume; a sixth adds
    // 0x20, the open.
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = 0xFF >> (8 - folder.securities[i].fields);

    if (files.has("EMASTER")) {
        const std::string emaster = files.read("EMASTER");
        const auto records = split("EMASTER", emaster, 192, emaster.empty() ? 0 : u8(emaster, 0));
        folder.records["EMASTER"] = records;
        std::set<int> seen;
        for (std::size_t r = 1; r < records.size(); ++r) {
            const std::string& rec = records[r];
            const int number = int(u8(rec, 2));
            if (!seen.insert(number).second)
                fail("EMASTER names F" + std::to_string(number) + " twice");
            const std::string file = "F" + std::to_string(number) + ".DAT";
            bool matched = false;
            for (std::size_t i = 0; i < folder.securities.size(); ++i) {
                Security& s = folder.securities[i];
                if (s.file != file)
                    continue;
                matched = true;
                if (int(u8(rec, 6)) != s.fields || text(rec, 11, 14) != s.symbol || rec[60] != s.period)
                    fail("EMASTER and MASTER disagree on " + file);
                const int b = int(u8(rec, 7));
                // Each set bit stands for one field, the date included, so 0x1F fits 5 fields.
                if (std::popcount(unsigned(b)) != s.fields)
                    fail("EMASTER " + file + ": field bits do not count its fields");
                // Replaces the layout derived from the count by the one EMASTER states.
                bits[i] = b;
                const std::string longName = text(rec, 139, 52);
                if (!longName.empty())
                    s.name = longName;
                // Called for its check alone: it throws when the value is no date.
                fullDate(ieee(rec, 72), "EMASTER last date");
                // 19000101 is accepted without a comparison; otherwise the day must match the
                // float field, as 20240305 matches 1240305.
                const std::int64_t full = i32(rec, 126);
                if (full != 19000101 && full != fullDate(ieee(rec, 64), "EMASTER"))
                    fail("EMASTER " + file + ": its first day in full is not its first day");
            }
            // An entry that MASTER does not have is no error here; it is noted for the caller.
            if (!matched)
                folder.emasterOnly.push_back(file);
        }
        // The opposite direction is strict: each security of MASTER must be in EMASTER. stoi()
        // stops at the dot, so "F12.DAT" without its F gives 12.
        for (const Security& s : folder.securities)
            if (!seen.count(std::stoi(s.file.substr(1))))
                fail("EMASTER lacks " + s.file);
    }
    // Has to run before XMASTER adds securities, because bits has entries only for those from
    // MASTER.
    for (std::size_t i = 0; i < folder.securities.size(); ++i)
        readDays(files, folder.securities[i], bits[i]);

    if (files.has("XMASTER")) {
        const std::string xmaster = files.read("XMASTER");
        if (xmaster.size() < 4 || xmaster.compare(0, 4,
                                                  "\x5D\xFE"
                                                  "XM") != 0)
            fail("XMASTER: no 5D FE 'XM' at its start");
        const auto records = split("XMASTER", xmaster, 150, u16(xmaster, 10));
        folder.records["XMASTER"] = records;
        // The header holds the count in two places, and both must equal the number of records
        // after it.
        if (u16(xmaster, 14) != records.size() - 1)
            fail("XMASTER: its second count is wrong");
        unsigned highestMwd = 0;
        for (std::size_t r = 1; r < records.size(); ++r) {
            const std::string& rec = records[r];
            if (rec[0] != 1)
                fail("XMASTER record " + std::to_string(r) + " does not start with 1");
            Security s;
            const int number = int(u16(rec, 65));
            // Numbers up to 255 belong to the .DAT files, whose number fits one byte; .MWD files
            // start at 256.
            if (number <= 255 || !numbers.insert(number).second)
                fail("XMASTER record " + std::to_string(r) + ": file number " + std::to_string(number));
            highestMwd = std::max(highestMwd, unsigned(number));
            s.file = "F" + std::to_string(number) + ".MWD";
            s.symbol = text(rec, 1, 14);
            s.name = text(rec, 16, 45);
            s.period = rec[62];
            const int b = int(u8(rec, 70));
            // The number of fields comes from the bits alone here and must be set before
            // readDays(), which works out the record size from it.
            s.fields = std::popcount(unsigned(b));
            // These dates are whole integers and are stored unchanged, without the step through
            // fullDate().
            s.firstDate = int(i32(rec, 108));
            s.lastDate = int(i32(rec, 116));
            readDays(files, s, b);
            folder.securities.push_back(s);
        }
        // The header's next number must lie above all those in use: with F256.MWD and F257.MWD it
        // has to be at least 258.
        if (u16(xmaster, 18) <= highestMwd)
            fail("XMASTER: next file number " + std::to_string(u16(xmaster, 18)) + " is in use");
    }
    return folder;
}

} // namespace msreader
