/*
 * Carries out HTML Help commands by opening, reusing, moving and closing help windows. HtmlHelpA
 * splits its file argument into a file and a topic, then passes both to the function for the
 * command. These functions get their window from windowFor, choose the page and bring the window
 * to the front; a null result means that no window shows the request. One engine object, shared by
 * all calls, remembers the windows and the message sink, and walks over the windows go through
 * liveWindows.
 */
#include "HtmlHelp.h"

#include "ChmFile.h"
#include "HelpWindow.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

namespace pelmora::help {

namespace {

// The list keeps the windows in the order they were opened but doesn't own them: a QPointer turns
// null once its window is destroyed.
struct Engine {
    QList<QPointer<HelpWindow>> windows;
    HtmlHelpMessageSink sink;
};

Engine& engine()
{
    static Engine theEngine;
    return theEngine;
}

// A sink takes the message instead of the box. Without one the call blocks until the user closes
// the box.
void tell(QWidget* owner, const QString& text)
{
    if (engine().sink) {
        engine().sink(owner, text);
        return;
    }
    QMessageBox::warning(owner, QObject::tr("HTML Help"), text);
}

QList<HelpWindow*> liveWindows()
{
    QList<HelpWindow*> live;
    // Null pointers go first, because the loop below calls isHidden on each one that is left.
    engine().windows.removeIf([](const QPointer<HelpWindow>& w) { return w.isNull(); });
    for (const QPointer<HelpWindow>& w : engine().windows)
        if (!w->isHidden()) // a window closed by the user waits to be deleted
            live.append(w.data());
    return live;
}

// "file", "file::/topic" or "file::topic", each maybe with ">window" after it.
struct Target {
    QString file;
    QString topic;
};

// Example: "a.chm::/b.htm>main" gives the file "a.chm" and the topic "/b.htm". A null name gives
// two empty strings.
Target targetOf(const char* name)
{
    QString text = QFile::decodeName(name ? name : "");
    const qsizetype window = text.lastIndexOf(u'>');
    if (window >= 0)
        text.truncate(window);
    const qsizetype split = text.indexOf(QLatin1String("::"));
    if (split < 0)
        return {text.trimmed(), QString()};
    return {text.left(split).trimmed(), text.mid(split + 2).trimmed()};
}

HelpWindow* windowFor(const QString& file, QWidget* caller)
{
    const QFileInfo info(file);
    // The canonical path lets two spellings of one file, or a link to it, find the same window. It
    // is empty for a missing file, so the absolute path stands in there.
    const QString key = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    for (HelpWindow* w : liveWindows())
        if (w->fileName() == key)
            return w;
    std::unique_ptr<ChmFile> chm = ChmFile::open(key);
    if (!chm) {
        tell(caller, QObject::tr("Cannot open the help file %1.").arg(file));
        return nullptr;
    }
    auto* w = new HelpWindow(std::move(chm), key, caller);
    engine().windows.append(w);
    return w;
}

HelpWindow* displayTopic(QWidget* caller, const Target& target)
{
    HelpWindow* w = windowFor(target.file, caller);
    if (!w)
        return nullptr;
    w->showTopic(target.topic);
    w->bringToFront();
    return w;
}

HelpWindow* displayContents(QWidget* caller, const Target& target)
{
    HelpWindow* w = windowFor(target.file, caller);
    if (!w)
        return nullptr;
    // Without a topic in the request, a window that already shows a page keeps it, and a new one
    // gets the default topic.
    if (!target.topic.isEmpty() || w->currentTopic().isEmpty())
        w->showTopic(target.topic);
    w->showContents();
    w->bringToFront();
    return w;
}

HelpWindow* keywordLookup(QWidget* caller, const Target& target, const HH_AKLINK* link)
{
    // The size is checked before the other members are read, so a caller's shorter structure is
    // turned down.
    if (!link || link->cbStruct < std::int32_t(sizeof(HH_AKLINK)))
        return nullptr;
    // Example: "print; ;save " gives "print" and "save".
    QStringList keywords;
    for (const QString& k :
         QString::fromLocal8Bit(link->pszKeywords ? link->pszKeywords : "").split(u';', Qt::SkipEmptyParts))
        if (!k.trimmed().isEmpty())
            keywords.append(k.trimmed());
    HelpWindow* w = windowFor(target.file, caller);
    if (!w)
        return nullptr;
    if (w->showKeyword(keywords)) {
        w->bringToFront();
        return w;
    }
    if (link->fIndexOnFail) {
        if (w->currentTopic().isEmpty())
            w->showTopic(QString());
        // value(0) is an empty string when no keyword was given, so the index then opens with
        // nothing typed.
        w->showIndex(keywords.value(0));
        w->bringToFront();
        return w;
    }
    if (link->pszMsgText)
        tell(caller, QString::fromLocal8Bit(link->pszMsgText));
    if (w->currentTopic().isEmpty())
        w->close(); // opened for the lookup alone
    return nullptr;
}

HelpWindow* helpContext(QWidget* caller, const Target& target, std::uintptr_t contextId)
{
    HelpWindow* w = windowFor(target.file, caller);
    if (!w)
        return nullptr;
    // Context numbers are looked up as 32 bits; higher bits of a 64-bit argument are dropped.
    const std::optional<QString> topic = w->file().topicOfContext(std::uint32_t(contextId));
    if (!topic) {
        tell(caller,
             QObject::tr("The help file %1 has no topic for the context number %2.").arg(target.file).arg(contextId));
        if (w->currentTopic().isEmpty())
            w->close();
        return nullptr;
    }
    w->showTopic(*topic);
    w->bringToFront();
    return w;
}

} // namespace

QWidget* HtmlHelpA(QWidget* caller, const char* file, unsigned command, std::uintptr_t data)
{
    if (command == HH_CLOSE_ALL) {
        // liveWindows returns a list of its own, so closing windows can't disturb this walk.
        for (HelpWindow* w : liveWindows())
            w->close();
        engine().windows.clear();
        return nullptr;
    }
    // HH_CLOSE_ALL is handled above this test and so works without an application too.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr; // no windows without the application
    const Target target = targetOf(file);
    switch (command) {
    case HH_DISPLAY_TOPIC:
        return displayTopic(caller, target);
    case HH_DISPLAY_TOC:
        return displayContents(caller, target);
    case HH_KEYWORD_LOOKUP:
        return keywordLookup(caller, target, reinterpret_cast<const HH_AKLINK*>(data));
    case HH_HELP_CONTEXT:
        return helpContext(caller, target, data);
    default:
        return nullptr;
    }
}

// An empty function brings the warning box back.
void setHtmlHelpMessageSink(HtmlHelpMessageSink sink)
{
    engine().sink = std::move(sink);
}

QList<QWidget*> htmlHelpWindows()
{
    QList<QWidget*> all;
    for (HelpWindow* w : liveWindows())
        all.append(w);
    return all;
}

} // namespace pelmora::help
