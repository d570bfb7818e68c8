#pragma once

#include "ConversionContext.h"

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// The names a service gives the columns of its daily prices, the same in its JSON
// objects and in its CSV header (letter case ignored there).
struct EndOfDayColumns {
    std::string_view date;
    std::string_view open, high, low, close, volume;
    std::string_view adjClose;
    // The volume that goes with the adjusted close; empty: the volume.
    std::string_view adjVolume;
};

// A number as an answer writes it, for a record: JSON's form (a sign, digits, a fraction,
// an exponent) taken as it stands, one with an exponent written out in plain digits
// (1e-05 gives 0.00001). Empty when the text is no such number, or longer than any price
// or volume (40 characters).
std::optional<std::string> plainNumber(std::string_view text);

// The end-of-day answer of a keyed service at inputPath, a JSON array of day objects or
// a CSV table under its header line, into the Yahoo table's records: one per day that
// has every value the output needs (a day that comes twice keeps its later line), newest
// first, the values as the service wrote them. Then it goes the way of a Yahoo table.
// False for an answer without days and for one that is not such an answer (an error
// object, a web page, a cut-off body, a date that is no day).
bool convertEndOfDay(const std::string& inputPath, const ConversionContext& context, const EndOfDayColumns& columns);

} // namespace pelmora
