/*
 * Translates between the bytes of the three index files and a FolderIndex, all in memory.
 * parseIndex checks the files and builds one list of securities, each holding the row of its
 * record in each file that has one, while the raw headers and records are kept beside it. Changes
 * go through addSecurity, setDates and dropEMasterOnly, which patch single fields of the raw
 * records. masterBytes, emasterBytes and xmasterBytes then join header and records again, so bytes
 * without a meaning here pass through unchanged. The row numbers tie the two halves together and
 * must be right after each change.
 */
#include "MetaStockIndex.h"

#include "MbfFloat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <set>

namespace pelmora::metastock {

namespace {

// Goes through unsigned char because plain char may be signed: file number 200 would otherwise
// come back as -56. The offset is not checked, so callers make sure of the size first.
unsigned byteAt(const std::string& bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

// Low byte first, whatever the byte order of the machine: the bytes 2C 01 give 0x2C + 0x01 * 256 =
// 300.
unsigned u16At(const std::string& bytes, std::size_t at)
{
    return byteAt(bytes, at) | (byteAt(bytes, at + 1) << 8);
}

std::uint32_t u32At(const std::string& bytes, std::size_t at)
{
    return std::uint32_t(u16At(bytes, at)) | (std::uint32_t(u16At(bytes, at + 2)) << 16);
}

void putU16(std::string& bytes, std::size_t at, unsigned value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

void putU32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    putU16(bytes, at, value & 0xFFFF);
    putU16(bytes, at + 2, value >> 16);
}

void putIeee(std::string& bytes, std::size_t at, float value)
{
    putU32(bytes, at, std::bit_cast<std::uint32_t>(value));
}

void putMbf(std::string& bytes, std::size_t at, double value)
{
    const auto mbf = toMbf(value); // a date number always fits
    std::memcpy(bytes.data() + at, mbf->data(), 4);
}

// A text field: up to its first zero byte, without the blanks that pad it.
std::string textAt(const std::string& bytes, std::size_t at, std::size_t length)
{
    std::string text = bytes.substr(at, length);
    // Without a zero byte in the field, strlen stops at the end of the substring, so a text that
    // fills its field is kept whole.
    text.resize(std::strlen(text.c_str()));
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Overwrites exactly length bytes: a longer text is cut and a shorter one padded, so the
// neighbouring fields stay untouched. A text that fills the field gets no closing zero, which
// textAt copes with.
void putText(std::string& bytes, std::size_t at, std::size_t length, std::string_view text, char pad)
{
    const std::size_t used = std::min(length, text.size());
    std::memcpy(bytes.data() + at, text.data(), used);
    std::memset(bytes.data() + at + used, pad, length - used);
}

bool isPeriod(char c)
{
    // The view leaves out the literal's closing zero, so a zero byte in the period field does not
    // count as a period.
    return std::string_view("IDWMQY").find(c) != std::string_view::npos;
}

[[noreturn]] void refuse(const std::string& file, const std::string& problem)
{
    throw FolderError("The MetaStock index file " + file + " cannot be read: " + problem +
                      ". The folder is left as it is.");
}

// Splits a file into its header and records; refuses a size that is no whole number of
// records or a count that does not match.
IndexFile splitFile(const std::string& name, const std::string& bytes, std::size_t size, unsigned count)
{
    // The first test also catches an empty file, which passes the remainder test and would make
    // the record count below wrap around.
    if (bytes.size() < size || bytes.size() % size != 0)
        refuse(name, std::to_string(bytes.size()) + " bytes are no whole number of " + std::to_string(size) +
                         "-byte records");
    // The header takes up the space of one record, hence the one less: a file four records long
    // holds three securities.
    const std::size_t records = bytes.size() / size - 1;
    if (count != records)
        refuse(name,
               "its header counts " + std::to_string(count) + " securities, but it holds " + std::to_string(records));
    IndexFile file;
    file.present = true;
    file.header = bytes.substr(0, size);
    for (std::size_t i = 1; i <= records; ++i)
        file.records.push_back(bytes.substr(i * size, size));
    return file;
}

// Sets the lowest count bits, for a record that tells how many fields it has but not which: 5
// gives 0xFF >> 3 = 0x1F, 7 gives 0x7F. The count must not be above 8, or the shift distance
// wraps; parseIndex lets only 4 to 8 through.
std::uint8_t fieldsOfCount(unsigned count)
{
    return std::uint8_t(0xFFu >> (8 - count));
}

std::string joined(const IndexFile& file)
{
    std::string out = file.header;
    for (const std::string& record : file.records)
        out += record;
    return out;
}

// Starts from zero bytes, so what is not set below is zero. The file number has a single byte here
// and must lie within 1 to 255.
std::string newMasterRecord(int fileNumber, std::string_view symbol, std::string_view name)
{
    std::string r(MasterRecordSize, '\0');
    r[0] = char(fileNumber);         // price file number
    putU16(r, 1, 101);               // file type
    // parseIndex refuses a record whose length here is not four times the field count in the next
    // byte, so the two change together.
    r[3] = char(4 * 7);              // bytes of a price record
    r[4] = 7;                        // fields of a price record
    putText(r, 7, 16, name, ' ');    // name, blank-padded
    r[33] = 'D';                     // period; 34-35: intraday minutes, none
    putText(r, 36, 14, symbol, ' '); // symbol, blank-padded
    r[50] = ' ';
    r[51] = ' '; // not charted at start ("*" would be)
    return r;    // 25-32: the dates, set apart
}

std::string newEMasterRecord(int fileNumber, std::string_view symbol, std::string_view name)
{
    std::string r(EMasterRecordSize, '\0');
    r[0] = '6'; // record version, as MetaStock's own folders have it
    r[1] = '6';
    r[2] = char(fileNumber);          // price file number
    r[6] = 7;                         // fields of a price record
    r[7] = char(field::Seven);        // which fields
    r[9] = ' ';                       // not charted at start
    putText(r, 11, 14, symbol, '\0'); // symbol
    putText(r, 32, 16, name, '\0');   // name, its first 16 characters
    r[60] = 'D';                      // period; 62-63: intraday minutes, none
    // Up to 45 of the 52 bytes that parseIndex reads as the long name; the zeros left after them
    // end the text.
    putText(r, 139, 45, name, '\0');  // the whole name
    return r;                         // 64-79, 126-129: the dates, set apart
}

std::string newXMasterRecord(int fileNumber, std::string_view symbol, std::string_view name)
{
    std::string r(XMasterRecordSize, '\0');
    r[0] = 1;                            // a security
    putText(r, 1, 14, symbol, '\0');     // symbol; 15 stays zero
    putText(r, 16, 45, name, '\0');      // name; 61 stays zero
    r[62] = 'D';                         // period; 63-64: intraday minutes, none
    putU16(r, 65, unsigned(fileNumber)); // price file number
    r[70] = char(field::Seven);          // which fields
    return r;                            // 104-119: the dates, set apart
}

} // namespace

int fieldCount(std::uint8_t fields)
{
    return std::popcount(fields);
}

// Counts years from 1900, as the index files do: 2024-03-05 gives 124 * 10000 + 3 * 100 + 5 =
// 1240305, and 1999-12-31 gives 991231. An earlier year would turn negative and gives nothing.
std::optional<int> dateNumber(const CivilDate& date)
{
    if (date.year < 1900)
        return std::nullopt;
    return (date.year - 1900) * 10000 + date.month * 100 + date.day;
}

std::optional<CivilDate> dateOfNumber(double number)
{
    // Written as a negated range so that NaN, for which each comparison is false, is turned away
    // too. The upper bound keeps the conversion to int in range.
    if (!(number >= 0 && number < 1e8) || number != std::floor(number))
        return std::nullopt;
    const int n = int(number);
    // Takes 1240305 apart again: 124 makes the year 2024, 12403 % 100 the month 3, 1240305 % 100
    // the day 5.
    return makeDate(1900 + n / 10000, n / 100 % 100, n % 100);
}

int fullDateNumber(const CivilDate& date)
{
    return date.year * 10000 + date.month * 100 + date.day;
}

std::string Security::priceFileName() const
{
    return "F" + std::to_string(fileNumber) + (inXMaster() ? ".MWD" : ".DAT");
}

// Zero when the folder has no .DAT security, so that one more than the result is a usable number
// even then.
int FolderIndex::highestDatNumber() const
{
    int highest = 0;
    for (const Security& s : securities)
        if (!s.inXMaster())
            highest = std::max(highest, s.fileNumber);
    return highest;
}

int FolderIndex::highestMwdNumber() const
{
    int highest = 0;
    for (const Security& s : securities)
        if (s.inXMaster())
            highest = std::max(highest, s.fileNumber);
    return highest;
}

// Reads MASTER first, because it decides which .DAT securities exist; EMASTER then only adds to
// those, and XMASTER brings securities of its own. The first thing that does not fit throws, so a
// caller gets a complete index or none. With all three files absent the result is an empty index,
// which addSecurity can fill as a new folder.
FolderIndex parseIndex(const std::optional<std::string>& master, const std::optional<std::string>& emaster,
                       const std::optional<std::string>& xmaster)
{
    FolderIndex index;
    if (!master) {
        if (emaster)
            refuse("EMASTER", "the folder has no MASTER beside it");
        if (xmaster)
            refuse("XMASTER", "the folder has no MASTER beside it");
        return index;
    }

    // MASTER header: 0-1 count of securities, 2-3 highest file number, 4-52 others'.
    if (master->size() < MasterRecordSize)
        refuse("MASTER", "it is shorter than its header");
    index.master = splitFile("MASTER", *master, MasterRecordSize, u16At(*master, 0));
    if (index.master.records.size() > std::size_t(MaxMasterSecurities))
        refuse("MASTER", "it holds more than 255 securities");
    // Shared with the XMASTER loop below. MASTER numbers fit in a byte and XMASTER numbers must be
    // above that, so a repeat is always one within the same file.
    std::set<int> numbers;
    for (std::size_t row = 0; row < index.master.records.size(); ++row) {
        const std::string& r = index.master.records[row];
        const std::string at = "MASTER record " + std::to_string(row + 1);
        const int number = int(byteAt(r, 0));
        const unsigned fields = byteAt(r, 4);
        if (number == 0)
            refuse("MASTER", at + " names no price file");
        if (!numbers.insert(number).second)
            refuse("MASTER", "F" + std::to_string(number) + ".DAT is named twice");
        if (fields < 4 || fields > 8 || byteAt(r, 3) != 4 * fields)
            refuse("MASTER", at + " gives no price record layout it can hold");
        if (!isPeriod(r[33]))
            refuse("MASTER", at + " gives no period");
        Security s;
        s.fileNumber = number;
        s.symbol = textAt(r, 36, 14);
        s.name = textAt(r, 7, 16);
        s.period = r[33];
        // MASTER gives only the number of fields, so this assumes the lowest bits; EMASTER may
        // replace it with the real set below.
        s.fields = fieldsOfCount(fields);
        s.masterRow = int(row);
        index.securities.push_back(s);
    }

    if (emaster) {
        // EMASTER header: 0 count, 2 highest file number, the rest others'.
        if (emaster->size() < EMasterRecordSize)
            refuse("EMASTER", "it is shorter than its header");
        index.emaster = splitFile("EMASTER", *emaster, EMasterRecordSize, byteAt(*emaster, 0));
        std::set<int> seen;
        for (std::size_t row = 0; row < index.emaster.records.size(); ++row) {
            const std::string& r = index.emaster.records[row];
            const std::string at = "EMASTER record " + std::to_string(row + 1);
            const int number = int(byteAt(r, 2));
            const unsigned fields = byteAt(r, 6);
            if (number == 0)
                refuse("EMASTER", at + " names no price file");
            if (!seen.insert(number).second)
                refuse("EMASTER", "F" + std::to_string(number) + ".DAT is named twice");
            if (fields < 4 || fields > 8)
                refuse("EMASTER", at + " gives no price record layout it can hold");
            if (!isPeriod(r[60]))
                refuse("EMASTER", at + " gives no period");
            // A record whose number MASTER does not name matches nothing here and is no error: it
            // stays among the raw records, where emasterOnlyNumbers finds it.
            for (Security& s : index.securities) {
                if (s.fileNumber != number)
                    continue;
                s.emasterRow = int(row);
                const std::uint8_t bits = std::uint8_t(byteAt(r, 7));
                // The bits count only when there are as many as the record's own field count: 0x7F
                // goes with 7. Otherwise the set worked out from MASTER stays.
                if (bits != 0 && unsigned(fieldCount(bits)) == fields)
                    s.fields = bits;
                const std::string longName = textAt(r, 139, 52);
                const std::string shortName = textAt(r, 32, 16);
                // The long name wins over the 16-character one; when both are empty, the name from
                // MASTER stays.
                if (!longName.empty())
                    s.name = longName;
                else if (!shortName.empty())
                    s.name = shortName;
            }
        }
        // Has to run before XMASTER is read: its securities have no EMASTER row and would be
        // refused here.
        for (const Security& s : index.securities)
            if (s.emasterRow < 0)
                refuse("EMASTER",
                       "it holds no record of F" + std::to_string(s.fileNumber) + ".DAT, which MASTER names");
    }

    if (xmaster) {
        // XMASTER header: 0-3 5D FE "XM", 10-11 and 14-15 count of securities, 18-19 the
        // next file number.
        if (xmaster->size() < XMasterRecordSize)
            refuse("XMASTER", "it is shorter than its header");
        if (xmaster->compare(0, 4,
                             "\x5D\xFE"
                             "XM") != 0)
            refuse("XMASTER", "it does not start as XMASTER does");
        index.xmaster = splitFile("XMASTER", *xmaster, XMasterRecordSize, u16At(*xmaster, 10));
        for (std::size_t row = 0; row < index.xmaster.records.size(); ++row) {
            const std::string& r = index.xmaster.records[row];
            const std::string at = "XMASTER record " + std::to_string(row + 1);
            const int number = int(u16At(r, 65));
            const std::uint8_t bits = std::uint8_t(byteAt(r, 70));
            if (byteAt(r, 0) != 1)
                refuse("XMASTER", at + " is no security");
            // Numbers up to 255 belong to MASTER and .DAT files, so the first one XMASTER can use
            // is 256.
            if (number <= MaxMasterSecurities)
                refuse("XMASTER", at + " names no .MWD file");
            if (!numbers.insert(number).second)
                refuse("XMASTER", "F" + std::to_string(number) + ".MWD is named twice");
            // Without the date field the prices could not be put to their days, so its bit is
            // required as well as a count of at least four.
            if (fieldCount(bits) < 4 || !(bits & field::Date))
                refuse("XMASTER", at + " gives no price record layout it can hold");
            if (!isPeriod(r[62]))
                refuse("XMASTER", at + " gives no period");
            Security s;
            s.fileNumber = number;
            s.symbol = textAt(r, 1, 14);
            s.name = textAt(r, 16, 45);
            s.period = r[62];
            s.fields = bits;
            s.xmasterRow = int(row);
            index.securities.push_back(s);
        }
    }
    return index;
}

std::string masterBytes(const FolderIndex& index)
{
    // A copy, so that the index itself keeps its header as read. The count is set from the
    // records, and the highest file number is only ever raised: a header saying 12 keeps 12 when
    // the highest security is F9.DAT.
    IndexFile file = index.master;
    putU16(file.header, 0, unsigned(file.records.size()));
    putU16(file.header, 2, std::max<unsigned>(u16At(file.header, 2), unsigned(index.highestDatNumber())));
    return joined(file);
}

std::string emasterBytes(const FolderIndex& index)
{
    IndexFile file = index.emaster;
    file.header[0] = char(file.records.size());
    unsigned highest = byteAt(file.header, 2);
    // Goes through the records and not the securities, because EMASTER may hold records that
    // MASTER does not name and that are therefore in no Security.
    for (const std::string& r : file.records)
        highest = std::max(highest, byteAt(r, 2));
    file.header[2] = char(highest);
    return joined(file);
}

std::string xmasterBytes(const FolderIndex& index)
{
    IndexFile file = index.xmaster;
    // The count stands in the header twice. parseIndex compares the first with the records, and
    // both are written alike.
    putU16(file.header, 10, unsigned(file.records.size()));
    putU16(file.header, 14, unsigned(file.records.size()));
    // Holds the next free number, not the highest: with F300.MWD as the last file it becomes 301,
    // unless the header already says more.
    putU16(file.header, 18, std::max<unsigned>(u16At(file.header, 18), unsigned(index.highestMwdNumber() + 1)));
    return joined(file);
}

// Appends a raw record to each index file concerned and a Security that points at them. The caller
// picks a file number not yet in use, which also decides between MASTER and XMASTER, and gives
// days from 1900 on, since setDates needs them. The reference returned points into the vector of
// securities, so the next call may leave it dangling.
Security& addSecurity(FolderIndex& index, int fileNumber, std::string_view symbol, std::string_view name,
                      const CivilDate& first, const CivilDate& last)
{
    Security s;
    s.fileNumber = fileNumber;
    s.symbol = std::string(symbol.substr(0, 14));
    s.name = std::string(name.substr(0, 45));
    s.fields = field::Seven;
    if (fileNumber <= MaxMasterSecurities) {
        if (!index.master.present) {
            // A new folder: MASTER and EMASTER, their headers zero but for the counts.
            index.master.present = true;
            index.master.header.assign(MasterRecordSize, '\0');
            index.emaster.present = true;
            index.emaster.header.assign(EMasterRecordSize, '\0');
        }
        // The size before the push is the row the new record gets, so this must come first; the
        // same holds for the other two files.
        s.masterRow = int(index.master.records.size());
        index.master.records.push_back(newMasterRecord(fileNumber, symbol, name));
        // A folder that has MASTER alone stays that way: EMASTER is created only together with
        // MASTER, as it would otherwise lack the older securities and parseIndex would refuse it.
        if (index.emaster.present) {
            s.emasterRow = int(index.emaster.records.size());
            index.emaster.records.push_back(newEMasterRecord(fileNumber, symbol, name));
        }
    } else {
        if (!index.xmaster.present) {
            index.xmaster.present = true;
            index.xmaster.header.assign(XMasterRecordSize, '\0');
            index.xmaster.header.replace(0, 4,
                                         "\x5D\xFE"
                                         "XM");
        }
        s.xmasterRow = int(index.xmaster.records.size());
        std::string record = newXMasterRecord(fileNumber, symbol, name);
        // Set only here; setDates leaves it alone, so later changes of the first day do not move
        // it.
        putU32(record, 104, std::uint32_t(fullDateNumber(first))); // the day it begins
        index.xmaster.records.push_back(std::move(record));
    }
    index.securities.push_back(s);
    // Comes after the pushes, because setDates finds the records through the row numbers.
    setDates(index, index.securities.back(), first, last);
    return index.securities.back();
}

// Writes the dates into each record the security has; a row below zero means that file has none.
// Both days must be from 1900 on, because dateNumber gives nothing for earlier ones and its result
// is used unchecked. The raw records change, while the Security is only read.
void setDates(FolderIndex& index, const Security& security, const CivilDate& first, const CivilDate& last)
{
    const int firstNumber = *dateNumber(first);
    const int lastNumber = *dateNumber(last);
    if (security.masterRow >= 0) {
        std::string& r = index.master.records[std::size_t(security.masterRow)];
        putMbf(r, 25, firstNumber); // first day, MBF
        putMbf(r, 29, lastNumber);  // last day, MBF
    }
    if (security.emasterRow >= 0) {
        std::string& r = index.emaster.records[std::size_t(security.emasterRow)];
        // 126: the first day again in full, where the record keeps it (some leave 19000101).
        const bool keepsFullFirst = u32At(r, 126) != 19000101;
        // A float holds whole numbers up to 16777216 exactly, so a date number such as 1240305
        // loses nothing.
        putIeee(r, 64, float(firstNumber)); // first day, IEEE
        putIeee(r, 72, float(lastNumber));  // last day, IEEE
        if (keepsFullFirst)
            putU32(r, 126, std::uint32_t(fullDateNumber(first)));
    }
    if (security.xmasterRow >= 0) {
        std::string& r = index.xmaster.records[std::size_t(security.xmasterRow)];
        putU32(r, 108, std::uint32_t(fullDateNumber(first))); // first day, 20240305
        putU32(r, 116, std::uint32_t(fullDateNumber(last)));  // last day
    }
}

// Lists the file numbers, in record order, that EMASTER holds and MASTER does not. Such records
// arise when a run stops after EMASTER was put in place and before MASTER was. Only securities
// with a MASTER row count as named.
std::vector<int> emasterOnlyNumbers(const FolderIndex& index)
{
    std::vector<int> numbers;
    for (const std::string& r : index.emaster.records) {
        const int number = int(byteAt(r, 2));
        const bool named = std::any_of(index.securities.begin(), index.securities.end(),
                                       [&](const Security& s) { return s.masterRow >= 0 && s.fileNumber == number; });
        if (!named)
            numbers.push_back(number);
    }
    return numbers;
}

// Removes a record only when its number is in the list given and MASTER does not name it. With 12
// and 13 given and 12 named by MASTER, only the record of 13 goes; an unnamed 14 stays, as it was
// not asked for.
void dropEMasterOnly(FolderIndex& index, const std::vector<int>& numbers)
{
    const std::vector<int> extra = emasterOnlyNumbers(index);
    std::vector<std::string> kept;
    for (const std::string& r : index.emaster.records) {
        const int number = int(byteAt(r, 2));
        const bool drop =
            std::count(extra.begin(), extra.end(), number) && std::count(numbers.begin(), numbers.end(), number);
        if (!drop)
            kept.push_back(r);
    }
    index.emaster.records = std::move(kept);
    // Each record behind a removed one has moved up, so row 5 may now be row 4, and setDates would
    // write into another security's record. All rows are therefore looked up afresh by file
    // number; XMASTER securities, without a MASTER row, end at -1.
    for (Security& s : index.securities) {
        s.emasterRow = -1;
        for (std::size_t row = 0; row < index.emaster.records.size(); ++row)
            if (s.masterRow >= 0 && int(byteAt(index.emaster.records[row], 2)) == s.fileNumber)
                s.emasterRow = int(row);
    }
}

} // namespace pelmora::metastock
