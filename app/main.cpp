#include "AppIcon.h"
#include "CommandLine.h"
#include "CurlHttpClient.h"
#include "Dialogs.h"
#include "EscKeyWatcher.h"
#include "HTMLHelpViewer2005.h"
#include "SettingsStore.h"
#include "ShellOpener.h"
#include "MainForm.h"
#include "Translation.h"
#include "Version.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

namespace {

void nameTheApplication()
{
    QCoreApplication::setApplicationName(programName());
    QCoreApplication::setApplicationVersion(programVersion());
}

} // namespace

int main(int argc, char* argv[])
{
    // A run from the command line needs no display.
    if (wantsCommandLine(argc, argv)) {
        QCoreApplication app(argc, argv);
        nameTheApplication();
        installTranslation(app);
        return runCommandLine(
            QCoreApplication::arguments(),
            pelmora::curlClientFactory({}, QFile::encodeName(SettingsStore().cookieFilePath()).toStdString()), stdout,
            stderr);
    }

    QApplication app(argc, argv);
    nameTheApplication();
    installTranslation(app);
    // Every window of the program shows its icon; the desktop matches the windows to the
    // installed desktop entry by its name.
    QApplication::setWindowIcon(appIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral(PELMORA_APP_ID));
    // The help viewer is registered before the window exists, and the help system is
    // let go before the application.
    pelmora::help::HtmlHelpViewer::install();
    struct HelpSystemEnd {
        ~HelpSystemEnd() { pelmora::help::shutDownHelpSystem(); }
    } helpSystemEnd;

    QtDialogs dialogs;
    DesktopShellOpener shell;
    EscKeyWatcher esc;
    // The run's client lives on the run's thread; the window's own goes on meanwhile.
    MainForm form({&dialogs, &shell, &esc,
                   pelmora::curlClientFactory({}, QFile::encodeName(SettingsStore().cookieFilePath()).toStdString())});
    form.show();
    return app.exec();
}
