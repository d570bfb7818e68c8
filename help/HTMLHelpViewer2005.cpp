#include "HTMLHelpViewer2005.h"

#include <QFile>

namespace pelmora::help {

THTMLHelpViewer::THTMLHelpViewer(HtmlHelpFunction htmlHelp) : m_htmlHelp(std::move(htmlHelp)) {}

void THTMLHelpViewer::Register(HtmlHelpFunction htmlHelp)
{
    std::make_shared<THTMLHelpViewer>(std::move(htmlHelp))->RegisterWithHelpSystem();
}

void THTMLHelpViewer::RegisterWithHelpSystem()
{
    // The help manager's list keeps the viewer, and the viewer keeps the manager.
    FManager.reset();
    RegisterViewer(shared_from_this(), FManager);
}

bool THTMLHelpViewer::IsChmHelpFile()
{
    if (!FManager)
        return false; // shut down: nothing is taken any more
    const QString file = FManager->GetHelpFile();
    const qsizetype folderEnd = std::max(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\'));
    const qsizetype dot = file.lastIndexOf(u'.');
    if (dot <= folderEnd)
        return false; // no extension
    return file.mid(dot).compare(QLatin1String(".chm"), Qt::CaseInsensitive) == 0;
}

QWidget* THTMLHelpViewer::handle()
{
    return FManager ? FManager->GetHandle() : nullptr;
}

QByteArray THTMLHelpViewer::helpFile()
{
    return FManager ? QFile::encodeName(FManager->GetHelpFile()) : QByteArray();
}

QString THTMLHelpViewer::GetViewerName()
{
    return QStringLiteral("HTMLHelp Viewer");
}

int THTMLHelpViewer::UnderstandsKeyword(const QString&)
{
    return IsChmHelpFile() ? 1 : 0;
}

QStringList THTMLHelpViewer::GetHelpStrings(const QString& keyword)
{
    if (!IsChmHelpFile())
        return {};
    return {keyword};
}

bool THTMLHelpViewer::CanShowTableOfContents()
{
    return IsChmHelpFile();
}

void THTMLHelpViewer::ShowTableOfContents()
{
    if (!FManager)
        return;
    m_htmlHelp(handle(), helpFile().constData(), HH_DISPLAY_TOC, 0);
}

void THTMLHelpViewer::ShowHelp(const QString& helpString)
{
    if (!FManager)
        return;
    const QByteArray keyword = helpString.toLocal8Bit();
    HH_AKLINK link{};
    link.cbStruct = std::int32_t(sizeof(HH_AKLINK));
    link.fReserved = 0;
    link.pszKeywords = keyword.constData();
    link.pszUrl = nullptr;
    link.pszMsgText = nullptr;
    link.pszMsgTitle = nullptr;
    link.pszWindow = nullptr;
    link.fIndexOnFail = -1; // true, all bits set
    m_htmlHelp(handle(), helpFile().constData(), HH_KEYWORD_LOOKUP,
               reinterpret_cast<std::uintptr_t>(&link));
}

void THTMLHelpViewer::NotifyID(int viewerId)
{
    FRegisteredID = viewerId;
}

void THTMLHelpViewer::SoftShutDown()
{
    m_htmlHelp(nullptr, nullptr, HH_CLOSE_ALL, 0);
}

void THTMLHelpViewer::ShutDown()
{
    SoftShutDown();
    FManager.reset();
}

bool THTMLHelpViewer::UnderstandsTopic(const QString&)
{
    return IsChmHelpFile();
}

void THTMLHelpViewer::DisplayTopic(const QString& topic)
{
    if (!FManager)
        return;
    QByteArray name = helpFile();
    if (topic.startsWith(u'/'))
        name += "::" + topic.toLocal8Bit();
    else if (!topic.isEmpty())
        name += "::/" + topic.toLocal8Bit();
    m_htmlHelp(handle(), name.constData(), HH_DISPLAY_TOPIC, 0);
}

bool THTMLHelpViewer::UnderstandsContext(int, const QString&)
{
    return IsChmHelpFile();
}

void THTMLHelpViewer::DisplayHelpByContext(int contextId, const QString& helpFileName)
{
    if (!FManager)
        return;
    m_htmlHelp(handle(), QFile::encodeName(helpFileName).constData(), HH_HELP_CONTEXT,
               std::uintptr_t(std::uint32_t(contextId)));
}

} // namespace pelmora::help
