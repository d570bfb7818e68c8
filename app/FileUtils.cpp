#include "FileUtils.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace FileUtils {

QString getSpecialFolderPath(SpecialFolder folder, bool create)
{
    QString path;
    switch (folder) {
    case SpecialFolder::Documents:
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    }
    if (create && !path.isEmpty())
        QDir().mkpath(path);
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

QString getMyDocumentsPath(bool create)
{
    return getSpecialFolderPath(SpecialFolder::Documents, create);
}

#ifdef Q_OS_WIN

QString getTempDirectory()
{
    // The Windows temporary folder is already the user's own.
    QString path = QDir::toNativeSeparators(QDir::tempPath());
    if (!path.isEmpty() && !path.endsWith(QDir::separator()))
        path += QDir::separator();
    return path;
}

#else

namespace {

bool isPrivateFolder(const QByteArray& path)
{
    struct stat info {};
    if (lstat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

QString systemTempFolder()
{
    QString base = QDir::tempPath();
    if (base.isEmpty() || !QDir(base).exists())
        base = QStringLiteral("/tmp");
    return base;
}

} // namespace

QString getTempDirectory()
{
    const QString base = systemTempFolder();
    const QByteArray own =
        QFile::encodeName(base + QStringLiteral("/pelmora-") + QString::number(geteuid()));
    if (mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (isPrivateFolder(own))
        return QFile::decodeName(own) + QLatin1Char('/');

    // Someone else holds the name, or it is not safe: take a fresh one of our own.
    QByteArray fresh = own + "-XXXXXX";
    if (mkdtemp(fresh.data()) == nullptr)
        return {};
    return QFile::decodeName(fresh) + QLatin1Char('/');
}

#endif

} // namespace FileUtils
