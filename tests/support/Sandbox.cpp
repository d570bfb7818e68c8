/*
 * Points the process's environment, Qt's settings path and the pinned clock at a temporary folder
 * while a Sandbox lives, and gives tests plain helpers for files. The old values are read in the
 * initializer list, before the body overwrites them, and the destructor's body writes them back
 * before m_root is destroyed.
 */
#include "Sandbox.h"

#include "Clock.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

Sandbox::Sandbox()
    : m_oldHome(qgetenv("HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME")), m_oldTmp(qgetenv("TMPDIR")),
      m_oldRuntime(qgetenv("XDG_RUNTIME_DIR"))
{
    QDir dir(m_root.path());
    dir.mkpath(QStringLiteral("home"));
    dir.mkpath(QStringLiteral("config"));
    dir.mkpath(QStringLiteral("tmp"));
    dir.mkpath(QStringLiteral("run"));
    // The XDG rules ask for a runtime folder that its owner alone can use.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir()));
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.path() + QStringLiteral("/config")));
    qputenv("TMPDIR", QFile::encodeName(m_root.path() + QStringLiteral("/tmp")));
    // Qt settles its settings folders once per process, so the changed variable alone might come
    // too late.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_root.path() + QStringLiteral("/config"));
    pelmora::Clock::setToday(Today);
}

Sandbox::~Sandbox()
{
    pelmora::Clock::setToday(std::nullopt);
    qputenv("HOME", m_oldHome);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    qputenv("TMPDIR", m_oldTmp);
    qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
}

QString Sandbox::configFile() const
{
    return m_root.path() + QStringLiteral("/config/Vantrel/Pelmora2.conf");
}

void Sandbox::storeSetting(const QString& key, const QVariant& value) const
{
    QSettings settings(configFile(), QSettings::NativeFormat);
    // The QSettings object is local, so its destructor writes the value to the file before the
    // call returns.
    settings.setValue(key, value);
}

QVariant Sandbox::storedSetting(const QString& key) const
{
    QSettings settings(configFile(), QSettings::NativeFormat);
    return settings.value(key);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // ASSERT_TRUE leaves the function at once, which needs a void return type; readBytes has a
    // result and so uses EXPECT_TRUE.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QList<QByteArray> linesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    // The split leaves an empty piece after a final newline: "a\r\nb\r\n" gives "a\r", "b\r" and
    // "", and ends as "a" and "b". Empty input ends as no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        line.chop(line.endsWith('\r') ? 1 : 0);
    return lines;
}
