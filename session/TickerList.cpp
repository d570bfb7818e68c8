/*
 * Keeps a sorted list without duplicates and moves it to and from text files. Loading passes each
 * line from readFileLines through add, so the file's own order does not matter. firstSortedLines
 * uses the same reader but its own insertion, which keeps duplicates.
 */
#include "TickerList.h"

#include "FileError.h"
#include "TickerOrder.h"
#include "TickerText.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

void TickerList::add(const QString& entry)
{
    // lower_bound finds the first entry not less than the new one, so an equal entry can only
    // stand at pos. Equality ignores case: with "abc" held, "ABC" is dropped and the first
    // spelling stays.
    auto pos = std::lower_bound(m_entries.begin(), m_entries.end(), entry, tickerLess);
    if (pos != m_entries.end() && compareTickers(*pos, entry) == 0)
        return;
    m_entries.insert(pos, entry);
}

void TickerList::loadFromFile(const QString& path)
{
    // Filled aside and moved in only after the last line, so an exception leaves m_entries as it
    // was.
    TickerList next;
    readFileLines(path, [&next](const QString& line) { next.add(line); });
    m_entries = std::move(next.m_entries);
}

void TickerList::saveToFile(const QString& path) const
{
    QByteArray bytes;
    for (const QString& entry : m_entries) {
        bytes += toAnsi(entry);
        bytes += "\r\n";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError::cannotCreate(path, file.errorString());
    // Until commit succeeds, the bytes are only in a temporary file and the old list stays in
    // place.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError::cannotCreate(path, file.errorString());
}

void readFileLines(const QString& path, const std::function<void(const QString&)>& onLine)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError::cannotOpen(path, file.errorString());
    qint64 lineNumber = 0;
    LineSplitter splitter([&](const QString& line) {
        ++lineNumber;
        if (holdsControlCharacter(line))
            throw FileError::controlCharacterInList(path, lineNumber, line);
        onLine(line);
    });
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = file.read(buffer, sizeof buffer);
        if (got < 0)
            throw FileError::cannotOpen(path, file.errorString());
        if (got == 0)
            break;
        splitter.feed(buffer, got);
    }
    splitter.finish();
}

QStringList firstSortedLines(const QString& path, qsizetype limit)
{
    QStringList kept;
    if (limit <= 0)
        return kept;
    readFileLines(path, [&kept, limit](const QString& line) {
        // With limit 2 and A, C held, D returns here, while B goes in between and pushes C out.
        if (kept.size() == limit && !tickerLess(line, kept.constLast()))
            return;
        kept.insert(std::upper_bound(kept.begin(), kept.end(), line, tickerLess), line);
        if (kept.size() > limit)
            kept.removeLast();
    });
    return kept;
}
