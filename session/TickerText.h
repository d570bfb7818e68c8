#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Ticker files, dropped files and the clipboard carry 8-bit text. Latin-1 maps every
// byte to one character and back, so nothing read is ever changed by a round trip.
QByteArray toAnsi(const QString& text);

// The lines of a text file: a line ends at CR, LF or CR LF, a last line without a
// break counts, nothing is trimmed, and every other byte is part of its line (a zero
// byte too: the list readers refuse such a line rather than read part of it).
// Fed in pieces, so a file of any size is read without holding it whole.
class LineSplitter {
public:
    explicit LineSplitter(std::function<void(const QString&)> onLine) : m_onLine(std::move(onLine)) {}
    void feed(const char* data, qsizetype size);
    void finish();

private:
    std::function<void(const QString&)> m_onLine;
    QByteArray m_line;
    bool m_afterCR = false;
};

// No ticker holds a control character (codes 0 to 31 and 127): a line with one is no
// ticker, and reading on past it could take part of a line for a ticker.
bool holdsControlCharacter(const QString& line);
// The line with each control character written as \xNN, for a message.
QString showingControlCharacters(const QString& line);

// The entries pasted text adds to a list with room for room more: CR is skipped, LF ends
// an entry (a-z upper-cased, nothing trimmed), a zero byte ends the text, and a last line
// without LF counts when the text ended before the list was full.
QStringList pastedEntries(const QByteArray& text, qsizetype room);

// Only a-z become A-Z; every other character stays as typed.
QString upperAsciiLetters(QString text);

// Leading and trailing characters of code 32 or less removed.
QString trimBlanks(const QString& text);
