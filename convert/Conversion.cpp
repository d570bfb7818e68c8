#include "Conversion.h"

#include "AsciiFileReader.h"
#include "SplitToList.h"
#include "TextFiles.h"

namespace pelmora {

std::string_view fieldAt(const std::vector<std::string_view>& fields, std::size_t number)
{
    if (number == 0 || number > fields.size())
        throw BadLine("missing field");
    return fields[number - 1];
}

std::string conversionOutputPath(const std::string& inputPath, const ConversionContext& context)
{
    const std::string_view name = fileNameOf(inputPath);
    switch (context.outputMode) {
    case omMStockUpdate:
        return changeExtension(joinPath(context.tempDir, name), ".asc");
    case omMStockFormat:
        return changeExtension(joinPath(context.saveToDir, name), ".asc");
    case omCsv:
    default:
        return joinPath(context.saveToDir, name);
    }
}

bool convertWith(const SourceFormat& source, const std::string& inputPath,
                 const ConversionContext& context)
{
    if (!fileExists(inputPath))
        return false;
    const std::string outputPath = conversionOutputPath(inputPath, context);

    LineReader input(inputPath, source.ctrlZEndsInput());
    if (!input.isOpen())
        return false;
    ReplacingFile output(outputPath);
    if (!output.isOpen())
        return false;

    int count = 0;
    bool haveFirst = false;
    CivilDate firstDate;
    CivilDate lastDate;
    try {
        std::string line;
        bool header = false;
        while (!header && input.next(line))
            header = line.find(source.headerMarker()) != std::string::npos;
        if (header) {
            output.write(source.headerLine(context));
            output.write("\r\n");
        }

        const ShortDateFormat dates(context.regional);
        std::vector<std::string_view> fields;
        std::string record;
        while (header && input.next(line)) {
            fields.clear();
            splitFields(line, source.separator(), fields);
            if (fields.size() < 3)
                continue;
            const CivilDate date = source.readDate(fields[0]);
            SourceFormat::LineState state;
            state.isFirstDateLine = !haveFirst;
            if (!haveFirst) {
                firstDate = date;
                haveFirst = true;
            }
            state.firstDate = firstDate;
            lastDate = date;

            record.clear();
            dates.append(record, date);
            if (!source.recordFields(fields, date, state, context, record))
                continue;
            record += "\r\n";
            output.write(record);
            ++count;
            if (context.outputMode == omMStockUpdate && count == 5)
                break;
        }
        if (input.failed())
            count = 0;
    } catch (const BadLine&) {
        count = 0;
    }

    if (count == 0 || !output.commit())
        return false;

    // Hand the file on to the MetaStock rewrite where that is due: always in the
    // MetaStock modes, and for "Ascending Order" when it was written newest first.
    if (dayNumber(firstDate) > 0) {
        const bool newestFirst = dayNumber(firstDate) > dayNumber(lastDate);
        if (context.outputMode != omCsv || (context.ascending && newestFirst))
            ConvertAsciiFile(outputPath, context);
    }
    return true;
}

} // namespace pelmora
