/*
 * Loads and stores browser cookies as lines of text, keeping only those that expire later than a
 * given time. Reading and writing share one test, lasts, which relies on expiryOf to check the
 * form of a line, so a malformed line is dropped in both directions. Writing builds a new file
 * beside the old one and puts it in place at the end.
 */
#include "CookieFile.h"

#include "Platform.h"
#include "TextFiles.h"

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace pelmora::cookiefile {

namespace {

constexpr std::size_t MostBytes = std::size_t(1) << 20;
constexpr std::string_view HttpOnlyMark = "#HttpOnly_";

// Empty fields are kept: a line with six tabs gives seven fields even when the last is empty.
std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// A bare file name lies in the current folder.
std::string folderOf(const std::string& path)
{
    const std::size_t end = path.find_last_of(platform::pathSeparators);
    return end == std::string::npos ? std::string(".") : path.substr(0, end);
}

std::string nameOf(const std::string& path)
{
    const std::size_t end = path.find_last_of(platform::pathSeparators);
    return end == std::string::npos ? path : path.substr(end + 1);
}

// A session cookie has the expiry 0, which is not after the present time, so it is left out like
// an expired one.
bool lasts(const std::string& line, std::time_t now)
{
    const std::optional<std::int64_t> expiry = expiryOf(line);
    return expiry && *expiry > std::int64_t(now);
}

} // namespace

std::optional<std::int64_t> expiryOf(const std::string& line)
{
    // A line starting with "#" is a comment unless it starts with the HttpOnly mark, which belongs
    // to a cookie.
    if (line.empty() || (line.front() == '#' && line.rfind(HttpOnlyMark, 0) != 0))
        return std::nullopt;
    // A line break or another control character is no part of a cookie.
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 32 && c != '\t')
            return std::nullopt;
    // The domain (field 0) and the name (field 5) must be there; the value may be empty.
    const std::vector<std::string> fields = fieldsOf(line);
    if (fields.size() != 7 || fields[0].empty() || fields[5].empty())
        return std::nullopt;
    const std::string& expiry = fields[4];
    // Eighteen digits stay below the largest 64-bit number, about 9.2 times 10 to the 18th, so
    // stoll can't overflow. The digit test also keeps out signs and blanks.
    if (expiry.empty() || expiry.size() > 18 || expiry.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(expiry);
}

std::vector<std::string> read(const std::string& path, std::time_t now)
{
    std::vector<std::string> cookies;
    FilePtr file(platform::openForReading(path));
    if (!file)
        return cookies;
    std::string text;
    char buffer[4096];
    for (std::size_t n; text.size() < MostBytes && (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        text.append(buffer, n);
    // The loop tests the size before each read, so the last block can go past the limit.
    if (text.size() > MostBytes)
        text.resize(MostBytes);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break; // a line cut off by the size limit is no cookie
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Files with Windows line ends are read too; a carriage return left in place would make
        // expiryOf turn the line down.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (lasts(line, now))
            cookies.push_back(std::move(line));
    }
    return cookies;
}

bool write(const std::string& path, const std::vector<std::string>& lines, std::time_t now)
{
    const std::string folder = folderOf(path);
    const std::string name = nameOf(path);
    std::error_code ignored;
    // A failure here isn't reported by itself: without the folder the new file can't be opened,
    // and that returns false below.
    std::filesystem::create_directories(folder, ignored);
    // What a write killed part way left.
    for (const std::string& other : platform::fileNamesIn(folder))
        if (other.rfind(name + ".tmp-", 0) == 0 && isReplacingFileName(other))
            removeFile(joinPath(folder, other));

    ReplacingFile file(path);
    if (!file.isOpen())
        return false;
#ifndef _WIN32
    // The user's alone before a cookie goes in.
    if (::chmod(file.tempPath().c_str(), S_IRUSR | S_IWUSR) != 0)
        return false;
#endif
    file.setDurable();
    // Both heading lines start with "#", so read passes over them.
    file.write("# Netscape HTTP Cookie File\n# Pelmora's browser sessions; rewritten by Pelmora.\n");
    for (const std::string& line : lines)
        if (lasts(line, now))
            file.write(line + '\n');
    // Until this point the new lines are only in the temporary file.
    return file.commit();
}

} // namespace pelmora::cookiefile
