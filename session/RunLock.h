#pragma once

#include "Platform.h"

#include <QString>

// One download at a time per user: the window's run and a command-line run share the
// private temporary folder and its file names, so each holds this lock while it runs.
// The lock lies where no other user can make or hold the file (FileUtils::
// getRunLockFolder), the same whatever temporary folder a run uses. The system lets go
// of it when the holder ends, however it ends: a lock file left behind, empty or
// garbled, is taken over.
class RunLock {
public:
    enum class Result { Locked, Busy, Failed };

    explicit RunLock(const QString& folder);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Locked: ours until this object goes. Busy: another run holds it (holder()).
    // Failed: the lock file cannot be made or written (failure() says why).
    Result tryLock();
    // The process that holds the lock, as its file says; 0 when unknown.
    qint64 holder() const;
    // The system's reason, when the lock file could not be made or written.
    const QString& failure() const { return m_failure; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    QString m_failure;
    pelmora::platform::FileLock m_lock;
};
