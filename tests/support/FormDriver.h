#pragma once

#include "EscKeyWatcher.h"
#include "ScriptedClient.h"
#include "Sandbox.h"
#include "ScriptedDialogs.h"
#include "MainForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// How far the last run got with an entry, as the tests compare it.
using pelmora::EntryState;

// Drives the real window offscreen, through the names its controls carry.
class FormTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Starts the program's window, as the program entry does.
    MainForm& start();
    // Closes the window; true when it went.
    bool close();
    // Closes and starts again, as a user quitting and coming back.
    MainForm& restart();

    MainForm& form() { return *m_form; }
    template <class T>
    T* find(const char* name)
    {
        T* found = m_form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << "no control named " << name;
        return found;
    }
    DownloadCheckList* list() { return find<DownloadCheckList>("DownloadChkList"); }
    QCheckBox* box(const char* name) { return find<QCheckBox>(name); }
    QString listCaption() { return find<QLabel>("lblSymList")->text(); }
    QStringList entries() { return list()->entries(); }
    QList<EntryState> states();
    bool shown(const char* name);
    // The window's own controls that are not hidden.
    QList<QWidget*> shownControls();
    // Each pair of controls whose places meet, as "a and b"; none when they all stand apart.
    static QStringList overlaps(const QList<QWidget*>& controls);

    // Clicks Get Data; a run it starts has ended when this returns.
    void getData();
    // Does act, which may start a run (Retry Failed); a run it starts has ended when this
    // returns.
    void runFrom(const std::function<void()>& act);
    // Runs act on the window's thread and waits for it; for what a test does from
    // inside a request, on the run's thread.
    void inWindow(const std::function<void()>& act);
    void typeTicker(const QString& text);
    void pickSource(int index);
    void clickCheckBoxOf(int row);
    void clickBox(const char* name);
    void mousePressOnList(Qt::MouseButton button);
    void triggerMenu(const char* action);
    void setClipboard(const QString& text);
    static bool clipboardHasText();
    void dropFiles(const QStringList& paths);

    // Whole runs with scripted answers instead of the network: call before start().
    void useScriptedClient();

    Sandbox sandbox;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    // The HTTP clients of runs: libcurl, as the program uses, unless a test scripts them.
    pelmora::ClientFactory clients;
    std::shared_ptr<ScriptedClient::Script> script;
    std::shared_ptr<ScriptedClient::Record> record;

private:
    std::unique_ptr<EscKeyWatcher> m_esc;
    std::unique_ptr<MainForm> m_form;
};

// Readable values in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral("|")).toStdString() << ']';
}

QString tickerFileText(const QStringList& entries); // entries each followed by CR LF
