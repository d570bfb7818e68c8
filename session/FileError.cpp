/*
 * Builds the translated texts of file failures and returns them as errors; throwing them is left
 * to the caller.
 */
#include "FileError.h"

#include "TickerText.h"

#include <QCoreApplication>

FileError FileError::cannotCreate(const QString& path, const QString& reason)
{
    // One arg() call fills both places, so a "%2" within the path stays as written.
    return FileError(QCoreApplication::translate("FileError", "Cannot create file \"%1\". %2").arg(path, reason));
}

FileError FileError::cannotOpen(const QString& path, const QString& reason)
{
    return FileError(QCoreApplication::translate("FileError", "Cannot open file \"%1\". %2").arg(path, reason));
}

FileError FileError::controlCharacterInList(const QString& path, qint64 lineNumber, const QString& line)
{
    constexpr qsizetype shownLength = 40;
    // Cut before the conversion, so the limit counts the line's own characters: 40 are shown
    // whole, 41 lose the last and gain "...".
    QString shown = showingControlCharacters(line.left(shownLength));
    if (line.size() > shownLength)
        shown += QStringLiteral("...");
    return FileError(QCoreApplication::translate("FileError",
                                                 "The ticker list \"%1\" was not read: its line %2 "
                                                 "(\"%3\") holds a control character, which no ticker has.")
                         .arg(path)
                         .arg(lineNumber)
                         .arg(shown));
}
