#pragma once

#include "Conversion.h"

namespace pelmora {

// Google's historical CSV: "Date,Open,High,Low,Close,Volume", dates as 21-Jun-13, a
// missing value as "-", flat days without trades among the data.
class GoogleFormat : public SourceFormat {
public:
    bool ctrlZEndsInput() const override { return false; }
    std::string_view headerMarker() const override { return "Date"; }
    std::string headerLine(const ConversionContext& context) const override;
    std::string_view separator() const override { return ","; }
    bool skipBeforeDate(const Fields& fields) const override;
    CivilDate readDate(std::string_view field) const override;
    bool recordFields(const Fields& fields, const CivilDate& date, const LineState& state,
                      const ConversionContext& context, std::string& out) const override;
    ErrorScope errorScope() const override { return ErrorScope::DataLines; }
};

// The latest year ending in the two digits (0 to 99) that is not after currentYear:
// in 2026, 26 gives 2026, 13 gives 2013 and 27 gives 1927.
int yearOfTwoDigits(int twoDigits, int currentYear);

bool convertGoogle(const std::string& inputPath, const ConversionContext& context);

} // namespace pelmora
