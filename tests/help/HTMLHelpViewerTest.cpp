// HtmlHelpViewer: which HTML Help call each request of the help system turns into.
#include "HTMLHelpViewer2005.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>

using namespace pelmora::help;

namespace {

// One call of the HTML Help engine, copied while it happens.
struct Call {
    QWidget* handle;
    std::optional<std::string> file; // nullopt: no file
    unsigned command;
    // What this holds depends on command: the context number for HH_HELP_CONTEXT, the address of
    // an HH_AKLINK for HH_KEYWORD_LOOKUP, and 0 for the contents, topic and close-all calls.
    std::uintptr_t data;
    // Filled only for HH_KEYWORD_LOOKUP; its pointers may dangle once the call has returned, so
    // tests only compare them with nullptr.
    std::optional<HH_AKLINK> link;
    // An owned copy of the text behind pszKeywords, which can still be read after the call.
    std::string keyword;
};

// Puts a recording lambda where the viewer would call the HTML Help engine. Requests reach it
// either straight through viewer() or through the free help functions, which go by way of the
// manager, and the tests then compare what landed in calls.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda keeps this, so the viewer must not call it after the fixture is gone.
        m_viewer = std::make_shared<HtmlHelpViewer>([this](QWidget* handle, const char* file, unsigned command,
                                                           std::uintptr_t data) {
            Call call{handle, file ? std::optional<std::string>(file) : std::nullopt, command, data, std::nullopt, {}};
            if (command == HH_KEYWORD_LOOKUP) {
                // The structure has to be copied here, since data is only an address and the
                // caller may drop what it points to as soon as the lambda returns.
                call.link = *reinterpret_cast<const HH_AKLINK*>(data);
                call.keyword = call.link->pszKeywords;
            }
            calls.push_back(call);
            // No window exists in these tests, so every command is answered with null.
            return nullptr;
        });
        m_viewer->registerWithHelpSystem();
    }
    // Runs before the members are destroyed, so anything the help system still sends on shutting
    // down finds calls alive.
    void TearDown() override { shutDownHelpSystem(); }

    HtmlHelpViewer& viewer() { return *m_viewer; }
    // The manager names this file and window from now on, as after any request.
    void helpFileIs(const QString& file)
    {
        // The request serves only for its side effect on the manager. Whether the viewer takes the
        // file or declines it, any call it made is cleared, so a test counts from zero.
        helpKeyword(QStringLiteral("anything"), file, &caller);
        calls.clear();
    }

    std::vector<Call> calls;
    QWidget caller;

private:
    // Declared after calls and therefore destroyed before it.
    std::shared_ptr<HtmlHelpViewer> m_viewer;
};

const QString Chm = QStringLiteral("C:\\Prog\\Pelmora2Help.chm");

} // namespace

TEST_F(Viewer, NamesItself)
{
    EXPECT_EQ(viewer().getViewerName(), QStringLiteral("HTMLHelp Viewer"));
}

TEST_F(Viewer, RegistrationGivesItsNumberAndTheManager)
{
    EXPECT_EQ(viewer().registeredId(), 1);
    // This free function is given no viewer, so the one recorded call shows that the manager found
    // it by its registration.
    EXPECT_TRUE(helpShowTableOfContents(Chm, &caller)); // the manager routes to it
    EXPECT_EQ(calls.size(), 1u);
}

// The extension decides, and only after the last dot of the file name itself:
// "Pelmora2Help.chm.txt" is declined, and so is a name without a dot inside a folder called
// "help.chm", with either kind of slash.
TEST_F(Viewer, TakesAHelpFileEndingInChmInAnyCase)
{
    struct Case {
        const char* file;
        bool taken;
    };
    const Case cases[] = {
        {"C:\\Prog\\Pelmora2Help.chm", true},  {"/opt/pelmora/Pelmora2Help.CHM", true}, {"Other.Chm", true},
        {"C:\\Prog\\Help.hlp", false},         {"C:\\Prog\\Pelmora2Help", false}, // no extension
        {"/opt/help.chm/Pelmora2Help", false},                                    // a folder's dot is no extension
        {"C:\\Help.chm\\Pelmora2Help", false}, {"Pelmora2Help.chm.txt", false},         {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        helpFileIs(QString::fromUtf8(c.file));
        // The answer is a count, not a bool: 1 for a file that is taken, 0 otherwise.
        EXPECT_EQ(viewer().understandsKeyword(QStringLiteral("Download")), c.taken ? 1 : 0);
        EXPECT_EQ(viewer().getHelpStrings(QStringLiteral("Download")),
                  c.taken ? QStringList{QStringLiteral("Download")} : QStringList());
        EXPECT_EQ(viewer().canShowTableOfContents(), c.taken);
        EXPECT_EQ(viewer().understandsTopic(QStringLiteral("intro.htm")), c.taken);
        // The file passed here ends in .chm in every row, yet the answer follows the manager's
        // file: with "C:\\Prog\\Help.hlp" set, "Other.chm" is still declined.
        EXPECT_EQ(viewer().understandsContext(42, QStringLiteral("Other.chm")), c.taken);
    }
}

// A topic is joined to the file with "::" and exactly one slash, so "intro.htm" and "/intro.htm"
// give the same name, while an empty topic leaves the bare file. A context request uses the file
// it is given instead of the manager's.
TEST_F(Viewer, EachRequestTurnsIntoOneHtmlHelpCall)
{
    struct Case {
        const char* what;
        std::function<void(HtmlHelpViewer&)> request;
        unsigned command;
        const char* file;
        std::uintptr_t data;
    };
    const Case cases[] = {
        {"contents", [](auto& v) { v.showTableOfContents(); }, HH_DISPLAY_TOC, "C:\\Prog\\Pelmora2Help.chm", 0},
        {"empty topic", [](auto& v) { v.displayTopic(QString()); }, HH_DISPLAY_TOPIC, "C:\\Prog\\Pelmora2Help.chm", 0},
        {"topic with /", [](auto& v) { v.displayTopic(QStringLiteral("/intro.htm")); }, HH_DISPLAY_TOPIC,
         "C:\\Prog\\Pelmora2Help.chm::/intro.htm", 0},
        {"topic without /", [](auto& v) { v.displayTopic(QStringLiteral("intro.htm")); }, HH_DISPLAY_TOPIC,
         "C:\\Prog\\Pelmora2Help.chm::/intro.htm", 0},
        {"context on another file", [](auto& v) { v.displayHelpByContext(42, QStringLiteral("Other.chm")); },
         HH_HELP_CONTEXT, "Other.chm", 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each row, which also empties calls, so the count of 1 below belongs to
        // this request alone.
        helpFileIs(Chm);
        c.request(viewer());
        // Has to stop the test on failure, because calls[0] is read next.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].handle, &caller);
        EXPECT_EQ(calls[0].file, std::optional<std::string>(c.file));
        EXPECT_EQ(calls[0].command, c.command);
        EXPECT_EQ(calls[0].data, c.data);
    }
}

TEST_F(Viewer, AKeywordIsLookedUpWithTheIndexShownWhenNothingIsFound)
{
    helpFileIs(Chm);
    viewer().showHelp(QStringLiteral("Download"));
    ASSERT_EQ(calls.size(), 1u);
    const Call& call = calls[0];
    EXPECT_EQ(call.handle, &caller);
    EXPECT_EQ(call.file, std::optional<std::string>("C:\\Prog\\Pelmora2Help.chm"));
    EXPECT_EQ(call.command, HH_KEYWORD_LOOKUP);
    // Checked before the optional is dereferenced below.
    ASSERT_TRUE(call.link);
    const HH_AKLINK& link = *call.link;
    // The structure carries its own size: 32 bytes with 32-bit pointers, 56 with 64-bit ones,
    // where 4 bytes of padding follow the last member.
    EXPECT_EQ(link.cbStruct, std::int32_t(sizeof(HH_AKLINK)));
    EXPECT_EQ(link.fReserved, 0);
    // Compares the copy taken during the call, as link.pszKeywords may no longer be valid here.
    EXPECT_EQ(call.keyword, "Download");
    EXPECT_EQ(link.pszUrl, nullptr);
    EXPECT_EQ(link.pszMsgText, nullptr);
    EXPECT_EQ(link.pszMsgTitle, nullptr);
    EXPECT_EQ(link.pszWindow, nullptr);
    EXPECT_EQ(link.fIndexOnFail, -1); // true, every bit set
}

// All checks are made at compile time, so a changed member type or order stops the build instead
// of failing a run.
TEST_F(Viewer, TheLookupStructureKeepsTheWindowsMemberTypes)
{
    static_assert(std::is_same_v<decltype(HH_AKLINK::cbStruct), std::int32_t>);
    static_assert(std::is_same_v<decltype(HH_AKLINK::fReserved), std::int32_t>);
    static_assert(std::is_same_v<decltype(HH_AKLINK::fIndexOnFail), std::int32_t>);
    // Eight members; with 32-bit pointers that is the 32 bytes of the 32-bit layout.
    static_assert(sizeof(void*) != 4 || sizeof(HH_AKLINK) == 32);
    // The two 32-bit members fill the first 8 bytes, so the first pointer needs no padding before
    // it at either pointer size.
    static_assert(offsetof(HH_AKLINK, pszKeywords) == 8);
    // Five pointers lie between: the offset is 28 with 32-bit pointers and 48 with 64-bit ones.
    static_assert(offsetof(HH_AKLINK, fIndexOnFail) == 8 + 5 * sizeof(void*));
}

// Guards against a viewer that remembers the file or window of an earlier request.
TEST_F(Viewer, TheManagerIsAskedAtTheTimeOfEachCall)
{
    QWidget other;
    helpFileIs(Chm);
    viewer().showTableOfContents();
    // Moves the manager to another file and another window; the lookup this causes is cleared
    // before the second contents request.
    helpKeyword(QStringLiteral("x"), QStringLiteral("/usr/share/doc/B.chm"), &other);
    calls.clear();
    viewer().showTableOfContents();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, std::optional<std::string>("/usr/share/doc/B.chm"));
    EXPECT_EQ(calls[0].handle, &other);
}

// Tries the four public ways in. Each must return false because the only viewer registered here
// declines, and the engine must not be reached at all.
TEST_F(Viewer, ANonChmHelpFileIsDeclinedThroughTheHelpSystem)
{
    EXPECT_FALSE(helpKeyword(QStringLiteral("Download"), QStringLiteral("Help.hlp"), &caller));
    EXPECT_FALSE(helpJump(QStringLiteral("a.htm"), QStringLiteral("Help.hlp"), &caller));
    EXPECT_FALSE(helpContext(42, QStringLiteral("Help.hlp"), &caller));
    EXPECT_FALSE(helpShowTableOfContents(QStringLiteral("Help.hlp"), &caller));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Viewer, SoftShutDownClosesAllHelpWindowsAndStaysUsable)
{
    helpFileIs(Chm);
    viewer().softShutDown();
    ASSERT_EQ(calls.size(), 1u);
    // Neither a window nor a file is named, since the command concerns all help windows and not
    // just those of the current caller.
    EXPECT_EQ(calls[0].handle, nullptr);
    EXPECT_EQ(calls[0].file, std::nullopt);
    EXPECT_EQ(calls[0].command, HH_CLOSE_ALL);
    EXPECT_EQ(calls[0].data, 0u);
    // Succeeds only if the viewer is still registered after the soft shutdown.
    EXPECT_TRUE(helpShowTableOfContents(Chm, &caller));
}

TEST_F(Viewer, ShutDownClosesTheWindowsAndLetsTheManagerGo)
{
    helpFileIs(Chm);
    viewer().shutDown();
    // This close-all call is the one that the last count below still expects.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, HH_CLOSE_ALL);
    // Without its manager the viewer takes nothing and calls nothing.
    EXPECT_EQ(viewer().understandsKeyword(QStringLiteral("Download")), 0);
    viewer().showTableOfContents();
    // Brings its own file name, and still must not reach the engine once the manager is gone.
    viewer().displayHelpByContext(42, QStringLiteral("Other.chm"));
    EXPECT_EQ(calls.size(), 1u);
}
