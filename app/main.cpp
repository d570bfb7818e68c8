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
    TMainForm form({&dialogs, &shell, &esc});
    form.show();
    return app.exec();
}
