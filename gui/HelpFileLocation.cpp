#include "HelpFileLocation.h"

#include <QDir>
#include <QFileInfo>

// The data folder as seen from the program's folder; the build passes the install
// layout's own (CMAKE_INSTALL_BINDIR to CMAKE_INSTALL_DATADIR/pelmora).
#ifndef PELMORA_DATA_FROM_PROGRAM
#define PELMORA_DATA_FROM_PROGRAM "../share/pelmora"
#endif

QString helpFileFor(const QString& programDir)
{
    const QString name = QStringLiteral("Pelmora2Help.chm");
    const QDir dir(programDir);
    const QString beside = dir.filePath(name);
    if (QFileInfo(beside).isFile())
        return beside;
    const QString installed = QDir::cleanPath(dir.filePath(QStringLiteral(PELMORA_DATA_FROM_PROGRAM "/") + name));
    return QFileInfo(installed).isFile() ? installed : beside;
}
