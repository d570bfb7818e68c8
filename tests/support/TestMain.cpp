#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#ifdef PELMORA_TESTS_TRANSLATED
#include "Translation.h"
#include <QLocale>
#endif

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // No display is needed, and nothing of the real user's session is touched.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    TestApplication app(argc, argv);
#ifdef PELMORA_TESTS_TRANSLATED
    // The window and the command line are tested as they show themselves in English, through
    // the English translation the program carries.
    if (!installTranslation(app, QLocale(QLocale::English, QLocale::UnitedStates)))
        return 1;
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
