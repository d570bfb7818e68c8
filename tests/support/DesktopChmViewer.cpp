/*
 * Points the desktop's look-up of programs at folders inside the sandbox, then registers a made-up
 * viewer there or removes it. The old environment is saved before anything changes and put back on
 * destruction. XDG_CONFIG_HOME is only read, so it must already point into the sandbox.
 */
#include "DesktopChmViewer.h"

#include <QDir>
#include <QFile>

namespace {

const char* const Variables[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"};

} // namespace

DesktopChmViewer::DesktopChmViewer(const Sandbox& sandbox, bool present)
{
    // A variable that was not set leaves its value empty, which keeps it apart from one set to an
    // empty text.
    for (int i = 0; i < 3; ++i) {
        m_saved[i].name = Variables[i];
        if (qEnvironmentVariableIsSet(Variables[i]))
            m_saved[i].value = qgetenv(Variables[i]);
    }
    const QString dataHome = sandbox.home() + QStringLiteral("/.local/share");
    const QString nothing = sandbox.root() + QStringLiteral("/no-system-lists");
    QDir().mkpath(dataHome + QStringLiteral("/applications"));
    QDir().mkpath(nothing);
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(nothing));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(nothing));

    const QString desktopFile = dataHome + QStringLiteral("/applications/pelmora-test-chm.desktop");
    const QString defaults = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list");
    if (present) {
        // Both files are needed: this one describes the viewer, the next makes it the default for
        // the type.
        writeBytes(desktopFile, "[Desktop Entry]\nType=Application\nName=Help viewer\n"
                                "Exec=true %f\nMimeType=application/vnd.ms-htmlhelp;\n");
        writeBytes(defaults, "[Default Applications]\n"
                             "application/vnd.ms-htmlhelp=pelmora-test-chm.desktop\n");
    } else {
        QFile::remove(desktopFile);
        QFile::remove(defaults);
    }
}

DesktopChmViewer::~DesktopChmViewer()
{
    for (const Saved& saved : m_saved) {
        if (saved.value)
            qputenv(saved.name, *saved.value);
        else
            qunsetenv(saved.name);
    }
}
