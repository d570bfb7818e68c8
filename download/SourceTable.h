#pragma once

#include "ConversionContext.h"
#include "FetchSource.h"
#include "KeyedSource.h"

#include <memory>
#include <string>
#include <vector>

namespace pelmora {

// Everything the program knows of one data source. Its place in the table is its index
// in the source box and its stored "Server ID".
struct SourceRow {
    const char* name;                        // as the source box lists it
    const char* tickerFile;                  // the source's ticker list, in the ticker folder
    std::vector<const char*> defaultTickers; // a new ticker list, in the order first added
    const char* dataDirSetting;              // the source's save folder, group "Dirs"
    const char* updateFilePattern;           // the daily-update file's name; "%1" is today's date
    bool offersAdjClose;                     // "Save Adj Close" applies to it
    bool weeklyForLongRanges;                // about five years back or more, it sends weekly data
    const std::vector<Endpoint>* endpoints;  // its service addresses, group "Services"
    // Null while the source cannot be downloaded from yet.
    std::unique_ptr<FetchSource> (*makeFetch)(const ServiceAddresses& addresses);
    bool (*convert)(const std::string& path, const ConversionContext& context);
    // Its other settings in group "Services"; null when it has none.
    const std::vector<ServiceSetting>* serviceSettings = nullptr;
    // The key its service wants with every request (one of its settings); null for none.
    const ServiceKey* key = nullptr;
};

const std::vector<SourceRow>& sourceTable();
// The row at a source box index; null for any other index.
const SourceRow* sourceAt(int index);
// "Save Adj Close" keeps the adjusted close alone, and a MetaStock file needs the open,
// high and low as well: a run of a source that offers it cannot have both, unless
// "Adjust All Prices" gives the MetaStock file adjusted bars instead.
bool adjCloseMeetsMetaStock(const SourceRow& row, bool saveAdjClose, bool adjustAll, OutputMode mode);
// The adjusted-price options of a run's conversion, from the two boxes: "Adjust All
// Prices" applies where the source gives an adjusted close; a CSV file with "Save Adj
// Close" keeps that form, a MetaStock form takes the adjusted bars.
void setAdjustedPrices(const SourceRow& row, bool saveAdjClose, bool adjustAll, ConversionContext& context);

// What keeps the row's source from asking its service (its key); None for a source
// without a key.
KeyProblem keyProblem(const SourceRow& row, const ServiceAddresses& addresses);
// Every endpoint of every source at its default address, and every other service
// setting at its default value.
ServiceAddresses defaultServiceAddresses();

// The settings of group "Services" that hold for the requests of every source.
const std::vector<ServiceSetting>& requestSettings();
// How long one request may take in all: "RequestTimeLimit", in whole seconds from 1 to
// MaxRequestTimeLimit; anything else keeps the default.
inline constexpr long MaxRequestTimeLimit = 86400;
std::chrono::seconds requestTimeLimit(const ServiceAddresses& addresses);

} // namespace pelmora
