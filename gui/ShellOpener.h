#pragma once

#include <QUrl>

// Opens a document or web address with the desktop's default action.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    virtual bool open(const QUrl& url) = 0;
};

class DesktopShellOpener : public ShellOpener {
public:
    bool open(const QUrl& url) override;
};
