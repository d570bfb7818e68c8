#pragma once

#include "CalendarDate.h"

#include <string>
#include <string_view>

namespace pelmora {

// The header line of both MetaStock ASCII files, the history file and the daily update.
inline constexpr std::string_view MetaStockHeader =
    "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>\r\n";

// The two date forms of the MetaStock files: 06/21/13 (two digits each), or with
// longForm 6/21/2013 (no leading zeros, the year in full). Always "/".
void appendMetaStockDate(std::string& out, const CivilDate& date, bool longForm);

} // namespace pelmora
