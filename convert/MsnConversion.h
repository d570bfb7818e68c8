#pragma once

#include "Conversion.h"

namespace pelmora {

// The MSN chart server's download file: note lines, a header holding "DATE,", then
// date,open,high,low,close,volume lines with dates as 6/21/2013, newest first. A day
// without an open, high or low carries "0" there; large prices may come in exponent form.
class MsnFormat : public SourceFormat {
public:
    bool ctrlZEndsInput() const override { return true; }
    std::string_view headerMarker() const override { return "DATE,"; }
    std::string headerLine(const ConversionContext& context) const override;
    std::string_view separator() const override { return ","; }
    CivilDate readDate(std::string_view field) const override;
    bool recordFields(const Fields& fields, const CivilDate& date, const LineState& state,
                      const ConversionContext& context, std::string& out) const override;
};

bool convertMsn(const std::string& inputPath, const ConversionContext& context);

} // namespace pelmora
