#include "MStockUpdate.h"

#include "FileNames.h"
#include "MetaStockText.h"
#include "Platform.h"
#include "ShownText.h"
#include "SplitToList.h"
#include "TextFiles.h"

#include <algorithm>

namespace pelmora {

namespace {

// Only a file directly in the program's temporary folder is ever read or deleted here.
// The folders are compared as the file system compares names.
bool isDownloadInTempDir(const std::string& slot, const std::string& tempDir)
{
    if (tempDir.empty())
        return false;
    const std::string_view folder = folderOf(slot);
    std::string_view temp = tempDir;
    while (temp.size() > 1 && platform::pathSeparators.find(temp.back()) != std::string_view::npos)
        temp.remove_suffix(1);
    const std::string_view name = fileNameOf(slot);
    return platform::sameFileName(folder, temp) && !name.empty() && name != "." && name != "..";
}

// Deletes the download and the ".asc" file of every slot whose records were copied.
void removeSlotFiles(const std::vector<std::string>& used)
{
    for (const std::string& slot : used) {
        removeFile(slot);
        removeFile(changeExtension(slot, ".asc"));
    }
}

} // namespace

std::string updateFileNameProblem(const std::string& saveToDir, const std::string& name)
{
    if (name.empty())
        return QT_TRANSLATE_NOOP("Core", "The MStock Update File Name is empty.");
    if (name == "." || name == "..")
        return "\"" + name + "\" is not a file name.";
    if (name.find_first_of(platform::pathSeparators) != std::string::npos || name.find('\0') != std::string::npos)
        return "\"" + name + "\": a file name cannot hold \"/\" or \"\\\".";
    if (!isPlainFileName(name))
        return "\"" + name + "\": a file name cannot hold a control character or any of : * ? \" < > |.";
    // Windows drops them: "..." would be the folder itself, "update." would be "update".
    if (platform::dropsTrailingDotsAndBlanks && (name.back() == '.' || name.back() == ' '))
        return "\"" + name + "\": a file name cannot end with \".\" or a blank.";
    if (namesDevice(name))
        return "\"" + name + "\" names a device, not a file.";
    if (!platform::isFolder(saveToDir))
        return "The folder \"" + saveToDir + "\" does not exist.";
    if (platform::isFolder(joinPath(saveToDir, name)))
        return "\"" + name + "\" is a folder in \"" + saveToDir + "\".";
    return {};
}

void writeMStockUpdate(std::vector<std::string>& updateWorkList, const std::string& fileName,
                       const ConversionContext& context)
{
    if (const std::string problem = updateFileNameProblem(context.saveToDir, fileName); !problem.empty())
        throw IoError(problem);
    const std::string updatePath = joinPath(context.saveToDir, fileName);
    ReplacingFile output(updatePath);
    if (!output.isOpen())
        throw IoError::cannotCreate(updatePath, output.error());
    output.write(MetaStockHeader);

    const ShortDateFormat dates(context.regional);
    std::vector<std::string_view> fields;
    std::string line;
    std::string record;
    // The slots' files go only once the update file is in place: until then they are
    // the only copy of the downloads.
    std::vector<std::string> used;
    for (const std::string& slot : updateWorkList) {
        if (!isDownloadInTempDir(slot, context.tempDir))
            continue;
        // A ticker listed twice was fetched into one file: its records go in once.
        const auto sameFile = [&](const std::string& done) { return platform::sameFileName(done, slot); };
        if (std::any_of(used.begin(), used.end(), sameFile))
            continue;
        const std::string ascPath = changeExtension(slot, ".asc");
        if (!fileExists(ascPath))
            continue;
        {
            LineReader asc(ascPath, false);
            if (!asc.isOpen()) {
                const IoError error = IoError::cannotOpen(ascPath);
                if (output.commit()) // what was written so far is kept
                    removeSlotFiles(used);
                throw error;
            }
            const std::string_view name = fileNameOf(ascPath);
            // The ticker, also where the file name had to differ from it (CON_.asc is CON's).
            const std::string ticker = tickerOfFileName(name.substr(0, name.find('.')));
            int written = 0;
            while (written < 5 && asc.next(line)) {
                if (line.find("Date") != std::string::npos)
                    continue;
                fields.clear();
                splitToList(line, ",", fields);
                const auto date = fields.empty() ? std::nullopt : dates.parse(fields[0]);
                if (!date || fields.size() < 6)
                    break; // the rest of this file is not read
                record.assign(ticker);
                record += ",D,";
                appendMetaStockDate(record, *date, false);
                for (std::size_t i = 1; i <= 5; ++i) {
                    record += ',';
                    record += fields[i];
                }
                record += ",0\r\n";
                output.write(record);
                ++written;
            }
        }
        used.push_back(slot);
    }
    if (!output.commit())
        throw IoError::cannotWrite(updatePath, output.error());
    removeSlotFiles(used);
    updateWorkList.clear();
}

} // namespace pelmora
