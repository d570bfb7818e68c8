#include "FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

QString getTempDirectory()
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
