// F1 and the window's help event, on the program's window with the help viewer
// registered as the program registers it.
#include "DesktopChmViewer.h"
#include "FormDriver.h"
#include "HTMLHelpViewer2005.h"
#include "HelpWindow.h"

#include <QDir>
#include <QHelpEvent>
#include <QTabWidget>
#include <QTest>

using namespace pelmora::help;

// Sends F1 and help events to controls of the real form and looks at the two places where help can
// appear: files handed to the desktop, recorded in shell.opened, and the program's own windows,
// listed by htmlHelpWindows(). A DesktopChmViewer made before start() settles whether the desktop
// has a viewer.
class HelpKey : public FormTest {
protected:
    void SetUp() override
    {
        HtmlHelpViewer::install();
        setHtmlHelpMessageSink([this](QWidget*, const QString& text) { messages << text; });
        // Started from some other folder, as from a desktop menu or a terminal anywhere.
        m_folder = QDir::currentPath();
        // If this fails the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(QDir::setCurrent(sandbox.root()));
    }
    void TearDown() override
    {
        // Leaves the sandbox folder before the base class cleans up.
        QDir::setCurrent(m_folder);
        FormTest::TearDown();
        shutDownHelpSystem();
        // Reset after the shutdown, because the sink holds a pointer to this fixture.
        setHtmlHelpMessageSink({});
    }

    static QString helpFileBesideTheProgram()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/Pelmora2Help.chm");
    }
    void pressF1(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to an edit field and not to the form, so the request has to find its way up
        // from a control.
        QTest::keyClick(find<QWidget>("edSymbol"), Qt::Key_F1, modifiers);
    }
    HelpWindow* onlyHelpWindow()
    {
        const QList<QWidget*> windows = htmlHelpWindows();
        EXPECT_EQ(windows.size(), 1);
        // The size is tested again because EXPECT_EQ doesn't stop the function, and windows[0]
        // must exist.
        return windows.size() == 1 ? qobject_cast<HelpWindow*>(windows[0]) : nullptr;
    }

    QStringList messages;

private:
    QString m_folder;
};

TEST_F(HelpKey, F1FromAnotherFolderOpensTheHelpFileBesideTheProgram)
{
    DesktopChmViewer desktop(sandbox, true);
    start();
    for (auto modifiers : {Qt::NoModifier, Qt::ShiftModifier, Qt::AltModifier})
        pressF1(modifiers);
    // One opened file for each of the three key presses, so the modifiers make no difference.
    ASSERT_EQ(shell.opened.size(), 3);
    for (const QUrl& opened : shell.opened)
        EXPECT_EQ(opened, QUrl::fromLocalFile(helpFileBesideTheProgram()));
    // Shows that the current folder holds no copy which could have been opened instead.
    EXPECT_FALSE(QFile::exists(sandbox.root() + QStringLiteral("/Pelmora2Help.chm")));
    EXPECT_TRUE(htmlHelpWindows().isEmpty()); // the desktop's viewer shows it
}

TEST_F(HelpKey, WithoutADesktopViewerF1OpensTheProgramsOwnHelpWindow)
{
    DesktopChmViewer desktop(sandbox, false);
    start();
    pressF1();
    EXPECT_TRUE(shell.opened.isEmpty());
    HelpWindow* help = onlyHelpWindow();
    ASSERT_NE(help, nullptr);
    // The window reports its file with links resolved, so the expected path is made canonical too.
    EXPECT_EQ(help->fileName(), QFileInfo(helpFileBesideTheProgram()).canonicalFilePath());
    EXPECT_EQ(help->currentTopic(), QStringLiteral("/welcome.htm"));
    EXPECT_EQ(help->findChild<QTabWidget*>("tabs")->currentIndex(), 0); // the contents
    EXPECT_EQ(help->parentWidget(), &form());
    EXPECT_TRUE(help->isVisible());

    // F1 again brings the same window back instead of a second one.
    help->findChild<QTabWidget*>("tabs")->setCurrentIndex(1);
    pressF1(Qt::ControlModifier);
    EXPECT_EQ(onlyHelpWindow(), help);
    // The index tab was chosen before the second F1, so a return to tab 0 shows that the contents
    // were asked for again.
    EXPECT_EQ(help->findChild<QTabWidget*>("tabs")->currentIndex(), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(HelpKey, TheHelpEventOpensTheFileAndHandsTheRequestToTheViewer)
{
    DesktopChmViewer desktop(sandbox, true);
    start();
    QHelpEvent event(QEvent::WhatsThis, QPoint(5, 5), QPoint(5, 5));
    // sendEvent delivers at once, so the event can live on the stack.
    QCoreApplication::sendEvent(find<QWidget>("cbSource"), &event);
    EXPECT_EQ(shell.opened, QList<QUrl>{QUrl::fromLocalFile(helpFileBesideTheProgram())});
    // Unlike F1, the help event also opens the program's own window, even though the desktop has
    // shown the file.
    HelpWindow* help = onlyHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->currentTopic(), QStringLiteral("/welcome.htm"));
}

TEST_F(HelpKey, WithoutADesktopViewerTheHelpEventOpensOnlyTheOwnWindow)
{
    DesktopChmViewer desktop(sandbox, false);
    start();
    QHelpEvent event(QEvent::WhatsThis, QPoint(5, 5), QPoint(5, 5));
    // Goes to another control than in the test before, so the handling can't depend on a single
    // widget.
    QCoreApplication::sendEvent(find<QWidget>("DownloadChkList"), &event);
    EXPECT_TRUE(shell.opened.isEmpty());
    ASSERT_NE(onlyHelpWindow(), nullptr);
}

TEST_F(HelpKey, ClosingTheWindowClosesItsHelpWindow)
{
    DesktopChmViewer desktop(sandbox, false);
    start();
    pressF1();
    // Becomes null by itself if the window is deleted, so it can be tested after the shutdown
    // below.
    QPointer<HelpWindow> help = onlyHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(close());
    // The program ends with the window; the help system then closes what is left.
    shutDownHelpSystem();
    // Carries out deletions that the shutdown may have left for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Either outcome is accepted: the window is deleted, or it still exists but is hidden.
    EXPECT_TRUE(help.isNull() || !help->isVisible());
    EXPECT_TRUE(htmlHelpWindows().isEmpty());
}
