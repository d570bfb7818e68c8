/*
 * Turns days held in memory into a download's result by way of a temporary table, which the shared
 * conversion then reads like a Yahoo one. The table must be committed before convertWith opens it,
 * and it has to outlast that call.
 */
#include "DayTable.h"

#include "CalendarDate.h"
#include "Conversion.h"
#include "TextFiles.h"
#include "YahooConversion.h"

#include <cstdio>

namespace pelmora {

namespace {

// The records' values are taken as they are written.
class DayTableFormat : public YahooFormat {
public:
    std::string_view headerMarker() const override { return "Date"; }
    bool recordFields(const Fields& fields, const CivilDate&, const LineState&, const ConversionContext&,
                      std::string& out) const override
    {
        // Field 0 is the date, which the skeleton handles itself.
        for (std::size_t i = 1; i < fields.size(); ++i) {
            out += ',';
            out += fields[i];
        }
        return true;
    }
};

// Removes the table whatever becomes of the conversion.
struct TableFile {
    std::string path;
    ~TableFile() { removeFile(path); }
};

} // namespace

bool convertDayTable(const std::string& inputPath, const DayRecords& days, const ConversionContext& context)
{
    // Declared outside the writer's block, so its destructor runs after the writer's on an early
    // return too.
    TableFile table{inputPath + std::string(DayTableSuffix)};
    {
        ReplacingFile file(table.path);
        if (!file.isOpen()) {
            context.noteFailure(IoError::cannotCreate(table.path, file.error()).what());
            return false;
        }
        file.write("Date\n");
        char date[16];
        // The map ascends by day number; walking it backwards gives newest first.
        for (auto day = days.rbegin(); day != days.rend(); ++day) {
            const CivilDate civil = dateOfDayNumber(day->first);
            const int n = std::snprintf(date, sizeof date, "%04d-%02d-%02d", civil.year, civil.month, civil.day);
            file.write(std::string_view(date, std::size_t(n)));
            // The record brings its own leading comma: "2013-06-21" and ",5,6,4,5,100" make one
            // line.
            file.write(day->second);
            file.write("\n");
        }
        if (!file.commit()) {
            context.noteFailure(IoError::cannotWrite(table.path, file.error()).what());
            return false;
        }
    }
    static const DayTableFormat format;
    // The result is named after the download, not after the ".table" file being read.
    return convertWith(format, table.path, context, conversionOutputPath(inputPath, context));
}

} // namespace pelmora
