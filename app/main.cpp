#include "CurlHttpClient.h"
#include "Dialogs.h"
#include "EscKeyWatcher.h"
#include "ShellOpener.h"
#include "TMainForm.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelmora v2.8"));
    QApplication::setApplicationVersion(QStringLiteral(PELMORA_VERSION));

    QtDialogs dialogs;
    DesktopShellOpener shell;
    EscKeyWatcher esc;
    // While a request waits the window keeps painting and answering.
    TMainForm form({&dialogs, &shell, &esc,
                    pelmora::curlClientFactory([] { QCoreApplication::processEvents(); })});
    form.show();
    return app.exec();
}
