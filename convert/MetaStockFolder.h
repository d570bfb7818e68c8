#pragma once

#include "MetaStockIndex.h"
#include "MetaStockPriceFile.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Writes daily histories into a MetaStock data folder that a charting program may have
// open, so that the folder is readable whole at every moment, also when the run is
// killed: a file is written beside itself and put in place complete, in this order:
//   1. the lock (pelmora.lock in the folder, held for the run, free again when its
//      process has gone) and the clean-up of what a stopped run left;
//   2. the backup of the index as it was before the run (MASTER.pelmora-backup,
//      EMASTER.pelmora-backup, XMASTER.pelmora-backup), unless the run before was
//      stopped: then its backup, of the last whole index, stays;
//   3. the journal (pelmora.journal): the price files the run makes for new securities;
//   4. the price files, new and changed, each whole;
//   5. XMASTER, then EMASTER, then MASTER: no index names a price file before it is
//      whole, and MASTER, the one every program reads, comes last;
//   6. the journal is removed.
// A stopped run leaves each security as it was or as it is now (a changed security's
// index dates may lag behind its price file). The next run removes the temporary files,
// rolls back what EMASTER holds of the stopped run's new securities that MASTER does not
// name, and removes their price files.
namespace pelmora::metastock {

struct History {
    std::string symbol;           // up to 14 characters, no blanks
    std::string name;             // the company name; the symbol when empty. Up to 45 characters
    std::vector<DailyPrice> days; // any order; of two for one day the later counts
};

// What happens to the days a security already has.
enum class Merge {
    Extend,  // the days before and after the new ones stay; within them the new ones count
    Replace, // only the new days remain
};

struct WriteOptions {
    Merge merge = Merge::Extend;
    // Each file is sent to the disk before it is put in place, so that a power cut
    // cannot leave an index naming an empty file. A kill of the process needs no such
    // care; tests that kill it many times leave it off to run faster.
    bool durable = true;
    // Called before each change to the folder with what it is ("replace MASTER"); tests
    // stop the writer there.
    std::function<void(const std::string& step)> beforeStep;
};

struct Outcome {
    enum class Result { Added, Updated, Failed };
    std::string symbol;
    Result result = Result::Failed;
    std::string fileName; // F12.DAT, F300.MWD
    std::string problem;  // why it failed
};

inline constexpr std::string_view LockFileName = "pelmora.lock";
inline constexpr std::string_view JournalFileName = "pelmora.journal";
inline constexpr std::string_view BackupSuffix = ".pelmora-backup";

// Adds each history as a daily security of seven fields, or gives an existing daily
// security of its symbol (letter case ignored) the new days in its own fields. Every
// other security and every index record that does not change stays byte for byte.
// A history that cannot be written (a symbol the format cannot hold, a value too large,
// a day before 1900, a price file of the security that cannot be read, a full folder)
// fails alone and changes nothing. Throws FolderError when the folder is refused as a
// whole: it does not exist, another run holds it, its index cannot be read; or when a
// file cannot be written, which stops the run where it is (the folder stays readable).
// Reads the folder's index as writeFolder would, without the lock and without writing;
// throws FolderError when writeFolder would refuse it for its index. A folder that does
// not exist yet passes.
void checkFolderIndex(const std::string& folder);

std::vector<Outcome> writeFolder(const std::string& folder, const std::vector<History>& histories,
                                 const WriteOptions& options = {});

} // namespace pelmora::metastock
