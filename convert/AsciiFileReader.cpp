/*
 * Rewrites a text file of daily quotes in place, as CSV with the oldest day first or as MetaStock
 * text. execute() drives it: scanLayout() finds the first data line and from it the date form and
 * field count, convertToRecords() parses the lines into a temporary file of fixed-size records,
 * and writeOutput() reads those back in the direction needed. The temporary file lets the order be
 * reversed without holding all days in memory. Failures return false, with the first noted reason
 * kept, or throw IoError.
 */
#include "AsciiFileReader.h"

#include "CalendarDate.h"
#include "Conversion.h"
#include "FileNames.h"
#include "MetaStockText.h"
#include "NumberText.h"
#include "Platform.h"
#include "SplitToList.h"
#include "TextFiles.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

static_assert(std::endian::native == std::endian::little, "the record file is little-endian as written");

namespace pelmora {

namespace {

// Records are written and read back as raw memory, so DailyRecord must stay a plain type without
// pointers or strings.
constexpr std::size_t RecordSize = sizeof(DailyRecord);

// Reads the record file by index through a block cache: forwards or backwards, each
// block is read once.
class RecordFileReader {
public:
    explicit RecordFileReader(const std::string& path) : m_file(platform::openForReading(path))
    {
        if (!m_file)
            return;
        std::fseek(m_file.get(), 0, SEEK_END);
        const long size = std::ftell(m_file.get());
        // A size that is no whole number of records is rounded down, and a failed ftell (-1)
        // counts as none.
        m_count = size > 0 ? std::int64_t(size) / std::int64_t(RecordSize) : 0;
    }
    bool isOpen() const { return m_file != nullptr; }
    std::int64_t count() const { return m_count; }

    // False on a read error.
    bool read(std::int64_t index, DailyRecord& record)
    {
        // With blocks of 4096, record 5000 is entry 904 of block 1. The index must lie within 0 to
        // count() - 1; it is not checked here.
        const std::int64_t block = index / BlockRecords;
        if (block != m_block) {
            // The cache is marked empty before it is overwritten, so a failed seek or read cannot
            // leave old or partial records passing for a block.
            m_block = -1;
            if (std::fseek(m_file.get(), long(block * BlockRecords * std::int64_t(RecordSize)), SEEK_SET) != 0)
                return false;
            const std::int64_t wanted = std::min<std::int64_t>(BlockRecords, m_count - block * BlockRecords);
            m_records.resize(std::size_t(wanted));
            if (std::fread(m_records.data(), RecordSize, std::size_t(wanted), m_file.get()) != std::size_t(wanted))
                return false;
            m_block = block;
        }
        record = m_records[std::size_t(index - block * BlockRecords)];
        return true;
    }

private:
    static constexpr std::int64_t BlockRecords = 4096;
    FilePtr m_file;
    std::int64_t m_count = 0;
    std::int64_t m_block = -1;
    std::vector<DailyRecord> m_records;
};

bool hasDateSeparator(std::string_view field)
{
    return field.find_first_of("/-.") != std::string_view::npos;
}

// Prices in ten-thousandths, volumes whole; what does not read, or is too large to
// keep, is a bad line.
std::int64_t toScaled(std::string_view text, char decimalSeparator, int places)
{
    // With 4 places 12.5 becomes 125000, so prices stay whole numbers until they are written.
    const auto value = parseScaled(text, decimalSeparator, places);
    if (!value)
        throw BadLine("not a number");
    return *value;
}

std::int64_t toPrice(std::string_view text, char decimalSeparator)
{
    return toScaled(text, decimalSeparator, 4);
}

std::int64_t toVolume(std::string_view text, char decimalSeparator)
{
    return toScaled(text, decimalSeparator, 0);
}

} // namespace

// Without a shared counter the reader numbers its temporary files itself. A counter passed in must
// outlive the reader; sharing it keeps readers in one directory from taking the same name.
AsciiFileReader::AsciiFileReader(const RegionalSettings& regional, std::string tempDir, int* runSerial)
    : m_formatSettings(regional), m_userDecimalSeparator(regional.decimalSeparator), m_tempDir(std::move(tempDir)),
      m_runSerial(runSerial ? runSerial : &m_ownSerial)
{
    m_formatSettings.decimalSeparator = '.';
}

bool AsciiFileReader::execute()
{
    m_count = 0;
    if (m_fileName.empty())
        return false;
    makeTempName();
    scanLayout();
    // Only the six-field and the three-field layouts have an output form; anything
    // else is left as it was handed over.
    if (m_lastField != 5 && m_lastField != 2)
        return false;
    bool done = false;
    try {
        done = convertToRecords();
    } catch (...) {
        removeFile(m_tempName);
        throw;
    }
    removeFile(m_tempName);
    return done;
}

void AsciiFileReader::noteFailure(const std::string& text)
{
    if (m_failure && m_failure->empty())
        *m_failure = text;
}

bool isRecordFileName(std::string_view name)
{
    constexpr std::string_view head = "~TEM";
    constexpr std::string_view tail = ".~TP";
    // 4 to 8 digits make names of 12 to 16 characters. The length is tested first so that the
    // substr calls cannot start past the end.
    if (name.size() < head.size() + 4 + tail.size() || name.size() > head.size() + 8 + tail.size() ||
        name.substr(0, head.size()) != head || name.substr(name.size() - tail.size()) != tail)
        return false;
    const std::string_view digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    return digits.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

void AsciiFileReader::makeTempName()
{
    ++*m_runSerial;
    // isRecordFileName knows this form.
    char name[32];
    // Serial 10 gives ~TEM000A.~TP; %04X pads to 4 digits and grows to 8 at most for a 32-bit
    // number. A change here must be made in isRecordFileName too.
    std::snprintf(name, sizeof name, "~TEM%04X.~TP", unsigned(*m_runSerial));
    m_tempName = joinPath(m_tempDir, name);
    removeFile(m_tempName);
}

void AsciiFileReader::scanLayout()
{
    m_textDates = false;
    m_lastField = 0;
    LineReader input(m_fileName, false);
    if (!input.isOpen())
        throw IoError::cannotOpen(m_fileName);

    const ShortDateFormat dates(m_formatSettings);
    std::vector<std::string_view> fields;
    std::string line;
    int lineNumber = 0;
    while (input.next(line)) {
        ++lineNumber;
        fields.clear();
        splitToList(trimControls(line), std::string_view(&m_separator, 1), fields);
        if (fields.size() < 2)
            continue;
        // A header such as Date,Open,High is passed over here, as its first field has no separator
        // and is no integer.
        if (!hasDateSeparator(fields[0])) {
            if (!parseInteger(fields[0]))
                continue;
        } else {
            if (!dates.parse(fields[0]))
                continue;
            m_textDates = true;
        }
        m_lastField = int(fields.size()) - 1;
        m_headerLines = lineNumber - 1;
        return;
    }
}

bool AsciiFileReader::convertToRecords()
{
    const std::string_view name = fileNameOf(m_symbolPath.empty() ? m_fileName : m_symbolPath);
    const std::size_t dot = name.rfind('.');
    // The ticker, also where the file name had to differ from it (CON_.asc is CON's).
    m_symbol = tickerOfFileName(dot == std::string_view::npos ? name : name.substr(0, dot));

    m_count = 0;
    {
        LineReader input(m_fileName, false);
        if (!input.isOpen()) {
            noteFailure(IoError::cannotOpen(m_fileName).what());
            return false; // abandoned: the file stays as it was
        }
        FilePtr records(platform::openForWriting(m_tempName));
        if (!records) {
            noteFailure(IoError::cannotCreate(m_tempName, errno).what());
            return false;
        }
        const ShortDateFormat dates(m_formatSettings);
        std::vector<std::string_view> fields;
        std::vector<DailyRecord> pending;
        pending.reserve(4096);
        bool ok = true;
        try {
            std::string line;
            for (int skipped = 0; skipped < m_headerLines && input.next(line); ++skipped) {
            }
            while (input.next(line)) {
                fields.clear();
                splitToList(line, std::string_view(&m_separator, 1), fields);
                if (fields.size() < 2)
                    continue;

                CivilDate date;
                if (m_textDates) {
                    const auto parsed = dates.parse(fields[0]);
                    if (!parsed)
                        throw BadLine("not a date");
                    date = *parsed;
                    if (date.year < 9)
                        date.year += 2000;
                } else {
                    const auto number = parseFloat(fields[0], '.');
                    // The bound keeps the value well inside what the 64-bit integer below can
                    // hold.
                    if (!number || std::fabs(*number) > 1e15)
                        throw BadLine("not a number date");
                    const std::int64_t n = std::int64_t(std::trunc(*number));
                    std::int64_t year = n / 10000;
                    // 20240315 gives year 2024, month 3, day 15. Short years are split at 9: 50104
                    // is 2005-01-04 and 990104 is 1999-01-04.
                    if (year >= 0 && year <= 8)
                        year += 2000;
                    else if (year >= 9 && year <= 99)
                        year += 1900;
                    // The range is tested before the cast, since a year this large may not fit an
                    // int.
                    const auto made =
                        year > 9999 ? std::nullopt : makeDate(int(year), int(n / 100 % 100), int(n % 100));
                    if (!made)
                        throw BadLine("no such day");
                    date = *made;
                }

                DailyRecord record;
                record.date = dayNumber(date);
                if (m_lastField == 5) {
                    // fieldAt counts from 1, so the date is field 1 and the open field 2.
                    record.open = toPrice(fieldAt(fields, 2), '.');
                    record.high = toPrice(fieldAt(fields, 3), '.');
                    record.low = toPrice(fieldAt(fields, 4), '.');
                    record.close = toPrice(fieldAt(fields, 5), '.');
                    record.volume = toVolume(fieldAt(fields, 6), '.');
                } else {
                    record.close = toPrice(fieldAt(fields, 2), '.');
                    // Here the volume follows the user's decimal separator, unlike the prices and
                    // the six-field volume, which are read with a point.
                    record.volume = toVolume(fieldAt(fields, 3), m_userDecimalSeparator);
                }
                pending.push_back(record);
                ++m_count;
                if (pending.size() == pending.capacity()) {
                    ok = std::fwrite(pending.data(), RecordSize, pending.size(), records.get()) == pending.size();
                    pending.clear();
                    if (!ok)
                        break;
                }
            }
            if (ok && !pending.empty())
                ok = std::fwrite(pending.data(), RecordSize, pending.size(), records.get()) == pending.size();
            if (!ok)
                noteFailure(IoError::cannotWrite(m_tempName, errno).what());
            // next() returns false at the end and on a read error alike; without this test a file
            // cut short would be converted as if complete.
            if (ok && input.failed()) {
                noteFailure(IoError::cannotRead(m_fileName, input.error()).what());
                ok = false;
            }
        } catch (const BadLine&) {
            // One bad line gives up the whole file, without a failure text.
            ok = false;
        }
        // Closing flushes what is still buffered, so it can fail even after every write succeeded.
        if (!closeFile(records) && ok) {
            noteFailure(IoError::cannotWrite(m_tempName, errno).what());
            ok = false;
        }
        if (!ok)
            m_count = 0;
    }
    // The block above has ended, so both files are out of use before one is read back and the
    // other replaced.
    return m_count > 0 && writeOutput();
}

bool AsciiFileReader::writeOutput()
{
    RecordFileReader records(m_tempName);
    if (!records.isOpen())
        throw IoError::cannotOpen(m_tempName);
    m_count = int(records.count());
    DailyRecord first, last;
    if (m_count == 0 || !records.read(0, first) || !records.read(m_count - 1, last))
        return false;
    // The first and last dates alone decide the direction; the days between are taken to run the
    // same way. The file is then left untouched, header and all.
    if (first.date < last.date && m_mode == OutputMode::Csv)
        return true; // already oldest first

    ReplacingFile output(m_fileName);
    if (!output.isOpen()) {
        noteFailure(IoError::cannotCreate(resultName(), output.error()).what());
        return false;
    }
    std::string line;
    DailyRecord record;
    bool ok = true;

    if (m_mode == OutputMode::MStockFormat) {
        output.write(MetaStockHeader);
        const bool newestFirst = first.date > last.date;
        for (std::int64_t i = 0; i < m_count && ok; ++i) {
            // The days go out oldest first: of 5 records stored newest first, pass 0 reads record
            // 4.
            ok = records.read(newestFirst ? m_count - 1 - i : i, record);
            const CivilDate date = dateOfDayNumber(record.date);
            line = m_symbol;
            line += ",D,";
            appendMetaStockDate(line, date, newestFirst);
            for (const std::int64_t value : {record.open, record.high, record.low, record.close}) {
                line += ',';
                appendPrice(line, value);
            }
            line += ',';
            appendVolume(line, record.volume);
            line += ",0\r\n";
            output.write(line);
        }
    } else {
        output.write(m_lastField == 5 ? QuoteHeader : "Date,Close,Volume");
        output.write("\r\n");
        const ShortDateFormat dates(m_formatSettings);
        // The records here are newest first, or begin and end on the same date, so reading from
        // the end puts the oldest day first.
        for (std::int64_t i = m_count - 1; i >= 0 && ok; --i) {
            ok = records.read(i, record);
            line.clear();
            dates.append(line, dateOfDayNumber(record.date));
            if (m_lastField == 5) {
                for (const std::int64_t value : {record.open, record.high, record.low}) {
                    line += ',';
                    appendPrice(line, value);
                }
            }
            line += ',';
            appendPrice(line, record.close);
            line += ',';
            appendVolume(line, record.volume);
            line += "\r\n";
            output.write(line);
        }
    }
    // A failed read returns before commit(), so an incomplete set of rows is never committed.
    if (!ok) {
        noteFailure(IoError::cannotRead(m_tempName, errno).what());
        return false;
    }
    if (!output.commit()) {
        noteFailure(IoError::cannotWrite(resultName(), output.error()).what());
        return false;
    }
    return true;
}

// Runs one reader for one file. False means the file was not converted, with a reason in
// context.failure where one was noted; an IoError can also come through to the caller.
bool convertAsciiFile(const std::string& path, const ConversionContext& context, const std::string& symbolPath)
{
    AsciiFileReader reader(context.regional, context.tempDir, context.runSerial);
    reader.m_mode = context.outputMode;
    reader.m_fileName = path;
    reader.useSymbolOf(symbolPath);
    reader.reportFailuresTo(context.failure);
    return reader.execute();
}

} // namespace pelmora
