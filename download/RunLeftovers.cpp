#include "RunLeftovers.h"

#include "AsciiFileReader.h"
#include "ChartAnswer.h"
#include "DayTable.h"
#include "FetchLoop.h"
#include "NewDaysRun.h"
#include "Platform.h"
#include "TextFiles.h"

#include <cstdio>
#include <vector>

namespace pelmora {

namespace {

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

void removeMatching(const std::string& folder, bool (*matches)(std::string_view))
{
    for (const std::string& name : platform::fileNamesIn(folder))
        if (matches(name))
            removeFile(joinPath(folder, name));
}

// The folders a note holds: paths ended by a zero byte, which no path holds.
std::vector<std::string> foldersIn(const std::string& note)
{
    std::vector<std::string> folders;
    FilePtr file(platform::openForReading(note));
    if (!file)
        return folders;
    std::string text;
    char buffer[4096];
    // A note names a folder or two; more than this is no note of ours.
    for (std::size_t n; text.size() < (1u << 20) && (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        text.append(buffer, n);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        if (end > start)
            folders.push_back(text.substr(start, end - start));
    return folders;
}

} // namespace

bool isTemporaryFolderLeftover(std::string_view name)
{
    // ".asc": the daily update's files, made beside the downloads (conversionOutputPath).
    // The chart conversion's spill files: "<download>.series-<name>".
    return endsWith(name, DownloadSuffix) || endsWith(name, ".asc") || endsWith(name, DayTableSuffix) ||
           name.find(ChartSeriesMark) != std::string_view::npos || isRecordFileName(name) || isReplacingFileName(name);
}

RunLeftovers::RunLeftovers(std::string tempDir, const std::string& saveToDir) : m_note(joinPath(tempDir, NoteName))
{
    std::vector<std::string> saveFolders = foldersIn(m_note);
    saveFolders.push_back(saveToDir);
    for (const std::string& folder : saveFolders)
        if (!folder.empty())
            removeMatching(folder, isReplacingFileName);
    removeMatching(tempDir, isTemporaryFolderLeftover);
    // The overlaps a killed "Add New Days" run converted; their names are results' names.
    removeMatching(joinPath(tempDir, NewDaysFolder), isTemporaryFolderLeftover);

    // Written whole or not at all: a note cut short would name another folder.
    ReplacingFile note(m_note);
    note.write(saveToDir);
    note.write(std::string_view("\0", 1));
    note.commit();
}

RunLeftovers::~RunLeftovers()
{
    removeFile(m_note);
}

} // namespace pelmora
