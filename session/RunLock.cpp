/*
 * Guards a run with a locked file that also names its holder. tryLock() takes the system lock
 * first and writes the process id second; holder() reads that id back by opening the file itself.
 * The lock decides the result, never the text in the file.
 */
#include "RunLock.h"

#include "Platform.h"
#include "TextFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstring>

namespace {
constexpr char LockFileName[] = "pelmora-run.lock";
}

RunLock::RunLock(const QString& folder) : m_path(QDir(folder).filePath(QLatin1String(LockFileName))) {}

RunLock::~RunLock()
{
    if (m_lock.isLocked())
        m_lock.rewrite({}); // emptied while still held: a file naming a finished run would mislead
}

RunLock::Result RunLock::tryLock()
{
    // Asking again through the same object succeeds without touching the file.
    if (m_lock.isLocked())
        return Result::Locked;
    switch (m_lock.tryLock(QFile::encodeName(m_path).toStdString())) {
    case pelmora::platform::FileLock::Result::Busy:
        return Result::Busy;
    case pelmora::platform::FileLock::Result::Failed:
        m_failure = QString::fromLocal8Bit(std::strerror(m_lock.error()));
        return Result::Failed;
    case pelmora::platform::FileLock::Result::Locked:
        break;
    }
    const std::string pid = std::to_string(QCoreApplication::applicationPid()) + '\n';
    if (const int error = m_lock.rewrite(pid)) {
        // Given back, so that Failed never leaves the lock held without an id in its file.
        m_lock.release();
        m_failure = QString::fromLocal8Bit(std::strerror(error));
        return Result::Failed;
    }
    return Result::Locked;
}

qint64 RunLock::holder() const
{
    const pelmora::FilePtr file(pelmora::platform::openForReading(QFile::encodeName(m_path).toStdString()));
    if (!file)
        return 0;
    char text[32] = {};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, file.get());
    bool ok = false;
    // "4711\n" gives 4711; an emptied or garbled file fails the conversion and gives 0.
    const qint64 pid = QByteArray(text, qsizetype(got)).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}
