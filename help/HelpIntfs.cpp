/*
 * Keeps a single shared manager with a list of viewers and routes each help request through it. A
 * request first stores its file and window in the manager, then asks the viewers in registration
 * order and hands the work to one that accepts. Viewers and manager hold each other by shared
 * pointers, so the system has to be taken down explicitly for either to be freed. Without a
 * manager, requests return false and quitting does nothing.
 */
#include "HelpIntfs.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace pelmora::help {

namespace {

class HelpManager : public HelpManagerCallbacks {
public:
    QWidget* getHandle() override { return m_handle.data(); }
    QString getHelpFile() override { return m_helpFile; }

    void release(int viewerId) override
    {
        std::erase_if(m_viewers, [viewerId](const Entry& e) { return e.id == viewerId; });
    }

    int add(const std::shared_ptr<CustomHelpViewer>& viewer)
    {
        // Numbers start at 1 and are not reused after a release, so an old number cannot remove a
        // later viewer of the same manager.
        const int id = ++m_lastId;
        m_viewers.push_back({id, viewer});
        return id;
    }

    // Every request names its file and the window asking before a viewer is chosen,
    // since viewers ask the manager for both.
    void setRequest(const QString& helpFile, QWidget* caller)
    {
        m_helpFile = helpFile;
        m_handle = caller;
    }

    // A copy: a viewer may release itself while it is being asked.
    std::vector<std::shared_ptr<CustomHelpViewer>> viewers() const
    {
        std::vector<std::shared_ptr<CustomHelpViewer>> all;
        for (const Entry& e : m_viewers)
            all.push_back(e.viewer);
        return all;
    }

    // The list is empty before the viewers are told to shut down, so a release call made meanwhile
    // finds nothing to erase.
    std::vector<std::shared_ptr<CustomHelpViewer>> takeViewers()
    {
        auto all = viewers();
        m_viewers.clear();
        return all;
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<CustomHelpViewer> viewer;
    };
    std::vector<Entry> m_viewers;
    int m_lastId = 0;
    QString m_helpFile;
    // Turns null by itself when the window is destroyed, so a viewer asking later gets null and
    // not a dangling pointer.
    QPointer<QWidget> m_handle;
};

// Returned by reference because registration fills the pointer and shutdown empties it.
std::shared_ptr<HelpManager>& theManager()
{
    static std::shared_ptr<HelpManager> manager;
    return manager;
}

// Null when no viewer has been registered since the start or the last shutdown; the request is
// then not stored anywhere.
HelpManager* requestTo(const QString& helpFile, QWidget* caller)
{
    HelpManager* manager = theManager().get();
    if (manager)
        manager->setRequest(helpFile, caller);
    return manager;
}

// Topic and context requests exist just in the extended interface; viewers without it are passed
// over and the order of the rest is kept.
std::vector<std::shared_ptr<ExtendedHelpViewer>> extendedViewers(const HelpManager& manager)
{
    std::vector<std::shared_ptr<ExtendedHelpViewer>> extended;
    for (const auto& viewer : manager.viewers())
        if (auto e = std::dynamic_pointer_cast<ExtendedHelpViewer>(viewer))
            extended.push_back(e);
    return extended;
}

} // namespace

int registerViewer(const std::shared_ptr<CustomHelpViewer>& viewer, std::shared_ptr<HelpManagerCallbacks>& manager)
{
    auto& theOne = theManager();
    if (!theOne)
        theOne = std::make_shared<HelpManager>();
    const int id = theOne->add(viewer);
    // The number is announced before the manager is handed over, so a viewer cannot yet rely on
    // its manager inside notifyId.
    viewer->notifyId(id);
    manager = theOne;
    return id;
}

bool helpKeyword(const QString& keyword, const QString& helpFile, QWidget* caller)
{
    HelpManager* manager = requestTo(helpFile, caller);
    if (!manager)
        return false;
    std::vector<std::shared_ptr<CustomHelpViewer>> takers;
    for (const auto& viewer : manager->viewers())
        if (viewer->understandsKeyword(keyword) > 0)
            takers.push_back(viewer);
    if (takers.empty())
        return false;
    // A lone taker gets the keyword as typed, without being asked for its help strings.
    if (takers.size() == 1) {
        takers.front()->showHelp(keyword);
        return true;
    }
    // Several viewers know the keyword: the first help string offered is shown, by the
    // viewer that offered it (the program has no chooser to ask the user with).
    for (const auto& viewer : takers) {
        const QStringList strings = viewer->getHelpStrings(keyword);
        if (!strings.isEmpty()) {
            viewer->showHelp(strings.front());
            return true;
        }
    }
    // Reached when several viewers claimed the keyword but none offered a string, so nothing was
    // shown.
    return false;
}

bool helpJump(const QString& topic, const QString& helpFile, QWidget* caller)
{
    HelpManager* manager = requestTo(helpFile, caller);
    if (!manager)
        return false;
    for (const auto& viewer : extendedViewers(*manager)) {
        if (viewer->understandsTopic(topic)) {
            viewer->displayTopic(topic);
            return true;
        }
    }
    return false;
}

bool helpContext(int contextId, const QString& helpFile, QWidget* caller)
{
    HelpManager* manager = requestTo(helpFile, caller);
    if (!manager)
        return false;
    for (const auto& viewer : extendedViewers(*manager)) {
        if (viewer->understandsContext(contextId, helpFile)) {
            viewer->displayHelpByContext(contextId, helpFile);
            return true;
        }
    }
    return false;
}

bool helpShowTableOfContents(const QString& helpFile, QWidget* caller)
{
    HelpManager* manager = requestTo(helpFile, caller);
    if (!manager)
        return false;
    for (const auto& viewer : manager->viewers()) {
        if (viewer->canShowTableOfContents()) {
            viewer->showTableOfContents();
            return true;
        }
    }
    return false;
}

void helpQuit()
{
    // Walks a copy of the list, which lets a viewer release itself while closing its windows.
    if (HelpManager* manager = theManager().get())
        for (const auto& viewer : manager->viewers())
            viewer->softShutDown();
}

void shutDownHelpSystem()
{
    // Taken out first: the viewers hold the manager, and it must be gone afterwards.
    std::shared_ptr<HelpManager> manager = std::move(theManager());
    if (!manager)
        return;
    for (const auto& viewer : manager->takeViewers())
        viewer->shutDown();
}

} // namespace pelmora::help
