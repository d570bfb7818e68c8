#pragma once

#include "CalendarDate.h"
#include "ConversionContext.h"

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

// What a source puts into the shared conversion skeleton.
class SourceFormat {
public:
    virtual ~SourceFormat() = default;
    virtual bool ctrlZEndsInput() const = 0;                                 // S1
    virtual std::string_view headerMarker() const = 0;                       // S2
    virtual std::string headerLine(const ConversionContext& context) const = 0; // S3
    virtual char separator() const = 0;                                      // S4
    // S5: the date of field 1; throws BadLine when it is none.
    virtual CivilDate readDate(std::string_view field) const = 0;

    struct LineState {
        CivilDate firstDate;
        bool isFirstDateLine = false; // this line set the first date
    };
    // S6: appends the record's fields after the date (each preceded by ",") and returns
    // true, or returns false to skip the line. Throws BadLine for a missing field.
    virtual bool recordFields(const std::vector<std::string_view>& fields, const CivilDate& date,
                              const LineState& state, const ConversionContext& context,
                              std::string& out) const = 0;
};

// The shared skeleton: reads the raw answer at inputPath, writes the CSV quote file or
// the ".asc" file the output mode asks for, and hands it on to the MetaStock rewrite
// where that is due. True when at least one record was written and kept. A failure
// never touches an earlier result of the same name.
bool convertWith(const SourceFormat& source, const std::string& inputPath,
                 const ConversionContext& context);

// The field of a 1-based number, or BadLine when the line has no such field.
std::string_view fieldAt(const std::vector<std::string_view>& fields, std::size_t number);

// The output file of a conversion for the given input, by output mode.
std::string conversionOutputPath(const std::string& inputPath, const ConversionContext& context);

} // namespace pelmora
