#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// What differs between the systems the core runs on, behind one interface: one file per
// system (PlatformPosix.cpp, PlatformWindows.cpp), chosen in CMake. Paths are 8-bit text;
// on Windows in the system's ANSI code page, the one every 8-bit file call there reads.
namespace pelmora::platform {

// Files are always opened in binary mode: bytes go in and out as they are, CR LF stays
// CR LF and a byte 0x1A does not end the file. Each returns null with errno set on failure.
// A file name that is a symbolic link is never followed (POSIX: ELOOP); a new file is
// never made through one.
std::FILE* openForReading(const std::string& path);
// Creates the file, or empties the one that is there.
std::FILE* openForWriting(const std::string& path);
// Creates a new file; fails with EEXIST when anything of that name is there already.
std::FILE* createNewFile(const std::string& path);

// Puts the file from in the place of to, replacing a file there. 0, or the errno value
// of the failure.
int replaceFile(const std::string& from, const std::string& to);

// Sends what the system still holds of the file's bytes to the disk, so that a power cut
// after the file is put in place cannot leave it empty. 0, or the errno value.
int syncFile(std::FILE* file);

// An exclusive lock on a file, held until release() or destruction, or until the process
// ends, however it ends: the system drops it then, so a lock file left behind (empty,
// garbled, or naming a process long gone) is never in the way. Two locks on one file
// exclude each other also within a process. Others may read the file while it is held.
class FileLock {
public:
    enum class Result { Locked, Busy, Failed };

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock without waiting. The file is made when missing, never opened through
    // a symbolic link, and must be the user's own. Busy: another holds it. Failed: error()
    // gives the errno value.
    Result tryLock(const std::string& path);
    // Replaces the locked file's contents by text and writes them out; 0, or the errno
    // value of the failure (a full disk shows here).
    int rewrite(std::string_view text);
    void release();
    bool isLocked() const { return m_handle != -1; }
    int error() const { return m_error; }

private:
    std::intptr_t m_handle = -1;
    int m_error = 0;
};

bool isFile(const std::string& path);
bool isFolder(const std::string& path);

// The names of what a folder holds besides folders (files, and links as links), in no
// particular order; empty when it cannot be read.
std::vector<std::string> fileNamesIn(const std::string& folder);

// The local calendar day and time of a moment.
std::tm localTime(std::time_t moment);

// The separators of the folders in a path; the first is the one the program puts in.
extern const std::string_view pathSeparators;
// Characters that a file name cannot hold here (beyond the separators).
extern const std::string_view refusedInFileNames;
// True where the system drops the dots and blanks that end a file name.
extern const bool dropsTrailingDotsAndBlanks;

// True when a file name whose text before its first "." is stem names a device here
// (Windows: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 ..., letter case and blanks
// after it ignored), so that writing it would not make a file.
bool isDeviceName(std::string_view stem);

// Whether two paths name the same file as the file system compares names: on Windows
// letter case is ignored and "/" is "\".
bool sameFileName(std::string_view a, std::string_view b);

} // namespace pelmora::platform
