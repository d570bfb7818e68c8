#include "FuzzSupport.h"

#include "MetaStockText.h"
#include "SplitToList.h"

#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fuzz {

void fail(const std::string& what)
{
    std::fprintf(stderr, "INVARIANT BROKEN: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

Sandbox::Sandbox(std::vector<std::string> folders) : m_folders(std::move(folders))
{
    // One tree per process: parallel fuzz jobs never see each other's files.
    const fs::path base = fs::temp_directory_path() / "pelmora-fuzz";
    fs::create_directories(base);
    m_root = base / ("p" + std::to_string(::getpid()));
    fs::remove_all(m_root);
    fs::create_directories(m_root);
    for (const std::string& name : m_folders)
        fs::create_directories(m_root / name);
}

Sandbox::~Sandbox()
{
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

void Sandbox::reset()
{
    for (const std::string& name : m_folders) {
        for (const auto& entry : fs::directory_iterator(m_root / name))
            fs::remove_all(entry.path());
    }
}

void Sandbox::requireNothingElse() const
{
    for (const std::string& name : namesIn(m_root)) {
        bool known = false;
        for (const std::string& folder : m_folders)
            known = known || name == folder;
        require(known, "a file was written outside the folders given: " + name);
    }
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    require(out.good(), "cannot write the input file " + path.string());
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<pelmora::RegionalSettings>& regionalVariants()
{
    static const std::vector<pelmora::RegionalSettings> variants = [] {
        pelmora::RegionalSettings us;
        pelmora::RegionalSettings german;
        german.shortDatePattern = "dd.MM.yyyy";
        german.dateSeparator = '.';
        german.decimalSeparator = ',';
        pelmora::RegionalSettings iso;
        iso.shortDatePattern = "yyyy-MM-dd";
        iso.dateSeparator = '-';
        return std::vector<pelmora::RegionalSettings>{us, german, iso};
    }();
    return variants;
}

namespace {

// The lines of a text in which every line ends with CR LF; fails otherwise.
std::vector<std::string_view> crlfLines(std::string_view text, const std::string& what)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        require(end != std::string_view::npos, what + ": a line without CR LF at its end");
        const std::string_view line = text.substr(start, end - start);
        require(line.find_first_of("\r\n") == std::string_view::npos, what + ": a line break inside a line");
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

std::size_t fieldCount(std::string_view line)
{
    std::size_t count = 1;
    for (char c : line)
        count += c == ',';
    return count;
}

bool isNumber(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    bool digit = false;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

bool isMetaStockDate(std::string_view text)
{
    std::vector<std::string_view> parts;
    pelmora::splitToList(text, "/", parts);
    if (parts.size() != 3 || fieldCount(text) != 1 || std::count(text.begin(), text.end(), '/') != 2)
        return false;
    for (std::string_view part : parts)
        for (char c : part)
            if (c < '0' || c > '9')
                return false;
    const bool shortForm = parts[0].size() == 2 && parts[1].size() == 2 && parts[2].size() == 2;
    const bool longForm = parts[0].size() <= 2 && parts[1].size() <= 2 && parts[2].size() == 4 && parts[0][0] != '0' &&
                          parts[1][0] != '0';
    return shortForm || longForm;
}

} // namespace

void requireQuoteFile(const std::string& text, const pelmora::RegionalSettings& regional, const std::string& what)
{
    const std::vector<std::string_view> lines = crlfLines(text, what);
    require(lines.size() >= 2, what + ": no record under the header");
    const std::string_view header = lines[0];
    require(header == "Date,Open,High,Low,Close,Volume" || header == "Date,AdjClose,Volume" ||
                header == "Date,Close,Volume",
            what + ": unknown header " + std::string(header));
    const std::size_t fields = fieldCount(header);
    const pelmora::ShortDateFormat dates(regional);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        require(fieldCount(line) == fields,
                what + ": line " + std::to_string(i + 1) + " has the wrong number of fields");
        std::vector<std::string_view> pieces;
        pelmora::splitToList(line, ",", pieces);
        require(pieces.size() == fields, what + ": an empty field in line " + std::to_string(i + 1));
        require(dates.parse(pieces[0]).has_value(),
                what + ": line " + std::to_string(i + 1) + " starts with no date: " + std::string(pieces[0]));
    }
}

bool isMetaStockLine(std::string_view line, std::string_view ticker, bool numbersOnly)
{
    std::vector<std::string_view> pieces;
    pelmora::splitToList(line, ",", pieces);
    if (fieldCount(line) != 9 || pieces.size() != 9)
        return false;
    if (pieces[0] != ticker || pieces[1] != "D" || !isMetaStockDate(pieces[2]) || pieces[8] != "0")
        return false;
    if (numbersOnly)
        for (std::size_t i = 3; i <= 7; ++i)
            if (!isNumber(pieces[i]))
                return false;
    return true;
}

void requireMetaStockFile(const std::string& text, const std::string& ticker, const std::string& what)
{
    require(text.rfind(pelmora::MetaStockHeader, 0) == 0, what + ": no MetaStock header");
    const std::vector<std::string_view> lines = crlfLines(text, what);
    require(lines.size() >= 2, what + ": no record under the header");
    for (std::size_t i = 1; i < lines.size(); ++i)
        require(isMetaStockLine(lines[i], ticker, true),
                what + ": line " + std::to_string(i + 1) + " is no MetaStock line: " + std::string(lines[i]));
}

} // namespace fuzz
