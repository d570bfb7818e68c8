#include "Platform.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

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
