// The help system: registration, and how the application's requests reach the viewers.
#include "HelpIntfs.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace pelmora::help;

namespace {

// Takes what it is told to take and keeps every call, with what the manager said at
// that moment.
class FakeViewer : public IExtendedHelpViewer {
public:
    explicit FakeViewer(QString name) : m_name(std::move(name)) {}

    int keywordMatches = 0;
    QStringList helpStrings;
    bool topics = false, contexts = false, contents = false;
    QStringList calls;
    int id = 0;
    std::shared_ptr<IHelpManager> manager;

    QString GetViewerName() override { return m_name; }
    int UnderstandsKeyword(const QString&) override { return keywordMatches; }
    QStringList GetHelpStrings(const QString&) override { return helpStrings; }
    bool CanShowTableOfContents() override { return contents; }
    void ShowTableOfContents() override { record(QStringLiteral("contents")); }
    void ShowHelp(const QString& s) override { record(QStringLiteral("keyword ") + s); }
    void NotifyID(int viewerId) override { id = viewerId; }
    void SoftShutDown() override { calls << QStringLiteral("soft shut down"); }
    void ShutDown() override
    {
        calls << QStringLiteral("shut down");
        manager.reset();
    }
    bool UnderstandsTopic(const QString&) override { return topics; }
    void DisplayTopic(const QString& t) override { record(QStringLiteral("topic ") + t); }
    bool UnderstandsContext(int, const QString&) override { return contexts; }
    void DisplayHelpByContext(int c, const QString& f) override
    {
        record(QStringLiteral("context %1 %2").arg(c).arg(f));
    }

    QWidget* handleSeen = nullptr;

private:
    void record(const QString& call)
    {
        calls << call + QStringLiteral(" in ") + manager->GetHelpFile();
        handleSeen = manager->GetHandle();
    }
    QString m_name;
};

// A viewer of the older kind, without topics and contexts.
class CustomViewer : public ICustomHelpViewer {
public:
    QStringList calls;
    QString GetViewerName() override { return QStringLiteral("custom"); }
    int UnderstandsKeyword(const QString&) override { return 1; }
    QStringList GetHelpStrings(const QString& k) override { return {k}; }
    bool CanShowTableOfContents() override { return true; }
    void ShowTableOfContents() override { calls << QStringLiteral("contents"); }
    void ShowHelp(const QString& s) override { calls << QStringLiteral("keyword ") + s; }
    void NotifyID(int) override {}
    void SoftShutDown() override {}
    void ShutDown() override {}
};

class HelpSystem : public ::testing::Test {
protected:
    void TearDown() override { ShutDownHelpSystem(); }

    std::shared_ptr<FakeViewer> registered(const QString& name)
    {
        auto viewer = std::make_shared<FakeViewer>(name);
        const int id = RegisterViewer(viewer, viewer->manager);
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
    const std::weak_ptr<IHelpManager> old = first->manager;
    ShutDownHelpSystem();
    EXPECT_TRUE(old.expired());
    auto third = registered(QStringLiteral("third"));
    EXPECT_EQ(third->id, 1);
}

TEST_F(HelpSystem, NoRequestIsTakenWithoutAViewer)
{
    EXPECT_FALSE(HelpKeyword(QStringLiteral("Download"), QStringLiteral("a.chm"), nullptr));
    EXPECT_FALSE(HelpJump(QStringLiteral("a.htm"), QStringLiteral("a.chm"), nullptr));
    EXPECT_FALSE(HelpContext(42, QStringLiteral("a.chm"), nullptr));
    EXPECT_FALSE(HelpShowTableOfContents(QStringLiteral("a.chm"), nullptr));
}

TEST_F(HelpSystem, EachRequestGoesToTheFirstViewerThatTakesIt)
{
    auto declines = registered(QStringLiteral("declines"));
    auto takes = registered(QStringLiteral("takes"));
    takes->keywordMatches = 1;
    takes->topics = takes->contexts = takes->contents = true;
    QWidget caller;

    EXPECT_TRUE(HelpKeyword(QStringLiteral("Download"), QStringLiteral("k.chm"), &caller));
    EXPECT_TRUE(HelpJump(QStringLiteral("intro.htm"), QStringLiteral("t.chm"), &caller));
    EXPECT_TRUE(HelpContext(42, QStringLiteral("c.chm"), &caller));
    EXPECT_TRUE(HelpShowTableOfContents(QStringLiteral("toc.chm"), &caller));

    EXPECT_TRUE(declines->calls.isEmpty());
    // The manager names each request's own file and window while the viewer works.
    EXPECT_EQ(takes->calls, (QStringList{QStringLiteral("keyword Download in k.chm"),
                                         QStringLiteral("topic intro.htm in t.chm"),
                                         QStringLiteral("context 42 c.chm in c.chm"),
                                         QStringLiteral("contents in toc.chm")}));
    EXPECT_EQ(takes->handleSeen, &caller);

    // When the first takes them too, the second is not asked.
    declines->topics = true;
    EXPECT_TRUE(HelpJump(QStringLiteral("again.htm"), QStringLiteral("t.chm"), nullptr));
    EXPECT_EQ(declines->calls.size(), 1);
    EXPECT_EQ(takes->calls.size(), 4);
}

TEST_F(HelpSystem, ARequestNobodyTakesIsRefused)
{
    auto viewer = registered(QStringLiteral("shy"));
    EXPECT_FALSE(HelpKeyword(QStringLiteral("Download"), QStringLiteral("a.hlp"), nullptr));
    EXPECT_FALSE(HelpJump(QStringLiteral("a.htm"), QStringLiteral("a.hlp"), nullptr));
    EXPECT_FALSE(HelpContext(1, QStringLiteral("a.hlp"), nullptr));
    EXPECT_FALSE(HelpShowTableOfContents(QStringLiteral("a.hlp"), nullptr));
    EXPECT_TRUE(viewer->calls.isEmpty());
}

TEST_F(HelpSystem, TopicsAndContextsGoOnlyToViewersThatKnowThem)
{
    auto custom = std::make_shared<CustomViewer>();
    std::shared_ptr<IHelpManager> manager;
    RegisterViewer(custom, manager);

    EXPECT_FALSE(HelpJump(QStringLiteral("a.htm"), QStringLiteral("a.chm"), nullptr));
    EXPECT_FALSE(HelpContext(42, QStringLiteral("a.chm"), nullptr));
    EXPECT_TRUE(HelpKeyword(QStringLiteral("Download"), QStringLiteral("a.chm"), nullptr));
    EXPECT_TRUE(HelpShowTableOfContents(QStringLiteral("a.chm"), nullptr));
    EXPECT_EQ(custom->calls,
              (QStringList{QStringLiteral("keyword Download"), QStringLiteral("contents")}));
}

TEST_F(HelpSystem, AKeywordSeveralViewersKnowShowsTheFirstHelpStringOffered)
{
    auto none = registered(QStringLiteral("none"));
    auto offers = registered(QStringLiteral("offers"));
    none->keywordMatches = 1; // knows it, but has nothing to offer
    offers->keywordMatches = 2;
    offers->helpStrings = {QStringLiteral("Download files"), QStringLiteral("Download list")};

    EXPECT_TRUE(HelpKeyword(QStringLiteral("Download"), QStringLiteral("a.chm"), nullptr));
    EXPECT_TRUE(none->calls.isEmpty());
    EXPECT_EQ(offers->calls, QStringList{QStringLiteral("keyword Download files in a.chm")});
}

TEST_F(HelpSystem, QuitClosesEveryViewersWindowsAndKeepsThemRegistered)
{
    auto a = registered(QStringLiteral("a"));
    auto b = registered(QStringLiteral("b"));
    b->contents = true;
    HelpQuit();
    EXPECT_EQ(a->calls, QStringList{QStringLiteral("soft shut down")});
    EXPECT_EQ(b->calls, QStringList{QStringLiteral("soft shut down")});
    EXPECT_TRUE(HelpShowTableOfContents(QStringLiteral("a.chm"), nullptr));
    EXPECT_EQ(b->calls.last(), QStringLiteral("contents in a.chm"));
}

TEST_F(HelpSystem, WhenTheManagerGoesEveryViewerIsShutDownAndAskedNothingMore)
{
    auto a = registered(QStringLiteral("a"));
    a->contents = true;
    ShutDownHelpSystem();
    EXPECT_EQ(a->calls, QStringList{QStringLiteral("shut down")});
    EXPECT_EQ(a->manager, nullptr);
    EXPECT_FALSE(HelpShowTableOfContents(QStringLiteral("a.chm"), nullptr));
    EXPECT_EQ(a->calls.size(), 1);
}

TEST_F(HelpSystem, AReleasedViewerLeavesTheList)
{
    auto a = registered(QStringLiteral("a"));
    auto b = registered(QStringLiteral("b"));
    a->contents = b->contents = true;
    a->manager->Release(a->id);
    EXPECT_TRUE(HelpShowTableOfContents(QStringLiteral("x.chm"), nullptr));
    EXPECT_TRUE(a->calls.isEmpty());
    EXPECT_EQ(b->calls, QStringList{QStringLiteral("contents in x.chm")});
}
