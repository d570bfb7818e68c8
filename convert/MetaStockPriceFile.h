#pragma once

#include "CalendarDate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A MetaStock price file, F<n>.DAT or F<n>.MWD: records of 4-byte MBF values, the fields
// the index gives (field::Seven: date, open, high, low, close, volume, open interest),
// oldest day first. The first record is a header of the same size: bytes 0-1 zero (no
// limit to the records), 2-3 the number of the last record, the header counting as 1.
namespace pelmora::metastock {

struct DailyPrice {
    CivilDate date;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
};

// The header counts records in two bytes.
inline constexpr std::size_t MaxPriceRecords = 65534;

struct PriceFile {
    std::uint8_t fields = 0;
    std::string header;
    std::string body; // the records, one after another

    std::size_t recordSize() const;
    std::size_t count() const { return body.size() / recordSize(); }
    // The date number of record i (see dateNumber).
    double dateOf(std::size_t i) const;
};

// A new price file without records.
PriceFile emptyPriceFile(std::uint8_t fields);

// Reads the bytes of a price file of the given fields; on failure nothing, and problem
// says why (a size that is no whole number of records, a count that does not match).
std::optional<PriceFile> parsePriceFile(const std::string& bytes, std::uint8_t fields, std::string& problem);

// The file's bytes, its header counting its records.
std::string priceFileBytes(const PriceFile& file);

// The record of a day in the given fields (open interest 0); nothing when a value cannot
// be held (not a number, too large) or the day is before 1900.
std::optional<std::string> encodeDay(const DailyPrice& day, std::uint8_t fields);

// The days of the old file outside the first to last day of records (keepOutside), or
// none, then records: records must be in day order. Old records are kept byte for byte.
PriceFile mergeRecords(const PriceFile& old, const std::string& records, bool keepOutside);

} // namespace pelmora::metastock
