#pragma once

#include "OutputMode.h"
#include "RegionalSettings.h"

#include <string>

namespace pelmora {

// What a conversion needs of the window and the run, handed in rather than read from
// controls, so that the conversions work (and are tested) without a window.
struct ConversionContext {
    TOutputMode outputMode = omCsv;
    std::string saveToDir; // where results are saved
    std::string tempDir;   // the program's private temporary folder
    bool saveAdjClose = false;
    bool ascending = false;
    RegionalSettings regional;
    int* runSerial = nullptr; // counted up to name the record files; may be null
};

} // namespace pelmora
