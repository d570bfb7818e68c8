#pragma once

#include <QLockFile>
#include <QString>

// One download at a time per user: the window's run and a command-line run share the
// private temporary folder and its file names, so each holds this lock while it runs.
// A lock left by a process that has died is taken over.
class RunLock {
public:
    explicit RunLock(const QString& tempDir);
    // False when another process of ours is running a download.
    bool tryLock();
    // The process that holds the lock, for a message; 0 when unknown.
    qint64 holder() const;

private:
    QLockFile m_file;
};
