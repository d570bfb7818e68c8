#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelmora {

// A file that must be read or written could not be: its text names the file and the
// system's reason.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    static IoError cannotOpen(const std::string& path); // the reason is errno's
    static IoError cannotCreate(const std::string& path, int error);
    static IoError cannotRead(const std::string& path, int error);
    static IoError cannotWrite(const std::string& path, int error);
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
// An open C file, closed when it goes out of scope.
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Closes the file and tells whether that went well (buffered bytes written out).
bool closeFile(FilePtr& file);

// Reads a text file a line at a time through a large buffer. A line ends at LF; every
// CR is dropped. With stopAtCtrlZ a byte 0x1A ends the text. A line is kept up to its
// first mebibyte; the rest of a longer one is skipped.
class LineReader {
public:
    LineReader(const std::string& path, bool stopAtCtrlZ);

    bool isOpen() const { return m_file != nullptr; }
    // False at the end of the text or on a read error (see failed()).
    bool next(std::string& line);
    bool failed() const { return m_failed; }
    int error() const { return m_error; } // the system's error number of that failure

private:
    bool fill();

    FilePtr m_file;
    bool m_stopAtCtrlZ;
    bool m_ended = false;
    bool m_failed = false;
    int m_error = 0;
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
    // finish() also sends the bytes to the disk before the file is closed, so that the
    // file put in place is never found empty after a power cut.
    void setDurable() { m_durable = true; }
    // Errors are remembered and reported by finish() or commit().
    void write(std::string_view text);
    // Writes out and closes the new file, still under its temporary name (tempPath()),
    // so that it can be read before it is put in place; false on a write error.
    bool finish();
    // Writes out what is buffered; false on a write error.
    bool flush();
    const std::string& tempPath() const { return m_temp; }
    // Finishes the file and puts it in the target's place.
    bool commit();
    // The system's error number of the failure that made finish() or commit() false.
    int error() const { return m_error; }

private:
    bool writeBuffer();

    std::string m_target;
    std::string m_temp;
    FilePtr m_file;
    bool m_created = false; // the temporary file exists and is ours
    bool m_failed = false;
    bool m_durable = false;
    int m_error = 0;
    std::string m_buffer;
};

// True for a name ReplacingFile gives its file while it is written ("IBM.csv.tmp-0123abcd",
// also one of those again): found only after a process was killed part way.
bool isReplacingFileName(std::string_view name);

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
