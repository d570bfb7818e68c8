#include "Conversion.h"

#include "NumberText.h"

#include "AsciiFileReader.h"
#include "SplitToList.h"
#include "TextFiles.h"

namespace pelmora {

bool SourceFormat::skipBeforeDate(const Fields&) const
{
    return false;
}

ErrorScope SourceFormat::errorScope() const
{
    return ErrorScope::WholeConversion;
}

std::array<std::string_view, 3> dateParts(std::string_view field, std::string_view delimiter)
{
    std::array<std::string_view, 3> parts;
    std::size_t found = 0;
    forEachPiece(field, delimiter, [&](std::string_view piece) {
        if (found < 3)
            parts[found++] = piece;
    });
    if (found < 3)
        throw BadLine("date without three parts");
    return parts;
}

int datePartNumber(std::string_view part)
{
    const auto value = parseInteger(part);
    if (!value || *value < 0 || *value > 99999)
        throw BadLine("date part is not a number");
    return int(*value);
}

CivilDate realDate(int year, int month, int day)
{
    const auto date = makeDate(year, month, day);
    if (!date)
        throw BadLine("no such day");
    return *date;
}

std::string_view fieldAt(const SourceFormat::Fields& fields, std::size_t number)
{
    if (number == 0 || number > fields.size())
        throw BadLine("missing field");
    return fields[number - 1];
}

namespace {

// Puts the result in place; a failure is the system's, told under the result's name.
bool commitNoting(ReplacingFile& output, const std::string& outputPath, const ConversionContext& context)
{
    if (output.commit())
        return true;
    context.noteFailure(IoError::cannotWrite(outputPath, output.error()).what());
    return false;
}

} // namespace

std::string conversionOutputPath(const std::string& inputPath, const ConversionContext& context)
{
    const std::string_view name = fileNameOf(inputPath);
    switch (context.outputMode) {
    case OutputMode::MStockUpdate:
    case OutputMode::MStockFolder:
        return changeExtension(joinPath(context.tempDir, name), ".asc");
    case OutputMode::MStockFormat:
        return changeExtension(joinPath(context.saveToDir, name), ".asc");
    case OutputMode::Csv:
    default:
        return joinPath(context.saveToDir, name);
    }
}

bool convertWith(const SourceFormat& source, const std::string& inputPath, const ConversionContext& context)
{
    return convertWith(source, inputPath, context, conversionOutputPath(inputPath, context));
}

bool convertWith(const SourceFormat& source, const std::string& inputPath, const ConversionContext& context,
                 const std::string& outputPath)
{
    if (!fileExists(inputPath))
        return false;
    // A failure before the first data line: false, or the caller's to report.
    const bool callerTakesEarlyErrors = source.errorScope() == ErrorScope::DataLines;
    auto failEarly = [&](const IoError& error) {
        if (callerTakesEarlyErrors)
            throw error;
        context.noteFailure(error.what());
        return false;
    };

    LineReader input(inputPath, source.ctrlZEndsInput());
    if (!input.isOpen())
        return failEarly(IoError::cannotOpen(inputPath));
    ReplacingFile output(outputPath);
    if (!output.isOpen())
        return failEarly(IoError::cannotCreate(outputPath, output.error()));

    std::string line;
    bool header = false;
    while (!header && input.next(line))
        header = line.find(source.headerMarker()) != std::string::npos;
    if (input.failed())
        return failEarly(IoError::cannotRead(inputPath, input.error()));
    if (!header)
        return false;
    output.write(source.headerLine(context));
    output.write("\r\n");
    if (callerTakesEarlyErrors && !output.flush())
        throw IoError::cannotWrite(outputPath, output.error());

    int count = 0;
    bool haveFirst = false;
    CivilDate firstDate;
    CivilDate lastDate;
    try {
        const ShortDateFormat dates(context.regional);
        SourceFormat::Fields fields;
        std::string record;
        while (input.next(line)) {
            fields.clear();
            splitToList(line, source.separator(), fields);
            if (fields.size() < 3 || source.skipBeforeDate(fields))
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
            if (context.outputMode == OutputMode::MStockUpdate && count == 5)
                break;
        }
        if (input.failed()) {
            context.noteFailure(IoError::cannotRead(inputPath, input.error()).what());
            count = 0;
        }
    } catch (const BadLine&) {
        count = 0;
    }

    if (count == 0)
        return false;
    if (!output.finish()) {
        context.noteFailure(IoError::cannotWrite(outputPath, output.error()).what());
        return false;
    }

    // Hand the file on to the MetaStock rewrite where that is due: always in the
    // MetaStock text modes, and for "Ascending Order" when it was written newest first.
    // The folder's writer takes its days from the file as written, in any order.
    // Only a rewritten file is a MetaStock history file; yesterday's stays otherwise.
    // The CSV and update files stay as written when they are not rewritten.
    const bool keepAsWritten = context.outputMode != OutputMode::MStockFormat;
    const bool newestFirst = dayNumber(firstDate) > dayNumber(lastDate);
    if (dayNumber(firstDate) <= 0 || context.outputMode == OutputMode::MStockFolder ||
        (context.outputMode == OutputMode::Csv && !(context.ascending && newestFirst)))
        return keepAsWritten && commitNoting(output, outputPath, context);

    // The rewrite works on the new file under its temporary name, so that the target
    // is replaced only by a finished result.
    bool rewritten = false;
    try {
        rewritten = convertAsciiFile(output.tempPath(), context, outputPath);
    } catch (...) {
        if (keepAsWritten)
            output.commit();
        throw;
    }
    return (rewritten || keepAsWritten) && commitNoting(output, outputPath, context);
}

} // namespace pelmora
