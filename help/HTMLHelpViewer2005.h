#pragma once

#include "HelpIntfs.h"
#include "HtmlHelp.h"

#include <memory>

namespace pelmora::help {

// The program's help viewer: it takes the requests on a help file ending in ".chm" and
// turns each into one call of the HTML Help engine.
class THTMLHelpViewer : public IExtendedHelpViewer,
                        public std::enable_shared_from_this<THTMLHelpViewer> {
public:
    explicit THTMLHelpViewer(HtmlHelpFunction htmlHelp = HtmlHelpA);

    // What the program does at start, before its window exists: one viewer, registered
    // with the help system, which then holds the only reference to it.
    static void Register(HtmlHelpFunction htmlHelp = HtmlHelpA);
    // Registers this viewer: the help system keeps it and hands back its manager.
    void RegisterWithHelpSystem();

    QString GetViewerName() override;
    int UnderstandsKeyword(const QString& keyword) override;
    QStringList GetHelpStrings(const QString& keyword) override;
    bool CanShowTableOfContents() override;
    void ShowTableOfContents() override;
    void ShowHelp(const QString& helpString) override;
    void NotifyID(int viewerId) override;
    void SoftShutDown() override;
    void ShutDown() override;

    bool UnderstandsTopic(const QString& topic) override;
    void DisplayTopic(const QString& topic) override;
    bool UnderstandsContext(int contextId, const QString& helpFileName) override;
    void DisplayHelpByContext(int contextId, const QString& helpFileName) override;

    int registeredId() const { return FRegisteredID; }

private:
    bool IsChmHelpFile();
    QWidget* handle();
    QByteArray helpFile();

    int FRegisteredID = 0;
    std::shared_ptr<IHelpManager> FManager;
    HtmlHelpFunction m_htmlHelp;
};

} // namespace pelmora::help
