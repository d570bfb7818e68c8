#pragma once

// What every fuzz target shares: a private folder tree per process, the file checks, and
// a way to stop with a message when an invariant breaks (libFuzzer keeps the input).

#include "RegionalSettings.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

namespace fs = std::filesystem;

// Stops the process so that libFuzzer reports the input: an invariant broke.
[[noreturn]] void fail(const std::string& what);
inline void require(bool condition, const std::string& what)
{
    if (!condition)
        fail(what);
}

// The folders a call may write to, under a root of their own; anything that appears in
// the root outside them was written where it must not be.
class Sandbox {
public:
    // folders: the names of the folders made in the root (for example "tmp", "save").
    explicit Sandbox(std::vector<std::string> folders);
    ~Sandbox();

    fs::path folder(const std::string& name) const { return m_root / name; }
    // Every folder emptied, ready for the next input.
    void reset();
    // Nothing but the given folders in the root.
    void requireNothingElse() const;

private:
    fs::path m_root;
    std::vector<std::string> m_folders;
};

std::string readFile(const fs::path& path);
void writeFile(const fs::path& path, std::string_view bytes);
// The names of a folder's entries, sorted.
std::vector<std::string> namesIn(const fs::path& folder);

// The regional settings a run can have: United States, German (day first, "." between
// the parts, "," as decimal separator) and ISO (year first, "-").
const std::vector<pelmora::RegionalSettings>& regionalVariants();

// A quote file as the conversions and the rewrite write it: one of the known headers,
// then at least one line, each ended by CR LF, with the header's number of fields, the
// first a date in the user's short form.
void requireQuoteFile(const std::string& text, const pelmora::RegionalSettings& regional, const std::string& what);
// A MetaStock ASCII history file: its header, then at least one line of nine fields:
// the ticker, "D", a MetaStock date, four prices, the volume and "0".
void requireMetaStockFile(const std::string& text, const std::string& ticker, const std::string& what);
// One MetaStock line (without CR LF); false when it is not one.
bool isMetaStockLine(std::string_view line, std::string_view ticker, bool numbersOnly);

} // namespace fuzz
