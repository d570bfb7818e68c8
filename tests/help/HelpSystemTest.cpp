// The help system: registration, and how the application's requests reach the viewers.
#include "HelpIntfs.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace pelmora::help;

namespace {

// Takes what it is told to take and keeps every call, with what the manager said at
// that moment.
class FakeViewer : public ExtendedHelpViewer {
public:
    // The name is taken by value and moved in. It is only what getViewerName answers; the calls
    // list tells viewers apart by object, not by name.
    explicit FakeViewer(QString name) : m_name(std::move(name)) {}

    // With these defaults the viewer declines every request: no keyword match, no topics, contexts
    // or contents. A test switches on just what its viewer is to take.
    int keywordMatches = 0;
    QStringList helpStrings;
    bool topics = false, contexts = false, contents = false;
    QStringList calls;
    int id = 0;
    // Filled by registerViewer through its reference argument. This is an owning pointer, so a
    // viewer that kept it after shutDown would keep the manager alive.
    std::shared_ptr<HelpManagerCallbacks> manager;

    QString getViewerName() override { return m_name; }
    int understandsKeyword(const QString&) override { return keywordMatches; }
    QStringList getHelpStrings(const QString&) override { return helpStrings; }
    bool canShowTableOfContents() override { return contents; }
    void showTableOfContents() override { record(QStringLiteral("contents")); }
    void showHelp(const QString& s) override { record(QStringLiteral("keyword ") + s); }
    void notifyId(int viewerId) override { id = viewerId; }
    void softShutDown() override { calls << QStringLiteral("soft shut down"); }
    // Writes to the list directly instead of through record, which would add the manager's current
    // file. Dropping the pointer here lets the manager be destroyed while the test still holds the
    // viewer.
    void shutDown() override
    {
        calls << QStringLiteral("shut down");
        manager.reset();
    }
    bool understandsTopic(const QString&) override { return topics; }
    void displayTopic(const QString& t) override { record(QStringLiteral("topic ") + t); }
    bool understandsContext(int, const QString&) override { return contexts; }
    void displayHelpByContext(int c, const QString& f) override
    {
        // The file given as argument comes before record adds the manager's own, so both show up
        // in one entry: "context 42 c.chm in c.chm".
        record(QStringLiteral("context %1 %2").arg(c).arg(f));
    }

    QWidget* handleSeen = nullptr;

private:
    // Asks the manager while the request is still being served, since its file and window belong
    // to that request. It needs a registered viewer, as manager is null before registration and
    // after shutDown.
    void record(const QString& call)
    {
        calls << call + QStringLiteral(" in ") + manager->getHelpFile();
        handleSeen = manager->getHandle();
    }
    QString m_name;
};

// A viewer of the older kind, without topics and contexts.
class CustomViewer : public CustomHelpViewer {
public:
    QStringList calls;
    QString getViewerName() override { return QStringLiteral("custom"); }
    int understandsKeyword(const QString&) override { return 1; }
    // Offers the keyword itself as the only help string, so showHelp is given the same text
    // whether the manager passes on the keyword or the string.
    QStringList getHelpStrings(const QString& k) override { return {k}; }
    bool canShowTableOfContents() override { return true; }
    void showTableOfContents() override { calls << QStringLiteral("contents"); }
    void showHelp(const QString& s) override { calls << QStringLiteral("keyword ") + s; }
    void notifyId(int) override {}
    void softShutDown() override {}
    void shutDown() override {}
};

// Registration is state outside the fixture that outlives a single test. Shutting the help system
// down after each one lets the next start with no viewers and with ids from 1.
class HelpSystem : public ::testing::Test {
protected:
    void TearDown() override { shutDownHelpSystem(); }

    // Registers a viewer that declines everything and hands it back for the test to set up. The
    // check ties the two ways an id is told together: the return value and notifyId must agree.
    std::shared_ptr<FakeViewer> registered(const QString& name)
    {
        auto viewer = std::make_shared<FakeViewer>(name);
        const int id = registerViewer(viewer, viewer->manager);
        EXPECT_EQ(id, viewer->id);
        return viewer;
    }
};

} // namespace

TEST_F(HelpSystem, TheFirstRegistrationCreatesTheManagerThatEveryViewerShares)
{
    auto first = registered(QStringLiteral("first"));
    auto second = registered(QStringLiteral("second"));
    ASSERT_NE(first->manager, nullptr);
    EXPECT_EQ(first->manager, second->manager);
    EXPECT_EQ(first->id, 1);
    EXPECT_EQ(second->id, 2);

    // Once the manager has gone, the next registration starts a new one.
    const std::weak_ptr<HelpManagerCallbacks> old = first->manager;
    // Both viewers own the manager until their shutDown resets the pointer, so the weak pointer
    // expires only if each of them was told. The third viewer's id of 1 then shows that the
    // numbering starts over with a new manager.
    shutDownHelpSystem();
    EXPECT_TRUE(old.expired());
    auto third = registered(QStringLiteral("third"));
    EXPECT_EQ(third->id, 1);
}

// Nothing is registered in this test, so each call has to answer false by itself, without a
// manager or viewer to ask.
TEST_F(HelpSystem, NoRequestIsTakenWithoutAViewer)
{
    EXPECT_FALSE(helpKeyword(QStringLiteral("Download"), QStringLiteral("a.chm"), nullptr));
    EXPECT_FALSE(helpJump(QStringLiteral("a.htm"), QStringLiteral("a.chm"), nullptr));
    EXPECT_FALSE(helpContext(42, QStringLiteral("a.chm"), nullptr));
    EXPECT_FALSE(helpShowTableOfContents(QStringLiteral("a.chm"), nullptr));
}

TEST_F(HelpSystem, EachRequestGoesToTheFirstViewerThatTakesIt)
{
    // Registered first, so it comes first in the order, and left with its defaults so that each
    // request has to pass it by.
    auto declines = registered(QStringLiteral("declines"));
    auto takes = registered(QStringLiteral("takes"));
    takes->keywordMatches = 1;
    takes->topics = takes->contexts = takes->contents = true;
    QWidget caller;

    EXPECT_TRUE(helpKeyword(QStringLiteral("Download"), QStringLiteral("k.chm"), &caller));
    EXPECT_TRUE(helpJump(QStringLiteral("intro.htm"), QStringLiteral("t.chm"), &caller));
    EXPECT_TRUE(helpContext(42, QStringLiteral("c.chm"), &caller));
    EXPECT_TRUE(helpShowTableOfContents(QStringLiteral("toc.chm"), &caller));

    EXPECT_TRUE(declines->calls.isEmpty());
    // The manager names each request's own file and window while the viewer works.
    EXPECT_EQ(takes->calls,
              (QStringList{QStringLiteral("keyword Download in k.chm"), QStringLiteral("topic intro.htm in t.chm"),
                           QStringLiteral("context 42 c.chm in c.chm"), QStringLiteral("contents in toc.chm")}));
    // Each recorded call overwrites handleSeen, so this is the window seen during the last
    // request, the table of contents.
    EXPECT_EQ(takes->handleSeen, &caller);

    // When the first takes them too, the second is not asked.
    declines->topics = true;
    // Both viewers now take topics, so the order of registration decides: the first gets its first
    // call and the second stays at its four.
    EXPECT_TRUE(helpJump(QStringLiteral("again.htm"), QStringLiteral("t.chm"), nullptr));
    EXPECT_EQ(declines->calls.size(), 1);
    EXPECT_EQ(takes->calls.size(), 4);
}

// Here a manager and a viewer exist, but the viewer declines. The refusal has to come from the
// asking, and asking must not leave a display call behind.
TEST_F(HelpSystem, ARequestNobodyTakesIsRefused)
{
    auto viewer = registered(QStringLiteral("shy"));
    EXPECT_FALSE(helpKeyword(QStringLiteral("Download"), QStringLiteral("a.hlp"), nullptr));
    EXPECT_FALSE(helpJump(QStringLiteral("a.htm"), QStringLiteral("a.hlp"), nullptr));
    EXPECT_FALSE(helpContext(1, QStringLiteral("a.hlp"), nullptr));
    EXPECT_FALSE(helpShowTableOfContents(QStringLiteral("a.hlp"), nullptr));
    EXPECT_TRUE(viewer->calls.isEmpty());
}

TEST_F(HelpSystem, TopicsAndContextsGoOnlyToViewersThatKnowThem)
{
    // This viewer derives from CustomHelpViewer only. Topic and context requests must fail with it
    // although it takes keywords and contents, and its list shows that just those two arrived.
    auto custom = std::make_shared<CustomViewer>();
    std::shared_ptr<HelpManagerCallbacks> manager;
    registerViewer(custom, manager);

    EXPECT_FALSE(helpJump(QStringLiteral("a.htm"), QStringLiteral("a.chm"), nullptr));
    EXPECT_FALSE(helpContext(42, QStringLiteral("a.chm"), nullptr));
    EXPECT_TRUE(helpKeyword(QStringLiteral("Download"), QStringLiteral("a.chm"), nullptr));
    EXPECT_TRUE(helpShowTableOfContents(QStringLiteral("a.chm"), nullptr));
    EXPECT_EQ(custom->calls, (QStringList{QStringLiteral("keyword Download"), QStringLiteral("contents")}));
}

TEST_F(HelpSystem, AKeywordSeveralViewersKnowShowsTheFirstHelpStringOffered)
{
    auto none = registered(QStringLiteral("none"));
    auto offers = registered(QStringLiteral("offers"));
    none->keywordMatches = 1; // knows it, but has nothing to offer
    offers->keywordMatches = 2;
    // Two viewers know the keyword, so the help strings decide. The first string, "Download
    // files", is shown in place of the typed "Download", and by the viewer that offered it; the
    // one with an empty list is passed over.
    offers->helpStrings = {QStringLiteral("Download files"), QStringLiteral("Download list")};

    EXPECT_TRUE(helpKeyword(QStringLiteral("Download"), QStringLiteral("a.chm"), nullptr));
    EXPECT_TRUE(none->calls.isEmpty());
    EXPECT_EQ(offers->calls, QStringList{QStringLiteral("keyword Download files in a.chm")});
}

TEST_F(HelpSystem, QuitClosesEveryViewersWindowsAndKeepsThemRegistered)
{
    auto a = registered(QStringLiteral("a"));
    auto b = registered(QStringLiteral("b"));
    b->contents = true;
    helpQuit();
    EXPECT_EQ(a->calls, QStringList{QStringLiteral("soft shut down")});
    EXPECT_EQ(b->calls, QStringList{QStringLiteral("soft shut down")});
    EXPECT_TRUE(helpShowTableOfContents(QStringLiteral("a.chm"), nullptr));
    // The entry is written through record, which reads the manager, so it also shows that quitting
    // left b its manager.
    EXPECT_EQ(b->calls.last(), QStringLiteral("contents in a.chm"));
}

TEST_F(HelpSystem, WhenTheManagerGoesEveryViewerIsShutDownAndAskedNothingMore)
{
    auto a = registered(QStringLiteral("a"));
    // The viewer would take the contents request, so the refusal after the shutdown can only mean
    // that it is no longer asked. The list stays at its single entry.
    a->contents = true;
    shutDownHelpSystem();
    EXPECT_EQ(a->calls, QStringList{QStringLiteral("shut down")});
    EXPECT_EQ(a->manager, nullptr);
    EXPECT_FALSE(helpShowTableOfContents(QStringLiteral("a.chm"), nullptr));
    EXPECT_EQ(a->calls.size(), 1);
}

TEST_F(HelpSystem, AReleasedViewerLeavesTheList)
{
    auto a = registered(QStringLiteral("a"));
    auto b = registered(QStringLiteral("b"));
    a->contents = b->contents = true;
    // Both viewers take contents and a comes first, so without the release a would get the
    // request. Its empty list also shows that a release calls neither softShutDown nor shutDown.
    a->manager->release(a->id);
    EXPECT_TRUE(helpShowTableOfContents(QStringLiteral("x.chm"), nullptr));
    EXPECT_TRUE(a->calls.isEmpty());
    EXPECT_EQ(b->calls, QStringList{QStringLiteral("contents in x.chm")});
}
