// The built help file: read back with chmlib, and shown by the HTML Help engine.
#include "ChmFile.h"
#include "HelpWindow.h"
#include "HtmlHelp.h"
#include "SiteMap.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace pelmora::help;

namespace {

// Worked out at each call, because applicationDirPath needs the application object to exist.
QString helpFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Pelmora2Help.chm");
}

// One row of the table the help file is made from.
struct Topic {
    // Starts with a slash, added by topics(), to match the names that ChmFile gives.
    QString page;
    QString name;
    std::uint32_t id;
    QStringList keywords;
};

// Reads lines of four cells parted by "|", skipping blank lines and those starting with "#". A
// line "a.htm | A | 7 | x, y" becomes page "/a.htm", name "A", id 7 and the keywords "x" and "y".
QList<Topic> topics()
{
    QFile file(QStringLiteral(PELMORA_HELP_SOURCES "/topics.txt"));
    // A failed open is recorded but does not stop the function; the list then comes back empty, so
    // callers that loop over it need their own check for that.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<Topic> all;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        const QStringList cells = line.split(u'|');
        EXPECT_EQ(cells.size(), 4) << line.toStdString();
        // The malformed line is already reported above; skipping it keeps the cell indexes below
        // in range.
        if (cells.size() != 4)
            continue;
        // toUInt gives 0 for text that is not a number, without any error here.
        Topic topic{u'/' + cells[0].trimmed(), cells[1].trimmed(), cells[2].trimmed().toUInt(), {}};
        for (const QString& k : cells[3].split(u','))
            topic.keywords << k.trimmed();
        all << topic;
    }
    return all;
}

// Records a failure and returns null when the file can't be opened. ASSERT macros need a function
// returning void, so each caller has to assert on the pointer itself before using it.
std::unique_ptr<ChmFile> openHelp()
{
    auto chm = ChmFile::open(helpFile());
    EXPECT_NE(chm, nullptr) << helpFile().toStdString();
    return chm;
}

// Walks the tree depth first, an entry's own pages before those of its children, and appends to
// the list without removing duplicates. An entry without topics, such as a plain heading, adds
// only what lies below it. Paths are normalised so that they compare equal to the names from
// topics() and files().
void collectLocals(const QList<SiteMapEntry>& entries, QStringList& into)
{
    for (const SiteMapEntry& e : entries) {
        for (const SiteMapEntry::Topic& t : e.topics)
            into << ChmFile::normalPath(t.local);
        collectLocals(e.children, into);
    }
}

// Returns the text of the first title element, or an empty string if there is none or it holds
// nested markup. The tag is matched in lower case only.
QString pageTitle(const QByteArray& html)
{
    static const QRegularExpression re(QStringLiteral("<title>([^<]*)</title>"));
    return re.match(QString::fromUtf8(html)).captured(1);
}

} // namespace

TEST(HelpFile, OpensWithItsTitleDefaultTopicContentsAndIndex)
{
    const auto chm = openHelp();
    ASSERT_NE(chm, nullptr);
    EXPECT_EQ(chm->title(), QStringLiteral("Pelmora Help"));
    EXPECT_EQ(chm->defaultTopic(), QStringLiteral("/welcome.htm"));
    EXPECT_TRUE(chm->contains(chm->contentsFile())) << chm->contentsFile().toStdString();
    EXPECT_TRUE(chm->contains(chm->indexFile())) << chm->indexFile().toStdString();
    // A file that exists but is no help file must give null, not an empty ChmFile.
    EXPECT_EQ(ChmFile::open(QStringLiteral(PELMORA_HELP_SOURCES "/topics.txt")), nullptr);
}

TEST(HelpFile, EveryContextNumberLeadsToItsPage)
{
    const auto chm = openHelp();
    ASSERT_NE(chm, nullptr);
    const QList<Topic> table = topics();
    // Without this, an unreadable table would let the loop pass with nothing checked.
    ASSERT_FALSE(table.isEmpty());
    for (const Topic& topic : table) {
        SCOPED_TRACE(topic.name.toStdString());
        EXPECT_EQ(chm->topicOfContext(topic.id), std::optional<QString>(topic.page));
        const auto page = chm->read(topic.page);
        // Must stop the test on failure, because the page is dereferenced on the next line.
        ASSERT_TRUE(page);
        EXPECT_FALSE(pageTitle(*page).isEmpty());
    }
    // No row of the table may use 42; the engine test for an unknown number relies on the same
    // thing.
    EXPECT_EQ(chm->topicOfContext(42), std::nullopt);
}

TEST(HelpFile, EveryKeywordLeadsToItsPages)
{
    const auto chm = openHelp();
    ASSERT_NE(chm, nullptr);
    // value() throws if the index can't be read, which the test framework reports as a failure.
    const QList<SiteMapEntry> index = parseSiteMap(chm->read(chm->indexFile()).value());
    // Compares names without regard to case, at the top level of the index only, but gathers the
    // pages of a match together with those of its sub-entries. Several entries of the same name
    // add up in index order.
    auto pagesOf = [&](const QString& keyword) {
        QStringList pages;
        for (const SiteMapEntry& e : index)
            if (e.name.compare(keyword, Qt::CaseInsensitive) == 0)
                collectLocals({e}, pages);
        return pages;
    };
    for (const Topic& topic : topics()) {
        for (const QString& keyword : topic.keywords) {
            SCOPED_TRACE((keyword + u' ' + topic.page).toStdString());
            EXPECT_TRUE(pagesOf(keyword).contains(topic.page));
        }
    }
    // A keyword of several pages lists each under its title.
    const QStringList download = pagesOf(QStringLiteral("Download"));
    // Comparing whole lists checks the order as well. The first page here is the one the engine
    // opens for this keyword.
    EXPECT_EQ(download, (QStringList{QStringLiteral("/first_download.htm"), QStringLiteral("/output_forms.htm"),
                                     QStringLiteral("/running.htm")}));
}

// Checks both directions: each entry of the contents names a file that exists, and each .htm file
// is named by some entry, so no page can be added without a place in the contents.
TEST(HelpFile, TheContentsReachEveryPage)
{
    const auto chm = openHelp();
    ASSERT_NE(chm, nullptr);
    QStringList contents;
    collectLocals(parseSiteMap(chm->read(chm->contentsFile()).value()), contents);
    for (const QString& local : contents)
        EXPECT_TRUE(chm->contains(local)) << local.toStdString();
    for (const QString& file : chm->files()) {
        if (!file.endsWith(QLatin1String(".htm")))
            continue;
        EXPECT_TRUE(contents.contains(file)) << file.toStdString() << " is in no chapter";
    }
}

TEST(HelpFile, EveryLinkAndPictureOfEveryPageIsInTheFile)
{
    const auto chm = openHelp();
    ASSERT_NE(chm, nullptr);
    // The first group ends at "#" or at the closing quote: "keys.htm#f1" gives "keys.htm", while
    // "#top" gives an empty target, which is skipped as a link within the page.
    static const QRegularExpression ref(QStringLiteral("(?:href|src)=\"([^\"#]*)(#[^\"]*)?\""));
    int pages = 0;
    for (const QString& file : chm->files()) {
        if (!file.endsWith(QLatin1String(".htm")))
            continue;
        ++pages;
        const QString html = QString::fromUtf8(chm->read(file).value());
        for (auto it = ref.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            // Web and mail addresses lead out of the help file and can't be looked up in it.
            if (target.isEmpty() || target.contains(QLatin1String("://")) ||
                target.startsWith(QLatin1String("mailto:")))
                continue;
            EXPECT_TRUE(chm->contains(target)) << file.toStdString() << " -> " << target.toStdString();
        }
    }
    // Catches pages that have no row in the table, and also a loop that found no pages at all.
    EXPECT_EQ(pages, topics().size());
}

// The engine, on the built file.
class HelpEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Collects the engine's messages so that a test can check their text, or that there were
        // none.
        setHtmlHelpMessageSink([this](QWidget*, const QString& text) { messages << text; });
    }
    void TearDown() override
    {
        HtmlHelpA(nullptr, nullptr, HH_CLOSE_ALL, 0);
        // Windows closed above may only be marked for later deletion, and no event loop runs
        // between tests. Delivering those events here keeps a window from living on into the next
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Comes last, so that messages sent while closing still have a place to go; afterwards
        // nothing holds the pointer to this fixture.
        setHtmlHelpMessageSink({});
    }

    // Null means either that the engine returned no window or that it returned something other
    // than a HelpWindow. The encoded name is a temporary that lives until the call has returned,
    // which is long enough for the pointer taken from it.
    HelpWindow* call(unsigned command, const QString& file, std::uintptr_t data = 0)
    {
        return qobject_cast<HelpWindow*>(HtmlHelpA(nullptr, QFile::encodeName(file).constData(), command, data));
    }
    HelpWindow* lookUp(const char* keywords, bool indexOnFail, const char* message = nullptr)
    {
        // Zeroed first, so the members not set below, such as pszUrl and pszWindow, are null. The
        // structure lives only as long as this function, which covers the whole lookup.
        HH_AKLINK link{};
        link.cbStruct = sizeof(HH_AKLINK);
        link.pszKeywords = keywords;
        link.pszMsgText = message;
        link.fIndexOnFail = indexOnFail ? -1 : 0;
        return call(HH_KEYWORD_LOOKUP, helpFile(), reinterpret_cast<std::uintptr_t>(&link));
    }
    // Tab 0 holds the contents and tab 1 the index; the tests below count on this order. The child
    // is found by its object name, and the result is null if that name changes.
    static QTabWidget* tabs(HelpWindow* w) { return w->findChild<QTabWidget*>("tabs"); }
    static QTextBrowser* browser(HelpWindow* w) { return w->findChild<QTextBrowser*>("browser"); }

    QStringList messages;
};

TEST_F(HelpEngine, AContextNumberOpensItsPage)
{
    HelpWindow* w = call(HH_HELP_CONTEXT, helpFile(), 1060); // IDH_OPTIONS
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->currentTopic(), QStringLiteral("/options.htm"));
    EXPECT_TRUE(browser(w)->toPlainText().startsWith(QStringLiteral("The options")));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(HelpEngine, AnUnknownContextNumberOrFileIsReported)
{
    // Three different failures: a number the file doesn't know, a file that doesn't exist, and one
    // that exists but is no help file. Each must add one message, in this order, and leave no
    // window behind.
    EXPECT_EQ(call(HH_HELP_CONTEXT, helpFile(), 42), nullptr);
    EXPECT_EQ(call(HH_DISPLAY_TOPIC, QStringLiteral("/nowhere/Pelmora2Help.chm")), nullptr);
    EXPECT_EQ(call(HH_DISPLAY_TOC, QStringLiteral(PELMORA_HELP_SOURCES "/topics.txt")), nullptr);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("42")));
    EXPECT_TRUE(messages[1].contains(QStringLiteral("/nowhere/Pelmora2Help.chm")));
    EXPECT_TRUE(htmlHelpWindows().isEmpty());
}

TEST_F(HelpEngine, AKeywordOpensItsFirstPageWithTheIndexShown)
{
    HelpWindow* w = lookUp("download", true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->currentTopic(), QStringLiteral("/first_download.htm"));
    EXPECT_EQ(tabs(w)->currentIndex(), 1);
    // The lookup was typed as "download"; the field shows the keyword as the index spells it.
    EXPECT_EQ(w->findChild<QLineEdit*>("indexEdit")->text(), QStringLiteral("Download"));
    // Several keywords: the first one the index knows.
    EXPECT_EQ(lookUp("nonsense; F1", true), w);
    // "nonsense" is in no index entry and is passed over, so the second keyword decides the page,
    // in the same window as before.
    EXPECT_EQ(w->currentTopic(), QStringLiteral("/keys.htm"));
}

TEST_F(HelpEngine, AKeywordNotFoundShowsTheIndexWithItTyped)
{
    HelpWindow* w = lookUp("Fetch", true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(tabs(w)->currentIndex(), 1);
    // The field keeps the text as asked for, while the selection moves to the nearest entry,
    // "Fetching".
    EXPECT_EQ(w->findChild<QLineEdit*>("indexEdit")->text(), QStringLiteral("Fetch"));
    const QTreeWidgetItem* nearest = w->findChild<QTreeWidget*>("indexTree")->currentItem();
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->text(0), QStringLiteral("Fetching"));
    // Nothing was found to show, so the new window stands at the default topic.
    EXPECT_EQ(w->currentTopic(), QStringLiteral("/welcome.htm"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(HelpEngine, AKeywordNotFoundWithoutTheIndexGivesTheCallersMessage)
{
    // With fIndexOnFail at 0 a failed lookup opens nothing, and the text given in pszMsgText goes
    // to the message sink instead.
    EXPECT_EQ(lookUp("Fetch", false, "No topic for that."), nullptr);
    EXPECT_EQ(messages, QStringList{QStringLiteral("No topic for that.")});
    EXPECT_TRUE(htmlHelpWindows().isEmpty());
}

TEST_F(HelpEngine, TopicsAndContentsShareOneWindowPerFile)
{
    // The part after "::" names the page inside the file; without it the default topic is shown,
    // as the next call checks.
    HelpWindow* w = call(HH_DISPLAY_TOPIC, helpFile() + QStringLiteral("::/csv_file.htm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->currentTopic(), QStringLiteral("/csv_file.htm"));
    EXPECT_EQ(call(HH_DISPLAY_TOPIC, helpFile()), w);
    EXPECT_EQ(w->currentTopic(), QStringLiteral("/welcome.htm"));
    // Moves away from the contents tab first, so that the request below has something to change.
    tabs(w)->setCurrentIndex(1);
    EXPECT_EQ(call(HH_DISPLAY_TOC, helpFile()), w);
    EXPECT_EQ(tabs(w)->currentIndex(), 0);
    EXPECT_EQ(w->currentTopic(), QStringLiteral("/welcome.htm")); // the page shown stays
    EXPECT_EQ(htmlHelpWindows().size(), 1);
    // A page that is not in the file says so in the window.
    call(HH_DISPLAY_TOPIC, helpFile() + QStringLiteral("::/missing.htm"));
    // The window w is used again, and the missing page is reported in its text.
    EXPECT_TRUE(browser(w)->toPlainText().contains(QStringLiteral("/missing.htm")));
}

TEST_F(HelpEngine, PagesShowTheirPicturesAndFollowTheirOwnLinks)
{
    HelpWindow* w = call(HH_DISPLAY_TOPIC, helpFile());
    ASSERT_NE(w, nullptr);
    QTextBrowser* page = browser(w);
    const QVariant picture =
        page->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/window.png")));
    // A picture that could not be loaded would give a null image of size 0 by 0, so the size check
    // also proves that the data was found.
    EXPECT_EQ(QImage::fromData(picture.toByteArray()).size(), QSize(241, 410));
    const QVariant style = page->loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("pelmora.css")));
    EXPECT_TRUE(style.toString().contains(QStringLiteral("h1")));

    // Stands in for a mouse click. The link is resolved against the current page first, since the
    // browser reports clicked links as resolved addresses.
    emit page->anchorClicked(page->source().resolved(QUrl(QStringLiteral("keys.htm"))));
    EXPECT_EQ(w->currentTopic(), QStringLiteral("/keys.htm"));
    EXPECT_TRUE(page->isBackwardAvailable());
    page->backward();
    EXPECT_EQ(w->currentTopic(), QStringLiteral("/welcome.htm"));
    // Picking a chapter in the contents shows its page.
    auto* contents = w->findChild<QTreeWidget*>("contentsTree");
    // Searches below the top level too, so the chapter is found wherever it is nested.
    const auto found = contents->findItems(QStringLiteral("Troubleshooting"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    emit contents->itemClicked(found[0], 0);
    EXPECT_EQ(w->currentTopic(), QStringLiteral("/troubleshooting.htm"));
}

TEST_F(HelpEngine, CloseAllClosesEveryHelpWindow)
{
    ASSERT_NE(call(HH_DISPLAY_TOC, helpFile()), nullptr);
    EXPECT_EQ(htmlHelpWindows().size(), 1);
    EXPECT_EQ(HtmlHelpA(nullptr, nullptr, HH_CLOSE_ALL, 0), nullptr);
    // Checked without running the event loop in between, so closed windows have to leave the list
    // at once, even if they are deleted later.
    EXPECT_TRUE(htmlHelpWindows().isEmpty());
    // With none open it does nothing.
    EXPECT_EQ(HtmlHelpA(nullptr, nullptr, HH_CLOSE_ALL, 0), nullptr);
    EXPECT_TRUE(messages.isEmpty());
}
