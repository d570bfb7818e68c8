#pragma once

// The rules of the list readers written out plainly, byte by byte, to hold the real
// readers against.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fuzz {

// A line ends at CR, LF or CR LF, a last line without a break counts; each byte is one
// Latin-1 character.
inline QStringList referenceLines(const QByteArray& bytes)
{
    QStringList lines;
    QString line;
    bool any = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\n' && i > 0 && bytes.at(i - 1) == '\r')
            continue;
        if (c == '\r' || c == '\n') {
            lines.append(line);
            line.clear();
            any = false;
        } else {
            line += QChar::fromLatin1(c);
            any = true;
        }
    }
    if (any)
        lines.append(line);
    return lines;
}

// The number (from 1) of the first line holding a byte below 32 or 127; 0 when none does.
inline qsizetype firstControlLine(const QStringList& lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        for (QChar c : lines[i])
            if (c.unicode() < 32 || c.unicode() == 127)
                return i + 1;
    return 0;
}

} // namespace fuzz
