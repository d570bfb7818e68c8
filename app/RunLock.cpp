#include "RunLock.h"

#include <QDir>

RunLock::RunLock(const QString& tempDir)
    : m_file(QDir(tempDir).filePath(QStringLiteral("pelmora-run.lock")))
{
    // A run can last long; only a dead holder makes the lock stale.
    m_file.setStaleLockTime(0);
}

bool RunLock::tryLock()
{
    return m_file.tryLock(0);
}

qint64 RunLock::holder() const
{
    qint64 pid = 0;
    QString host, application;
    return m_file.getLockInfo(&pid, &host, &application) ? pid : 0;
}
