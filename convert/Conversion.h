#pragma once

#include "CalendarDate.h"
#include "ConversionContext.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// A line that breaks the source's rules: it ends the conversion.
class BadLine : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which failures a conversion turns into its false result.
enum class ErrorScope {
    // Every failure, from opening the files to the last line: false.
    WholeConversion,
    // Only failures from the first data line on. One before it (opening either file,
    // reading up to the header, writing the header) leaves the conversion as an IoError
    // for the run to report.
    DataLines,
};

// What a source puts into the shared conversion skeleton. Every hook is called on one
// line at a time; a hook may throw BadLine, which fails the conversion.
class SourceFormat {
public:
    using Fields = std::vector<std::string_view>;
    struct LineState {
        CivilDate firstDate;          // of the first line whose date was read
        bool isFirstDateLine = false; // this line set it
    };

    virtual ~SourceFormat() = default;

    // True: a byte 0x1A ends the input. False: it is an ordinary character.
    virtual bool ctrlZEndsInput() const = 0;
    // The header is the first line holding this text anywhere (case-sensitive); it and
    // the lines before it are not copied.
    virtual std::string_view headerMarker() const = 0;
    // The first line written.
    virtual std::string headerLine(const ConversionContext& context) const = 0;
    virtual std::string_view separator() const = 0;
    // Asked of every line of 3 or more fields before its date is read: true skips it,
    // and a line skipped here leaves the first and last dates alone.
    virtual bool skipBeforeDate(const Fields& fields) const;
    // The date of field 1 (the line's first field).
    virtual CivilDate readDate(std::string_view field) const = 0;
    // Called after the first and last dates took this line's date: appends the record's
    // fields after the date, each preceded by ",", and returns true; or returns false
    // to skip the line, which still counts for the first and last dates. Values may be
    // mended or rewritten here (the context has the user's decimal separator).
    virtual bool recordFields(const Fields& fields, const CivilDate& date, const LineState& state,
                              const ConversionContext& context, std::string& out) const = 0;
    virtual ErrorScope errorScope() const;
};

// The shared skeleton: reads the raw answer at inputPath, writes the CSV quote file or
// the ".asc" file the output mode asks for, and hands it on to the MetaStock rewrite
// where that is due. True when at least one record was written and kept. A failure
// never touches an earlier result of the same name. Throws IoError for a failure the
// source's error scope leaves to the caller, or one the MetaStock rewrite cannot handle.
bool convertWith(const SourceFormat& source, const std::string& inputPath, const ConversionContext& context);
// The same for a table made from a download: it is read from tablePath and the result
// goes to outputPath (the file conversionOutputPath gives for the download).
bool convertWith(const SourceFormat& source, const std::string& tablePath, const ConversionContext& context,
                 const std::string& outputPath);

// The file a conversion writes for the given input, by output mode.
std::string conversionOutputPath(const std::string& inputPath, const ConversionContext& context);

// The header of every CSV quote file but Yahoo's adjusted-close form.
inline constexpr std::string_view QuoteHeader = "Date,Open,High,Low,Close,Volume";

// The first three non-empty pieces of a date field between delimiter, as splitToList
// gives them (the rest is ignored); BadLine when there are fewer.
std::array<std::string_view, 3> dateParts(std::string_view field, std::string_view delimiter);
// A date part that must be a whole number; BadLine otherwise.
int datePartNumber(std::string_view part);
// The day, or BadLine when there is no such day.
CivilDate realDate(int year, int month, int day);

// The field of a 1-based number, or BadLine when the line has no such field.
std::string_view fieldAt(const SourceFormat::Fields& fields, std::size_t number);

} // namespace pelmora
