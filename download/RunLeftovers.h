#pragma once

#include <string>
#include <string_view>

namespace pelmora {

// True for a name a run gives a file of its own in the private temporary folder: a
// download, a daily update's ".asc" file, a chart table, a record file, or any of these
// while it is written. At a run's start, with the run lock held, every such file is what
// an earlier run left.
bool isTemporaryFolderLeftover(std::string_view name);

// What runs killed part way (power loss, SIGKILL) leave behind, removed by the next run.
// Made at a run's start, with the run lock held (no other run's files are then being
// written): removes the temporary folder's leftovers, and the half-written results
// ("IBM.csv.tmp-0123abcd") in saveToDir and in every save folder a killed run was saving
// into, which runs note in the temporary folder while they last. Only names of the
// program's own making are touched. When the object goes, the run has ended and its note
// goes too.
class RunLeftovers {
public:
    RunLeftovers(std::string tempDir, const std::string& saveToDir);
    ~RunLeftovers();
    RunLeftovers(const RunLeftovers&) = delete;
    RunLeftovers& operator=(const RunLeftovers&) = delete;

    // The note of the save folders of the runs under way, in the temporary folder.
    static constexpr std::string_view NoteName = "pelmora-save-folders";

private:
    std::string m_note;
};

} // namespace pelmora
