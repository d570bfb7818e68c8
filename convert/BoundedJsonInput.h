#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <vector>

namespace pelmora {

// A JSON answer read a block at a time for the event parser, cut where a run grows longer
// than longestRun: the parser keeps the token it is reading in memory, and with it
// everything read since the last string or number began. A run that long ends the input
// there, which fails the parse instead of filling the memory.
class BoundedJsonInput {
public:
    BoundedJsonInput(std::FILE* file, std::size_t longestRun)
        : m_file(file), m_buffer(std::size_t(1) << 16), m_longestRun(longestRun)
    {}

    bool atEnd() { return m_pos == m_size && !fill(); }
    const char& current() const { return m_buffer[m_pos]; }
    void advance() { ++m_pos; }
    // A read error, as opposed to the end of the file.
    bool failed() const { return m_failed; }

    // The input as the parser reads it; a default one is the end.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;

        Iterator() = default;
        explicit Iterator(BoundedJsonInput& input) : m_input(&input) {}

        reference operator*() const { return m_input->current(); }
        Iterator& operator++()
        {
            m_input->advance();
            return *this;
        }
        bool operator==(const Iterator& other) const { return atEnd() == other.atEnd(); }

    private:
        bool atEnd() const { return !m_input || m_input->atEnd(); }

        BoundedJsonInput* m_input = nullptr;
    };

private:
    bool fill()
    {
        if (m_ended)
            return false;
        m_size = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
        m_pos = 0;
        if (m_size == 0) {
            m_failed = std::ferror(m_file) != 0;
            m_ended = true;
            return false;
        }
        for (std::size_t i = 0; i < m_size; ++i) {
            if (!keepsRun(m_buffer[i])) {
                m_size = i;
                m_ended = true;
                return m_size > 0;
            }
        }
        return true;
    }

    // Follows the tokens as the parser's lexer will: false when the run gets too long.
    bool keepsRun(char c)
    {
        if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (c == '\\')
                m_escaped = true;
            else if (c == '"')
                m_inString = false;
        } else if (c == '"') {
            m_inString = true;
            m_inNumber = false;
            m_run = 0;
        } else if ((c == '-' || (c >= '0' && c <= '9')) && !m_inNumber) {
            m_inNumber = true;
            m_run = 0;
        } else if (m_inNumber &&
                   !((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) {
            m_inNumber = false;
        }
        return ++m_run <= m_longestRun;
    }

    std::FILE* m_file;
    std::vector<char> m_buffer;
    std::size_t m_longestRun;
    std::size_t m_pos = 0;
    std::size_t m_size = 0;
    bool m_ended = false;
    bool m_failed = false;
    bool m_inString = false;
    bool m_escaped = false;
    bool m_inNumber = false;
    std::size_t m_run = 0;
};

// Parses the JSON text of file event by event into handler; false when it is not whole
// JSON (cut off, a run longer than longestRun, a read error).
template <class Handler>
bool parseBoundedJson(std::FILE* file, std::size_t longestRun, Handler& handler)
{
    BoundedJsonInput input(file, longestRun);
    return nlohmann::json::sax_parse(BoundedJsonInput::Iterator(input), BoundedJsonInput::Iterator(), &handler) &&
           !input.failed();
}

} // namespace pelmora
