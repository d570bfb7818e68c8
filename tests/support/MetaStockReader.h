#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// A reader of MetaStock data folders for the tests, written from the public descriptions
// of the format and apart from the program's writer, so that the one checks the other.
// It is strict: whatever does not match the descriptions is an error.
namespace msreader {

struct Day {
    int date = 0; // 20240305
    double open = 0, high = 0, low = 0, close = 0, volume = 0, openInterest = 0;
    friend bool operator==(const Day&, const Day&) = default;
};

struct Security {
    std::string file; // F12.DAT
    std::string symbol;
    std::string name;
    char period = 0;
    int fields = 0;    // price fields a day
    int firstDate = 0; // as the index gives them, 20240305
    int lastDate = 0;
    std::vector<Day> days;
};

struct Folder {
    std::vector<Security> securities; // MASTER's, then XMASTER's
    // Price files EMASTER names that MASTER does not (a writer stopped between the two).
    std::vector<std::string> emasterOnly;
    // The index files' raw records by file, header first: "MASTER", "EMASTER", "XMASTER".
    std::map<std::string, std::vector<std::string>> records;

    const Security* find(const std::string& symbol) const;
};

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws ReadError saying what does not match.
Folder readFolder(const std::string& path);

// A 4-byte Microsoft Binary Format value, decoded the textbook way.
double mbfToDouble(const unsigned char bytes[4]);

} // namespace msreader
