#pragma once

#include "HelpIntfs.h"
#include "HtmlHelp.h"

#include <memory>

namespace pelmora::help {

// The program's help viewer: it takes the requests on a help file ending in ".chm" and
// turns each into one call of the HTML Help engine.
class HtmlHelpViewer : public ExtendedHelpViewer, public std::enable_shared_from_this<HtmlHelpViewer> {
public:
    explicit HtmlHelpViewer(HtmlHelpFunction htmlHelp = HtmlHelpA);

    // What the program does at start, before its window exists: one viewer, registered
    // with the help system, which then holds the only reference to it.
    static void install(HtmlHelpFunction htmlHelp = HtmlHelpA);
    // Registers this viewer: the help system keeps it and hands back its manager.
    void registerWithHelpSystem();

    QString getViewerName() override;
    int understandsKeyword(const QString& keyword) override;
    QStringList getHelpStrings(const QString& keyword) override;
    bool canShowTableOfContents() override;
    void showTableOfContents() override;
    void showHelp(const QString& helpString) override;
    void notifyId(int viewerId) override;
    void softShutDown() override;
    void shutDown() override;

    bool understandsTopic(const QString& topic) override;
    void displayTopic(const QString& topic) override;
    bool understandsContext(int contextId, const QString& helpFileName) override;
    void displayHelpByContext(int contextId, const QString& helpFileName) override;

    int registeredId() const { return m_registeredId; }

private:
    bool isChmHelpFile();
    QWidget* handle();
    QByteArray helpFile();

    int m_registeredId = 0;
    std::shared_ptr<HelpManagerCallbacks> m_manager;
    HtmlHelpFunction m_htmlHelp;
};

} // namespace pelmora::help
