#include "Platform.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pelmora::platform {

// "\" is no separator to Linux, but a name holding one would be read back as a folder
// and a file by the rest of the program, so it counts as one here too.
const std::string_view pathSeparators = "/\\";
const std::string_view refusedInFileNames = std::string_view("\0", 1);
const bool dropsTrailingDotsAndBlanks = false;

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

bool FileLock::tryLock(const std::string& path)
{
    release();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    // flock, not fcntl: its lock belongs to this open file, so a second open in the same
    // process is refused too, and closing another descriptor of the file keeps it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_error = errno == EWOULDBLOCK ? EBUSY : errno;
        close(fd);
        return false;
    }
    m_handle = fd;
    m_error = 0;
    return true;
}

void FileLock::release()
{
    if (m_handle != -1) {
        close(int(m_handle)); // drops the lock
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
