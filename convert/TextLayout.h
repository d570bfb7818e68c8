#pragma once

#include "ConversionContext.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// The layouts of the per-ticker text output for charting programs other than MetaStock.
// The standard one is the CSV quote file; the others are written from the converted
// days, oldest day first, one file a ticker named after the ticker.
enum class LayoutField { Ticker, Date, Time, Open, High, Low, Close, Volume, Zero };

struct TextLayout {
    std::string name = "csv"; // csv, amibroker, ninjatrader, metatrader5, custom
    char separator = ',';
    // Letters yyyy, yy, MM, M, dd, d; any other character stands as it is.
    std::string dateForm = "yyyy-MM-dd";
    std::vector<LayoutField> fields;
    std::string header; // the first line, without its line end; empty for none
    std::string extension = ".csv";
    std::string formatFileName; // written beside the files when not empty (AmiBroker's)
    std::string formatFileText;

    bool isStandard() const { return name == "csv"; }
};

// The layouts by name, the standard one first.
const std::vector<std::string>& layoutNames();
// The layout of a name (case ignored); nothing for an unknown one or "custom".
std::optional<TextLayout> namedLayout(std::string_view name);

// A layout of the user's: separator, date form, fields by name in their order
// ("Date,Open,High,Low,Close,Volume"; Ticker may be among them), a header of the field
// names or none. Nothing when a part cannot be used; problem says which.
std::optional<TextLayout> customLayout(char separator, const std::string& dateForm, const std::string& fields,
                                       bool header, std::string& problem);

// The date in the layout's form: 20240305 for "yyyyMMdd".
std::string formatLayoutDate(const CivilDate& date, const std::string& dateForm);

// The file the layout writes for a download in the save-to folder: the ticker and the
// layout's extension (IBM.txt), whatever company name the download's name carries.
std::string layoutFilePath(const std::string& downloadPath, const std::string& saveToDir, const TextLayout& layout);

// Writes the converted table of a download (in the temporary folder) in the layout,
// oldest day first, into the save-to folder, beside a format file where the layout has
// one; removes the table. False, with the cause in failure, when it could not.
bool writeLayoutFile(const std::string& downloadPath, const std::string& tablePath, const TextLayout& layout,
                     const ConversionContext& context, std::string& failure);

} // namespace pelmora
