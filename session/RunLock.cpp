#include "RunLock.h"

#include "Platform.h"
#include "TextFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

namespace {
constexpr char LockFileName[] = "pelmora-run.lock";
}

RunLock::RunLock(const QString& folder) : m_path(QDir(folder).filePath(QLatin1String(LockFileName))) {}

RunLock::~RunLock()
{
    if (m_handle == -1)
        return;
    // Emptied while still held: a file naming a finished run would mislead.
    pelmora::platform::rewriteLockedFile(m_handle, {});
    pelmora::platform::unlockFile(m_handle);
}

RunLock::Result RunLock::tryLock()
{
    if (m_handle != -1)
        return Result::Locked;
    const std::string path = QFile::encodeName(m_path).toStdString();
    std::intptr_t handle = -1;
    switch (pelmora::platform::lockFile(path, handle)) {
    case pelmora::platform::LockResult::Busy:
        return Result::Busy;
    case pelmora::platform::LockResult::Failed:
        m_failure = QString::fromLocal8Bit(std::strerror(errno));
        return Result::Failed;
    case pelmora::platform::LockResult::Locked:
        break;
    }
    const std::string pid = std::to_string(QCoreApplication::applicationPid()) + '\n';
    if (const int error = pelmora::platform::rewriteLockedFile(handle, pid)) {
        pelmora::platform::unlockFile(handle);
        m_failure = QString::fromLocal8Bit(std::strerror(error));
        return Result::Failed;
    }
    m_handle = handle;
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
    const qint64 pid = QByteArray(text, qsizetype(got)).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}
