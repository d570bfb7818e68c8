/*
 * Implements the platform interface with Windows calls and the C library, and reports failures as
 * errno values so that callers see one kind of error on each system. Paths arrive as ANSI text;
 * some calls take them directly, while locking and name comparison first convert them to UTF-16. A
 * lock is nothing but an open file handle that shares reading only, so taking, rewriting and
 * releasing it all revolve around that handle.
 */
#include "Platform.h"

#include <array>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace pelmora::platform {

namespace {

constexpr auto refusedCharacters = [] {
    std::array<char, 32 + 7> chars{};
    for (std::size_t i = 0; i < 32; ++i)
        chars[i] = char(i); // control characters
    // The path separators are not in this list; they are held in pathSeparators.
    const char others[] = "<>:\"|?*";
    for (std::size_t i = 0; i < 7; ++i)
        chars[32 + i] = others[i];
    return chars;
}();

// The errno value closest to a failure of the system's file calls, so that messages read
// as they do for the C library's own failures.
int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return EINVAL;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    default:
        return EIO;
    }
}

// The ANSI text as the file system sees it.
std::wstring wide(std::string_view text)
{
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here. The
    // first call below measures and the second fills; as the length is passed, no terminator is
    // counted or written.
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(std::size_t(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

} // namespace

const std::string_view pathSeparators = "\\/";
// The length is given because the first character is a zero byte, at which a view made from the
// pointer alone would end.
const std::string_view refusedInFileNames(refusedCharacters.data(), refusedCharacters.size());
const bool dropsTrailingDotsAndBlanks = true;

std::FILE* openForReading(const std::string& path)
{
    return std::fopen(path.c_str(), "rb");
}

std::FILE* openForWriting(const std::string& path)
{
    return std::fopen(path.c_str(), "wb");
}

std::FILE* createNewFile(const std::string& path)
{
    // The C library here takes no "x" in fopen's mode: it would open an existing file.
    const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) {
        // _close may change errno, so the value from _fdopen is kept across it. After a success
        // the stream owns fd, and closing the stream closes both.
        const int error = errno;
        _close(fd);
        errno = error;
    }
    return file;
}

int replaceFile(const std::string& from, const std::string& to)
{
    // rename() refuses an existing target here; the file is beside its target, so the
    // move never has to copy.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        return 0;
    // Without the flag that allows copying, a move to another volume fails, and the caller gets
    // EXDEV.
    return errnoOf(GetLastError());
}

int syncFile(std::FILE* file)
{
    // The order matters: fflush hands the C library's buffer to the system, and only then can
    // FlushFileBuffers send those bytes to the disk.
    if (std::fflush(file) != 0)
        return errno;
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))))
        return errnoOf(GetLastError());
    return 0;
}

FileLock::Result FileLock::tryLock(const std::string& path)
{
    // Gives up a lock this object already holds; its own open handle would otherwise make the call
    // below fail as busy.
    release();
    // Others may read it (a holder's process id), none may open it to write while it is
    // held, this process included: the handle is the lock.
    const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        m_error = errnoOf(error);
        // Compares the system's code, not m_error: a denied access and a sharing violation both
        // become EACCES, but only the latter means that another handle is in the way.
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? Result::Busy : Result::Failed;
    }
    m_handle = reinterpret_cast<std::intptr_t>(file);
    m_error = 0;
    return Result::Locked;
}

int FileLock::rewrite(std::string_view text)
{
    // Needs a held lock. SetEndOfFile cuts the file at the current position, so the pointer goes
    // to the start first; the old contents are gone before the new text is written, and a failure
    // in between leaves the file short.
    const HANDLE file = reinterpret_cast<HANDLE>(m_handle);
    DWORD written = 0;
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER || !SetEndOfFile(file) ||
        !WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) || !FlushFileBuffers(file))
        return errnoOf(GetLastError());
    // A write can succeed with fewer bytes than asked for; that is reported as a full disk.
    return written == text.size() ? 0 : ENOSPC;
}

void FileLock::release()
{
    // -1 is also the value of INVALID_HANDLE_VALUE, and resetting to it makes a second release,
    // such as the destructor's, do nothing.
    if (m_handle != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(m_handle)); // drops the lock
        m_handle = -1;
    }
}

bool isFile(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // The failure value has all bits set and would pass for a folder or a device, so it is ruled
    // out before the bits are tested.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool isFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::string> fileNamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::string pattern = folder;
    // The search needs a pattern: C:\data becomes C:\data\*. An empty folder name gives just *,
    // which lists the current folder.
    if (!pattern.empty() && pathSeparators.find(pattern.back()) == std::string_view::npos)
        pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        // The entries "." and ".." carry the directory attribute, so this test drops them too.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.emplace_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

std::tm localTime(std::time_t moment)
{
    std::tm local{};
    localtime_s(&local, &moment);
    return local;
}

bool isDeviceName(std::string_view stem)
{
    // Works on UTF-16 so that the superscript digits below have one value whatever the code page.
    // "nul" with blanks after it is reduced to NUL before comparing.
    std::wstring name = wide(stem);
    while (!name.empty() && name.back() == L' ')
        name.pop_back();
    for (wchar_t& c : name)
        if (c >= L'a' && c <= L'z')
            c = wchar_t(c - L'a' + L'A');
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (name == device)
            return true;
    // What remains are the numbered ports, exactly three letters and one digit: COM1 passes this
    // test, COM10 does not.
    if (name.size() != 4 || (name.compare(0, 3, L"COM") != 0 && name.compare(0, 3, L"LPT") != 0))
        return false;
    // COM0 to COM9 and the superscript ones, COM¹, COM², COM³; LPT alike.
    const wchar_t number = name[3];
    return (number >= L'0' && number <= L'9') || number == L'\u00B9' || number == L'\u00B2' || number == L'\u00B3';
}

bool sameFileName(std::string_view a, std::string_view b)
{
    std::wstring left = wide(a);
    std::wstring right = wide(b);
    for (std::wstring* path : {&left, &right})
        for (wchar_t& c : *path)
            if (c == L'/')
                c = L'\\';
    // Compares the text alone and does not ask the disk, so a relative and a full path to one file
    // count as different.
    return CompareStringOrdinal(left.data(), int(left.size()), right.data(), int(right.size()), TRUE) == CSTR_EQUAL;
}

} // namespace pelmora::platform
