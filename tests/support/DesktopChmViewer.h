#pragma once

#include "Sandbox.h"

#include <QByteArray>

#include <optional>

// The desktop's program for compiled help files (.chm), as the desktop's own look-up
// (xdg-mime) finds it: a made-up viewer named in the sandbox's settings, or none. The
// system's lists are kept out of sight either way, so the machine's own viewers never
// count.
class DesktopChmViewer {
public:
    DesktopChmViewer(const Sandbox& sandbox, bool present);
    ~DesktopChmViewer();
    DesktopChmViewer(const DesktopChmViewer&) = delete;
    DesktopChmViewer& operator=(const DesktopChmViewer&) = delete;

private:
    struct Saved {
        const char* name;
        std::optional<QByteArray> value;
    };
    Saved m_saved[3];
};
