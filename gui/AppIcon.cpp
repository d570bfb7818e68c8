/*
 * Builds one icon from the PNG files found under :/icons, subfolders included.
 */
#include "AppIcon.h"

#include <QDirIterator>

QIcon appIcon()
{
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (sizes.hasNext())
        icon.addFile(sizes.next());
    return icon;
}
