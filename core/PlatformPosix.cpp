#include "Platform.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::platform {

// "\" is no separator to Linux, but a name holding one would be read back as a folder
// and a file by the rest of the program, so it counts as one here too.
const std::string_view pathSeparators = "/\\";
const std::string_view refusedInFileNames = std::string_view("\0", 1);
const bool dropsTrailingDotsAndBlanks = false;

namespace {

// The temporary folder is the user's own, but a name in it is predictable: whatever
// stands there as a symbolic link is not followed (ELOOP).
std::FILE* openNotFollowing(const std::string& path, int flags, const char* mode)
{
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, mode);
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

} // namespace

std::FILE* openForReading(const std::string& path)
{
    return openNotFollowing(path, O_RDONLY, "rb");
}

std::FILE* openForWriting(const std::string& path)
{
    return openNotFollowing(path, O_WRONLY | O_CREAT | O_TRUNC, "wb");
}

std::FILE* createNewFile(const std::string& path)
{
    return std::fopen(path.c_str(), "wbx");
}

int replaceFile(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int syncFile(std::FILE* file)
{
    if (std::fflush(file) != 0 || fsync(fileno(file)) != 0)
        return errno;
    return 0;
}

FileLock::Result FileLock::tryLock(const std::string& path)
{
    release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = errno;
        return Result::Failed;
    }
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        error = EACCES; // made by someone else: never ours to lock or write
    // flock, not fcntl: its lock belongs to this open file, so a second open in the same
    // process is refused too, and closing another descriptor of the file keeps it.
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        m_error = error;
        return error == EWOULDBLOCK ? Result::Busy : Result::Failed;
    }
    m_handle = fd;
    m_error = 0;
    return Result::Locked;
}

int FileLock::rewrite(std::string_view text)
{
    const int fd = int(m_handle);
    if (::ftruncate(fd, 0) != 0)
        return errno;
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t done = ::pwrite(fd, text.data() + written, text.size() - written, off_t(written));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        written += std::size_t(done);
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

void FileLock::release()
{
    if (m_handle != -1) {
        ::close(int(m_handle)); // drops the lock
        m_handle = -1;
    }
}

bool isFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool isFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

std::vector<std::string> fileNamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        struct stat info {};
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode))
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

std::tm localTime(std::time_t moment)
{
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

bool isDeviceName(std::string_view)
{
    return false;
}

bool sameFileName(std::string_view a, std::string_view b)
{
    return a == b;
}

} // namespace pelmora::platform
