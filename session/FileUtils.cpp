#include "FileUtils.h"

#include "SettingsStore.h"

#include <QCoreApplication>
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

namespace {

// The absolute path as it would resolve: the part that exists with its links followed,
// the rest as written.
QString resolvedPath(const QString& path)
{
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    QStringList rest;
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            break;
        rest.prepend(QFileInfo(existing).fileName());
        existing = parent;
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    QString resolved = canonical.isEmpty() ? existing : canonical;
    for (const QString& part : rest)
        resolved += u'/' + part;
    return QDir::cleanPath(resolved);
}

} // namespace

bool isSameOrInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString inner = resolvedPath(path);
    QString outer = resolvedPath(folder);
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    if (inner.compare(outer, cs) == 0)
        return true;
    if (!outer.endsWith(u'/'))
        outer += u'/';
    return inner.startsWith(outer, cs);
}

#ifdef Q_OS_WIN

QString getTempDirectory(QString*)
{
    // The Windows temporary folder is already the user's own, but other programs keep
    // their files there too: a run removes what earlier runs left by the names it gives
    // files, so it works in a folder of its own.
    const QString base = QDir::tempPath();
    if (base.isEmpty())
        return {};
    const QString own = base + QStringLiteral("/Pelmora2");
    if (!QDir().mkpath(own))
        return {};
    return QDir::toNativeSeparators(own) + QDir::separator();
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
        *reason = QCoreApplication::translate("FileUtils", "%1 and the next %2 names are taken by others")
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
