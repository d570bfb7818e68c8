#include "Dialogs.h"
#include "EscKeyWatcher.h"
#include "HTMLHelpViewer2005.h"
#include "ShellOpener.h"
#include "TMainForm.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelmora v2.8"));
    QApplication::setApplicationVersion(QStringLiteral(PELMORA_VERSION));

    // The help viewer is registered before the window exists, and the help system is
    // let go before the application.
    pelmora::help::THTMLHelpViewer::Register();
    struct HelpSystemEnd {
        ~HelpSystemEnd() { pelmora::help::ShutDownHelpSystem(); }
    } helpSystemEnd;

    QtDialogs dialogs;
    DesktopShellOpener shell;
    EscKeyWatcher esc;
    TMainForm form({&dialogs, &shell, &esc});
    form.show();
    return app.exec();
}
