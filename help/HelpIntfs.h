#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace pelmora::help {

// The help system: the application's help requests go to a help manager, which shows
// nothing itself and hands each request to the help viewers registered with it.

// What the manager offers a viewer.
class IHelpManager {
public:
    virtual ~IHelpManager() = default;
    // The window that asked for help; help windows belong to it.
    virtual QWidget* GetHandle() = 0;
    // The help file of the current request.
    virtual QString GetHelpFile() = 0;
    // A viewer leaves the manager's list.
    virtual void Release(int viewerId) = 0;
};

class ICustomHelpViewer {
public:
    virtual ~ICustomHelpViewer() = default;
    virtual QString GetViewerName() = 0;
    // How many matches the viewer offers for the keyword; 0 declines it.
    virtual int UnderstandsKeyword(const QString& keyword) = 0;
    virtual QStringList GetHelpStrings(const QString& keyword) = 0;
    virtual bool CanShowTableOfContents() = 0;
    virtual void ShowTableOfContents() = 0;
    virtual void ShowHelp(const QString& helpString) = 0;
    virtual void NotifyID(int viewerId) = 0;
    // Closes the viewer's windows; the viewer stays registered.
    virtual void SoftShutDown() = 0;
    // The manager goes away; the viewer lets go of it.
    virtual void ShutDown() = 0;
};

class IExtendedHelpViewer : public ICustomHelpViewer {
public:
    virtual bool UnderstandsTopic(const QString& topic) = 0;
    virtual void DisplayTopic(const QString& topic) = 0;
    virtual bool UnderstandsContext(int contextId, const QString& helpFileName) = 0;
    virtual void DisplayHelpByContext(int contextId, const QString& helpFileName) = 0;
};

// Adds a viewer to the help manager's list, creating the manager at the first
// registration; tells the viewer its number through NotifyID and hands the manager back
// in `manager`. Returns the viewer's number.
int RegisterViewer(const std::shared_ptr<ICustomHelpViewer>& viewer,
                   std::shared_ptr<IHelpManager>& manager);

// The application's help requests, each with the help file and the window asking. The
// manager hands a request to the first registered viewer that takes it; false when none
// does (or none is registered).
bool HelpKeyword(const QString& keyword, const QString& helpFile, QWidget* caller);
bool HelpJump(const QString& topic, const QString& helpFile, QWidget* caller);
bool HelpContext(int contextId, const QString& helpFile, QWidget* caller);
bool HelpShowTableOfContents(const QString& helpFile, QWidget* caller);

// The WinHelp-style quit command: every viewer closes its windows and stays registered.
void HelpQuit();

// The help manager goes away: every viewer is shut down and the list emptied. A later
// registration creates a new manager.
void ShutDownHelpSystem();

} // namespace pelmora::help
