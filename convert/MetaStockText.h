#pragma once

#include "CalendarDate.h"

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// The header line of both MetaStock ASCII files, the history file and the daily update.
inline constexpr std::string_view MetaStockHeader = "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>\r\n";

// The two date forms of the MetaStock files: 06/21/13 (two digits each), or with
// longForm 6/21/2013 (no leading zeros, the year in full). Always "/".
void appendMetaStockDate(std::string& out, const CivilDate& date, bool longForm);
// Either form read back; a two-digit year is the latest year with those digits that is
// not after this one. Empty for anything else.
std::optional<CivilDate> readMetaStockDate(std::string_view text);

} // namespace pelmora
