#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The scratch list through which every ticker list file is read and written:
// always sorted in ticker order, and an entry equal to one already held is dropped.
class TickerList {
public:
    void add(const QString& entry);
    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype count() const { return m_entries.size(); }
    const QStringList& entries() const { return m_entries; }

    // Replaces the contents by the file's lines; throws FileError, changing nothing, when
    // it cannot be read whole.
    void loadFromFile(const QString& path);
    // Writes one entry per line, CR LF after each, beside the target first and then
    // over it, so a failed write never leaves a half-written list behind.
    // Throws FileError when the file cannot be written.
    void saveToFile(const QString& path) const;

private:
    QStringList m_entries;
};

// Hands each line of a text file to onLine, reading it in pieces. Throws FileError
// when the file cannot be opened or read, or at its first line that holds a control
// character: a list is read whole or not at all.
void readFileLines(const QString& path, const std::function<void(const QString&)>& onLine);

// The lines of a dropped file that sort first, at most limit of them, in ticker order;
// duplicates stay. Only those lines are kept while reading, so a file of any size never
// grows the list past its limit. Throws FileError when the file cannot be read.
QStringList firstSortedLines(const QString& path, qsizetype limit);
