#pragma once

#include "TextFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pelmora {

// A sequence of 8-byte values of any length, read back in order. The first block stays
// in memory; past it the values go on to a file of their own, removed with the column,
// so that a series of an answer of any size is held in bounded memory.
class SpillColumn {
public:
    static constexpr std::size_t BlockValues = std::size_t(1) << 16;

    explicit SpillColumn(std::string spillPath);
    ~SpillColumn();
    SpillColumn(const SpillColumn&) = delete;
    SpillColumn& operator=(const SpillColumn&) = delete;

    // Empty again, its file gone.
    void clear();
    // False when the file could not be written; the column is then unusable.
    bool push(std::uint64_t value);
    std::uint64_t size() const { return m_size; }
    bool failed() const { return m_failed; }

    // Reads the values from the first on. Nothing may be pushed while it reads.
    class Reader {
    public:
        // False at the end, or when the file could not be read.
        bool next(std::uint64_t& value);

    private:
        friend class SpillColumn;
        Reader(const SpillColumn& column, FilePtr file);
        bool fill();

        const SpillColumn* m_column;
        FilePtr m_file;
        std::uint64_t m_left;                // values still to come from the file
        std::vector<std::uint64_t> m_buffer; // a block of the file
        std::size_t m_pos = 0;
        std::size_t m_tailPos = 0; // in the column's block in memory
    };
    // Starts reading; the values written out so far are read back from the file.
    Reader read();

private:
    bool spill();

    std::string m_path;
    FilePtr m_file;        // open while values are written to it
    bool m_onDisk = false; // the file holds the first m_spilled values
    bool m_failed = false;
    std::uint64_t m_size = 0;
    std::uint64_t m_spilled = 0;
    std::vector<std::uint64_t> m_block; // the values after the spilled ones
};

} // namespace pelmora
