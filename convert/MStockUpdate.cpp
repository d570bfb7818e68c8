#include "MStockUpdate.h"

#include "MetaStockText.h"
#include "SplitToList.h"
#include "TextFiles.h"

#include <cerrno>

namespace pelmora {

namespace {

// Only a file directly in the program's temporary folder is ever read or deleted here.
bool isDownloadInTempDir(const std::string& slot, const std::string& tempDir)
{
    if (tempDir.empty())
        return false;
    const std::string_view folder = folderOf(slot);
    std::string_view temp = tempDir;
    while (temp.size() > 1 && (temp.back() == '/' || temp.back() == '\\'))
        temp.remove_suffix(1);
    const std::string_view name = fileNameOf(slot);
    return folder == temp && !name.empty() && name != "." && name != "..";
}

} // namespace

void WriteMStockUpdate(std::vector<std::string>& updateWorkList, const std::string& fileName,
                       const ConversionContext& context)
{
    const std::string updatePath = joinPath(context.saveToDir, fileName);
    ReplacingFile output(updatePath);
    if (!output.isOpen())
        throw IoError("Cannot create file \"" + updatePath + "\". " +
                      std::generic_category().message(errno));
    output.write(MetaStockHeader);

    const ShortDateFormat dates(context.regional);
    std::vector<std::string_view> fields;
    std::string line;
    std::string record;
    for (const std::string& slot : updateWorkList) {
        if (!isDownloadInTempDir(slot, context.tempDir))
            continue;
        const std::string ascPath = changeExtension(slot, ".asc");
        if (!fileExists(ascPath))
            continue;
        {
            LineReader asc(ascPath, false);
            if (!asc.isOpen()) {
                const IoError error = IoError::cannotOpen(ascPath);
                output.commit(); // what was written so far is kept
                throw error;
            }
            const std::string_view name = fileNameOf(ascPath);
            const std::string_view ticker = name.substr(0, name.find('.'));
            int written = 0;
            while (written < 5 && asc.next(line)) {
                if (line.find("Date") != std::string::npos)
                    continue;
                fields.clear();
                splitFields(line, ',', fields);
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
        removeFile(slot);
        removeFile(ascPath);
    }
    if (!output.commit())
        throw IoError("Cannot write file \"" + updatePath + "\".");
    updateWorkList.clear();
}

} // namespace pelmora
