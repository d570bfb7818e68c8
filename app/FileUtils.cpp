#include "FileUtils.h"

#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

QString getTempDirectory(QString*)
{
    // The Windows temporary folder is already the user's own.
    QString path = QDir::toNativeSeparators(QDir::tempPath());
    if (!path.isEmpty() && !path.endsWith(QDir::separator()))
        path += QDir::separator();
    return path;
}

QString getRunLockFolder()
{
    return getTempDirectory();
}

#else

namespace {

// Names tried after pelmora-<uid>: enough for any accident, few enough to end quickly
// when someone holds them all.
constexpr int FallbackNames = 99;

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

QString getTempDirectory(QString* reason)
{
    const QByteArray own =
        QFile::encodeName(systemTempFolder() + QStringLiteral("/pelmora-") + QString::number(geteuid()));
    for (int n = 0; n <= FallbackNames; ++n) {
        const QByteArray name = n == 0 ? own : own + '-' + QByteArray::number(n);
        if (mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
            if (reason)
                *reason = QString::fromLocal8Bit(std::strerror(errno));
            return {};
        }
        // Someone else holds the name, or it is not safe: try the next.
        if (isPrivateFolder(name))
            return QFile::decodeName(name) + QLatin1Char('/');
    }
    if (reason)
        *reason = QStringLiteral("%1 and the next %2 names are taken by others")
                      .arg(QFile::decodeName(own))
                      .arg(FallbackNames);
    return {};
}

QString getRunLockFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime))
        return QFile::decodeName(runtime) + QLatin1Char('/');
    // The settings file's folder lies in the user's home, which is the user's own.
    const QString folder =
        QFileInfo(QSettings(SettingNames::Organization, SettingNames::Application).fileName()).absolutePath();
    QDir().mkpath(folder);
    return folder + QLatin1Char('/');
}

#endif

} // namespace FileUtils
