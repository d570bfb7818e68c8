#include "HelpIntfs.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace pelmora::help {

namespace {

class THelpManager : public IHelpManager {
public:
    QWidget* GetHandle() override { return m_handle.data(); }
    QString GetHelpFile() override { return m_helpFile; }

    void Release(int viewerId) override
    {
        std::erase_if(m_viewers, [viewerId](const Entry& e) { return e.id == viewerId; });
    }

    int add(const std::shared_ptr<ICustomHelpViewer>& viewer)
    {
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
    std::vector<std::shared_ptr<ICustomHelpViewer>> viewers() const
    {
        std::vector<std::shared_ptr<ICustomHelpViewer>> all;
        for (const Entry& e : m_viewers)
            all.push_back(e.viewer);
        return all;
    }

    std::vector<std::shared_ptr<ICustomHelpViewer>> takeViewers()
    {
        auto all = viewers();
        m_viewers.clear();
        return all;
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<ICustomHelpViewer> viewer;
    };
    std::vector<Entry> m_viewers;
    int m_lastId = 0;
    QString m_helpFile;
    QPointer<QWidget> m_handle;
};

std::shared_ptr<THelpManager>& theManager()
{
    static std::shared_ptr<THelpManager> manager;
    return manager;
}

THelpManager* requestTo(const QString& helpFile, QWidget* caller)
{
    THelpManager* manager = theManager().get();
    if (manager)
        manager->setRequest(helpFile, caller);
    return manager;
}

std::vector<std::shared_ptr<IExtendedHelpViewer>> extendedViewers(const THelpManager& manager)
{
    std::vector<std::shared_ptr<IExtendedHelpViewer>> extended;
    for (const auto& viewer : manager.viewers())
        if (auto e = std::dynamic_pointer_cast<IExtendedHelpViewer>(viewer))
            extended.push_back(e);
    return extended;
}

} // namespace

int RegisterViewer(const std::shared_ptr<ICustomHelpViewer>& viewer,
                   std::shared_ptr<IHelpManager>& manager)
{
    auto& theOne = theManager();
    if (!theOne)
        theOne = std::make_shared<THelpManager>();
    const int id = theOne->add(viewer);
    viewer->NotifyID(id);
    manager = theOne;
    return id;
}

bool HelpKeyword(const QString& keyword, const QString& helpFile, QWidget* caller)
{
    THelpManager* manager = requestTo(helpFile, caller);
    if (!manager)
        return false;
    std::vector<std::shared_ptr<ICustomHelpViewer>> takers;
    for (const auto& viewer : manager->viewers())
        if (viewer->UnderstandsKeyword(keyword) > 0)
            takers.push_back(viewer);
    if (takers.empty())
        return false;
    if (takers.size() == 1) {
        takers.front()->ShowHelp(keyword);
        return true;
    }
    // Several viewers know the keyword: the first help string offered is shown, by the
    // viewer that offered it (the program has no chooser to ask the user with).
    for (const auto& viewer : takers) {
        const QStringList strings = viewer->GetHelpStrings(keyword);
        if (!strings.isEmpty()) {
            viewer->ShowHelp(strings.front());
            return true;
        }
    }
    return false;
}

bool HelpJump(const QString& topic, const QString& helpFile, QWidget* caller)
{
    THelpManager* manager = requestTo(helpFile, caller);
    if (!manager)
        return false;
    for (const auto& viewer : extendedViewers(*manager)) {
        if (viewer->UnderstandsTopic(topic)) {
            viewer->DisplayTopic(topic);
            return true;
        }
    }
    return false;
}

bool HelpContext(int contextId, const QString& helpFile, QWidget* caller)
{
    THelpManager* manager = requestTo(helpFile, caller);
    if (!manager)
        return false;
    for (const auto& viewer : extendedViewers(*manager)) {
        if (viewer->UnderstandsContext(contextId, helpFile)) {
            viewer->DisplayHelpByContext(contextId, helpFile);
            return true;
        }
    }
    return false;
}

bool HelpShowTableOfContents(const QString& helpFile, QWidget* caller)
{
    THelpManager* manager = requestTo(helpFile, caller);
    if (!manager)
        return false;
    for (const auto& viewer : manager->viewers()) {
        if (viewer->CanShowTableOfContents()) {
            viewer->ShowTableOfContents();
            return true;
        }
    }
    return false;
}

void HelpQuit()
{
    if (THelpManager* manager = theManager().get())
        for (const auto& viewer : manager->viewers())
            viewer->SoftShutDown();
}

void ShutDownHelpSystem()
{
    // Taken out first: the viewers hold the manager, and it must be gone afterwards.
    std::shared_ptr<THelpManager> manager = std::move(theManager());
    if (!manager)
        return;
    for (const auto& viewer : manager->takeViewers())
        viewer->ShutDown();
}

} // namespace pelmora::help
