/*
 * Describes the text layouts a converted table can be rewritten in, and does the rewriting. A
 * layout comes from namedLayout for a built-in name or from customLayout, which checks the user's
 * choices. writeLayoutFile then reads the converted table, deletes it, sorts the days and writes
 * one line per day, following the layout's field list. Files are written through ReplacingFile, so
 * a target changes only on commit.
 */
#include "TextLayout.h"

#include "ConvertedTable.h"
#include "FileNames.h"
#include "TextFiles.h"

#include <algorithm>
#include <cctype>

namespace pelmora {

namespace {

using F = LayoutField;

// tolower is undefined for negative values, hence the cast for bytes above 0x7F.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

TextLayout amiBroker()
{
    TextLayout layout;
    layout.name = "amibroker";
    layout.separator = ',';
    layout.dateForm = "yyyy-MM-dd";
    layout.fields = {F::Ticker, F::Date, F::Open, F::High, F::Low, F::Close, F::Volume};
    layout.header = "Ticker,Date,Open,High,Low,Close,Volume";
    layout.extension = ".csv";
    // AmiBroker's ASCII importer: the columns, their separator, the header line to skip,
    // and new tickers added to the database.
    layout.formatFileName = "pelmora.format";
    // This text must agree with the layout above: the same columns in the same order,
    // year-month-day dates, and one line to skip because the header is not empty.
    layout.formatFileText = "$FORMAT Ticker,Date_YMD,Open,High,Low,Close,Volume\r\n"
                            "$SEPARATOR ,\r\n"
                            "$SKIPLINES 1\r\n"
                            "$AUTOADD 1\r\n";
    return layout;
}

TextLayout ninjaTrader()
{
    TextLayout layout;
    layout.name = "ninjatrader";
    layout.separator = ';';
    layout.dateForm = "yyyyMMdd";
    // Without a ticker column or a header, the ticker appears only in the file name built by
    // layoutFilePath.
    layout.fields = {F::Date, F::Open, F::High, F::Low, F::Close, F::Volume};
    layout.extension = ".txt";
    return layout;
}

// MetaTrader 5's bar import, in the form its bar export writes: tab-separated, a
// bracketed header, the day's bar at midnight, the volume as tick and real volume.
TextLayout metaTrader5()
{
    TextLayout layout;
    layout.name = "metatrader5";
    layout.separator = '\t';
    layout.dateForm = "yyyy.MM.dd";
    // Nine fields for the nine header names: Volume stands twice, for <TICKVOL> and <VOL>, and
    // Zero fills <SPREAD>.
    layout.fields = {F::Date, F::Time, F::Open, F::High, F::Low, F::Close, F::Volume, F::Volume, F::Zero};
    layout.header = "<DATE>\t<TIME>\t<OPEN>\t<HIGH>\t<LOW>\t<CLOSE>\t<TICKVOL>\t<VOL>\t<SPREAD>";
    layout.extension = ".csv";
    return layout;
}

// Pads with zeros up to the given number of digits but never shortens: 6 with 2 digits gives "06",
// and 2013 with 2 digits stays "2013".
void appendNumber(std::string& out, int value, int digits)
{
    std::string text = std::to_string(value);
    if (int(text.size()) < digits)
        text.insert(0, std::size_t(digits) - text.size(), '0');
    out += text;
}

// Matches without regard to case. Time and Zero are left out, so a custom layout cannot ask for
// them.
std::optional<LayoutField> fieldNamed(std::string_view name)
{
    static const std::pair<const char*, LayoutField> names[] = {
        {"ticker", F::Ticker}, {"date", F::Date},   {"open", F::Open},    {"high", F::High},
        {"low", F::Low},       {"close", F::Close}, {"volume", F::Volume}};
    for (const auto& [text, field] : names)
        if (lower(name) == text)
            return field;
    return std::nullopt;
}

const char* fieldName(LayoutField field)
{
    switch (field) {
    case F::Ticker:
        return "Ticker";
    case F::Date:
        return "Date";
    case F::Time:
        return "Time";
    case F::Open:
        return "Open";
    case F::High:
        return "High";
    case F::Low:
        return "Low";
    case F::Close:
        return "Close";
    case F::Volume:
        return "Volume";
    case F::Zero:
        return "Zero";
    }
    return "";
}

} // namespace

const std::vector<std::string>& layoutNames()
{
    static const std::vector<std::string> names = {"csv", "amibroker", "ninjatrader", "metatrader5", "custom"};
    return names;
}

// Gives nothing for "custom" although layoutNames lists it, because that layout needs the settings
// passed to customLayout.
std::optional<TextLayout> namedLayout(std::string_view name)
{
    const std::string key = lower(name);
    if (key == "csv")
        return TextLayout{};
    if (key == "amibroker")
        return amiBroker();
    if (key == "ninjatrader")
        return ninjaTrader();
    if (key == "metatrader5")
        return metaTrader5();
    return std::nullopt;
}

// Builds a layout from the user's settings, or returns nothing with the reason in problem. Checks
// run in order and stop at the first failure, so problem names one fault at a time and is left
// untouched on success.
std::optional<TextLayout> customLayout(char separator, const std::string& dateForm, const std::string& fields,
                                       bool header, std::string& problem)
{
    const auto fail = [&](std::string why) -> std::optional<TextLayout> {
        problem = std::move(why);
        return std::nullopt;
    };
    // A separator that can stand inside a value or a date would run fields together.
    if (static_cast<unsigned char>(separator) < 0x20 && separator != '\t')
        return fail("the separator must be a visible character or a tab");
    if (std::isalnum(static_cast<unsigned char>(separator)) || separator == '.' || separator == '-' ||
        separator == '"' || static_cast<unsigned char>(separator) >= 0x7F)
        return fail("the separator cannot be a letter, a digit, \".\", \"-\" or a quote");
    // Letters are case-sensitive, as in formatLayoutDate: "mm" is no month and would be copied
    // into the date as it stands.
    const bool hasYear = dateForm.find("yy") != std::string::npos;
    const bool hasMonth = dateForm.find('M') != std::string::npos;
    const bool hasDay = dateForm.find('d') != std::string::npos;
    if (!hasYear || !hasMonth || !hasDay)
        return fail("the date form needs a year (yyyy or yy), a month (MM or M) and a day (dd or d)");
    if (dateForm.find(separator) != std::string::npos)
        return fail("the date form cannot hold the separator");
    for (const char c : dateForm)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return fail("the date form holds only visible characters");

    TextLayout layout;
    layout.name = "custom";
    layout.separator = separator;
    layout.dateForm = dateForm;
    layout.extension = separator == ',' ? ".csv" : ".txt";
    std::size_t at = 0;
    // Running up to and including the size gives an empty last name for an empty list or a
    // trailing comma, as in "Date,", and fieldNamed then refuses it. After the last real name, at
    // is size + 1 and the loop ends.
    while (at <= fields.size()) {
        std::size_t end = fields.find(',', at);
        if (end == std::string::npos)
            end = fields.size();
        std::string_view name = std::string_view(fields).substr(at, end - at);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        const auto field = fieldNamed(name);
        if (!field)
            return fail("\"" + std::string(name) +
                        "\" is no field; the fields are Ticker, Date, Open, High, Low, Close, Volume");
        if (std::count(layout.fields.begin(), layout.fields.end(), *field))
            return fail("the field " + std::string(fieldName(*field)) + " is named twice");
        layout.fields.push_back(*field);
        at = end + 1;
    }
    if (!std::count(layout.fields.begin(), layout.fields.end(), F::Date))
        return fail("the fields need the Date");
    if (header) {
        for (std::size_t i = 0; i < layout.fields.size(); ++i) {
            if (i)
                layout.header += separator;
            // Uses the spelling of fieldName, so "CLOSE" typed by the user still gives "Close" in
            // the header.
            layout.header += fieldName(layout.fields[i]);
        }
    }
    return layout;
}

// Replaces each run of y, M or d by its number and copies other characters. For 21 June 2013,
// "yyyyMMdd" gives 20130621 and "d.M.yy" gives 21.6.13.
std::string formatLayoutDate(const CivilDate& date, const std::string& dateForm)
{
    std::string out;
    for (std::size_t i = 0; i < dateForm.size();) {
        const auto run = [&](char letter) {
            std::size_t n = 0;
            while (i + n < dateForm.size() && dateForm[i + n] == letter)
                ++n;
            return n;
        };
        const char c = dateForm[i];
        if (c == 'y') {
            const std::size_t n = run('y');
            // Fewer than four letters give a two-digit year, padded so that 2005 becomes "05".
            if (n >= 4)
                appendNumber(out, date.year, 4);
            else
                appendNumber(out, date.year % 100, 2);
            i += n;
        } else if (c == 'M' || c == 'd') {
            const std::size_t n = run(c);
            appendNumber(out, c == 'M' ? date.month : date.day, n >= 2 ? 2 : 1);
            i += n;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string layoutFilePath(const std::string& downloadPath, const std::string& saveToDir, const TextLayout& layout)
{
    return joinPath(saveToDir, deviceSafeFileName(tickerAndNameOf(downloadPath).ticker + layout.extension));
}

// Rewrites the converted table at tablePath as the layout's file in the save folder. The table is
// used up by the call, whether or not the writing succeeds.
bool writeLayoutFile(const std::string& downloadPath, const std::string& tablePath, const TextLayout& layout,
                     const ConversionContext& context, std::string& failure)
{
    auto days = readConvertedTable(tablePath, context.regional, failure);
    // Removed before the result is checked, so a table that could not be read does not stay behind
    // either.
    removeFile(tablePath);
    if (!days)
        return false;
    // A table without days writes no file, and this step adds no text to failure.
    if (days->empty())
        return false;
    // Oldest day first, a day once: of two, the later line.
    std::stable_sort(days->begin(), days->end(), [](const ConvertedDay& a, const ConvertedDay& b) {
        return dayNumber(a.date) < dayNumber(b.date);
    });
    const std::string ticker = tickerAndNameOf(downloadPath).ticker;

    // Written before the data, so a failure here leaves the data file untouched. It has one fixed
    // name per folder and is replaced on each call.
    if (!layout.formatFileName.empty()) {
        const std::string formatPath = joinPath(context.saveToDir, layout.formatFileName);
        ReplacingFile format(formatPath);
        format.write(layout.formatFileText);
        if (!format.isOpen() || !format.commit()) {
            failure = IoError::cannotWrite(formatPath, format.error()).what();
            return false;
        }
    }
    const std::string path = layoutFilePath(downloadPath, context.saveToDir, layout);
    ReplacingFile output(path);
    // Checked before any line is built, so a file that cannot be created is reported apart from
    // one that fails while being written.
    if (!output.isOpen()) {
        failure = IoError::cannotCreate(path, output.error()).what();
        return false;
    }
    if (!layout.header.empty()) {
        output.write(layout.header);
        output.write("\r\n");
    }
    std::string line;
    for (std::size_t i = 0; i < days->size(); ++i) {
        const ConvertedDay& day = (*days)[i];
        // The stable sort kept lines of the same date in table order, so skipping a day whose
        // successor has the same date leaves the last of them. With lines A and B for one date, A
        // is skipped and B written.
        if (i + 1 < days->size() && (*days)[i + 1].date == day.date)
            continue;
        line.clear();
        for (std::size_t f = 0; f < layout.fields.size(); ++f) {
            if (f)
                line += layout.separator;
            switch (layout.fields[f]) {
            case F::Ticker:
                line += ticker;
                break;
            case F::Date:
                line += formatLayoutDate(day.date, layout.dateForm);
                break;
            case F::Time:
                line += "00:00:00";
                break;
            case F::Open:
                // Prices and volume go out as the text read from the table, with no further
                // rounding.
                line += day.open;
                break;
            case F::High:
                line += day.high;
                break;
            case F::Low:
                line += day.low;
                break;
            case F::Close:
                line += day.close;
                break;
            case F::Volume:
                line += day.volume;
                break;
            case F::Zero:
                line += '0';
                break;
            }
        }
        line += "\r\n";
        output.write(line);
    }
    // Write errors from the loop surface here, since write() itself reports nothing.
    if (!output.commit()) {
        failure = IoError::cannotWrite(path, output.error()).what();
        return false;
    }
    return true;
}

} // namespace pelmora
