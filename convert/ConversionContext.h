#pragma once

#include "OutputMode.h"
#include "RegionalSettings.h"

#include <string>

namespace pelmora {

// What a conversion needs of the window and the run, handed in rather than read from
// controls, so that the conversions work (and are tested) without a window.
struct ConversionContext {
    OutputMode outputMode = OutputMode::Csv;
    std::string saveToDir; // where results are saved
    std::string tempDir;   // the program's private temporary folder
    bool saveAdjClose = false;
    // Open, high, low and close scaled by the adjusted close (AdjustedPrices.h), for the
    // sources that give one; "Save Adj Close" wins where both are set.
    bool adjustAll = false;
    bool ascending = false;
    RegionalSettings regional;
    int* runSerial = nullptr; // counted up to name the record files; may be null
    // Where a conversion that returns false tells why, when a file could not be opened,
    // made or written ("Cannot write file "...". No space left on device"); an answer that
    // holds no history leaves it empty. May be null.
    std::string* failure = nullptr;

    // Counts the days a conversion leaves out for a value the service did not give (null).
    // May be null.
    int* daysLeftOut = nullptr;

    void noteLeftOut() const
    {
        if (daysLeftOut)
            ++*daysLeftOut;
    }
    // Keeps the first such cause of a conversion.
    void noteFailure(const std::string& text) const
    {
        if (failure && failure->empty())
            *failure = text;
    }
};

} // namespace pelmora
