/*
 * Checks file names and keeps tickers that match device names usable as files. deviceSafeFileName
 * adds an underscore to the stem and tickerOfFileName takes it off again, so the two must agree on
 * what looks like a device.
 */
#include "FileNames.h"

#include "Platform.h"

namespace pelmora {

namespace {

// The text before the first ".".
std::string_view stemOf(std::string_view name)
{
    return name.substr(0, name.find('.'));
}

// A device name, with or without "_" after it.
bool isDeviceLike(std::string_view stem)
{
    // Names that already end in underscores count too, so that the way back is exact: where CON is
    // a device, CON_.csv becomes CON__.csv and returns as CON_.csv.
    while (!stem.empty() && stem.back() == '_')
        stem.remove_suffix(1);
    return !stem.empty() && platform::isDeviceName(stem);
}

} // namespace

bool isPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(platform::pathSeparators) == std::string_view::npos &&
           name.find_first_of(platform::refusedInFileNames) == std::string_view::npos;
}

bool namesDevice(std::string_view name)
{
    return platform::isDeviceName(stemOf(name));
}

std::string deviceSafeFileName(std::string_view name)
{
    const std::string_view stem = stemOf(name);
    std::string out(name);
    if (isDeviceLike(stem))
        out.insert(stem.size(), 1, '_');
    return out;
}

std::string tickerOfFileName(std::string_view name)
{
    const std::string_view stem = stemOf(name);
    std::string out(name);
    // Only a device-like stem loses its underscore; an ordinary name ending in one stays whole.
    if (!stem.empty() && stem.back() == '_' && isDeviceLike(stem))
        out.erase(stem.size() - 1, 1);
    return out;
}

} // namespace pelmora
