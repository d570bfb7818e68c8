#include "DesktopHelp.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace pelmora::help {

bool desktopOpensChm()
{
#if defined(Q_OS_WIN)
    return true; // every Windows has its HTML Help viewer
#else
    // The desktop's own answer, as its opener (xdg-open) finds the program.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return false;
    // The registered type and the older name some viewers still list.
    for (const char* type : {"application/vnd.ms-htmlhelp", "application/x-chm"}) {
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(type)});
        if (!query.waitForFinished(5000)) {
            query.kill();
            query.waitForFinished();
            return false;
        }
        if (query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
            query.readAllStandardOutput().trimmed().endsWith(".desktop"))
            return true;
    }
    return false;
#endif
}

} // namespace pelmora::help
