/*
 * Cuts ticker text into lines and tidies single entries. LineSplitter takes bytes in pieces of any
 * size and hands each ended line to its callback. It keeps an unfinished line and a last CR
 * between calls, so finish() must follow the last feed() to hand over a line without an ending.
 */
#include "TickerText.h"

QByteArray toAnsi(const QString& text)
{
    return text.toLatin1();
}

bool LineSplitter::feed(const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size && !m_stopped; ++i) {
        const char c = data[i];
        // A zero byte ends the input for good: later calls read nothing, and what stood before it
        // on the line waits for finish().
        if (c == '\0') {
            m_stopped = true;
        } else if (c == '\r') {
            m_onLine(QString::fromLatin1(m_line));
            m_line.clear();
            m_afterCR = true;
        } else if (c == '\n') {
            // In CR LF the CR has already handed over the line, so the LF adds none: "A\r\nB"
            // gives A and B, while "A\n\nB" gives an empty line between them.
            if (!m_afterCR)
                m_onLine(QString::fromLatin1(m_line));
            m_line.clear();
            m_afterCR = false;
        } else {
            m_line += c;
            m_afterCR = false;
        }
    }
    return !m_stopped;
}

void LineSplitter::finish()
{
    if (!m_line.isEmpty())
        m_onLine(QString::fromLatin1(m_line));
    m_line.clear();
    m_afterCR = false;
}

QString upperAsciiLetters(QString text)
{
    for (QChar& c : text) {
        // Only a to z change, whatever the locale; accented letters stay as they are.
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
