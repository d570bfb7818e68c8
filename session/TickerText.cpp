/*
 * Converts between 8-bit text and strings, and cuts such text into lines. LineSplitter carries its
 * unfinished line and a CR flag from one feed to the next, so finish must follow the last feed to
 * hand over a line without a break. pastedEntries works on a whole buffer instead, with its own
 * rules for line ends.
 */
#include "TickerText.h"

#include <algorithm>

QByteArray toAnsi(const QString& text)
{
    return text.toLatin1();
}

void LineSplitter::feed(const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\r') {
            m_onLine(QString::fromLatin1(m_line));
            m_line.clear();
            // The line went out at the CR, so an LF right after it must not produce a second,
            // empty one. The flag outlives the call: "A\r" and then "\nB" in two pieces still give
            // A and B.
            m_afterCR = true;
        } else if (c == '\n') {
            if (!m_afterCR)
                m_onLine(QString::fromLatin1(m_line));
            m_line.clear();
            m_afterCR = false;
        } else {
            m_line += c;
            m_afterCR = false;
        }
    }
}

void LineSplitter::finish()
{
    // Text that ends in a line break leaves nothing here, so no empty line is added after it.
    if (!m_line.isEmpty())
        m_onLine(QString::fromLatin1(m_line));
    m_line.clear();
    m_afterCR = false;
}

namespace {
bool isControlCharacter(QChar c)
{
    return c.unicode() < 32 || c.unicode() == 127;
}
} // namespace

bool holdsControlCharacter(const QString& line)
{
    return std::any_of(line.begin(), line.end(), isControlCharacter);
}

QString showingControlCharacters(const QString& line)
{
    QString shown;
    for (QChar c : line) {
        // A tab (code 9) becomes \x09, and code 127 becomes \x7F.
        if (isControlCharacter(c))
            shown += QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
        else
            shown += c;
    }
    return shown;
}

QStringList pastedEntries(const QByteArray& text, qsizetype room)
{
    QStringList entries;
    QString line;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        if (entries.size() >= room)
            break;
        const char c = text.at(i);
        if (c == '\0')
            break;
        if (c == '\r')
            continue;
        if (c == '\n') {
            entries.append(upperAsciiLetters(line));
            line.clear();
        } else {
            line += QChar::fromLatin1(c);
        }
    }
    // When the list fills up first, i still points at an unread byte and the rest is dropped: with
    // room 1, "a\nb" gives only "A".
    const bool reachedEnd = i >= text.size() || text.at(i) == '\0';
    if (reachedEnd && !line.isEmpty() && entries.size() < room)
        entries.append(upperAsciiLetters(line));
    return entries;
}

QString upperAsciiLetters(QString text)
{
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return text;
}

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}
