/*
 * Collects values in a memory block and writes the block to disk whenever it is full and another
 * value arrives. A Reader replays the written blocks first and then the block still in memory,
 * which restores the order of the pushes. A failed write or close marks the column as failed until
 * clear().
 */
#include "SpillColumn.h"

#include "Platform.h"

#include <algorithm>

namespace pelmora {

SpillColumn::SpillColumn(std::string spillPath) : m_path(std::move(spillPath)) {}

SpillColumn::~SpillColumn()
{
    clear();
}

void SpillColumn::clear()
{
    // The file is closed before it is removed, as some systems refuse to delete an open one.
    m_file.reset();
    if (m_onDisk)
        removeFile(m_path);
    m_onDisk = false;
    m_failed = false;
    m_size = 0;
    m_spilled = 0;
    m_block.clear();
}

bool SpillColumn::push(std::uint64_t value)
{
    if (m_failed)
        return false;
    // Spilling waits for the next value, so exactly 65536 values never create a file.
    if (m_block.size() == BlockValues && !spill()) {
        m_failed = true;
        return false;
    }
    m_block.push_back(value);
    ++m_size;
    return true;
}

bool SpillColumn::spill()
{
    if (!m_file) {
        if (m_onDisk)
            return false; // read back already: the column is complete
        m_file.reset(platform::openForWriting(m_path));
        if (!m_file)
            return false;
        m_onDisk = true;
    }
    if (std::fwrite(m_block.data(), sizeof m_block[0], m_block.size(), m_file.get()) != m_block.size())
        return false;
    m_spilled += m_block.size();
    m_block.clear();
    return true;
}

SpillColumn::Reader SpillColumn::read()
{
    // Closing flushes buffered values, which the separate reading handle must be able to see.
    if (m_file && !closeFile(m_file))
        m_failed = true;
    FilePtr file;
    if (m_onDisk && !m_failed)
        file.reset(platform::openForReading(m_path));
    return Reader(*this, std::move(file));
}

SpillColumn::Reader::Reader(const SpillColumn& column, FilePtr file)
    : m_column(&column), m_file(std::move(file)), m_left(column.m_spilled)
{}

bool SpillColumn::Reader::fill()
{
    if (!m_file)
        return false;
    const std::size_t wanted = std::size_t(std::min<std::uint64_t>(BlockValues, m_left));
    m_buffer.resize(wanted);
    if (std::fread(m_buffer.data(), sizeof m_buffer[0], wanted, m_file.get()) != wanted)
        return false;
    m_left -= wanted;
    m_pos = 0;
    return true;
}

bool SpillColumn::Reader::next(std::uint64_t& value)
{
    // A failed read stops here; going on to the values in memory would silently skip those lost
    // from the file.
    if (m_pos == m_buffer.size() && m_left > 0 && !fill())
        return false;
    if (m_pos < m_buffer.size()) {
        value = m_buffer[m_pos++];
        return true;
    }
    if (m_tailPos < m_column->m_block.size()) {
        value = m_column->m_block[m_tailPos++];
        return true;
    }
    return false;
}

} // namespace pelmora
