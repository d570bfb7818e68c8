#pragma once

#include "Conversion.h"

namespace pelmora {

// The OTC Markets trade-statistics export: TAB-separated, a header line holding "Date",
// dates as 6/21/2013, numbers with thousands separators, "-" where a day had no price.
class OtcFormat : public SourceFormat {
public:
    bool ctrlZEndsInput() const override { return true; }
    std::string_view headerMarker() const override { return "Date"; }
    std::string headerLine(const ConversionContext& context) const override;
    std::string_view separator() const override { return "\t"; }
    CivilDate readDate(std::string_view field) const override;
    bool recordFields(const Fields& fields, const CivilDate& date, const LineState& state,
                      const ConversionContext& context, std::string& out) const override;
};

bool convertOtc(const std::string& inputPath, const ConversionContext& context);

} // namespace pelmora
