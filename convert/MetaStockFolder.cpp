/*
 * Adds price histories to a folder of MetaStock price files and keeps its index files in step. A
 * run locks the folder, reads the index, clears away what a stopped run left, and then plans each
 * history in memory before it writes anything for them. Writing goes in a fixed order: backups,
 * journal, price files, XMASTER, EMASTER, MASTER, and last the removal of the journal. That order
 * lets the next run tell from the journal which new price files were never named. A problem with
 * one history goes into its Outcome, while a problem with the folder itself throws FolderError.
 */
#include "MetaStockFolder.h"

#include "Platform.h"
#include "TextFiles.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace pelmora::metastock {

namespace {

// Changes only a to z and leaves other bytes alone, so the result does not depend on the locale.
std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

// An empty text is not a number.
bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// F12.DAT or F300.MWD, in capitals.
bool isPriceFileName(std::string_view name)
{
    return name.size() > 5 && name[0] == 'F' && isDigits(name.substr(1, name.size() - 5)) &&
           (name.ends_with(".DAT") || name.ends_with(".MWD"));
}

// Expects the name in capitals, as the keys of Folder::names() are. cleanUp removes a temporary
// file only when its target passes here, so temporary files of other programs in the folder stay.
bool isOurFileName(const std::string& name)
{
    static const std::set<std::string> fixed = {"MASTER",
                                                "EMASTER",
                                                "XMASTER",
                                                upper(JournalFileName),
                                                "MASTER" + upper(BackupSuffix),
                                                "EMASTER" + upper(BackupSuffix),
                                                "XMASTER" + upper(BackupSuffix)};
    return fixed.count(name) || isPriceFileName(name);
}

// "name.tmp-" and eight hexadecimal digits: what ReplacingFile writes beside name.
bool isTemporaryOf(const std::string& name, std::string& target)
{
    // The name comes in capitals, so ".TMP-" is looked for. Its 5 characters and the 8 digits make
    // the 13: "MASTER.TMP-0A1B2C3D" has 6 + 13 and gives the target "MASTER". The target is left
    // untouched when the answer is false.
    const std::size_t at = name.rfind(".TMP-");
    if (at == std::string::npos || name.size() != at + 13)
        return false;
    if (!std::all_of(name.begin() + long(at) + 5, name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }))
        return false;
    target = name.substr(0, at);
    return true;
}

std::string errorText(int error)
{
    return std::generic_category().message(error);
}

// The folder as the run sees it: its files by their names in capitals, for the folders
// (made on Windows, read on Linux) whose names differ in letter case.
class Folder {
public:
    // The listing is taken once; write() and remove() keep it up to date afterwards. Only regular
    // files enter it, so a subfolder called "F1.DAT" does not count as a price file.
    Folder(std::string path, const WriteOptions& options)
        : m_path(std::move(path)), m_beforeStep(options.beforeStep), m_durable(options.durable)
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_path, error)) {
            std::error_code typeError;
            if (entry.is_regular_file(typeError))
                m_names[upper(entry.path().filename().string())] = entry.path().filename().string();
        }
        if (error)
            throw FolderError("Cannot read the folder \"" + m_path + "\". " + error.message());
    }

    const std::map<std::string, std::string>& names() const { return m_names; }
    bool has(const std::string& name) const { return m_names.count(upper(name)) != 0; }
    // The path of a file, under the letter case the folder already has for it.
    std::string pathOf(const std::string& name) const
    {
        // A name the folder does not have yet keeps the letter case it was given.
        const auto found = m_names.find(upper(name));
        return joinPath(m_path, found == m_names.end() ? name : found->second);
    }

    // Nothing means that the file is not there; a file that is there but cannot be read throws.
    // Callers rely on the difference, since a missing index file is normal and an unreadable one
    // must not be taken for missing.
    std::optional<std::string> read(const std::string& name) const
    {
        if (!has(name))
            return std::nullopt;
        const std::string path = pathOf(name);
        FilePtr file(platform::openForReading(path));
        if (!file)
            throw FolderError(IoError::cannotOpen(path).what());
        std::string bytes;
        char buffer[1 << 16];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
            bytes.append(buffer, got);
        // fread gives 0 at the end of the file and on an error alike, and only ferror tells them
        // apart.
        if (std::ferror(file.get()))
            throw FolderError(IoError::cannotRead(path, errno).what());
        return bytes;
    }

    // Writes the file beside itself and puts it in place when it is whole.
    void write(const std::string& name, const std::string& bytes)
    {
        const std::string path = pathOf(name);
        // The hook runs before each stage, so a caller that throws from it can stop a run at a
        // chosen point.
        step("write " + name);
        ReplacingFile file(path);
        if (m_durable)
            file.setDurable();
        if (!file.isOpen())
            throw FolderError(IoError::cannotCreate(path, file.error()).what());
        // Written in two halves with a flush between them, so that at the "half-written" step the
        // first half has already been handed over.
        const std::size_t half = bytes.size() / 2;
        file.write(std::string_view(bytes).substr(0, half));
        if (!file.flush())
            throw FolderError(IoError::cannotWrite(path, file.error()).what());
        step("half-written " + name);
        file.write(std::string_view(bytes).substr(half));
        if (!file.finish())
            throw FolderError(IoError::cannotWrite(path, file.error()).what());
        step("replace " + name);
        if (!file.commit())
            throw FolderError("Cannot put \"" + path + "\" in place. " + errorText(file.error()));
        // Recorded only after the commit, so has() and read() know the new file from here on. The
        // name is the tail of path, so data() ends where path ends.
        m_names[upper(name)] = fileNameOf(path).data();
    }

    // A file that is not there is no error, so callers need not ask first.
    void remove(const std::string& name)
    {
        if (!has(name))
            return;
        const std::string path = pathOf(name);
        step("remove " + name);
        // A failure counts only if the file still exists; one that has vanished in the meantime is
        // what was wanted.
        if (std::remove(path.c_str()) != 0 && platform::isFile(path))
            throw FolderError("Cannot remove \"" + path + "\". " + errorText(errno));
        m_names.erase(upper(name));
    }

    void step(const std::string& what) const
    {
        if (m_beforeStep)
            m_beforeStep(what);
    }

private:
    std::string m_path;
    std::function<void(const std::string&)> m_beforeStep;
    bool m_durable = true;
    // The name in capitals leads to the name as the folder has it.
    std::map<std::string, std::string> m_names;
};

// Takes the price file names, in capitals, from lines such as "new F12.DAT". The title line and
// lines of another form are passed over, so a damaged journal can name nothing but price files for
// removal. A last line without a line end still counts.
std::vector<std::string> journalNames(const std::optional<std::string>& journal)
{
    std::vector<std::string> names;
    if (!journal)
        return names;
    std::size_t at = 0;
    while (at < journal->size()) {
        std::size_t end = journal->find('\n', at);
        if (end == std::string::npos)
            end = journal->size();
        const std::string line = journal->substr(at, end - at);
        if (line.starts_with("new ") && isPriceFileName(upper(line.substr(4))))
            names.push_back(upper(line.substr(4)));
        at = end + 1;
    }
    return names;
}

// The name must have passed isPriceFileName: "F300.MWD" has 8 characters, so 3 are taken after the
// F, which gives 300.
int numberOf(const std::string& priceFileName)
{
    return std::stoi(priceFileName.substr(1, priceFileName.size() - 5));
}

// What a stopped run left: temporary files, EMASTER records and price files of new
// securities that MASTER or XMASTER never came to name.
void cleanUp(Folder& folder, FolderIndex& index, const std::vector<std::string>& journal)
{
    // Goes over a copy of the names, because remove() erases from the map itself.
    for (const auto& [name, actual] : std::map<std::string, std::string>(folder.names())) {
        std::string target;
        if (isTemporaryOf(name, target) && isOurFileName(target))
            folder.remove(actual);
    }
    // A journal entry the index does name was finished before the stop, so its file stays.
    std::vector<int> unnamed;
    for (const std::string& name : journal) {
        const int number = numberOf(name);
        const bool named = std::any_of(index.securities.begin(), index.securities.end(), [&](const Security& s) {
            return s.fileNumber == number && s.priceFileName() == name;
        });
        if (!named)
            unnamed.push_back(number);
    }
    const std::vector<int> extra = emasterOnlyNumbers(index);
    const bool emasterHasThem = std::any_of(unnamed.begin(), unnamed.end(),
                                            [&](int n) { return std::count(extra.begin(), extra.end(), n) != 0; });
    // EMASTER is rewritten before the price files go. If the run stops in between, the journal is
    // still there and the next run can finish the removal. Without such records EMASTER is left
    // untouched.
    if (emasterHasThem) {
        dropEMasterOnly(index, unnamed);
        folder.write("EMASTER", emasterBytes(index));
    }
    for (const std::string& name : journal)
        if (std::count(unnamed.begin(), unnamed.end(), numberOf(name)))
            folder.remove(name);
}

// Symbols that differ only in letter case are the same security.
bool sameSymbol(std::string_view a, std::string_view b)
{
    return upper(a) == upper(b);
}

// Gives an empty text for a usable symbol. The bytes allowed are 0x21 to 0x7E, which also rules
// out letters with accents.
std::string symbolProblem(const std::string& symbol)
{
    if (symbol.empty() || symbol.size() > 14)
        return "a MetaStock symbol has 1 to 14 characters";
    for (const char c : symbol)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return "a MetaStock symbol holds no blanks and only plain letters, digits and signs";
    return {};
}

// Control characters become blanks before the trimming, so a name made only of them ends up empty
// and is replaced by the symbol. The cut to 45 comes last and counts bytes.
std::string cleanName(const std::string& name, const std::string& symbol)
{
    std::string out;
    for (const char c : name)
        out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    while (!out.empty() && out.front() == ' ')
        out.erase(out.begin());
    return out.empty() ? symbol : out.substr(0, 45);
}

std::string dateText(const CivilDate& date)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

// The records of the days in date order, one a day (the later of two); or why not.
std::optional<std::string> encodeDays(std::vector<DailyPrice> days, std::uint8_t fields, std::string& problem)
{
    // The sort is stable, so days of one date keep the order they were given in, and the loop
    // keeps the last of them. Given 5 March, 4 March and 5 March again, the result is 4 March and
    // the second 5 March. A day passed over is not encoded, so a bad value in it does no harm.
    std::stable_sort(days.begin(), days.end(),
                     [](const DailyPrice& a, const DailyPrice& b) { return dayNumber(a.date) < dayNumber(b.date); });
    std::string records;
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (i + 1 < days.size() && days[i + 1].date == days[i].date)
            continue;
        const auto record = encodeDay(days[i], fields);
        // One day that cannot be encoded fails the whole history, so no file is written with a day
        // silently missing.
        if (!record) {
            problem = dateNumber(days[i].date)
                          ? "the day " + dateText(days[i].date) + " holds a value MetaStock cannot hold"
                          : "the day " + dateText(days[i].date) + " is before 1900, which MetaStock cannot hold";
            return std::nullopt;
        }
        records += *record;
    }
    return records;
}

// The lowest price file number that neither the index nor a file in the folder uses.
int freeNumber(const Folder& folder, const FolderIndex& index, const std::set<int>& taken)
{
    // A number also counts as used when a file of that name lies in the folder without being
    // indexed, so such a file is not overwritten. With 1 and 2 taken and a stray F3.DAT, the
    // answer is 4.
    const auto isFree = [&](int n, const char* ext) {
        const std::string stem = "F" + std::to_string(n);
        return !taken.count(n) && !folder.has(stem + ext) && !folder.has(stem + ".DOP");
    };
    // The .DAT numbers are tried only while MASTER has room for another record; after that the
    // .MWD range is used.
    if (index.master.records.size() < std::size_t(MaxMasterSecurities))
        for (int n = 1; n <= MaxMasterSecurities; ++n)
            if (isFree(n, ".DAT"))
                return n;
    for (int n = FirstMwdNumber; n <= LastMwdNumber; ++n)
        if (isFree(n, ".MWD"))
            return n;
    // 0 stands for a full folder.
    return 0;
}

// What a run is going to write, gathered for the histories together before the first file is
// touched. The names in newFiles go into the journal.
struct Plan {
    std::map<int, PriceFile> files;   // the price files to write, by number
    std::map<int, std::string> names; // and their names
    std::vector<std::string> newFiles;
};

// Changes only the index and the plan in memory, never the folder. Each failure returns before the
// first of these changes, so a history that fails leaves nothing behind and the others go on.
Outcome planOne(const History& history, const Folder& folder, FolderIndex& index, Plan& plan, std::set<int>& taken,
                Merge merge)
{
    Outcome outcome;
    outcome.symbol = history.symbol;
    const auto fail = [&](std::string problem) {
        outcome.result = Outcome::Result::Failed;
        outcome.problem = std::move(problem);
        return outcome;
    };
    if (const std::string problem = symbolProblem(history.symbol); !problem.empty())
        return fail(problem);
    if (history.days.empty())
        return fail("there are no days to write");

    // Only daily securities count, so a weekly one of the same symbol is neither matched nor in
    // the way. With two daily matches there is no telling which file is meant, hence the failure.
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < index.securities.size(); ++i)
        if (index.securities[i].period == 'D' && sameSymbol(index.securities[i].symbol, history.symbol))
            matches.push_back(i);
    if (matches.size() > 1)
        return fail("the folder holds more than one daily security of this symbol");

    std::string problem;
    if (matches.empty()) {
        const auto records = encodeDays(history.days, field::Seven, problem);
        if (!records)
            return fail(problem);
        // The days are not empty and encodeDays keeps at least one per date, so the file has a
        // first and a last record for the dates below.
        PriceFile file = emptyPriceFile(field::Seven);
        file.body = *records;
        if (file.count() > MaxPriceRecords)
            return fail("a MetaStock price file holds at most 65,534 days");
        const int number = freeNumber(folder, index, taken);
        if (number == 0)
            return fail("the folder holds as many securities as MetaStock allows");
        // The file is not in the folder yet, so this is what keeps the next new history from
        // getting the same number.
        taken.insert(number);
        const Security& added =
            addSecurity(index, number, history.symbol, cleanName(history.name, history.symbol),
                        *dateOfNumber(file.dateOf(0)), *dateOfNumber(file.dateOf(file.count() - 1)));
        outcome.fileName = added.priceFileName();
        plan.files[number] = std::move(file);
        plan.names[number] = outcome.fileName;
        plan.newFiles.push_back(outcome.fileName);
        outcome.result = Outcome::Result::Added;
        return outcome;
    }

    // A copy, so it stays as it was while setDates changes the index.
    const Security security = index.securities[matches.front()];
    outcome.fileName = security.priceFileName();
    if ((security.fields & field::Time) || !(security.fields & field::Date))
        return fail(outcome.fileName + " holds intraday records, which this program does not write");
    PriceFile old;
    // The plan is asked before the folder: when a symbol comes twice in one run, the second
    // history must build on the first, which is not on disk yet.
    if (const auto planned = plan.files.find(security.fileNumber); planned != plan.files.end()) {
        old = planned->second;
    } else if (const auto bytes = folder.read(outcome.fileName)) {
        auto parsed = parsePriceFile(*bytes, security.fields, problem);
        if (!parsed)
            return fail(outcome.fileName + " cannot be read: " + problem);
        old = std::move(*parsed);
    } else {
        old = emptyPriceFile(security.fields); // named, but not there: no days yet
    }
    // Encoded with the fields the security already has, not with field::Seven, so that the new
    // records have the same layout as the old ones they are merged with.
    const auto records = encodeDays(history.days, security.fields, problem);
    if (!records)
        return fail(problem);
    PriceFile merged = mergeRecords(old, *records, merge == Merge::Extend);
    if (merged.count() > MaxPriceRecords)
        return fail("a MetaStock price file holds at most 65,534 days");
    // The dates come from the merged file, since the new days may reach beyond the old ones at
    // either end.
    setDates(index, security, *dateOfNumber(merged.dateOf(0)), *dateOfNumber(merged.dateOf(merged.count() - 1)));
    // A security added earlier in this run is still reported as Added when a second history
    // extends it.
    const bool isNew = std::count(plan.newFiles.begin(), plan.newFiles.end(), outcome.fileName) != 0;
    plan.files[security.fileNumber] = std::move(merged);
    plan.names[security.fileNumber] = outcome.fileName;
    outcome.result = isNew ? Outcome::Result::Added : Outcome::Result::Updated;
    return outcome;
}

// A folder with neither a MASTER nor price files passes, as a new one. Price files without a
// MASTER are refused, because nothing says which security each belongs to, and numbering from a
// fresh index would mix the two.
FolderIndex readIndex(const Folder& folder, const std::string& path)
{
    FolderIndex index = parseIndex(folder.read("MASTER"), folder.read("EMASTER"), folder.read("XMASTER"));
    if (!index.master.present) {
        for (const auto& [name, actual] : folder.names())
            if (isPriceFileName(name))
                throw FolderError("The folder \"" + path + "\" holds MetaStock price files (" + actual +
                                  ") but no MASTER to name them. The folder is left as it is.");
    }
    return index;
}

// The backup of an index file that no longer exists is removed, so the backups left in the folder
// belong to one and the same state.
void backUp(Folder& folder)
{
    for (const std::string name : {"MASTER", "EMASTER", "XMASTER"}) {
        if (const auto bytes = folder.read(name))
            folder.write(name + std::string(BackupSuffix), *bytes);
        else
            folder.remove(name + std::string(BackupSuffix));
    }
}

} // namespace

// Throws FolderError where writeFolder would refuse the index, but takes no lock and writes
// nothing. A path that is no folder is passed over here, while writeFolder throws for it.
void checkFolderIndex(const std::string& path)
{
    if (!platform::isFolder(path))
        return;
    const Folder folder(path, {});
    readIndex(folder, path);
}

std::vector<Outcome> writeFolder(const std::string& path, const std::vector<History>& histories,
                                 const WriteOptions& options)
{
    if (!platform::isFolder(path))
        throw FolderError("The folder \"" + path + "\" does not exist.");
    // Locked before the folder is listed and kept to the end of the function, so no other run can
    // change the index between reading and writing it.
    platform::FileLock lock;
    if (const auto locked = lock.tryLock(joinPath(path, LockFileName)); locked != platform::FileLock::Result::Locked) {
        if (locked == platform::FileLock::Result::Busy)
            throw FolderError("The MetaStock folder \"" + path + "\" is in use by another Pelmora run.");
        throw FolderError("Cannot lock the MetaStock folder \"" + path + "\". " + errorText(lock.error()));
    }
    Folder folder(path, options);
    FolderIndex index = readIndex(folder, path);
    // A journal found here means that an earlier run did not reach its end.
    const std::optional<std::string> journal = folder.read(std::string(JournalFileName));
    cleanUp(folder, index, journalNames(journal));

    // Taken after cleanUp, which may have written EMASTER itself, and built by the same functions
    // as the later bytes, so a difference can only come from the plan. An index file that was
    // absent counts as empty and is therefore written once the plan makes it present.
    const std::string masterBefore = index.master.present ? masterBytes(index) : std::string();
    const std::string emasterBefore = index.emaster.present ? emasterBytes(index) : std::string();
    const std::string xmasterBefore = index.xmaster.present ? xmasterBytes(index) : std::string();

    Plan plan;
    std::set<int> taken;
    for (const Security& s : index.securities)
        taken.insert(s.fileNumber);
    // Numbers that only EMASTER knows are kept out of use too, so a new security does not share
    // one with an old record.
    for (const int n : emasterOnlyNumbers(index))
        taken.insert(n);
    std::vector<Outcome> outcomes;
    for (const History& history : histories)
        outcomes.push_back(planOne(history, folder, index, plan, taken, options.merge));

    // When each history failed there is nothing to write, and the backups stay as they are.
    if (!plan.files.empty()) {
        if (!journal) // else the backup of the run before the stopped one stays
            backUp(folder);
        // In place before the first price file, so a run stopped at any later point leaves the
        // list cleanUp needs. It is written even without new files, since its presence alone tells
        // the next run to keep the backup.
        std::string lines = "Pelmora MetaStock journal\n";
        for (const std::string& name : plan.newFiles)
            lines += "new " + name + "\n";
        folder.write(std::string(JournalFileName), lines);
        // Price files go before the index, so the index never names a new file that is not there
        // yet.
        for (const auto& [number, file] : plan.files)
            folder.write(plan.names[number], priceFileBytes(file));
        if (index.xmaster.present && xmasterBytes(index) != xmasterBefore)
            folder.write("XMASTER", xmasterBytes(index));
        if (index.emaster.present && emasterBytes(index) != emasterBefore)
            folder.write("EMASTER", emasterBytes(index));
        // MASTER goes last of the index files. If the run stops before it, a new security may
        // stand in EMASTER alone, which is the case cleanUp undoes.
        if (index.master.present && masterBytes(index) != masterBefore)
            folder.write("MASTER", masterBytes(index));
    }
    // Its removal marks the run as complete. It also happens when nothing was planned, because
    // cleanUp has by then dealt with an old journal.
    folder.remove(std::string(JournalFileName));
    return outcomes;
}

} // namespace pelmora::metastock
