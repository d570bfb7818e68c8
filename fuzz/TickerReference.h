#pragma once

// The rules of the list readers written out plainly, byte by byte, to hold the real
// readers against.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fuzz {

// A line ends at CR, LF or CR LF, a zero byte ends the text, a last line without a
// break counts; each byte is one Latin-1 character.
inline QStringList referenceLines(const QByteArray& bytes)
{
    QStringList lines;
    QString line;
    bool any = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\0')
            break;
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

} // namespace fuzz
