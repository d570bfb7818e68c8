#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace pelmora::help {

// The help system: the application's help requests go to a help manager, which shows
// nothing itself and hands each request to the help viewers registered with it.

// What the manager offers a viewer.
class HelpManagerCallbacks {
public:
    virtual ~HelpManagerCallbacks() = default;
    // The window that asked for help; help windows belong to it.
    virtual QWidget* getHandle() = 0;
    // The help file of the current request.
    virtual QString getHelpFile() = 0;
    // A viewer leaves the manager's list.
    virtual void release(int viewerId) = 0;
};

class CustomHelpViewer {
public:
    virtual ~CustomHelpViewer() = default;
    virtual QString getViewerName() = 0;
    // How many matches the viewer offers for the keyword; 0 declines it.
    virtual int understandsKeyword(const QString& keyword) = 0;
    virtual QStringList getHelpStrings(const QString& keyword) = 0;
    virtual bool canShowTableOfContents() = 0;
    virtual void showTableOfContents() = 0;
    virtual void showHelp(const QString& helpString) = 0;
    virtual void notifyId(int viewerId) = 0;
    // Closes the viewer's windows; the viewer stays registered.
    virtual void softShutDown() = 0;
    // The manager goes away; the viewer lets go of it.
    virtual void shutDown() = 0;
};

class ExtendedHelpViewer : public CustomHelpViewer {
public:
    virtual bool understandsTopic(const QString& topic) = 0;
    virtual void displayTopic(const QString& topic) = 0;
    virtual bool understandsContext(int contextId, const QString& helpFileName) = 0;
    virtual void displayHelpByContext(int contextId, const QString& helpFileName) = 0;
};

// Adds a viewer to the help manager's list, creating the manager at the first
// registration; tells the viewer its number through notifyId and hands the manager back
// in `manager`. Returns the viewer's number.
int registerViewer(const std::shared_ptr<CustomHelpViewer>& viewer, std::shared_ptr<HelpManagerCallbacks>& manager);

// The application's help requests, each with the help file and the window asking. The
// manager hands a request to the first registered viewer that takes it; false when none
// does (or none is registered).
bool helpKeyword(const QString& keyword, const QString& helpFile, QWidget* caller);
bool helpJump(const QString& topic, const QString& helpFile, QWidget* caller);
bool helpContext(int contextId, const QString& helpFile, QWidget* caller);
bool helpShowTableOfContents(const QString& helpFile, QWidget* caller);

// The WinHelp-style quit command: every viewer closes its windows and stays registered.
void helpQuit();

// The help manager goes away: every viewer is shut down and the list emptied. A later
// registration creates a new manager.
void shutDownHelpSystem();

} // namespace pelmora::help
