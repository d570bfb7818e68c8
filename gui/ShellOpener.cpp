/*
 * Hands the url to Qt's desktop services and returns their answer.
 */
#include "ShellOpener.h"

#include <QDesktopServices>

bool DesktopShellOpener::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
