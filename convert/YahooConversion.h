/*
 * Gives the shared conversion what is particular to the Yahoo table by overriding SourceFormat:
 * how the input ends, what marks its header, how lines split and dates read, and what a record
 * holds. The class adds no data of its own.
 */
#pragma once

#include "Conversion.h"

namespace pelmora {

// The Yahoo historical table: "Date,Open,High,Low,Close,Volume,Adj Close", dates as
// 2013-06-21, one line per day.
class YahooFormat : public SourceFormat {
public:
    bool ctrlZEndsInput() const override { return true; }
    std::string_view headerMarker() const override { return "Adj"; }
    std::string headerLine(const ConversionContext& context) const override;
    std::string_view separator() const override { return ","; }
    CivilDate readDate(std::string_view field) const override;
    bool recordFields(const Fields& fields, const CivilDate& date, const LineState& state,
                      const ConversionContext& context, std::string& out) const override;
};

bool convertYahoo(const std::string& inputPath, const ConversionContext& context);

} // namespace pelmora
