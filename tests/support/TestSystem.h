#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// What the tests expect of the system they run on: Windows names files by rules of its
// own (letter case ignored, device names, characters it refuses).
#ifdef _WIN32
inline constexpr bool onWindows = true;
#else
inline constexpr bool onWindows = false;
#endif

// While it lives, the process's local time zone is the given POSIX TZ value ("XXX-14" is
// fourteen hours ahead of UTC, "XXX+12" twelve behind), as on a machine set to that zone;
// the zone before is restored afterwards.
class LocalZone {
public:
    explicit LocalZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_saved = old;
        set(zone);
    }
    ~LocalZone() { set(m_saved ? m_saved->c_str() : nullptr); }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    static void set(const char* zone)
    {
#ifdef _WIN32
        _putenv_s("TZ", zone ? zone : ""); // empty removes it
        _tzset();
#else
        if (zone)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        tzset();
#endif
    }

    std::optional<std::string> m_saved;
};
