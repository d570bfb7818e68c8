#pragma once

#include "CalendarDate.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The index files of a MetaStock data folder, as publicly described: MASTER (53-byte
// records, securities in F1.DAT to F255.DAT), EMASTER (192-byte records, the same
// securities with longer names) and XMASTER (150-byte records, the securities past 255
// in F<n>.MWD). Each file starts with a header record of its own size. Numbers are
// little-endian. Records are kept as the bytes read, and only the fields a change needs
// are rewritten in them, so a record that does not change is written back byte for byte.
namespace pelmora::metastock {

// A folder that must not be written: its index cannot be read, another run holds it, or
// a file cannot be read or written.
class FolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t MasterRecordSize = 53;
inline constexpr std::size_t EMasterRecordSize = 192;
inline constexpr std::size_t XMasterRecordSize = 150;
// MASTER and EMASTER name at most 255 price files, F1.DAT to F255.DAT.
inline constexpr int MaxMasterSecurities = 255;
// Past them, XMASTER names F257.MWD onwards, up to F2000.MWD.
inline constexpr int FirstMwdNumber = 257;
inline constexpr int LastMwdNumber = 2000;

// The fields a price record can hold, as the bits of EMASTER's and XMASTER's field byte.
// In a record they follow each other in the order date, time, open, high, low, close,
// volume, open interest, each a 4-byte MBF value; an absent field takes no room.
namespace field {
inline constexpr std::uint8_t Date = 0x01;
inline constexpr std::uint8_t High = 0x02;
inline constexpr std::uint8_t Low = 0x04;
inline constexpr std::uint8_t Close = 0x08;
inline constexpr std::uint8_t Volume = 0x10;
inline constexpr std::uint8_t Open = 0x20;
inline constexpr std::uint8_t OpenInterest = 0x40;
inline constexpr std::uint8_t Time = 0x80;
// What this program writes for a new security: date, open, high, low, close, volume,
// open interest.
inline constexpr std::uint8_t Seven = 0x7F;
} // namespace field

int fieldCount(std::uint8_t fields);

// The date form of the index and price files: (year - 1900) * 10000 + month * 100 + day,
// 1240305 for 5 March 2024 ("YYYMMDD"). Nothing for a day before 1900.
std::optional<int> dateNumber(const CivilDate& date);
// The day of such a number; nothing when it is none.
std::optional<CivilDate> dateOfNumber(double number);
// 20240305 for 5 March 2024, the form XMASTER and part of EMASTER hold.
int fullDateNumber(const CivilDate& date);

// One security as the index names it.
struct Security {
    int fileNumber = 0; // the n of F<n>.DAT or F<n>.MWD
    std::string symbol;
    std::string name;
    char period = 'D';
    std::uint8_t fields = 0; // which fields its price records hold
    int masterRow = -1;      // its record in MASTER, EMASTER, XMASTER, or -1
    int emasterRow = -1;
    int xmasterRow = -1;

    bool inXMaster() const { return xmasterRow >= 0; }
    std::string priceFileName() const; // F12.DAT, F300.MWD
};

// One index file: its header record and its records, each as the bytes of the file.
struct IndexFile {
    bool present = false;
    std::string header;
    std::vector<std::string> records;
};

struct FolderIndex {
    IndexFile master;
    IndexFile emaster;
    IndexFile xmaster;
    // MASTER's securities in its order, then XMASTER's.
    std::vector<Security> securities;

    // The highest file number in use, of the .DAT files and of the .MWD files.
    int highestDatNumber() const;
    int highestMwdNumber() const;
};

// Reads the three index files from their bytes (an absent file as nothing). Throws
// FolderError saying what is wrong when they cannot be read as an index: a size that is
// no whole number of records, a count that does not match, a record that is no record,
// a price file named twice, or a MASTER security that EMASTER does not hold. EMASTER
// may hold records MASTER does not name (a run can stop between the two files); they
// are kept as they are.
FolderIndex parseIndex(const std::optional<std::string>& master, const std::optional<std::string>& emaster,
                       const std::optional<std::string>& xmaster);

// The bytes of each index file, with the counts of its header brought up to date.
std::string masterBytes(const FolderIndex& index);
std::string emasterBytes(const FolderIndex& index);
std::string xmasterBytes(const FolderIndex& index);

// Adds a daily security of seven fields to the index: to MASTER and EMASTER (made when
// the folder has none) while file numbers up to 255 are free, else to XMASTER with an
// .MWD number. symbol and name are cut to the room the records have.
Security& addSecurity(FolderIndex& index, int fileNumber, std::string_view symbol, std::string_view name,
                      const CivilDate& first, const CivilDate& last);

// Sets the first and last day of a security in every record that holds it.
void setDates(FolderIndex& index, const Security& security, const CivilDate& first, const CivilDate& last);

// Removes EMASTER's records of file numbers that MASTER does not name, among numbers.
void dropEMasterOnly(FolderIndex& index, const std::vector<int>& numbers);

// The file numbers EMASTER holds that MASTER does not name.
std::vector<int> emasterOnlyNumbers(const FolderIndex& index);

} // namespace pelmora::metastock
