/*
 * Translates help requests into HTML Help calls made through a function object given at
 * construction, so another engine can be put in its place. The manager obtained at registration
 * supplies the current file and the owner window, which are asked for anew at each call. Requests
 * are accepted by file extension alone, without looking for the keyword or topic. After shutdown
 * the manager pointer is null and the display methods do nothing.
 */
#include "HTMLHelpViewer2005.h"

#include <QFile>

namespace pelmora::help {

HtmlHelpViewer::HtmlHelpViewer(HtmlHelpFunction htmlHelp) : m_htmlHelp(std::move(htmlHelp)) {}

void HtmlHelpViewer::install(HtmlHelpFunction htmlHelp)
{
    // The viewer must already belong to a shared_ptr, because registration calls shared_from_this.
    std::make_shared<HtmlHelpViewer>(std::move(htmlHelp))->registerWithHelpSystem();
}

void HtmlHelpViewer::registerWithHelpSystem()
{
    // The help manager's list keeps the viewer, and the viewer keeps the manager.
    m_manager.reset();
    registerViewer(shared_from_this(), m_manager);
}

bool HtmlHelpViewer::isChmHelpFile()
{
    if (!m_manager)
        return false; // shut down: nothing is taken any more
    const QString file = m_manager->getHelpFile();
    const qsizetype folderEnd = std::max(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\'));
    const qsizetype dot = file.lastIndexOf(u'.');
    // In "/data.v2/help" the last dot is at 5 and the last separator at 8, so the dot belongs to a
    // folder. With neither present both are -1, which also means no extension.
    if (dot <= folderEnd)
        return false; // no extension
    return file.mid(dot).compare(QLatin1String(".chm"), Qt::CaseInsensitive) == 0;
}

QWidget* HtmlHelpViewer::handle()
{
    return m_manager ? m_manager->getHandle() : nullptr;
}

QByteArray HtmlHelpViewer::helpFile()
{
    return m_manager ? QFile::encodeName(m_manager->getHelpFile()) : QByteArray();
}

QString HtmlHelpViewer::getViewerName()
{
    return QStringLiteral("HTMLHelp Viewer");
}

int HtmlHelpViewer::understandsKeyword(const QString&)
{
    return isChmHelpFile() ? 1 : 0;
}

QStringList HtmlHelpViewer::getHelpStrings(const QString& keyword)
{
    if (!isChmHelpFile())
        return {};
    return {keyword};
}

bool HtmlHelpViewer::canShowTableOfContents()
{
    return isChmHelpFile();
}

void HtmlHelpViewer::showTableOfContents()
{
    if (!m_manager)
        return;
    m_htmlHelp(handle(), helpFile().constData(), HH_DISPLAY_TOC, 0);
}

void HtmlHelpViewer::showHelp(const QString& helpString)
{
    if (!m_manager)
        return;
    // The link structure points into this array, so it has to live until the engine call returns.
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
    m_htmlHelp(handle(), helpFile().constData(), HH_KEYWORD_LOOKUP, reinterpret_cast<std::uintptr_t>(&link));
}

void HtmlHelpViewer::notifyId(int viewerId)
{
    m_registeredId = viewerId;
}

void HtmlHelpViewer::softShutDown()
{
    m_htmlHelp(nullptr, nullptr, HH_CLOSE_ALL, 0);
}

void HtmlHelpViewer::shutDown()
{
    // Windows are closed first; dropping the manager then breaks the ownership circle between it
    // and this viewer.
    softShutDown();
    m_manager.reset();
}

bool HtmlHelpViewer::understandsTopic(const QString&)
{
    return isChmHelpFile();
}

void HtmlHelpViewer::displayTopic(const QString& topic)
{
    if (!m_manager)
        return;
    // "help.chm" with topic "a.htm" or "/a.htm" becomes "help.chm::/a.htm"; an empty topic leaves
    // just the file name.
    QByteArray name = helpFile();
    if (topic.startsWith(u'/'))
        name += "::" + topic.toLocal8Bit();
    else if (!topic.isEmpty())
        name += "::/" + topic.toLocal8Bit();
    m_htmlHelp(handle(), name.constData(), HH_DISPLAY_TOPIC, 0);
}

bool HtmlHelpViewer::understandsContext(int, const QString&)
{
    return isChmHelpFile();
}

void HtmlHelpViewer::displayHelpByContext(int contextId, const QString& helpFileName)
{
    if (!m_manager)
        return;
    // Going through 32 unsigned bits keeps a negative number from being sign-extended: -1 is
    // passed as 0xFFFFFFFF on 64-bit systems too.
    m_htmlHelp(handle(), QFile::encodeName(helpFileName).constData(), HH_HELP_CONTEXT,
               std::uintptr_t(std::uint32_t(contextId)));
}

} // namespace pelmora::help
