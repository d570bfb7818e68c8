#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include <stdexcept>

namespace pelmora {

// A file that must be read or written could not be: its text names the file and the
// system's reason.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    static IoError cannotOpen(const std::string& path);
};

// Reads a text file a line at a time through a large buffer. A line ends at LF; every
// CR is dropped. With stopAtCtrlZ a byte 0x1A ends the text.
class LineReader {
public:
    LineReader(const std::string& path, bool stopAtCtrlZ);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool isOpen() const { return m_file != nullptr; }
    // False at the end of the text or on a read error (see failed()).
    bool next(std::string& line);
    bool failed() const { return m_failed; }

private:
    bool fill();

    std::FILE* m_file = nullptr;
    bool m_stopAtCtrlZ;
    bool m_ended = false;
    bool m_failed = false;
    std::string m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_size = 0;
};

// A file written beside its target under a temporary name and put in the target's
// place only by commit(), so the target is never left half-written: a failure, or
// destruction without commit, removes the new file and leaves the old one as it was.
class ReplacingFile {
public:
    explicit ReplacingFile(std::string target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool isOpen() const { return m_file != nullptr; }
    const std::string& target() const { return m_target; }
    // Errors are remembered and reported by commit().
    void write(std::string_view text);
    bool commit();
    void discard();

private:
    std::string m_target;
    std::string m_temp;
    std::FILE* m_file = nullptr;
    bool m_failed = false;
    std::string m_buffer;
};

bool fileExists(const std::string& path);
void removeFile(const std::string& path);
// The name without its folder.
std::string_view fileNameOf(std::string_view path);
// The folder part, without the last separator.
std::string_view folderOf(std::string_view path);
// The text from the last "." of the file name on replaced by ext (appended when the
// name has no ".").
std::string changeExtension(std::string_view path, std::string_view ext);
// folder with a separator added when it lacks one, then name.
std::string joinPath(std::string_view folder, std::string_view name);

} // namespace pelmora
