/*
 * Gives the build's version string and derives from it a name that drops the later parts: "2.8.4"
 * becomes "Pelmora v2.8".
 */
#include "Version.h"

#include <QVersionNumber>

QString programVersion()
{
    return QStringLiteral(PELMORA_VERSION);
}

QString programName()
{
    const QVersionNumber version = QVersionNumber::fromString(programVersion());
    return QStringLiteral("Pelmora v%1.%2").arg(version.majorVersion()).arg(version.minorVersion());
}
