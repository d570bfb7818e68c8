#pragma once

#include <csignal>
#include <cstdint>

#ifndef _WIN32
#include <sys/resource.h>
#endif

// While it lives, files of this process cannot grow beyond the limit, as on a full disk.
// Windows has no such limit for a process: there it limits nothing (see works()).
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes)
    {
#ifndef _WIN32
        // A write beyond the limit then fails with EFBIG instead of ending the process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        m_oldLimit = limit.rlim_cur;
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
#else
        (void)bytes;
#endif
    }
    ~FileSizeLimit()
    {
#ifndef _WIN32
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(m_oldLimit);
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, m_oldHandler);
#endif
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

#ifdef _WIN32
    static bool works()
    {
        return false;
    }
#else
    static bool works()
    {
        return true;
    }
#endif

private:
    std::uint64_t m_oldLimit = 0;
    void (*m_oldHandler)(int) = nullptr;
};
