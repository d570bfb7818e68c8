/*
 * Builds the translated errors for files that cannot be created or opened, putting the path in
 * quotes and the given reason after it.
 */
#include "FileError.h"

#include <QCoreApplication>

FileError FileError::cannotCreate(const QString& path, const QString& reason)
{
    return FileError(QCoreApplication::translate("FileError", "Cannot create file \"%1\". %2")
                         .arg(path, reason));
}

FileError FileError::cannotOpen(const QString& path, const QString& reason)
{
    return FileError(QCoreApplication::translate("FileError", "Cannot open file \"%1\". %2")
                         .arg(path, reason));
}
