/*
 * Reads the bytes of a price file into a PriceFile, turns one back into bytes, encodes single days
 * and merges them into saved ones. Between parsePriceFile and priceFileBytes the length of body is
 * what counts the records, and the number in the header stays stale until priceFileBytes rewrites
 * it. Records from encodeDay go into mergeRecords, which steps through them by the old file's
 * record size, so both must use the same fields.
 */
#include "MetaStockPriceFile.h"

#include "MbfFloat.h"
#include "MetaStockIndex.h"

#include <cstring>

namespace pelmora::metastock {

namespace {

// The casts matter where char is signed: a byte of 0xFF would otherwise widen to a negative number
// and spoil the result.
unsigned u16At(const std::string& bytes, std::size_t at)
{
    return unsigned(static_cast<unsigned char>(bytes[at])) | (unsigned(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

bool append(std::string& out, double value)
{
    const auto mbf = toMbf(value);
    if (!mbf)
        return false;
    out.append(reinterpret_cast<const char*>(mbf->data()), 4);
    return true;
}

} // namespace

std::size_t PriceFile::recordSize() const
{
    return 4 * std::size_t(fieldCount(fields));
}

double PriceFile::dateOf(std::size_t i) const
{
    return fromMbf(reinterpret_cast<const std::uint8_t*>(body.data() + i * recordSize()));
}

PriceFile emptyPriceFile(std::uint8_t fields)
{
    PriceFile file;
    file.fields = fields;
    file.header.assign(file.recordSize(), '\0');
    return file;
}

std::optional<PriceFile> parsePriceFile(const std::string& bytes, std::uint8_t fields, std::string& problem)
{
    PriceFile file = emptyPriceFile(fields);
    const std::size_t size = file.recordSize();
    if (bytes.size() < size || bytes.size() % size != 0) {
        problem =
            std::to_string(bytes.size()) + " bytes are no whole number of " + std::to_string(size) + "-byte records";
        return std::nullopt;
    }
    const unsigned last = u16At(bytes, 2);
    const std::size_t records = bytes.size() / size - 1;
    // Some programs keep room for more records than they use; what the header counts is
    // what the file holds.
    if (last == 0 || last - 1 > records) {
        problem = "its header counts " + std::to_string(last ? last - 1 : 0) + " days, but it holds " +
                  std::to_string(records);
        return std::nullopt;
    }
    file.header = bytes.substr(0, size);
    // Spare room is cut off here: with 28-byte records, 280 bytes and a last record number of 4,
    // records is 9 and body takes the 84 bytes of 3 days.
    file.body = bytes.substr(size, (last - 1) * size);
    for (std::size_t i = 0; i < file.count(); ++i) {
        // Equal dates are refused too, as mergeRecords needs strictly rising days.
        if (!dateOfNumber(file.dateOf(i)) || (i > 0 && file.dateOf(i) <= file.dateOf(i - 1))) {
            problem = "its day " + std::to_string(i + 1) + " is no date after the day before it";
            return std::nullopt;
        }
    }
    return file;
}

std::string priceFileBytes(const PriceFile& file)
{
    std::string header = file.header;
    // 300 days give 301, stored as 0x2D, then 0x01. The number must fit two bytes, hence
    // MaxPriceRecords.
    const std::size_t last = file.count() + 1;
    header[2] = char(last & 0xFF);
    header[3] = char((last >> 8) & 0xFF);
    return header + file.body;
}

std::optional<std::string> encodeDay(const DailyPrice& day, std::uint8_t fields)
{
    const auto number = dateNumber(day.date);
    if (!number || (fields & field::Time))
        return std::nullopt;
    std::string out;
    // The date goes first because dateOf() reads the first 4 bytes of a record. After a failed
    // value, ok stops the later appends and the partial record is dropped.
    bool ok = append(out, *number);
    if (fields & field::Open)
        ok = ok && append(out, day.open);
    if (fields & field::High)
        ok = ok && append(out, day.high);
    if (fields & field::Low)
        ok = ok && append(out, day.low);
    if (fields & field::Close)
        ok = ok && append(out, day.close);
    if (fields & field::Volume)
        ok = ok && append(out, day.volume);
    if (fields & field::OpenInterest)
        ok = ok && append(out, 0);
    if (!ok)
        return std::nullopt;
    return out;
}

PriceFile mergeRecords(const PriceFile& old, const std::string& records, bool keepOutside)
{
    PriceFile merged = old;
    merged.body.clear();
    const std::size_t size = old.recordSize();
    if (records.empty() || !keepOutside) {
        merged.body = keepOutside ? old.body : records;
        return merged;
    }
    const auto dateAt = [&](const std::string& body, std::size_t i) {
        return fromMbf(reinterpret_cast<const std::uint8_t*>(body.data() + i * size));
    };
    const double first = dateAt(records, 0);
    const double last = dateAt(records, records.size() / size - 1);
    std::size_t i = 0;
    for (; i < old.count() && old.dateOf(i) < first; ++i)
        merged.body.append(old.body, i * size, size);
    merged.body += records;
    // i carries on from the loop above, so old days from first to last fall out, even one that
    // records lacks: old days 1, 4, 5, 6 merged with 4 to 5 keep 1 and 6.
    for (; i < old.count(); ++i)
        if (old.dateOf(i) > last)
            merged.body.append(old.body, i * size, size);
    return merged;
}

} // namespace pelmora::metastock
