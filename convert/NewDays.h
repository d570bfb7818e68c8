#pragma once

#include "CalendarDate.h"
#include "ConversionContext.h"

#include <optional>
#include <string>
#include <vector>

namespace pelmora {

// "Add New Days": a saved result gets the days after its newest one, line for line what a
// full download of the same days writes, without its history being read into memory.

// The newest day of the result a run in this context would write at resultPath, when the
// file there is one it writes in this form: its header, its dates, its order (oldest
// first for "Ascending Order" and MetaStock files), a last line ended. Empty otherwise
// (no file, another form, another regional date form, a file of someone else).
std::optional<CivilDate> newestSavedDay(const std::string& resultPath, const ConversionContext& context);

enum class NewDaysOutcome {
    Added,      // the overlap agrees; the new days were added (or there were none)
    Differs,    // the saved days of the overlap are not what the service sends now
    WriteFailed // the result could not be replaced (the cause noted in the context)
};

// fresh: the same form converted from a download that starts a few days before newest.
// When its days up to newest are those of the result from fresh's oldest day on, byte for
// byte, its later days go into the result (after the header when it runs newest first, at
// its end otherwise), which is replaced whole through a file beside it. With adding false
// only the comparison is made. checkLines, when given, receives the header, then the days
// added with the saved day next to them, in the file's order (for the data checks).
NewDaysOutcome addNewDays(const std::string& resultPath, const std::string& freshPath, const CivilDate& newest,
                          const ConversionContext& context, bool adding = true,
                          std::vector<std::string>* checkLines = nullptr);

} // namespace pelmora
